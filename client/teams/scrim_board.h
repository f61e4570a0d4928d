#pragma once
// ScrimBoard: the "Scrims" tab. Teams listed for scrims by region, the user's own listing or
// the form that posts one, and the requests other teams have sent; reloads after each action
// and on every pushed "scrim." or "team." event.
#include <optional>
#include <string>
#include <vector>

#include "core/persisted_state.h"
#include "core/team_records.h"
#include "teams/team_common.h"
#include "ui/component.h"

namespace mv::teams {

struct ScrimBoardProps {
  bool operator==(const ScrimBoardProps&) const = default;
};

class ScrimBoard : public ui::Widget<ScrimBoardProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  struct Notice {
    std::string title, message;
  };
  Future<Unit, ApiError> reload();
  void run(Call call, std::string successText, mv::Function<void()> onSuccess = nullptr);
  session::RootContext& context() const;
  PersistedState<std::vector<std::string>>& filter();
  ui::Node listingLine(const ScrimListing& listing, bool captain, bool shortHanded, int teamSize);
  ui::Node yourListing(bool captain, bool shortHanded, int teamSize);
  ui::Node requests(bool captain, int teamSize);

  bool loaded_ = false;
  ScrimBoardState board_;
  MyTeamState myTeam_;
  session::Action action_{[this] { update(); }, [this](std::string t) { context().actions->notify(std::move(t)); }};
  std::optional<PersistedState<std::vector<std::string>>> filter_;
  std::string region_ = "na";
  std::string mapId_;  // empty: any map
  std::string note_;
  std::optional<Notice> notice_;
};

// The name of a map by its id, or the id itself when the configuration has no such map.
std::string mapName(const GameConfig& config, const std::string& mapId);

}  // namespace mv::teams
