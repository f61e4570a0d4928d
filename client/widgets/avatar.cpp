/*
 * Draws a player's circle and decides whether the picture's address may be requested. render()
 * shows the picture only while the address passes avatarAddressLoads() and has not failed; the
 * image's error event sets imageFailed_ and renders again with the initial, and onProps() clears
 * the flag for a new address.
 */
#include "widgets/avatar.h"

#include <cctype>

#include "core/build_settings.h"
#include "core/text.h"

namespace mv::widgets {

using namespace ui;

namespace {

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool isLoopbackOrigin(std::string_view origin) {
  for (std::string_view host : {"http://127.0.0.1", "http://localhost", "http://[::1]"})
    if (origin.substr(0, host.size()) == host && (origin.size() == host.size() || origin[host.size()] == ':'))
      return true;
  return false;
}

}  // namespace

std::string_view builtApiBase() {
  // Static, so the returned view stays valid; the setting is read once, on the first call.
  static const std::string base = apiBaseUrl();
  return base;
}

bool avatarAddressLoads(std::string_view url, std::string_view apiBase) {
  // A browser drops tabs and line breaks inside an address and spaces around it, which could
  // turn what is checked here into another scheme; such an address is not loaded at all.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  if (startsWithNoCase(url, "https://")) return true;
  return isLoopbackOrigin(apiBase) && url.size() > apiBase.size() && url.substr(0, apiBase.size()) == apiBase &&
         url[apiBase.size()] == '/';
}

void Avatar::onProps(const AvatarProps& previous) {
  // Other changed props keep the flag, so a failed address is not tried again.
  if (previous.player.avatarUrl != props().player.avatarUrl) imageFailed_ = false;
}

Node Avatar::render() {
  const auto& p = props().player;
  const double size = props().size;
  std::string initial = "?";
  if (p.name && !p.name->empty()) {
    // The first character, whole even when it takes several bytes.
    const std::string& n = *p.name;
    // The lead byte gives the UTF-8 length: Ö starts with 0xC3, so two bytes are taken. Only
    // single-byte initials are upper-cased.
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(n[0]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    initial = n.substr(0, std::min(len, n.size()));
    if (len == 1) initial[0] = static_cast<char>(std::toupper(c));
  }
  bool showImage = p.avatarUrl && !p.avatarUrl->empty() && !imageFailed_ && avatarAddressLoads(*p.avatarUrl);
  Node circle = span()
                    .cls("mv-avatar")
                    .title(p.name.value_or(localize("Player")))
                    .style("width", size)
                    .style("height", size)
                    .style("font-size", size * 0.42)
                    .style("background", p.avatarColor.empty() ? palette::line : p.avatarColor.c_str())(
                        showImage ? img()
                                        .attr("src", avatarImageUrl(*p.avatarUrl, size))
                                        .attr("alt", std::string())
                                        .on("error",
                                            [this](Event&) {
                                              imageFailed_ = true;
                                              update();
                                            })
                                  : span(initial).attr("aria-hidden", "true"));
  // The first shadow lies on top and covers 2 of the second one's 4 pixels, leaving a 2 pixel
  // ring.
  if (!props().ring) return circle;
  // A band of the background, then the ring colour.
  return std::move(circle).style("box-shadow", std::string("0 0 0 2px ") + palette::bg + ", 0 0 0 4px " + props().ring);
}

Node avatar(PlayerLook player, double size, const char* ring) {
  return comp<Avatar>(AvatarProps{std::move(player), size, ring});
}

}  // namespace mv::widgets
