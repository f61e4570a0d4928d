// The client's error screen in a real page: a client that fails while drawing shows it, in its
// own fixed colours, and "Try again" draws the client anew.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { serveDir, launchChromium, shoot } from './support.mjs';

const build = process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build');
let server, chromium;
before(async () => {
  server = await serveDir(path.join(build, 'wasm/tests/wasm'));
  chromium = await launchChromium();
});
after(async () => { await chromium?.close(); await server?.close(); });

test('a drawing failure shows the error screen, and Try again draws the client anew', async () => {
  const page = await chromium.browser.newPage({ viewport: { width: 1320, height: 940 } });
  await page.goto(server.url + '/error_screen.html');
  const retry = page.getByRole('button', { name: 'Try again' });
  await retry.waitFor({ timeout: 15000 });
  assert.match(await page.locator('#root').innerText(), /the match room could not be drawn/);
  await shoot(page, 'error-screen.png');
  await retry.click();
  await page.locator('#recovered').waitFor();
  assert.equal(await retry.count(), 0);
  await page.close();
});

// What the runtime cannot catch leaves the module's memory in doubt: the page gives up on it
// and shows the error screen it keeps, and "Try again" loads the page anew.
for (const cause of ['Trap', 'Run out of stack', 'Draw without end']) {
  test(`after "${cause}" the page shows its error screen and Try again loads it anew`, async () => {
    const page = await chromium.browser.newPage({ viewport: { width: 1110, height: 700 } });
    await page.goto(server.url + '/fatal.html');
    await page.getByRole('button', { name: 'Count' }).click();
    await page.locator('#clicks', { hasText: 'Clicks: 1' }).waitFor();
    await page.getByRole('button', { name: cause }).click();
    const retry = page.getByRole('button', { name: 'Try again' });
    await retry.waitFor({ timeout: 15000 });
    assert.equal(await page.locator('#fatal-page').count(), 0);
    if (cause === 'Trap') await shoot(page, 'fatal-screen.png');
    await Promise.all([page.waitForEvent('load'), retry.click()]);
    await page.locator('#clicks', { hasText: 'Clicks: 0' }).waitFor();
    assert.equal(await retry.count(), 0);
    await page.close();
  });
}
