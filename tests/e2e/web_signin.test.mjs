// Web mode's sign-in as a browser goes through it: the service's stand-in sign-in page, the
// redirect back to the client with the session cookie, and the socket opened with that cookie.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium } from './support.mjs';

let sandbox, chromium, page;
before(async () => {
  sandbox = await startSandbox();
  chromium = await launchChromium();
  page = await chromium.browser.newPage({ viewport: { width: 1320, height: 940 } });
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

test('picking an account returns the browser to the client, signed in', async () => {
  await page.goto(sandbox.api + '/auth/discord/start');
  await page.getByRole('button', { name: /@steady\.eu/ }).click();
  // The page's own security policy must let the form's answer lead back to the client.
  await page.waitForURL(sandbox.web + '/', { timeout: 10000 });

  const me = await page.evaluate(async (api) => {
    const res = await fetch(api + '/me', { credentials: 'include', headers: { 'X-Client-Version': '0.1.14' } });
    return { status: res.status, body: await res.json() };
  }, sandbox.api);
  assert.equal(me.status, 200);
  assert.equal(me.body.discordName, 'steady.eu');

  // Web mode opens the socket without a token: the cookie is the session.
  const first = await page.evaluate((api) => new Promise((resolve) => {
    const ws = new WebSocket(api.replace(/^http/, 'ws') + '/ws?v=0.1.14');
    ws.onmessage = (e) => { resolve(JSON.parse(e.data).type); ws.close(); };
    ws.onclose = (e) => resolve('closed ' + e.code);
  }), sandbox.api);
  assert.equal(first, 'queue.counts');
});

test('a sign-in form that has run out sends the browser back with an error', async () => {
  await page.goto(sandbox.api + '/auth/discord/start');
  // The form's id is gone by the time it is posted, as after the sandbox restarted.
  await page.locator('input[name=web]').first().evaluate((input) => { input.value = '0123456789abcdef'; });
  const back = page.waitForRequest((req) => {
    const url = new URL(req.url());
    return url.origin === sandbox.web && url.searchParams.has('error');
  }, { timeout: 10000 });
  await page.getByRole('button', { name: /@steady\.eu/ }).click();
  await back;
});
