// The whole web client as built: its Brotli size (WebAssembly + JavaScript, as served) with the
// largest contributors inside the WebAssembly, the time from navigation start to the first
// painted screen of the client against the sandbox service (the page's copy of it, written when
// the client is built) and to the client's own first frame in its place, and the JS heap and
// WebAssembly memory once it has started, over several fresh loads (median and spread).
//   node tools/measure/client.mjs [--runs 10] [--top 25] [--profile]
// Holds the sandbox's fixed ports: run it under flock /tmp/marvolt-e2e.lock (./dev measure does).
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { brotliCompressSync, constants } from 'node:zlib';
import { startSandbox, launchChromium, serveDir, webDir } from '../../tests/e2e/support.mjs';
import { probeScript, probeCounts, cdpSession, spread, median, mb } from './page_probe.mjs';
import { wasmSizes, parseSymbolMap, shortName } from './wasm_sizes.mjs';

const { values: opts } = parseArgs({ options: {
  runs: { type: 'string', default: '10' }, top: { type: 'string', default: '25' },
  profile: { type: 'boolean', default: false },  // one more load under the sampling profiler: where its time goes
} });
const runs = Math.max(1, Number(opts.runs) || 10);
const top = Math.max(1, Number(opts.top) || 25);
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
const brotli = (body) => brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

async function files(dir) {
  const out = [];
  for (const e of await readdir(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...await files(p));
    else out.push(p);
  }
  return out;
}

// ---- size ----
let raw = 0, compressed = 0, wasmFile;
for (const f of await files(webDir)) {
  if (f.endsWith('.css')) {  // not code, but served with it: listed beside the total
    const body = await readFile(f);
    console.log(`  ${path.relative(webDir, f)}: ${kib(body.length)} raw, ${kib(brotli(body))} brotli (style sheet, not in the total)`);
    continue;
  }
  if (!/\.(wasm|js|mjs)$/.test(f)) continue;
  const body = await readFile(f);
  const b = brotli(body);
  raw += body.length;
  compressed += b;
  if (f.endsWith('.wasm')) wasmFile = f;
  console.log(`  ${path.relative(webDir, f)}: ${kib(body.length)} raw, ${kib(b)} brotli`);
}
console.log(`client size: ${kib(raw)} raw, ${kib(compressed)} brotli (wasm + js; goal 200.0 KiB)`);

