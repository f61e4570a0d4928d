/*
 * Joins script fragments into one self-calling function, whose shared scope lets the message
 * listener use names that the host object's fragment sets up.
 */
#include "bridge_script.h"

#include "page_scripts.h"

namespace mv::host::win {

std::string bridgeScript(std::string_view appOrigin, std::string_view modulesJson, std::string_view productName,
                         std::string_view version) {
  // The guard comes first so that its early return leaves the rest of the script unrun.
  return "(() => {\n" + originGuardScript(appOrigin) + R"JS(
const wv = window.chrome && window.chrome.webview;
if (!wv || window.__MARVOLT_HOST__) return;
const post = wv.postMessage.bind(wv);  // taken before any page script can replace it
)JS" + hostObjectScript("post(text);", modulesJson, productName, version) +
         R"JS(wv.addEventListener('message', (e) => {
  const m = e.data;
  if (!m || typeof m !== 'object') return;
  if (typeof m.event === 'string') deliver(m);
  else settle(m);
});
)JS" + linkClickScript("host.invoke('opener.open', { url })") + R"JS(})();
)JS";
}

}  // namespace mv::host::win
