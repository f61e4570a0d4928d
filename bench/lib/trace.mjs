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
  const lastPaint = paints.reduce((a, b) => (b.ts + (b.dur ?? 0) > a.ts + (a.dur ?? 0) ? b : a));
  const paintEnd = lastPaint.ts + (lastPaint.dur ?? 0);
  const commit = main.find((e) => e.name === 'Commit' && e.ts >= paintEnd && e.ts < limit);
  const last = commit ?? lastPaint;
  // The main thread's CPU clock (tts) over the same span: unlike the duration, it does not
  // grow while other processes hold the cores.
  const cpu = last.tts + (last.tdur ?? 0) - click.tts;
  return {
    total: (last.ts + (last.dur ?? 0) - click.ts) / 1000,
    cpu: cpu / 1000,
    script: (click.dur ?? 0) / 1000,
  };
}
