#pragma once
// Disputes: matches whose captains reported different winners, waiting for a Game Master's
// ruling. The list on the left; the chosen dispute's claims, rosters and the ruling on the right.
#include <optional>
#include <string>
#include <vector>

#include "core/moderation_records.h"
#include "core/records.h"
#include "moderation/console_panel.h"
#include "ui/scope.h"

namespace mv::moderation {

struct DisputesPanelProps {
  SelfPlayer me;
  Notify notify;
  ViewPlayer onView;
};

inline constexpr size_t kRulingNoteMax = 500;

class DisputesPanel : public ConsolePanel<DisputesPanelProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void reload();
  void select(const std::string& matchId);
  void settle();
  ui::Node listColumn();
  ui::Node detailColumn();
  ui::Node claims(const Dispute& dispute);
  ui::Node rosters(const MatchRecord& match);
  ui::Node ruling();

  std::optional<std::vector<Dispute>> list_;
  std::optional<std::string> selected_;
  std::optional<MatchRecord> match_;
  std::optional<std::string> winner_;
  std::string note_;
  ui::Scope matchLoad_{*this};  // the selected match's load; ended when the selection changes
};

}  // namespace mv::moderation
