// ./dev bench: times the benchmark app of every implementation in headless Chromium.
// See bench/README.md for what is measured and how.
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { operations, rowsMismatch, runSteps } from './lib/ops.mjs';
import { serve } from './lib/server.mjs';
import { clickToPaint, SETTLE_MARK, TRACE_CATEGORIES } from './lib/trace.mjs';

const BENCH = import.meta.dirname;
const ROOT = path.dirname(BENCH);
const IMPL_DIR = path.join(BENCH, 'impl');
const BUILD_DIR = path.join(ROOT, 'build', 'bench');
const OUT_FILE = path.join(BENCH, 'out', 'results.json');
const REFERENCE = 'vanilla';
const EXPECTED = ['marvolt']; // built elsewhere; reported as skipped while missing
const STEP_TIMEOUT_MS = 30000;
const VIEWPORT = { width: 1280, height: 800 };
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // window.gc() before each measured click: far quicker than a GC through the DevTools protocol.
  '--js-flags=--expose-gc'];
// Playwright refuses --user-data-dir in these arguments: it gives each launch a fresh temporary
// profile directory itself.

const { values: opts } = parseArgs({
  options: {
    runs: { type: 'string', default: '15' },
    warmups: { type: 'string', default: '5' },
    impl: { type: 'string' },
    op: { type: 'string' },
    'memory-runs': { type: 'string', default: '3' },
  },
});
const RUNS = positive(opts.runs, '--runs');
const WARMUPS = positive(opts.warmups, '--warmups', true);
const MEMORY_RUNS = positive(opts['memory-runs'], '--memory-runs');
const OPS = selectOps(operations(WARMUPS), opts.op?.split(','));

function selectOps(all, keys) {
  const unknown = keys?.filter((key) => !all.some((op) => op.key === key));
  if (unknown?.length) {
    console.error(`unknown --op ${unknown}; known: ${all.map((op) => op.key).join(',')}`);
    process.exit(2);
  }
  return all.filter((op) => !keys || keys.includes(op.key));
}

function positive(text, flag, zeroOk = false) {
  const n = Number(text);
  if (!Number.isInteger(n) || n < (zeroOk ? 0 : 1)) {
    console.error(`${flag} takes a ${zeroOk ? 'non-negative' : 'positive'} integer`);
    process.exit(2);
  }
  return n;
}

const log = (line) => process.stderr.write(`${line}\n`);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const subdirs = (dir) => (fs.existsSync(dir)
  ? fs.readdirSync(dir, { withFileTypes: true }).filter((d) => d.isDirectory() && !d.name.startsWith('.')).map((d) => d.name)
  : []);

function filesUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((d) => d.isFile())
    .map((d) => path.join(d.parentPath, d.name))
    .sort();
}

// ---- implementations: find, build, size ----

function inputsHash(src) {
  const hash = crypto.createHash('sha256');
  const inputs = [...filesUnder(src), ...filesUnder(path.join(BENCH, 'common')),
    path.join(BENCH, 'lib', 'bundle.mjs'), path.join(ROOT, 'package-lock.json')];
  for (const file of inputs) hash.update(file).update(fs.readFileSync(file));
  return hash.digest('hex');
}

// A folder under bench/impl/ with build.mjs is built into build/bench/<name>/; one with an
// index.html is served as it is; any other name is looked for, already built, in build/bench/.
async function prepare(name) {
  const src = path.join(IMPL_DIR, name);
  const out = path.join(BUILD_DIR, name);
  if (fs.existsSync(path.join(src, 'build.mjs'))) {
    const stampFile = path.join(BUILD_DIR, '.stamps', name);
    const stamp = inputsHash(src);
    const fresh = fs.existsSync(path.join(out, 'index.html')) && fs.existsSync(stampFile)
      && fs.readFileSync(stampFile, 'utf8') === stamp;
    if (!fresh) {
      log(`building ${name}`);
      fs.rmSync(out, { recursive: true, force: true });
      fs.mkdirSync(out, { recursive: true });
      fs.rmSync(stampFile, { force: true });
      try {
        const { default: build } = await import(path.join(src, 'build.mjs'));
        await build(out);
      } catch (err) {
        const detail = String(err.stderr || err.message || err).trim().split('\n').slice(0, 8).join('\n  ');
        return { name, status: 'unavailable', reason: `build failed: ${detail}` };
      }
      fs.mkdirSync(path.dirname(stampFile), { recursive: true });
      fs.writeFileSync(stampFile, stamp);
    }
    return { name, status: 'ok', folder: out };
  }
  if (fs.existsSync(path.join(src, 'index.html'))) return { name, status: 'ok', folder: src };
  if (fs.existsSync(path.join(out, 'index.html'))) return { name, status: 'ok', folder: out };
  return { name, status: 'skipped', reason: `no ${path.relative(ROOT, out)}/index.html yet` };
}

