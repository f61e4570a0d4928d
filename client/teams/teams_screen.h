#pragma once
// TeamsScreen: the "Teams" tab. Loads the user's team standing and every team, reloads after
// each action and on every pushed "team." event, and shows the team page or the directory,
// with the team details dialog above them.
#include <optional>
#include <string>

#include <vector>

#include "core/team_records.h"
#include "teams/team_common.h"
#include "ui/component.h"

namespace mv::teams {

struct TeamsScreenProps {
  std::string playerId;  // the signed-in player
  bool operator==(const TeamsScreenProps&) const = default;
};

class TeamsScreen : public ui::Widget<TeamsScreenProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  Future<Unit, ApiError> reload();
  void run(Call call, std::string successText, mv::Function<void()> onSuccess = nullptr);
  session::RootContext& context() const;

  bool loaded_ = false;
  MyTeamState myTeam_;
  std::vector<TeamListing> teams_;
  session::Action action_{[this] { update(); }, [this](std::string t) { context().actions->notify(std::move(t)); }};
  bool showDirectory_ = false;  // a member chose "All teams"
  std::optional<std::string> dialogTeam_;
};

}  // namespace mv::teams
