// Runs the browser test files side by side, the largest first so that a short one is the last
// to finish (node's own --test sorts them by name). Prints TAP; fails when a test fails.
//   node --experimental-websocket tests/e2e/run.mjs [files at once]
import fs from 'node:fs';
import path from 'node:path';
import { run } from 'node:test';
import { tap } from 'node:test/reporters';

const dir = import.meta.dirname;
const concurrency = Number(process.argv[2] ?? 4);
if (!Number.isInteger(concurrency) || concurrency < 1) {
  console.error(`files at once: a whole number above 0, not '${process.argv[2]}'`);
  process.exit(2);
}
const files = fs.readdirSync(dir)
  .filter((f) => f.endsWith('.test.mjs'))
  .map((f) => path.join(dir, f))
  .sort((a, b) => fs.statSync(b).size - fs.statSync(a).size);

run({ files, concurrency })
  .on('test:fail', () => { process.exitCode = 1; })
  .compose(tap)
  .pipe(process.stdout);
