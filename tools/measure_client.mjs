// Measures the web client: its Brotli size (WebAssembly + JavaScript, as served) and the time
// from navigation start to the first painted screen in Chromium, over several loads.
//   node tools/measure_client.mjs [runs]
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { serveDir, launchChromium, webDir } from '../tests/e2e/support.mjs';

const runs = Number(process.argv[2] || 10);

async function files(dir) {
  const out = [];
  for (const e of await readdir(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...await files(p));
    else out.push(p);
  }
  return out;
}

let raw = 0, brotli = 0;
for (const f of await files(webDir)) {
  if (!/\.(wasm|js|mjs)$/.test(f)) continue;
  const body = await readFile(f);
  raw += body.length;
  brotli += brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}
console.log(`client size: ${(raw / 1024).toFixed(1)} KiB raw, ${(brotli / 1024).toFixed(1)} KiB brotli (wasm + js)`);

const server = await serveDir(webDir);
const { browser, close } = await launchChromium();
const times = [];
for (let i = 0; i < runs; i++) {
  const context = await browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  await page.goto(server.url + '/');
  // The first screen the client draws: the web-mode question.
  await page.locator('#root .mv-gate-card').waitFor({ timeout: 15000 });
  const t = await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => {
    ok(performance.now());
  }))));
  times.push(t);
  await context.close();
}
await close();
await server.close();
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`first client screen painted: median ${median.toFixed(0)} ms after navigation start ` +
  `(min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)}, ${runs} loads)`);
