#pragma once
// What the teams tab and the scrim board share: loading two answers together, the one way
// every button that changes something runs (busy flag, call, reload, toast), and the small
// pieces of their look (the tag box, a member's line).
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/root_state.h"
#include "net/api_client.h"
#include "ui/node.h"
#include "ui/scope.h"
#include "widgets/widgets.h"

namespace mv::teams {

using Json = nlohmann::json;
using Call = std::function<ApiClient::Answer()>;

// Both answers once both have come, or the first failure.
Future<std::pair<Json, Json>, ApiError> both(ApiClient::Answer a, ApiClient::Answer b);

// One action at a time: while busy every action button is disabled. On success the screen
// reloads, then the success text (if any) shows as a toast; a failure goes to onFailure.
class ActionRunner {
 public:
  struct Hooks {
    std::function<Future<Unit, ApiError>()> reload;
    std::function<void(const std::string&)> notify;
    std::function<void(const ApiError&)> onFailure;
    std::function<void()> redraw;
  };
  bool busy() const { return busy_; }
  void run(ui::Scope& scope, const Hooks& hooks, const Call& call, std::string successText,
           std::function<void()> onSuccess = nullptr);

 private:
  bool busy_ = false;
};

// What a screen hands its parts so they can run an action: the call, the success text (empty:
// none) and what to do after a success.
using RunAction = std::function<void(Call call, std::string successText, std::function<void()> onSuccess)>;

// A square box with a team's tag in it.
ui::Node tagBox(const std::string& tag, double size);
// The region id in upper case.
std::string regionLabel(const std::string& regionId);
// A team's region and how many players it has: "EU · 4 players".
std::string regionAndPlayers(const Json& team, int64_t players);
// The name and avatar look of a member, applicant or roster entry (its userId is its id).
widgets::PlayerLook memberLook(const Json& member);
// The name with the Discord name under it, when there is a second name.
ui::Node nameBlock(const Json& member, std::string suffix = {});

}  // namespace mv::teams
