// The shell in web mode against the sandbox service: the web-mode gate, sign-in through the
// service's own page and its cookie, the main frame with live counts, session expiry, a
// suspended account's return, a dropped socket, and accessibility of each screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startSandbox, launchChromium, shoot, assertAccessible, signIn } from './support.mjs';

let sandbox, chromium, sandboxArgs;
before(async () => {
  // Sessions kept in a state file outlive a restart of the service, as a real service's do.
  sandboxArgs = ['--state-file', path.join(await mkdtemp(path.join(tmpdir(), 'mv-shell-')), 'sessions.json')];
  sandbox = await startSandbox(sandboxArgs);
  chromium = await launchChromium();
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

async function newPage() {
  const context = await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  return { context, page };
}

async function passWebGate(page, url = sandbox.web + '/') {
  await page.goto(url);
  await page.getByRole('button', { name: 'Yes' }).waitFor({ timeout: 15000 });
  return page;
}

async function userIdOf(page) {
  return page.evaluate(async (api) => (await (await fetch(api + '/me', { credentials: 'include', headers: { 'X-Client-Version': '0.1.14' } })).json()).userId, sandbox.api);
}

const control = (route, body) => sandbox.control(route, body);

const push = (userId, event) => control('/test/push', { userId, event });

test('web mode asks first; Yes has the focus; the sign-in screen follows', async () => {
  const { context, page } = await newPage();
  await passWebGate(page);
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Yes');
  await shoot(page, 'web-mode-gate.png');
  await assertAccessible(page, 'web-mode gate');
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByRole('button', { name: 'Continue with Discord' }).waitFor();
  await shoot(page, 'sign-in.png');
  await assertAccessible(page, 'sign-in screen');
  await context.close();
});

// The page's own copy of the first screen against the client's, as a document: attributes in
// order of name, styles as the browser reads them, adjacent texts joined.
function firstScreenOf(root) {
  const copy = root.cloneNode(true);
  copy.normalize();
  const walk = (n) => {
    if (n.nodeType === Node.TEXT_NODE) return JSON.stringify(n.data);
    const attrs = [...n.attributes].filter((a) => a.name !== 'style' && a.name !== 'autofocus')
      .map((a) => ` ${a.name}=${JSON.stringify(a.value)}`).sort().join('');
    const style = n.style?.cssText ? ` style=${JSON.stringify(n.style.cssText)}` : '';
    return `<${n.localName}${attrs}${style}>${[...n.childNodes].map(walk).join('')}</${n.localName}>`;
  };
  return [...copy.childNodes].map(walk).join('');
}

// Holds the client's WebAssembly back until release() is called.
async function holdClient(page) {
  let release;
  const held = new Promise((ok) => { release = ok; });
  await page.route(/\.wasm$/, async (route) => { await held; await route.continue(); });
  return release;
}

test('the page shows the client\'s first screen before the client has loaded, and the client takes it over', async () => {
  const { context, page } = await newPage();
  const release = await holdClient(page);
  await page.goto(sandbox.web + '/');
  const copy = page.locator('#root > .mv-first');
  await copy.getByText('I am technically illiterate and need to use the web version').waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Yes');
  const before = await copy.evaluate(firstScreenOf);
  release();
  await page.locator('#root > .mv').waitFor({ timeout: 15000 });
  assert.equal(await copy.count(), 0);
  assert.equal(await page.locator('#root').evaluate(firstScreenOf), before);
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Yes');
  await context.close();
});

// How every element of the first screen looks, as the browser computes it.
function looksOf(root) {
  const props = ['display', 'position', 'width', 'height', 'margin', 'padding', 'color', 'background-color',
    'border', 'border-radius', 'font-family', 'font-size', 'font-weight', 'line-height', 'gap', 'box-shadow'];
  return [...root.querySelectorAll('*')].map((el) => {
    const style = getComputedStyle(el);
    return `${el.localName}.${el.className?.baseVal ?? el.className} ${props.map((p) => style.getPropertyValue(p)).join('|')}`;
  });
}

test('the first screen paints as it will look before the style sheet file has arrived', async () => {
  const { context, page } = await newPage();
  let release;
  const held = new Promise((ok) => { release = ok; });
  await page.route(/\.css$/, async (route) => { await held; await route.continue(); });
  const wasm = page.waitForResponse(/\.wasm$/);
  await page.goto(sandbox.web + '/', { waitUntil: 'commit' });
  const copy = page.locator('#root > .mv-first');
  await copy.getByText('Before you play').waitFor();
  const early = await copy.evaluate(looksOf);
  // With its WebAssembly at hand the client would have drawn by now, were it not waiting.
  await (await wasm).finished();
  await page.waitForTimeout(500);
  assert.equal(await page.locator('#root > .mv').count(), 0, 'the client waits for the style sheet');
  release();
  await page.locator('#root > .mv').waitFor({ timeout: 15000 });
  assert.deepEqual(await page.locator('#root').evaluate(looksOf), early);
  await context.close();
});

test('a Yes given before the client has loaded leads to the sign-in screen', async () => {
  const { context, page } = await newPage();
  const release = await holdClient(page);
  await page.goto(sandbox.web + '/');
  const yes = page.locator('#root > .mv-first').getByRole('button', { name: 'Yes' });
  await yes.click();
  assert.equal(await yes.isDisabled(), true);
  release();
  await page.getByRole('button', { name: 'Continue with Discord' }).waitFor({ timeout: 15000 });
  assert.equal(await page.getByText('Before you play').count(), 0);
  await context.close();
});

test('a return with error=BANNED reads as suspended and the parameter leaves the address', async () => {
  const { context, page } = await newPage();
  await passWebGate(page, sandbox.web + '/?error=BANNED');
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByText('This account is suspended.').waitFor();
  assert.equal(new URL(page.url()).search, '');
  await context.close();
});

test('web sign-in lands on the main frame with live counts, and expiry returns to sign-in', async () => {
  const { context, page } = await newPage();
  await signIn(page, sandbox.web);
  // The counters fill from "queue.counts" once the socket is up.
  await page.locator('.mv-app-count').first().filter({ hasNotText: '–' }).waitFor({ timeout: 15000 });
  await page.getByText('Live').waitFor({ timeout: 15000 });
  await shoot(page, 'main-frame.png');
  await assertAccessible(page, 'main frame');
  const uid = await userIdOf(page);
  await push(uid, { type: 'notification', text: 'Welcome to the sandbox' });
  await page.getByText('Welcome to the sandbox').waitFor();
  await shoot(page, 'toast.png');
  await push(uid, { type: 'auth.expired' });
  await page.getByRole('button', { name: 'Continue with Discord' }).waitFor();
  await page.getByText('Session expired — sign in again').waitFor();
  await context.close();
});

test('after a dropped socket the client reloads what it missed meanwhile', async () => {
  const { context, page } = await newPage();
  await signIn(page, sandbox.web);
  await page.getByText('Live').waitFor({ timeout: 15000 });
  const userId = await userIdOf(page);
  // Every attempt during the hold is refused, so the client is back within about 4 s (its
  // back-off: 0.5 + 1 + 2 s at most): long enough for the steps below to run while the socket
  // is down, short enough to be back before the simulated players fill the queue (one a
  // second), whose "match found" a client that is down would miss for good.
  await control('/test/drop', { userId, holdMs: 3000 });
  await page.locator('.mv-app-conn[data-status="disconnected"]').waitFor({ timeout: 15000 });
  // Queued from elsewhere while the socket is down: its event goes nowhere.
  const joined = await page.evaluate(async (api) => (await fetch(api + '/queue/join', {
    method: 'POST', credentials: 'include',
    headers: { 'content-type': 'application/json', 'X-Client-Version': '0.1.14' },
    body: JSON.stringify({ regions: ['na'] }),
  })).status, sandbox.api);
  assert.equal(joined, 200);
  assert.equal(await page.locator('.mv-app-queue').count(), 0);
  await page.getByText('Live').waitFor({ timeout: 30000 });
  // Searching, or, when the simulated players filled the match while the socket was down, the
  // match found meanwhile: either is what was missed.
  await page.locator('.mv-app-queue').or(page.getByRole('dialog', { name: 'Match found' })).first()
    .waitFor({ timeout: 15000 });
  await context.close();
});

test('a service restart shows reconnecting, then the same session is live again', async () => {
  const { context, page } = await newPage();
  await signIn(page, sandbox.web);
  await page.getByText('Live').waitFor({ timeout: 15000 });
  await sandbox.stop();
  // Read as one step: between retries the client is "Connecting…" for a moment, so a separate
  // read after the wait could land in an attempt.
  await page.locator('.mv-app-conn[data-status="disconnected"]', { hasText: /Reconnecting|Offline/ })
    .waitFor({ timeout: 15000 });
  sandbox = await startSandbox(sandboxArgs);
  await page.getByText('Live').waitFor({ timeout: 30000 });
  await page.getByRole('button', { name: 'Sign out' }).waitFor();
  await context.close();
});
