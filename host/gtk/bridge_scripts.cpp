#include "bridge_scripts.h"

#include <nlohmann/json.hpp>

#include "link_policy.h"

namespace mv::host::gtk {

namespace {

std::string literal(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

// Both scripts stand down anywhere but the app's own origin, on top of the allow list that
// already limits their injection to it.
std::string originGuard(std::string_view appOrigin) {
  return "if ((location.protocol + '//' + location.host).toLowerCase() !== " + literal(appOrigin) +
         ") return;\n";
}

}  // namespace

std::string pageWorldScript(std::string_view appOrigin, std::string_view modulesJson,
                            std::string_view productName, std::string_view version) {
  return "(() => {\n" + originGuard(appOrigin) + R"JS(
if (window.__MARVOLT_HOST__) return;
let nextId = 1;
const pending = new Map();
const listeners = new Map();
document.addEventListener('marvolt:reply', (e) => {
  if (typeof e.detail !== 'string') return;
  let m;
  try { m = JSON.parse(e.detail); } catch { return; }
  const p = pending.get(m.id);
  if (!p) return;
  pending.delete(m.id);
  if (m.ok) p.resolve(m.value === undefined ? null : m.value);
  else p.reject(new Error(String(m.error)));
});
document.addEventListener('marvolt:event', (e) => {
  if (typeof e.detail !== 'string') return;
  let m;
  try { m = JSON.parse(e.detail); } catch { return; }
  for (const fn of [...(listeners.get(m.event) || [])]) {
    try { fn(m.payload); } catch (err) { console.error('host event listener threw', err); }
  }
});
const host = Object.freeze({
  invoke(op, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      let detail;
      try { detail = JSON.stringify({ id, op, args: args === undefined ? {} : args }); }
      catch (err) { pending.delete(id); reject(err); return; }
      document.dispatchEvent(new CustomEvent('marvolt:call', { detail }));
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
})();
)JS";
}

std::string bridgeWorldScript(std::string_view appOrigin) {
  return "(() => {\n" + originGuard(appOrigin) + R"JS(
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.marvolt;
if (!handler) return;
const reply = (id, m) => document.dispatchEvent(
  new CustomEvent('marvolt:reply', { detail: JSON.stringify(Object.assign({ id }, m)) }));
document.addEventListener('marvolt:call', (e) => {
  if (typeof e.detail !== 'string') return;
  let id;
  try { id = JSON.parse(e.detail).id; } catch { return; }
  handler.postMessage(e.detail).then(
    (text) => { try { reply(id, JSON.parse(text)); } catch { reply(id, { ok: false, error: 'bad reply from host' }); } },
    (err) => reply(id, { ok: false, error: String((err && err.message) || err) }));
});
)JS" + linkClickScript("handler.postMessage(JSON.stringify({ op: 'opener.open', args: { url } }))") + R"JS(
})();
)JS";
}

std::string eventScript(std::string_view event, std::string_view payloadJson) {
  std::string detail = "{\"event\":" + literal(event) + ",\"payload\":" + std::string(payloadJson) + "}";
  return "document.dispatchEvent(new CustomEvent('marvolt:event', { detail: " + literal(detail) + " }));";
}

}  // namespace mv::host::gtk
