// The web client against the sandbox service: served by it, and allowed to call it from its
// origin with credentials, as every service call does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium } from './support.mjs';

let sandbox, chromium, page;
before(async () => {
  sandbox = await startSandbox();
  chromium = await launchChromium();
  page = await chromium.browser.newPage({ viewport: { width: 1320, height: 940 } });
  await page.goto(sandbox.web + '/');
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

test('the service serves the client in web mode', async () => {
  await page.locator('#root > .mv').waitFor({ state: 'visible', timeout: 15000 });
  assert.equal(await page.evaluate(() => typeof window.__MARVOLT_HOST__), 'undefined');
});

test('the client origin may call the service with credentials', async () => {
  const answer = await page.evaluate(async (api) => {
    const res = await fetch(api + '/config', { credentials: 'include', headers: { 'X-Client-Version': '0.1.14' } });
    return { status: res.status, body: await res.json() };
  }, sandbox.api);
  assert.equal(answer.status, 200);
  assert.equal(typeof answer.body, 'object');
});

test('a client below the minimum version is told so', async () => {
  const answer = await page.evaluate(async (api) => {
    const res = await fetch(api + '/me', { credentials: 'include', headers: { 'X-Client-Version': '0.0.1' } });
    return { status: res.status, body: await res.json() };
  }, sandbox.api);
  assert.equal(answer.status, 426);
  assert.ok(answer.body.minimum);
});
