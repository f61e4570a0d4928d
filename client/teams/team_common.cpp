#include "teams/team_common.h"

#include <memory>

namespace mv::teams {

Future<std::pair<Json, Json>, ApiError> both(ApiClient::Answer a, ApiClient::Answer b) {
  struct Pair {
    std::optional<Json> first, second;
  };
  Promise<std::pair<Json, Json>, ApiError> done;
  auto got = std::make_shared<Pair>();
  auto finish = [done, got] {
    if (got->first && got->second) done.resolve({std::move(*got->first), std::move(*got->second)});
  };
  auto fail = [done](ApiError e) { done.reject(std::move(e)); };
  a.then([got, finish](Json j) { got->first = std::move(j), finish(); }, fail);
  b.then([got, finish](Json j) { got->second = std::move(j), finish(); }, fail);
  return done.future();
}

void ActionRunner::run(ui::Scope& scope, const Hooks& hooks, const Call& call, std::string successText,
                       std::function<void()> onSuccess) {
  if (busy_) return;
  busy_ = true;
  hooks.redraw();
  auto finish = [this, hooks] {
    busy_ = false;
    hooks.redraw();
  };
  scope.await(
      call(),
      [this, &scope, hooks, finish, text = std::move(successText), onSuccess = std::move(onSuccess)](Json) {
        if (onSuccess) onSuccess();
        // The reload's own failure is shown by the reload; the toast and the end follow either way.
        auto after = [hooks, finish, text](auto&&...) {
          finish();
          if (!text.empty()) hooks.notify(text);
        };
        scope.await(hooks.reload(), after, after);
      },
      [hooks, finish](ApiError e) {
        finish();
        hooks.onFailure(e);
      });
}

}  // namespace mv::teams
