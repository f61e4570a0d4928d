// The index page: the small-screen refusal and the WebAssembly client in the root element.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveDir, launchChromium, webDir } from './support.mjs';

let server, chromium;
before(async () => { server = await serveDir(webDir); chromium = await launchChromium(); });
after(async () => { await chromium?.close(); await server?.close(); });

async function open(width) {
  const page = await chromium.browser.newPage({ viewport: { width, height: 900 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url + '/');
  return { page, errors };
}

test('at 1100 px the refusal panel shows and the client is hidden', async () => {
  const { page } = await open(1100);
  const panel = page.locator('.mv-refusal');
  assert.equal(await panel.isVisible(), true);
  assert.equal(await page.locator('#root').isVisible(), false);
  assert.equal(await panel.locator('h1').textContent(), 'Marvolt needs a bigger screen');
  assert.equal(await panel.locator('a').getAttribute('href'), '/');
  assert.equal(await panel.locator('a').textContent(), 'Get the desktop app');
  await page.close();
});

test('at 1101 px the WebAssembly client renders into the root', async () => {
  const { page, errors } = await open(1101);
  const mv = page.locator('#root > .mv');
  await mv.waitFor({ state: 'visible', timeout: 15000 });
  assert.equal(await page.locator('.mv-refusal').isVisible(), false);
  const look = await mv.evaluate((el) => {
    const s = getComputedStyle(el);
    return { bg: s.backgroundColor, color: s.color, size: s.fontSize, width: el.offsetWidth, boxSizing: s.boxSizing };
  });
  assert.deepEqual(look, { bg: 'rgb(13, 16, 20)', color: 'rgb(228, 231, 235)', size: '13px', width: 1101, boxSizing: 'border-box' });
  assert.equal(await page.title(), 'Marvolt');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the refusal panel paints without the client script', async () => {
  const page = await chromium.browser.newPage({ viewport: { width: 800, height: 600 } });
  await page.route('**/*.js', (route) => route.abort());
  await page.goto(server.url + '/');
  assert.equal(await page.locator('.mv-refusal h1').isVisible(), true);
  await page.close();
});
