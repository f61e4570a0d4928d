// The nine operations. Each has warm-up steps run inside the page, then one measured click.
// A step clicks a selector and waits until the rows match `until`:
//   rows: row count; ids: [[index, id]]; bangs: [[index, how many " !!!" end the label]];
//   selected: the index of the only row with class "danger".

const label = (i) => `#tbody > tr:nth-child(${i + 1}) > td:nth-child(2) > a`;
const removeIcon = (i) => `#tbody > tr:nth-child(${i + 1}) > td:nth-child(3) > a > span`;
const step = (click, until) => ({ click, until });
const times = (n, f) => Array.from({ length: n }, (_, k) => f(k)).flat();
// The k-th "Create 1,000 rows" of a page (ids start at 1 and only go up).
const created = (k, first = k * 1000 + 1) => step('#run', { rows: 1000, ids: [[0, first], [999, first + 999]] });
const cleared = step('#clear', { rows: 0 });
const swapped = (n) => ({ rows: 1000, ids: n % 2 ? [[1, 999], [998, 2]] : [[1, 2], [998, 999]] });

export function operations(w) {
  return [
    {
      key: 'create', name: 'create 1,000 rows', weight: 0.643,
      setup: times(w, (k) => [created(k), cleared]),
      measure: created(w),
    },
    {
      key: 'replace', name: 'replace all rows', weight: 0.561,
      setup: times(w, (k) => [created(k)]),
      measure: created(w),
    },
    {
      key: 'update', name: 'partial update', weight: 0.564,
      setup: [created(0), ...times(w, (k) => [step('#update', { rows: 1000, bangs: [[0, k + 1], [1, 0], [10, k + 1]] })])],
      measure: step('#update', { rows: 1000, bangs: [[0, w + 1], [1, 0], [9, 0], [10, w + 1], [990, w + 1]] }),
    },
    {
      key: 'select', name: 'select row', weight: 0.193,
      setup: [created(0), ...times(w, (k) => [step(label(k), { rows: 1000, selected: k })])],
      measure: step(label(1), { rows: 1000, selected: 1 }),
    },
    {
      key: 'swap', name: 'swap rows', weight: 0.132,
      setup: [created(0), ...times(w, (k) => [step('#swaprows', swapped(k + 1))])],
      measure: step('#swaprows', swapped(w + 1)),
    },
    {
      // Warm-up removes the rows at indices w+3 … 4, the measured click the one at index 3.
      key: 'remove', name: 'remove row', weight: 0.528,
      setup: [created(0), ...times(w, (k) => [step(removeIcon(w + 3 - k), { rows: 999 - k, ids: [[w + 3 - k, w + 5]] })])],
      measure: step(removeIcon(3), { rows: 999 - w, ids: [[2, 3], [3, w + 5]] }),
    },
    {
      key: 'runlots', name: 'create many rows', weight: 0.564,
      setup: times(w, (k) => [created(k), cleared]),
      measure: step('#runlots', { rows: 10000, ids: [[0, w * 1000 + 1], [9999, w * 1000 + 10000]] }),
    },
    {
      key: 'append', name: 'append to large table', weight: 0.551,
      setup: [
        ...times(w, (k) => [created(k, k * 2000 + 1), step('#add', { rows: 2000, ids: [[1000, k * 2000 + 1001]] }), cleared]),
        created(w, w * 2000 + 1),
      ],
      measure: step('#add', { rows: 2000, ids: [[999, w * 2000 + 1000], [1000, w * 2000 + 1001], [1999, w * 2000 + 2000]] }),
    },
    {
      key: 'clear', name: 'clear rows', weight: 0.423,
      setup: [...times(w, (k) => [created(k), cleared]), created(w)],
      measure: cleared,
    },
  ];
}

// In the page: whether the rows match a step's `until`, or else what they look like.
export function rowsMismatch(until) {
  const rows = document.getElementById('tbody')?.children ?? [];
  const cell = (i, c) => rows[i]?.children[c]?.textContent;
  if (rows.length !== until.rows) return `${rows.length} rows, expected ${until.rows}`;
  for (const [i, id] of until.ids ?? []) {
    if (cell(i, 0) !== String(id)) return `row ${i} has id ${cell(i, 0)}, expected ${id}`;
  }
  for (const [i, n] of until.bangs ?? []) {
    const m = /( !!!)*$/.exec(cell(i, 1) ?? '')[0].length / 4;
    if (m !== n) return `row ${i} label "${cell(i, 1)}" ends with ${m}× " !!!", expected ${n}`;
  }
  if (until.selected !== undefined) {
    const marked = [...rows].filter((tr) => tr.classList.contains('danger'));
    if (marked.length !== 1 || marked[0] !== rows[until.selected]) {
      return `selected rows: ${marked.map((tr) => [...rows].indexOf(tr)).join(',') || 'none'}, expected ${until.selected}`;
    }
  }
  return '';
}

// In the page: clicks each step's target and waits for its result. Warm-up steps need not
// paint, which keeps the runs short; the last one does, before the measured click. Returns
// the centre of `next`, the element to be clicked after the steps.
export async function runSteps(mismatch, steps, timeoutMs, next) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  for (const { click, until } of steps) {
    const target = document.querySelector(click);
    if (!target) throw new Error(`no element matches ${click}`);
    target.click();
    const start = performance.now();
    // A microtask first (where batched renders flush), then timer polls: waiting whole frames
    // would make every warm-up step pay for layout and paint.
    await null;
    let problem;
    while ((problem = mismatch(until))) {
      if (performance.now() - start > timeoutMs) throw new Error(`after clicking ${click}: ${problem}`);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  }
  await frame();
  const box = next && document.querySelector(next)?.getBoundingClientRect();
  return box && box.width && box.height ? { x: box.x + box.width / 2, y: box.y + box.height / 2 } : null;
}
