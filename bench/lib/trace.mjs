// Duration of one interaction from a Chromium trace: from the start of the click's
// EventDispatch to the end of the frame that paints its result (the Commit that follows the
// last Paint, or that Paint when no Commit shows up).
export const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline'];

// The page stamps this once the result is on screen; frames after it are the runner's own.
export const SETTLE_MARK = 'bench-settled';

export function clickToPaint(traceEvents) {
  const click = traceEvents.find((e) => e.name === 'EventDispatch' && e.args?.data?.type === 'click');
  if (!click) throw new Error('the trace has no click');
  const main = traceEvents
    .filter((e) => e.pid === click.pid && e.tid === click.tid && e.ts >= click.ts)
    .sort((a, b) => a.ts - b.ts);
  const settled = main.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === SETTLE_MARK);
  const limit = settled ? settled.ts : Infinity;
  const paints = main.filter((e) => e.name === 'Paint' && e.ts < limit);
  if (!paints.length) throw new Error('no paint after the click');
  const paintEnd = Math.max(...paints.map((e) => e.ts + (e.dur ?? 0)));
  const commit = main.find((e) => e.name === 'Commit' && e.ts >= paintEnd && e.ts < limit);
  const end = commit ? commit.ts + (commit.dur ?? 0) : paintEnd;
  // CPU time of the main thread's tasks in that span: unlike the duration, it does not grow
  // when other processes take the cores.
  let cpu = 0;
  for (const e of traceEvents) {
    if (e.name === 'RunTask' && e.pid === click.pid && e.tid === click.tid && e.ts < end
        && e.ts + (e.dur ?? 0) > click.ts) cpu += e.tdur ?? 0;
  }
  return { total: (end - click.ts) / 1000, cpu: cpu / 1000, script: (click.dur ?? 0) / 1000 };
}
