// Starts the app and lets the benchmark read the size of its WebAssembly memory.
MarvoltBench().then(function (m) {
  window.__wasmMemoryBytes = function () { return m.HEAP8.buffer.byteLength; };
}).catch(function (e) { console.error('the benchmark app failed to start:', e); });
