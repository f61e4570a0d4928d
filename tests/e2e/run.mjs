// Runs the browser test files side by side, the longest first so that a short one is the last
// to finish (node's own --test sorts them by name). How long each file took is kept in the build
// folder for the next run; a file not timed yet starts before the timed ones, the largest first.
// Prints TAP; fails when a test fails.
//   node --experimental-websocket tests/e2e/run.mjs [files at once]
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { run } from 'node:test';
import { tap } from 'node:test/reporters';

const dir = import.meta.dirname;
const concurrency = Number(process.argv[2] ?? 4);
if (!Number.isInteger(concurrency) || concurrency < 1) {
  console.error(`files at once: a whole number above 0, not '${process.argv[2]}'`);
  process.exit(2);
}
const timesFile = path.join(process.env.MV_BUILD || path.resolve(dir, '../../build'), 'e2e-durations.json');

// The last run's seconds per file, by file name; a missing or damaged record is no record.
export function readTimes(file) {
  try {
    const times = JSON.parse(fs.readFileSync(file, 'utf8'));
    if (typeof times !== 'object' || times === null || Array.isArray(times)) return {};
    return Object.fromEntries(Object.entries(times).filter(([, s]) => Number.isFinite(s) && s >= 0));
  } catch {
    return {};
  }
}

// Untimed files first (largest first), then the timed ones, longest first.
export function order(files, times, sizeOf) {
  const known = (f) => Object.hasOwn(times, path.basename(f));
  return [...files].sort((a, b) => (known(a) - known(b))
    || (known(a) ? times[path.basename(b)] - times[path.basename(a)] : sizeOf(b) - sizeOf(a)));
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const files = order(
    fs.readdirSync(dir).filter((f) => f.endsWith('.test.mjs')).map((f) => path.join(dir, f)),
    readTimes(timesFile), (f) => fs.statSync(f).size);
  const took = {};
  const add = (data) => {
    if (data.nesting !== 0 || !data.file) return;
    const name = path.basename(data.file);
    took[name] = (took[name] ?? 0) + (data.details?.duration_ms ?? 0) / 1000;
  };
  run({ files, concurrency })
    .on('test:pass', add)
    .on('test:fail', (data) => { process.exitCode = 1; add(data); })
    .on('end', () => {
      const rounded = Object.fromEntries(Object.entries(took).map(([f, s]) => [f, Math.round(s * 10) / 10]));
      try {
        fs.writeFileSync(timesFile, JSON.stringify(rounded, null, 1) + '\n');
      } catch {
        // Only the order of the next run depends on it.
      }
    })
    .compose(tap)
    .pipe(process.stdout);
}
