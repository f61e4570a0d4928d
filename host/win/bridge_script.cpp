#include "bridge_script.h"

#include <nlohmann/json.hpp>

#include "link_policy.h"

namespace mv::host::win {

namespace {
std::string literal(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }
}  // namespace

std::string bridgeScript(std::string_view appOrigin, std::string_view modulesJson, std::string_view productName,
                         std::string_view version) {
  return "(() => {\nif ((location.protocol + '//' + location.host).toLowerCase() !== " + literal(appOrigin) +
         ") return;\n" + R"JS(
const wv = window.chrome && window.chrome.webview;
if (!wv || window.__MARVOLT_HOST__) return;
const post = wv.postMessage.bind(wv);
let nextId = 1;
const pending = new Map();
const listeners = new Map();
wv.addEventListener('message', (e) => {
  const m = e.data;
  if (!m || typeof m !== 'object') return;
  if (typeof m.event === 'string') {
    for (const fn of [...(listeners.get(m.event) || [])]) {
      try { fn(m.payload); } catch (err) { console.error('host event listener threw', err); }
    }
    return;
  }
  const p = pending.get(m.id);
  if (!p) return;
  pending.delete(m.id);
  if (m.ok) p.resolve(m.value === undefined ? null : m.value);
  else p.reject(new Error(String(m.error)));
});
const host = Object.freeze({
  invoke(op, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      let text;
      try { text = JSON.stringify({ id, op, args: args === undefined ? {} : args }); }
      catch (err) { pending.delete(id); reject(err); return; }
      post(text);
    });
  },
  listen(event, fn) {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event).add(fn);
    return () => { const s = listeners.get(event); if (s) s.delete(fn); };
  },
)JS" + "  modules: Object.freeze(" +
         std::string(modulesJson) + "),\n  productName: " + literal(productName) +
         ",\n  version: " + literal(version) + R"JS(,
});
Object.defineProperty(window, '__MARVOLT_HOST__', { value: host, enumerable: false, configurable: false, writable: false });
)JS" + linkClickScript("host.invoke('opener.open', { url })") + R"JS(
})();
)JS";
}

}  // namespace mv::host::win