let wasmNames = new Map();
if (wasmFile) {
  const { sections, functions, names } = wasmSizes(await readFile(wasmFile));
  wasmNames = names;
  // The release file carries no names; the link writes them beside the unhashed file.
  const symbolFile = path.join(process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build'), 'wasm/client/marvolt.js.symbols');
  if (!names.size) {
    for (const [k, v] of parseSymbolMap(await readFile(symbolFile, 'utf8').catch(() => ''))) names.set(k, v);
  }
  console.log('wasm sections: ' + [...sections].sort((a, b) => b.size - a.size).map((s) => `${s.name} ${kib(s.size)}`).join(', '));
  if (!names.size) {
    console.log(`  (no function names: neither a name section nor ${symbolFile})`);
  } else {
    const byFunction = functions.map((f) => ({ name: names.get(f.index) ?? `function ${f.index}`, size: f.size }));
    byFunction.sort((a, b) => b.size - a.size);
    console.log(`largest functions (of ${functions.length}, code bytes before compression):`);
    for (const f of byFunction.slice(0, top)) console.log(`  ${kib(f.size).padStart(10)}  ${shortName(f.name).slice(0, 110)}`);
    // By namespace, two levels deep (mv::ui, std::__2, nlohmann::…): which part of the code weighs.
    const groups = new Map();
    for (const f of byFunction) {
      // Return types and binaryen's merged-function prefix say nothing of where the code is from.
      const parts = shortName(f.name).replace(/^byn\$mgfn-shared\$/, '').split(' ').pop().split('::');
      const key = parts.length > 2 ? parts.slice(0, 2).join('::') : parts.length === 2 ? parts[0] : '(free functions)';
      groups.set(key, (groups.get(key) ?? 0) + f.size);
    }
    console.log('code by namespace:');
    for (const [k, v] of [...groups].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${kib(v).padStart(10)}  ${k}`);
  }
}

// ---- start-up ----
const sandbox = await startSandbox(['--no-bots']);
const { browser, close } = await launchChromium();
const figures = { floor: [], fcp: [], clientFrame: [], wasmAsked: [], wasmFetched: [], module: [], jsHeap: [], wasm: [] };
let screenName = '';
try {
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext({ viewport: { width: 1320, height: 940 } });
    const page = await context.newPage();
    await page.addInitScript(probeScript);
    await page.addInitScript(() => {
      // When the client's own first frame replaces the page's copy of it.
      const seen = new MutationObserver(() => {
        const first = document.getElementById('root')?.firstElementChild;
        if (first && !first.classList.contains('mv-first')) { window.__mvClientDrew = performance.now(); seen.disconnect(); }
      });
      seen.observe(document, { childList: true, subtree: true });
    });
    const cdp = await cdpSession(page);
    await page.goto(sandbox.web + '/');
    await page.locator('#root > .mv').waitFor({ timeout: 30000 });
    const t = await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => {
      const fcp = performance.getEntriesByName('first-contentful-paint')[0]?.startTime;
      const res = performance.getEntriesByType('resource');
      const at = (re, what) => Math.max(0, ...res.filter((r) => re.test(r.name)).map((r) => r[what]));
      ok({ fcp, clientFrame: window.__mvClientDrew, wasmAsked: at(/\.wasm$/, 'fetchStart'), wasm: at(/\.wasm$/, 'responseEnd'),
        js: at(/\/assets\/.*\.js$/, 'responseEnd'), screen: document.getElementById('root').innerText.trim().split('\n')[0].slice(0, 40) });
    }))));
    figures.fcp.push(t.fcp ?? NaN);
    figures.clientFrame.push(t.clientFrame);
    figures.module.push(t.js);
    figures.wasmFetched.push(t.wasm);
    figures.wasmAsked.push(t.wasmAsked);
    screenName ||= t.screen || '';
    await page.waitForTimeout(500);  // what it does right after the first screen has settled
    const s = await cdp.sample();
    const c = await probeCounts(page);
    figures.jsHeap.push(s.jsHeap);
    figures.wasm.push(c.wasmBytes);
    await cdp.detach();
    await context.close();
  }
  // What this browser on this machine takes to paint a page of one line: the floor under the
  // first figure.
  const blank = await mkdtemp(path.join(tmpdir(), 'mv-blank-'));
  await writeFile(path.join(blank, 'index.html'), '<!doctype html><meta charset="utf-8"><title>blank</title><p>One line of text.</p>');
  const server = await serveDir(blank);
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext({ viewport: { width: 1320, height: 940 } });
    const page = await context.newPage();
    await page.goto(server.url + '/');
    figures.floor.push(await page.evaluate(() => new Promise((ok) => {
      const seen = () => performance.getEntriesByName('first-contentful-paint')[0]?.startTime;
      const wait = () => (seen() !== undefined ? ok(seen()) : setTimeout(wait, 20));
      wait();
    })));
    await context.close();
  }
  await server.close();
  await rm(blank, { recursive: true, force: true });
  if (opts.profile) await profileLoad(browser, sandbox.web);
} finally {
  await close();
  await sandbox.stop();
}
console.log(`first screen of the client${screenName ? ` ("${screenName}")` : ''}, ${runs} fresh loads, ms after navigation start:`);
console.log(`  first contentful paint:     ${spread(figures.fcp)}  (goal: at most 1.25× the page of one line; now ${(median(figures.fcp) / median(figures.floor)).toFixed(2)}×)`);
console.log(`  (a page of one line:        ${spread(figures.floor)})`);
console.log(`  client's own first frame:   ${spread(figures.clientFrame)}  (goal: median at most 150 ms)`);
console.log(`  where the time goes: loader script received ${spread(figures.module)}`);
console.log(`                       wasm asked for         ${spread(figures.wasmAsked)}`);
console.log(`                       wasm received          ${spread(figures.wasmFetched)}`);
console.log('  (after the wasm arrives: compiling, instantiating and the first render until the client draws)');
console.log(`memory after start: JS heap ${spread(figures.jsHeap.map((b) => b / 1048576), 2, ' MiB')}`);
console.log(`                    wasm memory ${spread(figures.wasm.map((b) => b / 1048576), 2, ' MiB')}`);
console.log(`                    total median ${mb(median(figures.jsHeap) + median(figures.wasm))}`);

// One fresh load under the sampling profiler until the client draws its own first frame: self
// time by function (WebAssembly functions named through the symbol map), and the engine's own work.
async function profileLoad(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await page.goto(url + '/');
  await page.locator('#root > .mv').waitFor({ timeout: 30000 });
  const { profile } = await cdp.send('Profiler.stop');
  await context.close();
  const self = new Map();
  const dt = profile.timeDeltas ?? [];
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  (profile.samples ?? []).forEach((id, i) => {
    const f = byId.get(id)?.callFrame ?? {};
    let name = f.functionName || '(anonymous)';
    // Chromium names WebAssembly functions by their index when the file carries no names.
    const wasm = /^(?:wasm-function\[(\d+)\]|\$func(\d+))$/.exec(name);
    if (wasm) name = wasmNames.get(Number(wasm[1] ?? wasm[2])) ?? name;
    const where = f.url ? path.basename(f.url.split('?')[0]) : '';
    const key = `${shortName(name)}${where && !f.url.includes('.wasm') ? ` (${where})` : ''}`;
    self.set(key, (self.get(key) ?? 0) + (dt[i + 1] ?? 0) / 1000);
  });
  const total = [...self.values()].reduce((a, b) => a + b, 0);
  console.log(`profiled load: ${total.toFixed(0)} ms sampled until the client drew; most self time:`);
  for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`  ${v.toFixed(1).padStart(8)} ms  ${k.slice(0, 110)}`);
}
