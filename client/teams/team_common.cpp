/*
 * Joins two API answers into one future, and packs a team action's callbacks into the steps that a
 * session action runs.
 */
#include "teams/team_common.h"

#include <memory>

namespace mv::teams {

Future<std::pair<Json, Json>, ApiError> both(ApiClient::Answer a, ApiClient::Answer b) {
  struct Pair {
    std::optional<Json> first, second;
  };
  Promise<std::pair<Json, Json>, ApiError> done;
  // Shared by both callbacks, so the slots outlive this call.
  auto got = std::make_shared<Pair>();
  // Runs after either answer; only the later one finds both slots filled, so arrival order does
  // not matter.
  auto finish = [done, got] {
    if (got->first && got->second) done.resolve({std::move(*got->first), std::move(*got->second)});
  };
  auto fail = [done](ApiError e) { done.reject(std::move(e)); };
  a.then([got, finish](Json j) { got->first = std::move(j), finish(); }, fail);
  b.then([got, finish](Json j) { got->second = std::move(j), finish(); }, fail);
  return done.future();
}

session::Action::Steps teamActionSteps(mv::Function<Future<Unit, ApiError>()> reload,
                                       mv::Function<void(std::string)> notify, std::string successText,
                                       mv::Function<void()> onSuccess) {
  // The answer's JSON is ignored, and an empty onSuccess is allowed.
  return {.done = [onSuccess = std::move(onSuccess)](Json) {
            if (onSuccess) onSuccess();
          },
          .reload = std::move(reload),
          .after = [notify = std::move(notify), text = std::move(successText)] {
            if (!text.empty()) notify(text);
          }};
}

}  // namespace mv::teams
