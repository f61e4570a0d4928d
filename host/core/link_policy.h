#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mv::host {

// Lower-cased scheme of an absolute address, nullopt when it has none.
std::optional<std::string> schemeOf(std::string_view url);
// "scheme://host[:port]", lower-cased; empty when the address has no authority.
std::string originOf(std::string_view url);
// Whether the system browser may be given this address: http and https with a host,
// mailto and tel; nothing with whitespace or control characters in it.
bool isExternallyOpenable(std::string_view url);

// The address as the system browser gets it. A mailto address keeps only the fields of a
// message (to, cc, bcc, subject, body): a link must not make the mail client attach files or
// set other headers. It is judged fully decoded and handed on encoded afresh, so that no mail
// client, whenever it decodes, reads a field that was not kept. Other addresses are handed on
// unchanged.
std::string externalForm(std::string_view url);

enum class NavigationKind { TopLevel, SubFrame, NewWindow };
enum class NavigationVerdict { Allow, OpenExternally, Drop };

// The window only ever shows the app's own origin. Anything else leaves for the system browser
// only when a user gesture asked for it and the address is safe to hand on; a frame never sends
// anything there, and shows only the app's own pages or an empty one.
NavigationVerdict decideNavigation(std::string_view url, std::string_view appOrigin,
                                   NavigationKind kind, bool userGesture);

}  // namespace mv::host
