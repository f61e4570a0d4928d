#pragma once
// One player's matchmaking record: who they are, tier and ladder place, counts, reliability,
// team and last matches. The own profile carries the in-game name editor; another player's
// the report action and "← Back".
#include <optional>
#include <string>
#include <vector>

#include "core/player_records.h"
#include "core/records.h"
#include "platform/function.h"
#include "session/action.h"
#include "ui/component.h"

namespace mv::players {

struct ProfileScreenProps {
  PlayerProfile opening;  // the caller's record of the player; only the id is required
  std::optional<SelfPlayer> me;
  std::vector<HistoryRow> myHistory;  // the root's list, shown on the own profile
  mv::Function<void()> onBack;
};

// The signed-in player as an opening record.
PlayerProfile selfRecord(const SelfPlayer& me);

class ProfileScreen : public ui::Widget<ProfileScreenProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;
  void onProps(const ProfileScreenProps& previous) override;

 private:
  std::string playerId() const;
  bool own() const;
  void load();
  void loadProfile();
  ui::Node header(const PlayerProfile& shown);
  ui::Node historyPanel();
  ui::Node rightColumn();
  void showTeam(const std::string& teamId);
  void toast(std::string text);
  std::optional<ui::Node> teamDialog();

  // The opening record overlaid with the service's record, once that has arrived.
  std::optional<PlayerProfile> profile_;
  std::vector<HistoryRow> history_;  // another player's
  std::optional<std::string> teamShown_;  // the team dialog's team
  // The user's own pending application, asked for when the dialog opens; applying waits for it,
  // so the dialog keeps the teams tab's rule of one application at a time.
  std::optional<std::string> myApplication_;  // the team of the user's pending application
  bool applyWait_ = false;
  ui::Scope subject_{*this};  // calls about the current player
  session::Action applying_{[this] { update(); }, [this](std::string text) { toast(std::move(text)); }};
};

}  // namespace mv::players
