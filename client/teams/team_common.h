#pragma once
// What the teams tab and the scrim board share: loading two answers together and how their
// parts run an action. The small pieces of a team's look are in widgets/team_look.h.
#include <optional>
#include <string>
#include <utility>

#include "net/api_client.h"
#include "platform/function.h"
#include "platform/json.h"
#include "session/action.h"
#include "session/root_state.h"
#include "ui/node.h"
#include "ui/scope.h"
#include "widgets/team_look.h"
#include "widgets/widgets.h"

namespace mv::teams {

using Call = mv::Function<ApiClient::Answer()>;

// Both answers once both have come, or the first failure.
Future<std::pair<Json, Json>, ApiError> both(ApiClient::Answer a, ApiClient::Answer b);

// One action at a time, while every action button is disabled: on success onSuccess, then the
// screen reloads, then the success text (if any) shows as a toast.
session::Action::Steps teamActionSteps(mv::Function<Future<Unit, ApiError>()> reload,
                                       mv::Function<void(std::string)> notify, std::string successText,
                                       mv::Function<void()> onSuccess);

// What a screen hands its parts so they can run an action: the call, the success text (empty:
// none) and what to do after a success.
using RunAction = mv::Function<void(Call call, std::string successText, mv::Function<void()> onSuccess)>;

}  // namespace mv::teams
