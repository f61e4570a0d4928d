#include "widgets/avatar.h"

#include "core/text.h"

namespace mv::widgets {

using namespace ui;

void Avatar::onProps(const AvatarProps& previous) {
  if (previous.player.avatarUrl != props().player.avatarUrl) imageFailed_ = false;
}

Node Avatar::render() {
  const auto& p = props().player;
  const double size = props().size;
  std::string initial = "?";
  if (p.name && !p.name->empty()) {
    // The first character, whole even when it takes several bytes.
    const std::string& n = *p.name;
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(n[0]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    initial = n.substr(0, std::min(len, n.size()));
    if (len == 1) initial[0] = static_cast<char>(std::toupper(c));
  }
  bool showImage = p.avatarUrl && !p.avatarUrl->empty() && !imageFailed_;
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
                                  : span(initial).attr("aria-hidden", std::string("true")));
  if (!props().ring) return circle;
  // A band of the background, then the ring colour.
  return std::move(circle).style("box-shadow", std::string("0 0 0 2px ") + palette::bg + ", 0 0 0 4px " + props().ring);
}

Node avatar(PlayerLook player, double size, const char* ring) {
  return comp<Avatar>(AvatarProps{std::move(player), size, ring});
}

}  // namespace mv::widgets