function sizes(folder) {
  const files = filesUnder(folder).map((file) => {
    const data = fs.readFileSync(file);
    const brotli = zlib.brotliCompressSync(data, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    }).length;
    return { file: path.relative(folder, file), bytes: data.length, brotli };
  });
  return { files, brotli: files.reduce((sum, f) => sum + f.brotli, 0) };
}

// ---- the browser side ----

async function inPage(page, fn, ...args) {
  const list = args.map((a) => (typeof a === 'function' ? a.toString() : JSON.stringify(a))).join(', ');
  return page.evaluate(`(${fn})(${list})`);
}

async function openApp(page, url) {
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  // Ready once the buttons and the table exist and the page has not said it is still loading.
  await page.waitForFunction(
    () => document.getElementById('run') && document.getElementById('tbody') && window.__benchReady !== false,
    undefined, { timeout: STEP_TIMEOUT_MS });
}

async function measureOnce(browser, page, url, op) {
  await openApp(page, url);
  const target = await inPage(page, runSteps, rowsMismatch, op.setup, STEP_TIMEOUT_MS, op.measure.click);
  if (!target) throw new Error(`${op.measure.click} is missing or not visible`);
  // Hover first, so the measured frame holds only the click's work; start from a clean heap.
  await page.mouse.move(target.x, target.y);
  await inPage(page, () => {
    window.gc();
    return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  });
  await browser.startTracing(page, { categories: TRACE_CATEGORIES });
  let trace;
  try {
    await page.mouse.click(target.x, target.y);
    await page.waitForFunction(`!(${rowsMismatch})(${JSON.stringify(op.measure.until)})`, undefined,
      { polling: 10, timeout: STEP_TIMEOUT_MS }).catch(async () => {
      const problem = await inPage(page, rowsMismatch, op.measure.until);
      throw new Error(`after clicking ${op.measure.click}: ${problem}`);
    });
    // After the next frame has painted: its rAF callbacks run before its paint.
    await inPage(page, (mark) => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => {
      console.timeStamp(mark);
      resolve();
    }, 0))), SETTLE_MARK);
  } finally {
    trace = await browser.stopTracing();
  }
  return clickToPaint(JSON.parse(trace.toString()).traceEvents);
}

async function measureMemory(browser, url) {
  const samples = [];
  for (let i = 0; i < MEMORY_RUNS; i++) {
    const context = await browser.newContext({ viewport: VIEWPORT });
    try {
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await openApp(page, url);
      await inPage(page, runSteps, rowsMismatch, [{ click: '#run', until: { rows: 1000 } }], STEP_TIMEOUT_MS);
      await cdp.send('HeapProfiler.collectGarbage');
      await cdp.send('HeapProfiler.collectGarbage');
      await cdp.send('Performance.enable');
      const { metrics } = await cdp.send('Performance.getMetrics');
      const { usedSize } = await cdp.send('Runtime.getHeapUsage');
      const wasm = await page.evaluate(() => (typeof window.__wasmMemoryBytes === 'function' ? window.__wasmMemoryBytes() : 0));
      const jsHeap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? usedSize;
      samples.push({ jsHeap, wasm: Number(wasm) || 0 });
    } finally {
      await context.close();
    }
  }
  const jsHeap = median(samples.map((s) => s.jsHeap));
  const wasm = median(samples.map((s) => s.wasm));
  return { jsHeapBytes: jsHeap, wasmBytes: wasm, totalBytes: jsHeap + wasm, samples };
}

// ---- report ----

const MB = 1024 * 1024;
const pad = (s, n) => String(s).padEnd(n);
const lpad = (s, n) => String(s).padStart(n);

