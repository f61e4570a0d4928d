#pragma once
#include <string>
#include <string_view>

namespace mv::host::gtk {

// The script world the bridge's message handler lives in; page scripts cannot reach it.
inline constexpr const char* kBridgeWorld = "marvolt-bridge";
inline constexpr const char* kHandlerName = "marvolt";

// Page world: defines window.__MARVOLT_HOST__, which talks to the isolated world through DOM
// events carrying JSON text (only text crosses between worlds reliably).
std::string pageWorldScript(std::string_view appOrigin, std::string_view modulesJson,
                            std::string_view productName, std::string_view version);
// Isolated world: forwards calls to the host, and intercepts link clicks for the system browser.
std::string bridgeWorldScript(std::string_view appOrigin);
// Isolated world: delivers a host event to the page's listeners.
std::string eventScript(std::string_view event, std::string_view payloadJson);

}  // namespace mv::host::gtk
