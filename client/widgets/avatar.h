#pragma once
// Avatar: a circle with the player's picture, or the initial on the player's colour when there
// is no picture or it failed to load. The failure is forgotten when the picture changes.
#include <optional>
#include <string>
#include <string_view>

#include "ui/component.h"
#include "widgets/widgets.h"

namespace mv::widgets {

struct AvatarProps {
  PlayerLook player;
  double size = 32;
  const char* ring = nullptr;  // a palette colour, or none
  bool operator==(const AvatarProps& o) const {
    return player == o.player && size == o.size && std::string_view(ring ? ring : "") == (o.ring ? o.ring : "");
  }
};

class Avatar : public ui::Widget<AvatarProps> {
 public:
  ui::Node render() override;

 protected:
  void onProps(const AvatarProps& previous) override;

 private:
  bool imageFailed_ = false;
};

// Whether a picture's address may be requested at all: https only, and in a build that talks to
// a sandbox on loopback, that sandbox's own addresses. Anything else shows the initial.
std::string_view builtApiBase();
bool avatarAddressLoads(std::string_view url, std::string_view apiBase = builtApiBase());

// comp<Avatar> with the usual arguments.
ui::Node avatar(PlayerLook player, double size = 32, const char* ring = nullptr);

}  // namespace mv::widgets
