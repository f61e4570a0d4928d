#pragma once
// The dialog that invites online players to the user's party: a search, the players with an
// invite button each, and per-player cooldowns after an invite (60 s) or a refusal for sending
// too many (the seconds the service names).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/player_records.h"
#include "core/records.h"
#include "session/action.h"
#include "ui/component.h"
#include "widgets/ticker.h"

namespace mv::play {

inline constexpr int64_t kInviteCooldownMs = 60000;
inline constexpr int64_t kOnlineRefreshMs = 10000;

// Seconds of the first run of digits directly followed by "s" in a message; 60 without one.
int64_t cooldownSecondsFrom(const std::string& message);

struct InviteDialogProps {
  std::vector<PartyMember> party;
  bool operator==(const InviteDialogProps&) const = default;
};

class InviteDialog : public ui::Widget<InviteDialogProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void load();
  void toast(std::string text);
  void send(const OnlinePlayer& player);

  std::optional<std::vector<OnlinePlayer>> players_;
  std::optional<std::string> error_;
  std::string search_;
  std::optional<std::string> sending_;  // the player an invite is going to
  session::Action action_{[this] { update(); }, [this](std::string text) { toast(std::move(text)); }};
  std::map<std::string, int64_t> cooldowns_;
  widgets::Ticker ticker_;
};

}  // namespace mv::play
