/*
 * Builds the scripts that a backend puts into the page, as pieces of one function body. The host
 * object's invoke files a promise under a number and sends the call; settle later finds the
 * promise by that number, and deliver passes events to listeners. The backend's own code is pasted
 * in as text and relies on the local names text, url, settle and deliver, so renaming one of them
 * breaks the backends.
 */
#include "page_scripts.h"

#include <nlohmann/json.hpp>

namespace mv::host {

// A JSON string is also a JS literal: a"b becomes "a\"b". dump() throws when s isn't valid UTF-8.
std::string jsLiteral(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

// Only the page's side is put in lower case, so appOrigin must already be. location.host includes
// a port that isn't the scheme's default.
std::string originGuardScript(std::string_view appOrigin) {
  return "if ((location.protocol + '//' + location.host).toLowerCase() !== " + jsLiteral(appOrigin) +
         ") return;\n";
}

std::string hostObjectScript(std::string_view sendCall, std::string_view modulesJson, std::string_view productName,
                             std::string_view version) {
  // An answer to an unknown or already settled id is ignored. Events go to a copy of the
  // listeners, so one may remove itself meanwhile, and one that throws doesn't stop the others.
  // modulesJson and sendCall are inserted unquoted and must be valid JS.
  return R"JS(let nextId = 1;
const pending = new Map();
const listeners = new Map();
const settle = (m) => {
  const p = pending.get(m.id);
  if (!p) return;
  pending.delete(m.id);
  if (m.ok) p.resolve(m.value === undefined ? null : m.value);
  else p.reject(new Error(String(m.error)));
};
const deliver = (m) => {
  for (const fn of [...(listeners.get(m.event) || [])]) {
    try { fn(m.payload); } catch (err) { console.error('host event listener threw', err); }
  }
};
const host = Object.freeze({
  invoke(op, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      let text;
      try { text = JSON.stringify({ id, op, args: args === undefined ? {} : args }); }
      catch (err) { pending.delete(id); reject(err); return; }
      )JS" + std::string(sendCall) + R"JS(
    });
  },
  listen(event, fn) {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event).add(fn);
    return () => { const s = listeners.get(event); if (s) s.delete(fn); };
  },
  modules: Object.freeze()JS" +
         std::string(modulesJson) + "),\n  productName: " + jsLiteral(productName) +
         ",\n  version: " + jsLiteral(version) + R"JS(,
});
Object.defineProperty(window, '__MARVOLT_HOST__', { value: host, enumerable: false, configurable: false, writable: false });
)JS";
}

std::string linkClickScript(std::string_view openCall) {
  // URL gives the scheme in lower case, so the set needs no other spellings. preventDefault comes
  // after all tests, which leaves other clicks to the web view.
  return R"JS(const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);
window.addEventListener('click', (e) => {
  if (!e.isTrusted || e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
  const anchor = e.composedPath().find((n) => n instanceof HTMLAnchorElement && n.hasAttribute('href'));
  if (!anchor) return;
  if (!(anchor.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
  let target;
  try { target = new URL(anchor.href); } catch { return; }
  if (!external.has(target.protocol)) return;
  e.preventDefault();
  const url = target.href;
  )JS" + std::string(openCall) + R"JS(.catch((err) => console.error('could not open link', err));
});
)JS";
}

}  // namespace mv::host
