#pragma once
// Player moderation: find a player, read their moderation record, and act on the account —
// suspend or reinstate, lift a queue cooldown, clear the in-game name, correct the rating.
#include <optional>
#include <string>
#include <vector>

#include "core/moderation_records.h"
#include "core/records.h"
#include "moderation/console_panel.h"
#include "ui/scope.h"

namespace mv::moderation {

struct PlayersPanelProps {
  SelfPlayer me;
  Notify notify;
};

inline constexpr size_t kReasonMax = 500;
inline constexpr size_t kRatingTextMax = 5;
inline constexpr int64_t kSearchDelayMs = 250;

class PlayersPanel : public ConsolePanel<PlayersPanelProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void loadAll(mv::Function<void()> then = nullptr);
  void typed(const std::string& text);
  void select(const ModeratedUser& user);
  void loadRecord(const std::string& userId);
  void refresh(const std::string& userId);
  void suspend();
  void reinstate();
  void simpleAction(const ApiClient::Answer& call, std::string success);
  std::string selectedId() const;

  ui::Node listColumn();
  ui::Node playerRow(const ModeratedUser& user);
  ui::Node detailColumn();
  ui::Node actions(const ModeratedUser& user);
  ui::Node suspension(const ModeratedUser& user);
  ui::Node record();

  std::string search_;
  std::optional<std::vector<ModeratedUser>> results_;
  std::vector<ModeratedUser> all_;
  bool allLoaded_ = false;
  std::optional<ModeratedUser> selected_;
  int hours_ = 24;
  std::string reason_;
  std::vector<ModerationEntry> record_;
  bool ratingOpen_ = false;
  std::string rating_;
  ui::Scope searchScope_{*this};  // the waiting or running search
  ui::Scope recordScope_{*this};  // the selected player's record
};

}  // namespace mv::moderation