function printTable(title, header, rows) {
  const widths = header.map((h, c) => Math.max(String(h).length, ...rows.map((r) => String(r[c]).length)));
  console.log(`\n${title}`);
  const line = (cells) => cells.map((cell, c) => (c ? lpad(cell, widths[c]) : pad(cell, widths[c]))).join('  ');
  console.log(line(header));
  for (const r of rows) console.log(line(r));
}

function report(impls, ops, results) {
  const ok = impls.filter((i) => i.status === 'ok');
  const names = ok.map((i) => i.name);
  const cell = (r) => {
    if (!r) return '-';
    if (r.error) return 'error';
    return r.ratio == null ? r.median.toFixed(1) : `${r.median.toFixed(1)} (${r.ratio.toFixed(2)})`;
  };
  printTable(`Duration in ms, median of ${RUNS} (median of the rounds' ratios to ${REFERENCE}) — Chromium trace: click EventDispatch start to the end of the frame that paints the result`,
    ['operation', ...names],
    [
      ...ops.map((op) => [op.name, ...names.map((n) => cell(results.operations[op.key].byImpl[n]))]),
      ['weighted geometric mean', ...names.map((n) => {
        const g = results.geomean[n];
        return g ? `${g.value.toFixed(2)}${g.complete ? '' : '*'}` : '-';
      })],
    ]);
  if (names.some((n) => results.geomean[n] && !results.geomean[n].complete)) {
    console.log('* over the operations that have a ratio only');
  }
  printTable('Main-thread CPU time in the same span, ms, median (ratio, as above; steadier than the duration on a busy machine)',
    ['operation', ...names],
    ops.map((op) => [op.name, ...names.map((n) => {
      const r = results.operations[op.key].byImpl[n];
      if (!r || r.error) return '-';
      return r.cpuRatio == null ? r.cpuMedian.toFixed(1) : `${r.cpuMedian.toFixed(1)} (${r.cpuRatio.toFixed(2)})`;
    })]));
  printTable('Size of the served files, Brotli (quality 11)', ['', ...names],
    [['KiB', ...names.map((n) => (results.implementations[n].size.brotli / 1024).toFixed(1))]]);
  printTable('Memory after creating 1,000 rows, after a forced GC, in MB (median)', ['', ...names], [
    ['JS heap', ...names.map((n) => (results.implementations[n].memory ? (results.implementations[n].memory.jsHeapBytes / MB).toFixed(2) : 'error'))],
    ['WebAssembly memory', ...names.map((n) => (results.implementations[n].memory ? (results.implementations[n].memory.wasmBytes / MB).toFixed(2) : 'error'))],
    ['total', ...names.map((n) => (results.implementations[n].memory ? (results.implementations[n].memory.totalBytes / MB).toFixed(2) : 'error'))],
  ]);
  const problems = [];
  for (const i of impls) if (i.status !== 'ok') problems.push(`${i.name}: ${i.status} — ${i.reason}`);
  for (const op of ops) {
    for (const n of names) {
      const r = results.operations[op.key].byImpl[n];
      if (r?.error) problems.push(`${n}, ${op.name}: ${r.error}`);
    }
  }
  for (const n of names) {
    const m = results.implementations[n];
    if (m.memoryError) problems.push(`${n}, memory: ${m.memoryError}`);
  }
  if (problems.length) console.log(`\n${problems.join('\n')}`);
  console.log(`\nAll samples: ${path.relative(process.cwd(), OUT_FILE)}`);
}

// ---- main ----

