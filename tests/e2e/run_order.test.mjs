// The browser test runner's order: the files not timed yet first, largest first, then the timed
// ones, longest first; a damaged or odd record of times counts as none, never as a failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { order, readTimes } from './run.mjs';

test('untimed files start first by size, then timed files by their last time', () => {
  const sizes = { '/e2e/new_small.test.mjs': 10, '/e2e/new_large.test.mjs': 900, '/e2e/slow.test.mjs': 1, '/e2e/quick.test.mjs': 5000 };
  const times = { 'slow.test.mjs': 120.5, 'quick.test.mjs': 3, 'gone.test.mjs': 400 };
  assert.deepEqual(order(Object.keys(sizes), times, (f) => sizes[f]),
    ['/e2e/new_large.test.mjs', '/e2e/new_small.test.mjs', '/e2e/slow.test.mjs', '/e2e/quick.test.mjs']);
  assert.deepEqual(order(['/e2e/a.test.mjs', '/e2e/b.test.mjs'], {}, (f) => (f.endsWith('b.test.mjs') ? 2 : 1)),
    ['/e2e/b.test.mjs', '/e2e/a.test.mjs']);
});

test('a damaged or odd record of times reads as no times', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'mv-e2e-times-'));
  const cases = [
    ['missing', null, {}],
    ['not JSON', '{"play.test.mjs": 9', {}],
    ['a list', '[1, 2]', {}],
    ['null', 'null', {}],
    ['odd values dropped', '{"a.test.mjs": 4.5, "b.test.mjs": "slow", "c.test.mjs": -1, "d.test.mjs": null}', { 'a.test.mjs': 4.5 }],
  ];
  for (const [what, text, want] of cases) {
    const file = path.join(dir, `${what}.json`);
    if (text !== null) await writeFile(file, text);
    assert.deepEqual(readTimes(file), want, what);
  }
});
