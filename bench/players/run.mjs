// The ladder's largest page and the whole seeded bans list: how long from the service's answer
// arriving in the page to the rows being in the document, and to the frame that shows them.
// Run after ./dev build:  node bench/players/run.mjs [--runs 15]
// Against the sandbox service in web mode, in Debian's Chromium, signed in as a seeded player.
import path from 'node:path';
import { parseArgs } from 'node:util';
import { startSandbox, launchChromium } from '../../tests/e2e/support.mjs';

const { values: opts } = parseArgs({ options: { runs: { type: 'string', default: '15' } } });
const RUNS = Math.max(1, Number(opts.runs) || 15);
process.env.MV_WEB_DIR ||= path.resolve(import.meta.dirname, '../../build/web');

const sandbox = await startSandbox();
const chromium = await launchChromium();
try {
  const page = await (await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } })).newPage();
  await page.goto(sandbox.web + '/');
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByRole('button', { name: 'Continue with Discord' }).click();
  await page.locator('form button[name=userId]', { hasText: '@steady.eu' }).click();
  await page.waitForURL(sandbox.web + '/**');
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByRole('button', { name: 'Sign out' }).waitFor({ timeout: 15000 });

  // Arms a watch for `count` elements matching `selector`; resolves with the times (ms) from the
  // answer of the call whose address holds `call` to the rows in the document, and to the start
  // of the frame after that (the one that paints them).
  const armWatch = (selector, call, count) => page.evaluate(([selector, call, count]) => {
    performance.clearResourceTimings();
    window.__mvWatch = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (document.querySelectorAll(selector).length < count) return;
        observer.disconnect();
        const inDom = performance.now();
        requestAnimationFrame(() => {
          const frame = performance.now();
          const answer = performance.getEntriesByType('resource').filter((e) => e.name.includes(call)).pop();
          resolve(answer ? { dom: inDom - answer.responseEnd, frame: frame - answer.responseEnd } : null);
        });
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });
  }, [selector, call, count]);
  const tab = (name) => page.getByRole('navigation').getByRole('button', { name, exact: true });

  const measure = async (name, selector, call, count) => {
    const samples = [];
    for (let i = 0; i < RUNS; i++) {
      await tab('Profile').click();
      await page.waitForTimeout(150);
      await armWatch(selector, call, count);
      await tab(name).click();
      const s = await page.evaluate(() => window.__mvWatch);
      if (s) samples.push(s);
    }
    const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    return { runs: samples.length, dom: median(samples.map((s) => s.dom)), frame: median(samples.map((s) => s.frame)) };
  };

  const ladder = await measure('Ladder', '.mv-players-ladder-row', '/ladder?', 50);
  const banCount = await page.evaluate(async (api) => (await (await fetch(api + '/bans?limit=100', {
    credentials: 'include', headers: { 'X-Client-Version': '0.1.14' } })).json()).bans.length, sandbox.api);
  const bansResult = await measure('Bans', '.mv-players-ban', '/bans?', banCount);
  const line = (what, r) => `${what.padEnd(28)} answer→rows ${r.dom.toFixed(1).padStart(6)} ms   answer→next frame ${r.frame.toFixed(1).padStart(6)} ms   (median of ${r.runs})`;
  console.log(line('ladder, 50 rows', ladder));
  console.log(line(`bans, ${banCount} entries`, bansResult));
} finally {
  await chromium.close();
  await sandbox.stop();
}
