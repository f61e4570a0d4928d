/*
 * Builds the JavaScript that links the page to the host across two script worlds. A call leaves
 * the page as a marvolt:call event, the isolated world posts it to the native handler, and the
 * answer returns as marvolt:reply under the same id. Host events take the shorter way through
 * marvolt:event.
 */
#include "bridge_scripts.h"

#include "page_scripts.h"

namespace mv::host::gtk {

std::string pageWorldScript(std::string_view appOrigin, std::string_view modulesJson,
                            std::string_view productName, std::string_view version) {
  // The origin guard runs first. The check after it ends a second run in the same page, which
  // would otherwise add the listeners twice.
  return "(() => {\n" + originGuardScript(appOrigin) + "if (window.__MARVOLT_HOST__) return;\n" +
         hostObjectScript("document.dispatchEvent(new CustomEvent('marvolt:call', { detail: text }));", modulesJson,
                          productName, version) +
         R"JS(// Answers and events come back from the isolated world as JSON text.
const received = (handle) => (e) => {
  if (typeof e.detail !== 'string') return;
  let m;
  try { m = JSON.parse(e.detail); } catch { return; }
  handle(m);
};
document.addEventListener('marvolt:reply', received(settle));
document.addEventListener('marvolt:event', received(deliver));
})();
)JS";
}

std::string bridgeWorldScript(std::string_view appOrigin) {
  // The call's id is read before posting, so a host failure can still be answered to the right
  // caller.
  return "(() => {\n" + originGuardScript(appOrigin) + R"JS(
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
  // The payload goes in unquoted and must already be valid JSON. The whole text is then quoted
  // again, because the page ignores a detail that is not a string.
  std::string detail = "{\"event\":" + jsLiteral(event) + ",\"payload\":" + std::string(payloadJson) + "}";
  return "document.dispatchEvent(new CustomEvent('marvolt:event', { detail: " + jsLiteral(detail) + " }));";
}

}  // namespace mv::host::gtk
