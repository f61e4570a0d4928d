#pragma once
// TeamDirectory: the teams of the chosen regions with apply and withdraw, and for a player
// without a team the form that registers one.
#include <optional>
#include <string>
#include <vector>

#include "core/persisted_state.h"
#include "core/team_records.h"
#include "platform/function.h"
#include "teams/team_common.h"
#include "ui/component.h"

namespace mv::teams {

struct TeamDirectoryProps {
  MyTeamState state;
  std::vector<TeamListing> teams;
  bool busy = false;
  RunAction run;
  mv::Function<void()> onRefresh;
  mv::Function<void(const std::string& teamId)> onOpen;
  bool operator==(const TeamDirectoryProps& o) const { return state == o.state && teams == o.teams && busy == o.busy; }
};

class TeamDirectory : public ui::Widget<TeamDirectoryProps> {
 public:
  ui::Node render() override;

 private:
  ui::Node entry(const TeamListing& team);
  ui::Node startPanel();
  PersistedState<std::vector<std::string>>& filter();

  std::optional<PersistedState<std::vector<std::string>>> filter_;
  bool formOpen_ = false;
  std::string tag_, name_, region_ = "na";
};

// What the tag field keeps of typed text: upper case, at most four characters.
std::string teamTagInput(const std::string& typed);

}  // namespace mv::teams
