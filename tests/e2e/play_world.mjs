// The play area's browser test files share this: a sandbox whose clock moves only by hand and
// whose simulated players always accept and never dispute, one Chromium, and their steps.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium, signIn } from './support.mjs';

let sandbox, chromium;
// The file's sandbox and Chromium, started before its tests and stopped after them.
export function useMatchWorld() {
  before(async () => {
    sandbox = await startSandbox(['--manual-clock', '--bot-miss-rate', '0', '--bot-dispute-rate', '0']);
    chromium = await launchChromium();
  });
  after(async () => { await chromium?.close(); await sandbox?.stop(); });
}

export async function call(method, url, body) {
  const res = await fetch(sandbox.api + url, {
    method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body),
  });
  assert.equal(res.status, 200, `${method} ${url}`);
  return res.json();
}
// Moves the service's clock; simulated players act on it.
export const advance = (seconds) => call('POST', '/test/advance', { seconds });
// The service's clock stands still between advances: bring it up to the browser's, so that
// deadlines it sets (accept, invites) lie ahead of the page's clock.
export async function catchUp() {
  const { now } = await call('GET', '/test/state');
  const behind = Math.ceil((Date.now() - Date.parse(now)) / 1000);
  if (behind > 0) await advance(behind + 1);
}

// A signed-in page for one of the sandbox's featured accounts, in a context of its own.
export async function signedIn(account) {
  const context = await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: sandbox.web });
  const page = await context.newPage();
  // A loaded machine can take its time over the first paint of the session.
  page.setDefaultTimeout(60000);
  await signIn(page, sandbox.web, { account });
  await page.getByText('Live').waitFor();
  await catchUp();
  const userId = await page.evaluate(async (api) => (await (await fetch(api + '/me', {
    credentials: 'include', headers: { 'X-Client-Version': '0.1.14' },
  })).json()).userId, sandbox.api);
  return { context, page, userId };
}

// Advances the service until the page shows what is awaited.
export async function advanceUntil(page, locator, step = 3, limit = 40) {
  for (let i = 0; i < limit; i++) {
    if (await locator.isVisible()) return;
    await advance(step);
    await page.waitForTimeout(150);
  }
  await locator.waitFor({ timeout: 2000 });
}
