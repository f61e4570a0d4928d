#pragma once
// TeamsScreen: the "Teams" tab. Loads the user's team standing and every team, reloads after
// each action and on every pushed "team." event, and shows the team page or the directory,
// with the team details dialog above them.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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
  void run(Call call, std::string successText, std::function<void()> onSuccess = nullptr);
  session::RootContext& context() const;

  bool loaded_ = false;
  Json myTeam_ = Json::object();  // MyTeamState
  Json teams_ = Json::array();    // TeamListing entries
  ActionRunner runner_;
  bool showDirectory_ = false;  // a member chose "All teams"
  std::optional<std::string> dialogTeam_;
};

// The MyTeamState of a user with no team and no application.
Json emptyTeamState();

}  // namespace mv::teams
