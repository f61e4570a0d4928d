// Endurance of the real client in headless Chromium against the sandbox, in three phases:
//  bus:   the service drops the page's socket again and again; after every drop the client
//         must come back on one live socket, and its listeners, timers and memory must not grow;
//  chat:  team chat pushed at a steady rate into a match room: the list stays at 100 rows and
//         memory stays flat;
//  churn: queue, match found, accept or decline, over and over.
// Prints memory (JS heap after a full collection + WebAssembly memory), sockets, listeners,
// timers, DOM nodes and frame times at the start and end of each phase, and exits 1 when one
// of them grows.
//   node tools/measure/soak.mjs [--cycles 10000] [--chat-minutes 10] [--churn-minutes 10]
//     [--rate 100] [--hold-ms 0] [--timer-scale 0.05] [--phases bus,chat,churn]
// Holds the sandbox's fixed ports: run it under flock /tmp/marvolt-e2e.lock (./dev soak does).
import { parseArgs } from 'node:util';
import { startSandbox, launchChromium } from '../../tests/e2e/support.mjs';
import { probeCounts, cdpSession, startFrames, takeFrames, frameLine, mb } from './page_probe.mjs';
import { controls, signedInPage } from './session.mjs';
import { openPushedRoom, chatLoad } from './match_room.mjs';

const { values: opts } = parseArgs({
  options: {
    cycles: { type: 'string', default: '10000' },
    'chat-minutes': { type: 'string', default: '10' },
    'churn-minutes': { type: 'string', default: '10' },
    rate: { type: 'string', default: '100' },
    'hold-ms': { type: 'string', default: '0' },
    'timer-scale': { type: 'string', default: '0.05' },
    phases: { type: 'string', default: 'bus,chat,churn' },
    account: { type: 'string', default: 'steady.eu' },
  },
});
const number = (name, min, max) => {
  const v = Number(opts[name]);
  if (!Number.isFinite(v) || v < min || v > max) { console.error(`--${name} must be a number from ${min} to ${max}`); process.exit(2); }
  return v;
};
const cycles = Math.floor(number('cycles', 1, 1e7));
const chatSeconds = number('chat-minutes', 0.05, 1440) * 60;
const churnSeconds = number('churn-minutes', 0.05, 1440) * 60;
const rate = number('rate', 1, 10000);
const holdMs = Math.floor(number('hold-ms', 0, 60000));
const timerScale = number('timer-scale', 0.001, 1);
const phases = opts.phases.split(',').map((s) => s.trim()).filter(Boolean);
for (const p of phases) if (!['bus', 'chat', 'churn'].includes(p)) { console.error(`unknown phase "${p}"`); process.exit(2); }

// What a page holds now: memory after a full collection and the counts the probe keeps.
async function snapshot(page, cdp) {
  const s = await cdp.sample();
  const c = await probeCounts(page);
  const rows = await page.locator('.mv-play-chat-row').count();
  return { ...s, ...c, rows };
}
const show = (label, s) => console.log(`  ${label}: js heap ${mb(s.jsHeap)}, wasm ${mb(s.wasmBytes)}, sockets open ${s.socketsOpen} ` +
  `(${s.socketsLive} not closed), listeners ${s.listeners}, timeouts ${s.timeouts}, intervals ${s.intervals}, dom nodes ${s.nodes}` +
  (s.rows ? `, chat rows ${s.rows}` : ''));

// A figure grows when it ends above its start by more than the slack allowed for noise (heap
// sizes move a little with what the engine keeps compiled, whatever the page holds).
const failures = [];
function compare(phase, start, end, extra = {}) {
  const limits = {
    jsHeap: Math.max(1.5 * 1048576, start.jsHeap * 0.15), wasmBytes: 1048576, listeners: 10, nodes: 100,
    timeouts: 3, intervals: 0, socketsLive: 0, ...extra,
  };
  for (const [k, slack] of Object.entries(limits)) {
    if (end[k] > start[k] + slack) failures.push(`${phase}: ${k} grew from ${start[k]} to ${end[k]} (allowed +${slack})`);
  }
  if (end.socketsOpen !== 1) failures.push(`${phase}: ${end.socketsOpen} sockets open at the end, not 1`);
}

// The service drops the user's socket; resolves once the page is back on exactly one open
// socket, a new one, and shows itself live.
async function dropAndReconnect(page, call, userId, hold) {
  const { socketsOpened } = await probeCounts(page);
  await call('/test/drop', { userId, holdMs: hold });
  await page.waitForFunction((n) => {
    const p = window.__mvProbe;
    return p.socketsOpened > n && [...p.sockets].filter((s) => s.readyState === WebSocket.OPEN).length === 1 &&
      document.body.innerText.includes('Live');
  }, socketsOpened, { polling: 20, timeout: 60000 + hold * 2 });
}

async function busPhase(browser, sandbox, call) {
  console.log(`bus: ${cycles} drop-and-reconnect cycles (hold-off ${holdMs} ms, page timeouts scaled by ${timerScale})`);
  const { context, page, userId } = await signedInPage(browser, sandbox, opts.account);
  const cdp = await cdpSession(page);
  // The reconnection delays are timeouts of the page: shortened, the cycles take minutes, not hours.
  await page.evaluate((k) => { window.__mvProbe.timeoutScale = k; }, timerScale);
  const cycle = () => dropAndReconnect(page, call, userId, holdMs);
  const warmUp = Math.min(50, Math.ceil(cycles / 20));
  for (let i = 0; i < warmUp; i++) await cycle();
  const start = await snapshot(page, cdp);
  show(`after ${warmUp} warm-up cycles`, start);
  await startFrames(page);
  const t0 = Date.now();
  for (let i = warmUp; i < cycles; i++) {
    await cycle();
    if ((i + 1) % 1000 === 0) console.log(`  ${i + 1} cycles, ${((Date.now() - t0) / 1000).toFixed(0)} s`);
  }
  const frames = await takeFrames(page);
  await page.evaluate(() => { window.__mvProbe.timeoutScale = 1; });
  await page.waitForTimeout(1000);  // anything the last reconnection left to settle
  const end = await snapshot(page, cdp);
  show(`after ${cycles} cycles`, end);
  console.log(`  sockets made in all: ${end.socketsOpened}; ${frameLine(frames)}`);
  compare('bus', start, end);
  await context.close();
}

