/*
 * Loads the ladder one page at a time and draws it as a list with a pager. onMount() and the pager
 * buttons call load(), which remembers the offset asked for in offset_, while the page on screen
 * and its pageOffset_ change only when an answer arrives. render() shows a loading panel until the
 * first answer, good or bad, and after that always draws from page_.
 */
#include "players/ladder_screen.h"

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
  // Counts from 0 to 10 are written as words and others as digits: 5 gives "five", 12 gives "12".
  // The range check also keeps a negative n from indexing the table.
  std::string count = n >= 0 && n <= 10 ? words[n] : std::to_string(n);
  // The form is chosen by the number n, while {games} receives the finished text, so 1 gives "Play
  // one match".
  return pluralize("Nobody has finished placements yet. Play {games} match to appear here.",
                   "Nobody has finished placements yet. Play {games} matches to appear here.", n,
                   {{"games", count}});
}

void LadderScreen::onMount() { load(0); }

void LadderScreen::load(int offset) {
  auto* ctx = find<session::RootContext>();
  // Without a root context or its services there is nothing to call, and the screen stays on its
  // loading panel.
  if (!ctx || !ctx->services) return;
  offset_ = offset;
  // Ending the previous wait first means a slower answer for an older offset can no longer replace
  // the page. With Next and then Previous pressed quickly, only the answer for offset 0 is used.
  call_.end();
  // Redraws at once so the pager follows the new offset_; the old rows stay meanwhile.
  update();
  call_.await(
      ctx->services->api.ladder(kLadderPageSize, offset),
      [this, offset](Json page) {
        // The offset moves together with the rows, so the "from–to" text matches what is on
        // screen.
        pageOffset_ = offset;
        page_ = toLadderPage(page);
        loaded_ = true;
        update();
      },
      [this, ctx, offset](ApiError e) {
        ctx->actions->notify(errorText(e, localize("Could not load the ladder")));
        pageOffset_ = offset;
        // A failure clears the rows and the total and still counts as loaded, so the screen shows
        // the empty text instead of loading forever.
        page_ = {};
        loaded_ = true;
        update();
      });
}

namespace {

Node ladderRow(const LadderEntry& row, bool mine, const session::RootActions& actions) {
  const std::string& id = row.userId;
  const int64_t position = row.position, wins = row.wins, losses = row.losses;
  std::string second;
  // Joins the parts that are present and not empty, with a separator only between two of them:
  // "kite#1" and "NOVA" give "kite#1 · NOVA", and a tag alone gives just the tag.
  for (const auto& part : {secondaryName(row), row.teamTag}) {
    if (!part || part->empty()) continue;
    if (!second.empty()) second += " · ";
    second += *part;
  }
  const PlayerLook look = lookOf(row);
  // The key is the player's id; a row without one falls back to its position, such as "#7", so
  // that such rows do not share an empty key.
  Node line = button()
                  .key(id.empty() ? "#" + std::to_string(position) : id)
                  .type("button")
                  .cls(mine ? "mv-players-ladder-row mv-players-mine" : "mv-players-ladder-row row-hover");
  // The id is captured by value because row belongs to page_, which the next answer replaces. The
  // actions are captured by reference and must outlive the node.
  return std::move(line).onClick([&actions, id] { actions.onView(Json{{"id", id}}); })(
          span("#" + std::to_string(position))
              .cls(position >= 1 && position <= 3 ? "mv-players-ladder-pos mv-players-podium" : "mv-players-ladder-pos"),
          span().cls("mv-players-ladder-who")(
              avatar(look, 26),
              span().cls("mv-players-ladder-names")(
                  span().cls("mv-players-ladder-name")(
                      PlayerName(look, {.weight = 600}),
                      mine ? std::optional<Node>(span(" ", localize("(you)")).cls("mv-players-ladder-you")) : std::nullopt),
                  span(std::move(second)).cls("mv-players-ladder-second"))),
          span().cls("mv-players-ladder-tier")(TierBadge(row.tier, 13)),
          span(std::to_string(wins) + "–" + std::to_string(losses)).cls("mv-players-ladder-record"),
          span(winRate(wins, losses)).cls("mv-players-ladder-rate"));
}

}  // namespace

Node LadderScreen::render() {
  if (!loaded_) return LoadingPanel();
  auto* ctx = find<session::RootContext>();
  const auto& actions = *ctx->actions;
  const int64_t total = page_.total;
  const auto& rows = page_.rows;
  // The own position comes from the page record, not from the rows, so it shows even when the own
  // row is on another page.
  const std::string count =
      page_.myPosition ? pluralize("{count} placed player · you are #{position}", "{count} placed players · you are #{position}",
                              double(total), {{"count", total}, {"position", *page_.myPosition}})
                  : pluralize("{count} placed player", "{count} placed players", double(total), {{"count", total}});

  Node body = div().cls("mv-players-ladder-body");
  if (rows.empty()) {
    body = std::move(body)(EmptyLine(noPlacementsText(props().placementGames)));
  } else {
    std::vector<Node> lines;
    lines.reserve(rows.size());
    // An unset meId equals no row's id, so then no row is marked as the user's own.
    for (const LadderEntry& row : rows) lines.push_back(ladderRow(row, props().meId == row.userId, actions));
    body = std::move(body)(std::move(lines));
  }

  std::optional<Node> footer;
  // A total of exactly 50 fits on one page and gets no pager; 51 does.
  if (total > kLadderPageSize) {
    // The window of the rows on screen; the buttons step from the offset asked for last.
    const int64_t shownTo = pageOffset_ + int64_t(rows.size());
    // Next is disabled once offset_ plus the rows on screen reaches the total: 0 + 50 is below 51,
    // but 50 + 1 is not. Previous stops at offset 0.
    footer = div().cls("mv-players-ladder-foot")(
        Button({.label = localize("Previous"),
                .size = ButtonSize::Sm,
                .disabled = offset_ == 0,
                .onClick = [this] { load(std::max(0, offset_ - kLadderPageSize)); }}),
        span(localize("{from}–{to} of {total}", {{"from", pageOffset_ + 1}, {"to", shownTo}, {"total", total}}))
            .cls("mv-players-ladder-window"),
        Button({.label = localize("Next"),
                .size = ButtonSize::Sm,
                .disabled = offset_ + int64_t(rows.size()) >= total,
                .onClick = [this] { load(offset_ + kLadderPageSize); }}));
  }

  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Ladder")), Spacer(), span(std::move(count)).cls("mv-players-ladder-count")),
               std::move(body), std::move(footer))
      .role("region")
      .label(localize("Ladder"));
}

}  // namespace mv::players
