#pragma once
#include <string>
#include <string_view>

namespace mv::host::win {

// Defines window.__MARVOLT_HOST__ over chrome.webview, on the app's own origin only, and
// sends link clicks that ask for a new context to the host.
std::string bridgeScript(std::string_view appOrigin, std::string_view modulesJson, std::string_view productName,
                         std::string_view version);

}  // namespace mv::host::win
