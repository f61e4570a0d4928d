// Counters the measurement commands put into the client's page before any of its scripts run:
// the WebSocket objects still open, the timers pending, the WebAssembly memory of the client,
// and samples read back through the Chrome DevTools Protocol (heap, listeners, nodes).

// Runs in the page (playwright's addInitScript): wraps the constructors and functions the
// client reaches its sockets and timers through, counting without changing what they do.
export function probeScript() {
  // timeoutScale shortens the page's timeouts (the soak's reconnection cycles); 1 leaves them be.
  const probe = window.__mvProbe = { sockets: new Set(), socketsOpened: 0, timeouts: new Set(), intervals: new Set(), memories: [], timeoutScale: 1 };
  const NativeSocket = window.WebSocket;
  window.WebSocket = class extends NativeSocket {
    constructor(...args) {
      super(...args);
      probe.sockets.add(this);
      probe.socketsOpened++;
      this.addEventListener('close', () => probe.sockets.delete(this));
    }
  };
  const { setTimeout: st, clearTimeout: ct, setInterval: si, clearInterval: ci } = window;
  window.setTimeout = function (fn, ms, ...rest) {
    if (typeof fn !== 'function') return st.call(window, fn, ms, ...rest);
    const id = st.call(window, (...a) => { probe.timeouts.delete(id); fn(...a); }, (Number(ms) || 0) * probe.timeoutScale, ...rest);
    probe.timeouts.add(id);
    return id;
  };
  window.clearTimeout = function (id) { probe.timeouts.delete(id); probe.intervals.delete(id); return ct.call(window, id); };
  window.setInterval = function (...a) { const id = si.apply(window, a); probe.intervals.add(id); return id; };
  window.clearInterval = function (id) { probe.intervals.delete(id); probe.timeouts.delete(id); return ci.call(window, id); };
  // The client's WebAssembly memory: whatever memory an instance made in this page exports.
  const keep = (result) => {
    const instance = result instanceof WebAssembly.Instance ? result : result?.instance;
    for (const v of Object.values(instance?.exports ?? {})) if (v instanceof WebAssembly.Memory) probe.memories.push(v);
    return result;
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const native = WebAssembly[name];
    if (native) WebAssembly[name] = (...a) => native.apply(WebAssembly, a).then(keep);
  }
}

// What the probe counts now, read from the page.
export async function probeCounts(page) {
  return page.evaluate(() => {
    const p = window.__mvProbe;
    const open = [...p.sockets].filter((s) => s.readyState === WebSocket.OPEN).length;
    return {
      socketsLive: p.sockets.size, socketsOpen: open, socketsOpened: p.socketsOpened,
      timeouts: p.timeouts.size, intervals: p.intervals.size,
      wasmBytes: p.memories.reduce((n, m) => n + m.buffer.byteLength, 0),
    };
  });
}

// The engine's own figures through the DevTools protocol, after a full garbage collection so
// that what remains is what the page holds.
export async function cdpSession(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await cdp.send('HeapProfiler.enable');
  return {
    async sample() {
      await cdp.send('HeapProfiler.collectGarbage');
      const { metrics } = await cdp.send('Performance.getMetrics');
      const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
      return { jsHeap: m.JSHeapUsedSize, listeners: m.JSEventListeners, nodes: m.Nodes, documents: m.Documents };
    },
    detach: () => cdp.detach(),
  };
}

export const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
export const percentile = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : NaN; };
// Median with the spread as min..max and the interquartile range.
export function spread(xs, digits = 0, unit = '') {
  const s = [...xs].sort((a, b) => a - b);
  const f = (v) => v.toFixed(digits) + unit;
  return `median ${f(median(s))} (min ${f(s[0])}, p25 ${f(percentile(s, 0.25))}, p75 ${f(percentile(s, 0.75))}, max ${f(s[s.length - 1])}, n=${s.length})`;
}
export const mb = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;

// Animation-frame intervals from now until takeFrames.
export async function startFrames(page) {
  await page.evaluate(() => {
    const p = window.__mvProbe;
    p.frames = [];
    let last = performance.now();
    const tick = (t) => { p.frames.push(t - last); last = t; p.raf = requestAnimationFrame(tick); };
    p.raf = requestAnimationFrame(tick);
  });
}
export async function takeFrames(page) {
  return page.evaluate(() => { const p = window.__mvProbe; cancelAnimationFrame(p.raf); return p.frames.slice(1); });
}
export function frameLine(frames) {
  return `frame interval median ${median(frames).toFixed(1)} ms, p95 ${percentile(frames, 0.95).toFixed(1)} ms, ` +
    `p99 ${percentile(frames, 0.99).toFixed(1)} ms, ${frames.filter((f) => f > 25).length} of ${frames.length} frames over 25 ms`;
}
