#pragma once
// Renaming teams: every team in a list, one row at a time opened as an editor of tag and name.
#include <optional>
#include <string>
#include <vector>

#include "core/team_records.h"
#include "moderation/console_panel.h"

namespace mv::moderation {

struct TeamRenamePanelProps {
  Notify notify;
};

inline constexpr size_t kTagMax = 4;
inline constexpr size_t kTeamNameMax = 24;

class TeamRenamePanel : public ConsolePanel<TeamRenamePanelProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void reload();
  void save();
  ui::Node row(const TeamListing& team);

  std::optional<std::vector<TeamListing>> list_;
  std::optional<std::string> editing_;
  std::string tag_, name_;
};

}  // namespace mv::moderation
