#include "teams/team_common.h"

#include <memory>

#include "core/json_read.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/text.h"

namespace mv::teams {

using namespace ui;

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

Node tagBox(const std::string& tag, double size) {
  return div(tag)
      .cls("mv-team-tag")
      .style("min-width", size)
      .style("height", size)
      .style("font-size", size <= 28 ? 10 : size <= 36 ? 11.5 : 13);
}

std::string regionLabel(const std::string& regionId) { return toUpperAscii(regionId); }

std::string regionAndPlayers(const Json& team, int64_t players) {
  return pluralize("{region} · {count} player", "{region} · {count} players", double(players),
                   {{"region", regionLabel(json::text(team, "region").value_or(""))}});
}

widgets::PlayerLook memberLook(const Json& member) {
  widgets::PlayerLook look = widgets::lookOf(member);
  if (auto uid = json::text(member, "userId")) {
    look.id = *uid;
    look.avatarColor = avatarColorOf(*uid);
  }
  return look;
}

Node nameBlock(const Json& member, std::string suffix) {
  auto second = secondaryName(member);
  std::optional<Node> suffixNode;
  // The marker is a word of its own; the space before it is kept by the span's pre spacing.
  if (!suffix.empty()) suffixNode = span(" ", std::move(suffix)).cls("mv-you");
  return div().cls("mv-member-names")(
      div().cls("mv-member-name")(widgets::PlayerName(memberLook(member), {.weight = 600}), std::move(suffixNode)),
      second ? std::optional<Node>(div(*second).cls("mv-member-second")) : std::nullopt);
}

}  // namespace mv::teams
