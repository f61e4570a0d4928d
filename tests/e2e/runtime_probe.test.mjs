// The UI runtime in a real page: delegated events, controlled inputs, keyed moves, rows copied
// from templates, a long list emptied, invoked methods and a failure thrown while rendering,
// caught by WebAssembly exception handling.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { serveDir, launchChromium } from './support.mjs';

const probeDir = path.join(process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build'), 'wasm/tests/wasm');
let server, chromium, page;
const errors = [];
before(async () => {
  server = await serveDir(probeDir);
  chromium = await launchChromium();
  page = await chromium.browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(server.url + '/probe.html');
  await page.locator('#probe').waitFor();
});
after(async () => { await chromium?.close(); await server?.close(); });

test('the field focused on mount takes typing, and the state caps what it keeps', async () => {
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Name');
  await page.keyboard.type('Ada');
  assert.equal(await page.locator('#greeting').textContent(), 'Hello, Ada');
  await page.getByLabel('Name').fill('Bartholomew');
  assert.equal(await page.locator('#greeting').textContent(), 'Hello, Bartholo');
  assert.equal(await page.getByLabel('Name').inputValue(), 'Bartholo');
});

test('keyed rows move without being rebuilt', async () => {
  for (let i = 0; i < 3; i++) await page.getByRole('button', { name: 'Add' }).click();
  const items = page.locator('li');
  assert.deepEqual(await items.allTextContents(), ['item 3', 'item 2', 'item 1']);
  await page.evaluate(() => document.querySelectorAll('li').forEach((li) => { li.dataset.mark = li.textContent; }));
  await page.getByRole('button', { name: 'Reverse' }).click();
  assert.deepEqual(await items.allTextContents(), ['item 1', 'item 2', 'item 3']);
  const marks = await page.evaluate(() => [...document.querySelectorAll('li')].map((li) => li.dataset.mark));
  assert.deepEqual(marks, ['item 1', 'item 2', 'item 3']);
});

test('rows copied from a template carry their own texts, labels and handlers', async () => {
  const items = page.locator('li');
  for (let i = 0; i < 2; i++) await page.getByRole('button', { name: 'Add' }).click();
  assert.deepEqual(await items.allTextContents(), ['item 5', 'item 4', 'item 1', 'item 2', 'item 3']);
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('li svg, li path')].map((e) => e.namespaceURI)),
    Array(10).fill('http://www.w3.org/2000/svg'));
  await page.getByRole('button', { name: 'Remove item 5' }).click();
  await page.getByRole('button', { name: 'Remove item 2' }).click();
  assert.deepEqual(await items.allTextContents(), ['item 4', 'item 1', 'item 3']);
});

test('a handler can cancel a click default', async () => {
  const before = page.url();
  await page.getByText('Stay').click();
  assert.equal(page.url(), before);
});

test('a failure thrown while rendering reaches the boundary', async () => {
  await page.getByRole('button', { name: 'Break' }).click();
  assert.equal(await page.locator('#caught').textContent(), 'Caught: deliberate failure');
  assert.deepEqual(errors, []);
});

test('a long list emptied stays the same element in its place, and fills again', async () => {
  await page.getByRole('button', { name: 'Fill' }).click();
  assert.equal(await page.locator('li').count(), 103);
  await page.evaluate(() => { document.querySelector('ul').dataset.mark = 'list'; });
  await page.getByRole('button', { name: 'Empty' }).click();
  assert.equal(await page.locator('li').count(), 0);
  assert.deepEqual(await page.evaluate(() => {
    const ul = document.querySelector('ul');
    return [ul.dataset.mark, ul.previousElementSibling?.textContent, document.querySelectorAll('ul').length];
  }), ['list', 'Stay', 1]);
  await page.getByRole('button', { name: 'Add' }).click();
  assert.deepEqual(await page.locator('ul > li').allTextContents(), ['item 106']);
  await page.getByRole('button', { name: 'Remove item 106' }).click();
  assert.equal(await page.locator('li').count(), 0);
  assert.deepEqual(errors, []);
});
