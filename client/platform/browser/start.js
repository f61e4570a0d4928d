// Appended to the client's module: start it as soon as the module is evaluated, on the
// WebAssembly the index page began compiling while it arrived (window.__mvWasm), or, where that
// is missing or failed, on the file fetched here.
MarvoltClient({
  instantiateWasm: function (imports, receive) {
    Promise.resolve(window.__mvWasm).then(function (module) {
      if (module) return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      return fetch(new URL('marvolt.wasm', import.meta.url), { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error('the client\'s code could not be loaded (HTTP ' + response.status + ')');
        return response.arrayBuffer();
      }).then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
      }).then(function (result) { receive(result.instance, result.module); });
    }).catch(function (e) { console.error('the client failed to start:', e); });
    return {};
  },
}).catch(function (e) { console.error('the client failed to start:', e); });