async function chatPhase(browser, sandbox, call) {
  console.log(`chat: ${rate} messages a second for ${(chatSeconds / 60).toFixed(1)} minutes`);
  const { context, page, userId } = await signedInPage(browser, sandbox, opts.account);
  const cdp = await cdpSession(page);
  const match = await openPushedRoom(page, call, userId, `soak-${Date.now()}`);
  await startFrames(page);
  let start, last, overfull = 0;
  const sent = await chatLoad(call, userId, match.id, {
    rate, seconds: chatSeconds, tickMs: Math.min(30000, (chatSeconds * 1000) / 6),
    tick: async (t) => {
      last = await snapshot(page, cdp);
      if (last.rows > 100) overfull++;
      // The list is full after a second; the start is taken once it is.
      if (!start && last.rows >= 100) { start = last; show(`t=${t.toFixed(0)}s (list full)`, start); }
      else console.log(`  t=${t.toFixed(0)}s js heap ${mb(last.jsHeap)}, wasm ${mb(last.wasmBytes)}, rows ${last.rows}, dom nodes ${last.nodes}, listeners ${last.listeners}`);
    },
  });
  const frames = await takeFrames(page);
  const end = await snapshot(page, cdp);
  show(`end (${sent} messages)`, end);
  console.log(`  ${frameLine(frames)}`);
  if (!start) failures.push('chat: the list never held 100 rows');
  else compare('chat', start, end);
  if (end.rows !== 100 || overfull) failures.push(`chat: the list held ${end.rows} rows at the end${overfull ? `, over 100 in ${overfull} samples` : ''}`);
  await context.close();
}

async function churnPhase(browser, sandbox, call) {
  console.log(`churn: queue, accept or decline for ${(churnSeconds / 60).toFixed(1)} minutes`);
  const { context, page, userId } = await signedInPage(browser, sandbox, opts.account);
  const cdp = await cdpSession(page);
  const dialog = page.getByRole('dialog', { name: 'Match found' });
  const queue = page.getByRole('button', { name: 'Queue solo' });
  let accepted = 0, declined = 0, retried = 0, start;
  // The service lifts any cooldown; the client hears of it by reloading after a reconnection.
  const freshStart = async () => {
    await call(`/test/users/${userId}`, { cooldownSeconds: 0 });
    await dropAndReconnect(page, call, userId, 0);
  };
  const t0 = Date.now();
  await startFrames(page);
  while (Date.now() - t0 < churnSeconds * 1000) {
    // Who accepted a match that lapsed is back in the queue and may be found another at once: its
    // dialog can open over the button between the check and the click.
    if (!(await dialog.isVisible()) && await queue.isVisible() && await queue.isEnabled()) {
      await queue.click({ timeout: 5000 }).catch(() => {});
    }
    try {
      await dialog.waitFor({ timeout: 30000 });
    } catch {
      // Not queued after all (the click was taken by something else, or a cooldown came back).
      retried++;
      await freshStart();
      continue;
    }
    if ((accepted + declined) % 2 === 0) {
      // Nobody else accepts: the match lapses at its deadline.
      await dialog.getByRole('button', { name: 'Accept' }).click();
      await page.getByText('Waiting for others…').waitFor();
      await dialog.waitFor({ state: 'detached' });
      accepted++;
    } else {
      await dialog.getByRole('button', { name: 'Decline' }).click();
      await dialog.waitFor({ state: 'detached' });
      declined++;
    }
    await freshStart();
    // Ready to queue, queued, or already found the next match.
    await page.waitForFunction(() => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Queue solo' && !b.disabled) ||
      document.body.innerText.includes('IN QUEUE') || document.querySelector('[role="dialog"]'));
    // Both figures are taken at the same point of a cycle, once its notices have gone.
    if (!start) { await page.waitForTimeout(8000); start = await snapshot(page, cdp); show('after the first cycle', start); }
  }
  const frames = await takeFrames(page);
  await page.waitForTimeout(8000);
  const end = await snapshot(page, cdp);
  show(`end (${accepted} accepted, ${declined} declined, ${retried} cycles queued again)`, end);
  console.log(`  ${frameLine(frames)}`);
  if (!start) failures.push('churn: no match was found');
  else compare('churn', start, end);
  await context.close();
}

// Simulated players join the queue quickly, and none of them accepts: every match found lapses.
const sandbox = await startSandbox(['--time-scale', '5', '--bot-miss-rate', '1']);
const { browser, close } = await launchChromium();
const call = controls(sandbox);
try {
  if (phases.includes('bus')) await busPhase(browser, sandbox, call);
  if (phases.includes('chat')) await chatPhase(browser, sandbox, call);
  if (phases.includes('churn')) await churnPhase(browser, sandbox, call);
} catch (e) {
  failures.push(`stopped: ${e.message}`);
} finally {
  await close();
  await sandbox.stop();
}
if (failures.length) {
  console.log('FAILED:\n' + failures.map((f) => '  ' + f).join('\n'));
  process.exit(1);
}
console.log('soak passed: nothing grew');
