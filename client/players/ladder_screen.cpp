#include "players/ladder_screen.h"

#include "core/json_read.h"
#include "core/records.h"
#include "core/text.h"
#include "net/api_error.h"
#include "session/root_state.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::players {

using namespace ui;
using namespace widgets;

std::string noPlacementsText(int n) {
  static const char* const words[] = {"zero", "one", "two", "three", "four", "five",
                                      "six",  "seven", "eight", "nine", "ten"};
  std::string count = n >= 0 && n <= 10 ? words[n] : std::to_string(n);
  return pluralize("Nobody has finished placements yet. Play {games} match to appear here.",
                   "Nobody has finished placements yet. Play {games} matches to appear here.", n,
                   {{"games", count}});
}

void LadderScreen::onMount() { load(0); }

void LadderScreen::load(int offset) {
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  offset_ = offset;
  page_.end();
  update();
  page_.await(
      ctx->services->api.ladder(kLadderPageSize, offset),
      [this, offset](Json page) {
        pageOffset_ = offset;
        const Json& rows = json::field(page, "rows");
        rows_ = rows.is_array() ? rows : Json::array();
        total_ = json::integer(page, "total").value_or(0);
        myPosition_ = json::integer(page, "myPosition");
        loaded_ = true;
        update();
      },
      [this, ctx, offset](ApiError e) {
        ctx->actions->notify(errorText(e, localize("Could not load the ladder")));
        pageOffset_ = offset;
        rows_ = Json::array();
        total_ = 0;
        myPosition_.reset();
        loaded_ = true;
        update();
      });
}

namespace {

Node ladderRow(const Json& row, bool mine, const session::RootActions& actions) {
  const std::string id = json::text(row, "userId").value_or("");
  const int64_t position = json::integer(row, "position").value_or(0);
  const int64_t wins = json::integer(row, "wins").value_or(0);
  const int64_t losses = json::integer(row, "losses").value_or(0);
  std::string second;
  for (const auto& part : {secondaryName(row), json::text(row, "teamTag")}) {
    if (!part || part->empty()) continue;
    if (!second.empty()) second += " · ";
    second += *part;
  }
  PlayerLook look = lookOf(row);
  look.avatarColor = avatarColorOf(id);
  Node line = button()
                  .key(id.empty() ? "#" + std::to_string(position) : id)
                  .type("button")
                  .cls(mine ? "mv-ladder-row" : "mv-ladder-row row-hover");
  if (mine) line = std::move(line).style("background", palette::accentDim);
  return std::move(line).onClick([&actions, id] { actions.onView(Json{{"id", id}}); })(
          span("#" + std::to_string(position))
              .cls("mv-ladder-pos")
              .style("color", position >= 1 && position <= 3 ? palette::captain : palette::muted),
          span().cls("mv-ladder-who")(
              avatar(look, 26),
              span().cls("mv-ladder-names")(
                  span().cls("mv-ladder-name")(
                      PlayerName(look, {.weight = 600}),
                      mine ? std::optional<Node>(span(" ", localize("(you)")).cls("mv-ladder-you")) : std::nullopt),
                  span(std::move(second)).cls("mv-ladder-second"))),
          span().cls("mv-ladder-tier")(TierBadge(json::text(row, "tier"), 13)),
          span(std::to_string(wins) + "–" + std::to_string(losses)).cls("mv-ladder-record"),
          span(winRate(wins, losses)).cls("mv-ladder-rate"));
}

}  // namespace

Node LadderScreen::render() {
  if (!loaded_) return LoadingPanel();
  auto* ctx = find<session::RootContext>();
  const auto& actions = *ctx->actions;
  const std::string count =
      myPosition_ ? pluralize("{count} placed player · you are #{position}", "{count} placed players · you are #{position}",
                              double(total_), {{"count", total_}, {"position", *myPosition_}})
                  : pluralize("{count} placed player", "{count} placed players", double(total_), {{"count", total_}});

  Node body = div().cls("mv-ladder-body");
  if (rows_.empty()) {
    body = std::move(body)(EmptyLine(noPlacementsText(props().placementGames)));
  } else {
    std::vector<Node> lines;
    lines.reserve(rows_.size());
    for (const Json& row : rows_) {
      bool mine = props().meId && json::text(row, "userId") == props().meId;
      lines.push_back(ladderRow(row, mine, actions));
    }
    body = std::move(body)(std::move(lines));
  }

  std::optional<Node> footer;
  if (total_ > kLadderPageSize) {
    // The window of the rows on screen; the buttons step from the offset asked for last.
    const int64_t shownTo = pageOffset_ + int64_t(rows_.size());
    footer = div().cls("mv-ladder-foot")(
        Button({.label = localize("Previous"),
                .size = ButtonSize::Sm,
                .disabled = offset_ == 0,
                .onClick = [this] { load(std::max(0, offset_ - kLadderPageSize)); }}),
        span(localize("{from}–{to} of {total}", {{"from", pageOffset_ + 1}, {"to", shownTo}, {"total", total_}}))
            .cls("mv-ladder-window"),
        Button({.label = localize("Next"),
                .size = ButtonSize::Sm,
                .disabled = offset_ + int64_t(rows_.size()) >= total_,
                .onClick = [this] { load(offset_ + kLadderPageSize); }}));
  }

  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Ladder")), div().style("flex", "1"), span(std::move(count)).cls("mv-ladder-count")),
               std::move(body), std::move(footer))
      .role("region")
      .label(localize("Ladder"));
}

}  // namespace mv::players
