// node bench/play/run.mjs: the match room and its chat in the real client, in headless Chromium,
// against the sandbox service (built by ./dev build). Two figures:
//  - veto step: from the pushed "match.veto" reaching the page's socket to the frame that shows
//    the new step painted (message time to the end of the first frame after the DOM changed);
//  - chat load: 100 team-chat messages a second for 60 seconds: animation-frame intervals
//    (median, 95th percentile, frames over 16.7 ms), the rows on screen, and the JS heap and
//    WebAssembly memory sampled every 5 seconds (flat memory: the list is bounded at 100 rows).
// Usage: node bench/play/run.mjs [--steps 40] [--seconds 60] [--rate 100]
import path from 'node:path';
import { parseArgs } from 'node:util';
import { startSandbox, launchChromium, signIn } from '../../tests/e2e/support.mjs';
import { openPushedRoom, chatLoad } from '../../tools/measure/match_room.mjs';

const { values: opts } = parseArgs({
  options: { steps: { type: 'string', default: '40' }, seconds: { type: 'string', default: '60' }, rate: { type: 'string', default: '100' } },
});
process.env.MV_WEB_DIR ??= path.resolve(import.meta.dirname, '../../build/web');

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : NaN; };

const sandbox = await startSandbox(['--no-bots']);
const { browser, close } = await launchChromium();
try {
  const call = async (url, body) => {
    const res = await fetch(sandbox.api + url, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
    if (!res.ok) throw new Error(`${url}: ${res.status}`);
  };
  const context = await browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  // Stamp each socket message with its arrival time, before the client's handler runs.
  await page.addInitScript(() => {
    window.__arrivals = [];
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', (e) => {
          try {
            const ev = JSON.parse(e.data);
            if (ev.type === 'match.veto') window.__arrivals.push({ step: ev.veto.stepNo, at: performance.now() });
          } catch { /* not JSON */ }
        });
      }
    };
    // Whether a DOM change was made inside an animation-frame callback: the mutation observer's
    // microtask runs before the one queued here once the callback has returned.
    window.__inFrame = false;
    const nativeFrame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => nativeFrame((t) => {
      window.__inFrame = true;
      try { callback(t); } finally { queueMicrotask(() => { window.__inFrame = false; }); }
    });
  });
  await signIn(page, sandbox.web, { account: 'Steady' });
  await page.getByText('Live').waitFor({ timeout: 15000 });
  const me = await page.evaluate(async (api) => (await (await fetch(api + '/me', { credentials: 'include', headers: { 'X-Client-Version': '0.1.14' } })).json()), sandbox.api);

  const match = await openPushedRoom(page, call, me.userId, 'bench-match');

  // Veto steps.
  const maps = ['3rd-supply-base', 'city-cat', 'cross-port', 'metro', 'provence', 'dragon-road'];
  const stepTimes = [];
  for (let step = 0; step < Number(opts.steps); step++) {
    await page.evaluate((n) => {
      window.__painted = new Promise((resolve) => {
        const seen = () => document.body.textContent.includes(`Step ${n + 1}`) && document.body.textContent.includes(`Step ${n + 1}`);
        const observer = new MutationObserver(() => {
          if (!seen()) return;
          observer.disconnect();
          // The end of the frame that shows the change: a task posted from inside a frame's
          // animation callbacks runs once that frame is painted and committed. A change made
          // outside a frame is shown by the next one.
          const painted = () => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve(performance.now());
            channel.port2.postMessage(0);
          };
          if (window.__inFrame) painted();
          else requestAnimationFrame(painted);
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
      });
    }, step);
    const veto = { stepNo: step, team: step % 2 ? 2 : 1, action: 'BAN', deadline: new Date(Date.now() + 15000).toISOString(),
      choices: maps.slice(step % 3), votes: [{ userId: 'bench-1', value: maps[(step + 2) % 6] }], history: [{ action: 'BAN', value: maps[step % 6] }] };
    await call('/test/push', { userId: me.userId, event: { type: 'match.veto', matchId: match.id, veto } });
    const painted = await page.evaluate(() => window.__painted);
    const arrival = await page.evaluate((n) => window.__arrivals.find((a) => a.step === n)?.at, step);
    stepTimes.push(painted - arrival);
  }
  console.log(`veto step, event to painted frame (${stepTimes.length} steps): median ${median(stepTimes).toFixed(1)} ms, p95 ${pct(stepTimes, 0.95).toFixed(1)} ms`);

  // Chat load on the team channel.
  await page.evaluate(() => {
    window.__frames = [];
    let last = performance.now();
    const tick = (t) => { window.__frames.push(t - last); last = t; window.__raf = requestAnimationFrame(tick); };
    window.__raf = requestAnimationFrame(tick);
  });
  const sample = async () => page.evaluate(() => ({
    heap: performance.memory?.usedJSHeapSize ?? 0,
    rows: document.querySelectorAll('.mv-play-chat-row').length,
    nodes: document.getElementsByTagName('*').length,
  }));
  const samples = [];
  const seconds = Number(opts.seconds), rate = Number(opts.rate);
  samples.push({ t: 0, ...(await sample()) });
  const sent = await chatLoad(call, me.userId, match.id, {
    rate, seconds, tick: async (t) => { samples.push({ t, ...(await sample()) }); },
  });
  const frames = await page.evaluate(() => { cancelAnimationFrame(window.__raf); return window.__frames.slice(1); });
  console.log(`chat at ${rate}/s for ${seconds} s (${sent} messages): frame interval median ${median(frames).toFixed(1)} ms, ` +
    `p95 ${pct(frames, 0.95).toFixed(1)} ms, ${frames.filter((f) => f > 16.7 * 1.5).length} of ${frames.length} frames over 25 ms`);
  for (const s of samples) console.log(`  t=${s.t.toFixed(0)}s rows=${s.rows} dom nodes=${s.nodes} js heap=${(s.heap / 1e6).toFixed(1)} MB`);
  await context.close();
} finally {
  await close();
  await sandbox.stop();
}