async function main() {
  const started = Date.now();
  const onlyImpls = opts.impl?.split(',');
  let names = [...new Set([...subdirs(IMPL_DIR), ...subdirs(BUILD_DIR), ...EXPECTED])]
    .filter((n) => !onlyImpls || onlyImpls.includes(n))
    .sort((a, b) => (a === REFERENCE ? -1 : b === REFERENCE ? 1 : a.localeCompare(b)));
  const impls = [];
  for (const name of names) impls.push(await prepare(name));
  for (const i of impls) if (i.status !== 'ok') log(`${i.name}: ${i.status} — ${i.reason}`);
  const ready = impls.filter((i) => i.status === 'ok');
  if (!ready.length) throw new Error('no implementation to run');
  names = ready.map((i) => i.name);

  const server = await serve(new Map(ready.map((i) => [i.name, i.folder])), path.join(BENCH, 'common', 'bench.css'));
  const url = (name) => `${server.origin}/${name}/`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
  const results = {
    date: new Date().toISOString(),
    chromium: browser.version(),
    method: 'Chromium trace: start of the click EventDispatch to the end of the Commit after the last Paint',
    runs: RUNS,
    warmups: WARMUPS,
    implementations: {},
    operations: {},
    geomean: {},
  };
  for (const i of impls) {
    results.implementations[i.name] = i.status === 'ok'
      ? { status: 'ok', folder: path.relative(ROOT, i.folder), size: sizes(i.folder) }
      : { status: i.status, reason: i.reason };
  }

  try {
    const context = await browser.newContext({ viewport: VIEWPORT });
    const page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (err) => pageErrors.push(err.message.split('\n')[0]));
    for (const op of OPS) {
      const samples = Object.fromEntries(names.map((n) => [n, []]));
      const errors = {};
      for (let run = 0; run < RUNS; run++) {
        // Every implementation once per round, starting with a different one each round.
        for (let k = 0; k < names.length; k++) {
          const name = names[(run + k) % names.length];
          if (errors[name]) continue;
          pageErrors.length = 0;
          try {
            samples[name].push({ ...await measureOnce(browser, page, url(name), op), round: run });
          } catch (err) {
            const message = err.message.split('\n')[0].replace(/^page\.\w+: (Error: )?/, '');
            errors[name] = message + (pageErrors.length ? ` (page error: ${pageErrors[0]})` : '');
          }
        }
      }
      const byImpl = {};
      for (const n of names) {
        byImpl[n] = errors[n]
          ? { error: errors[n] }
          : {
            median: median(samples[n].map((s) => s.total)),
            cpuMedian: median(samples[n].map((s) => s.cpu)),
            scriptMedian: median(samples[n].map((s) => s.script)),
            samples: samples[n],
          };
      }
      // Ratios are paired by round: each round measures every implementation back to back, so a
      // slow spell of the machine (minutes long, seen to make every implementation 40 % slower)
      // divides out, where a ratio of two medians could take one from the slow rounds and the
      // other from the quick ones.
      const ref = byImpl[REFERENCE];
      const paired = (n, what) => {
        const byRound = new Map(ref.samples.map((s) => [s.round, s[what]]));
        const ratios = byImpl[n].samples.filter((s) => byRound.get(s.round) > 0).map((s) => s[what] / byRound.get(s.round));
        return ratios.length ? median(ratios) : null;
      };
      for (const n of names) {
        if (byImpl[n].error) continue;
        byImpl[n].ratio = ref && !ref.error ? paired(n, 'total') : null;
        byImpl[n].cpuRatio = ref && !ref.error ? paired(n, 'cpu') : null;
      }
      results.operations[op.key] = { name: op.name, weight: op.weight, byImpl };
      const summary = names.map((n) => `${n} ${byImpl[n].error ? 'error' : byImpl[n].median.toFixed(1)}`).join(', ');
      log(`${op.name}: ${summary} (${((Date.now() - started) / 1000).toFixed(0)} s)`);
    }
    await context.close();

    for (const n of names) {
      try {
        results.implementations[n].memory = await measureMemory(browser, url(n));
      } catch (err) {
        results.implementations[n].memoryError = err.message.split('\n')[0];
      }
    }
  } finally {
    await browser.close();
    server.close();
  }

  // Weighted geometric mean of the ratios to the reference.
  for (const n of names) {
    let logSum = 0;
    let weights = 0;
    let count = 0;
    for (const op of OPS) {
      const ratio = results.operations[op.key].byImpl[n]?.ratio;
      if (ratio > 0) {
        logSum += op.weight * Math.log(ratio);
        weights += op.weight;
        count++;
      }
    }
    if (count) results.geomean[n] = { value: Math.exp(logSum / weights), complete: count === OPS.length };
  }
  results.seconds = Math.round((Date.now() - started) / 1000);
  fs.mkdirSync(path.dirname(OUT_FILE), { recursive: true });
  fs.writeFileSync(OUT_FILE, `${JSON.stringify(results, null, 1)}\n`);
  report(impls, OPS, results);
  console.log(`Took ${results.seconds} s on ${os.cpus().length} cores, Chromium ${results.chromium}.`);
}

main().catch((err) => {
  console.error(err.stack || String(err));
  process.exit(1);
});
