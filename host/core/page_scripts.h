#pragma once
// The page side of the bridge, as scripts for either web view. Each backend wraps them with how
// its messages travel; what the page sees (window.__MARVOLT_HOST__, which links leave) is one.
#include <string>
#include <string_view>

namespace mv::host {

// A JS string literal of s.
std::string jsLiteral(std::string_view s);

// Returns from the enclosing function anywhere but the app's own origin: the scripts stand down
// there, on top of the allow list that already limits their injection to it.
std::string originGuardScript(std::string_view appOrigin);

// Defines window.__MARVOLT_HOST__ (invoke, listen, modules, productName, version), and the
// functions a backend's receiving side calls: settle(m) with an answer {id, ok, value | error},
// deliver(m) with an event {event, payload}. sendCall is a JS statement that sends `text`, a
// call's JSON text, to the host.
std::string hostObjectScript(std::string_view sendCall, std::string_view modulesJson, std::string_view productName,
                             std::string_view version);

// Links for the system browser: a user's primary click, not cancelled, without Meta or Alt, on
// an anchor that asks for a new context (target _blank, or Ctrl/Shift held) to an http, https,
// mailto or tel address calls openCall, a JS expression of `url` (the address as text) giving a
// promise. A click a script made (a.click(), dispatchEvent) is not the user's: it is left to the
// web view, whose navigation policy lets nothing out without a gesture.
std::string linkClickScript(std::string_view openCall);

}  // namespace mv::host
