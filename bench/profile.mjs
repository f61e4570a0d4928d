// Where an operation's time goes: runs its warm-up steps, then records the measured click with
// Chromium's sampling profiler and prints the functions with the most self time, summed over the
// runs. WebAssembly functions are named from the symbol map beside the .wasm when there is one
// (marvolt.js.symbols), since the shipped file carries no names.
//
//   node bench/profile.mjs --impl marvolt --op append,clear --runs 5 --top 25
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';
import { operations, rowsMismatch, runSteps } from './lib/ops.mjs';
import { serve } from './lib/server.mjs';
import { parseSymbolMap, shortName } from '../tools/measure/wasm_sizes.mjs';

const BENCH = import.meta.dirname;
const ROOT = path.dirname(BENCH);
const { values: opts } = parseArgs({
  options: {
    impl: { type: 'string', default: 'marvolt' },
    op: { type: 'string', default: 'create,replace,update,select,swap,remove,runlots,append,clear' },
    runs: { type: 'string', default: '5' },
    top: { type: 'string', default: '25' },
    interval: { type: 'string', default: '50' }, // µs between samples
  },
});

function folderOf(name) {
  for (const dir of [path.join(BENCH, 'impl', name), path.join(ROOT, 'build', 'bench', name)])
    if (fs.existsSync(path.join(dir, 'index.html'))) return dir;
  throw new Error(`no built page for ${name} (run ./dev bench once)`);
}

// Looked for beside the served files and in the build folder of the program.
function symbolMap(name, folder) {
  const dirs = [folder, path.join(ROOT, 'build', 'wasm', 'bench', name)].filter((d) => fs.existsSync(d));
  const files = dirs.flatMap((d) => fs.readdirSync(d).filter((f) => f.endsWith('.symbols')).map((f) => path.join(d, f)));
  return new Map(files.flatMap((file) => [...parseSymbolMap(fs.readFileSync(file, 'utf8'))]));
}

function nameOf(frame, symbols) {
  const fn = frame.functionName || '(anonymous)';
  const wasm = /^(?:\$func|wasm-function\[)(\d+)\]?$/.exec(fn);
  if (wasm && symbols.has(Number(wasm[1]))) return `wasm ${shortName(symbols.get(Number(wasm[1])))}`;
  if (frame.url?.includes('.wasm') || wasm) return `wasm ${fn}`;
  const file = frame.url ? path.basename(new URL(frame.url, 'http://x').pathname) : '';
  return file ? `${fn} (${file}:${frame.lineNumber + 1})` : fn;
}

async function main() {
  const folder = folderOf(opts.impl);
  const symbols = symbolMap(opts.impl, folder);
  const keys = opts.op.split(',');
  const ops = operations(5).filter((op) => keys.includes(op.key));
  const server = await serve(new Map([[opts.impl, folder]]), path.join(BENCH, 'common', 'bench.css'));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--js-flags=--expose-gc'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: Number(opts.interval) });
    for (const op of ops) {
      const self = new Map();
      let total = 0;
      for (let run = 0; run < Number(opts.runs); run++) {
        await page.goto(`${server.origin}/${opts.impl}/`);
        await page.waitForFunction(() => document.getElementById('run') && window.__benchReady !== false);
        const target = await page.evaluate(`(${runSteps})(${rowsMismatch}, ${JSON.stringify(op.setup)}, 30000, ${JSON.stringify(op.measure.click)})`);
        await page.mouse.move(target.x, target.y);
        await page.evaluate(() => window.gc());
        await cdp.send('Profiler.start');
        await page.mouse.click(target.x, target.y);
        await page.waitForFunction(`!(${rowsMismatch})(${JSON.stringify(op.measure.until)})`, undefined, { polling: 5 });
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
        const { profile } = await cdp.send('Profiler.stop');
        const byId = new Map(profile.nodes.map((n) => [n.id, n]));
        const dt = profile.timeDeltas;
        for (let k = 0; k < profile.samples.length; k++) {
          const node = byId.get(profile.samples[k]);
          const name = nameOf(node.callFrame, symbols);
          if (name === '(idle)' || name === '(program)') continue;
          const ms = (dt[k + 1] ?? 0) / 1000;
          self.set(name, (self.get(name) ?? 0) + ms);
          total += ms;
        }
      }
      const runs = Number(opts.runs);
      console.log(`\n${op.name} — ${opts.impl}, self time per run, ms (busy ${(total / runs).toFixed(1)} ms)`);
      for (const [name, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, Number(opts.top)))
        console.log(`${(ms / runs).toFixed(2).padStart(9)}  ${name}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((err) => {
  console.error(err.stack || String(err));
  process.exit(1);
});
