// The shared harness: each test file has a sandbox of its own, on ports the system picks, which
// the client reaches at its built-in addresses; so files run side by side with no lock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium } from './support.mjs';

// A minimum version no other sandbox has: an answer carrying it comes from this file's own.
const args = ['--min-version', '9.8.7'];
let sandbox, chromium, page;
before(async () => {
  sandbox = await startSandbox(args);
  chromium = await launchChromium();
  page = await chromium.browser.newPage();
  // A file of the web client's origin that runs no script: the client itself would leave the page
  // on hearing of the minimum version.
  await page.goto(sandbox.web + '/icon.png');
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

// What the page gets from the client's built-in service address.
const builtInAnswer = () => page.evaluate(async () => {
  const res = await fetch('http://127.0.0.1:8787/me', { credentials: 'include', headers: { 'X-Client-Version': '0.1.14' } });
  return { status: res.status, body: await res.json() };
});

test('the sandbox listens where the system put it, not on the built-in ports', async () => {
  const port = Number(new URL(sandbox.api).port);
  assert.notEqual(port, 8787);
  assert.equal((await fetch(sandbox.api + '/config')).status, 200);
  assert.equal(sandbox.web, 'http://127.0.0.1:5173', 'the page keeps the origin the client is built for');
});

test('the page reaches this file\'s own sandbox at the built-in addresses', async () => {
  assert.equal(page.url(), sandbox.web + '/icon.png');
  const answer = await builtInAnswer();
  assert.equal(answer.status, 426);
  assert.equal(answer.body.minimum, '9.8.7');
});

test('a restarted sandbox is reached at the same addresses', async () => {
  const before = sandbox.api;
  await sandbox.stop();
  sandbox = await startSandbox(args);
  assert.equal(sandbox.api, before);
  const answer = await builtInAnswer();
  assert.equal(answer.status, 426);
  assert.equal(answer.body.minimum, '9.8.7');
});
