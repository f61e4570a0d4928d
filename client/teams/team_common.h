#pragma once
// What the teams tab and the scrim board share: loading two answers together and the one way
// every button that changes something runs (busy flag, call, reload, toast). The small pieces
// of a team's look are in widgets/team_look.h.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "net/api_client.h"
#include "session/root_state.h"
#include "ui/node.h"
#include "ui/scope.h"
#include "widgets/team_look.h"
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

}  // namespace mv::teams
