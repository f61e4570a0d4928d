/*
 * Draws one player's matchmaking record and fills it in as the service answers. The opening record
 * feeds the header at once, and the profile answer is then laid over it; the history comes from a
 * separate call, or from the root's list on the own profile. Whether the player shown is the
 * signed-in one also decides between name editor and report button. Calls that load data share one
 * scope, which ends when the id changes, so late answers cannot fill the next player's page. The
 * team dialog holds applying back until the lookup of the user's own application has finished.
 */
#include "players/profile_screen.h"

#include "core/strings.h"
#include "core/text.h"
#include "net/api_error.h"
#include "players/in_game_name_editor.h"
#include "players/recent_form.h"
#include "players/report_button.h"
#include "session/root_state.h"
#include "widgets/avatar.h"
#include "widgets/history_row.h"
#include "widgets/team_details_dialog.h"
#include "widgets/widgets.h"

namespace mv::players {

using namespace ui;
using namespace widgets;

inline constexpr int kHistoryRows = 25;

// Only these fields are copied, so peak tier, ladder position, reliability counts and team stay at
// their defaults until the profile answer brings them.
PlayerProfile selfRecord(const SelfPlayer& me) {
  PlayerProfile p;
  p.id = me.id;
  p.discordName = me.discordName;
  p.inGameName = me.inGameName;
  p.avatarUrl = me.avatarUrl;
  p.avatarColor = me.avatarColor;
  p.tier = me.tier;
  p.isGameMaster = me.isGameMaster;
  p.placementsRemaining = me.placementsRemaining;
  p.gamesPlayed = me.gamesPlayed;
  p.wins = me.wins;
  p.losses = me.losses;
  return p;
}

std::string ProfileScreen::playerId() const { return props().opening.id; }

// Without a signed-in player this is false, and the page takes the form it has for another player.
bool ProfileScreen::own() const { return props().me && props().me->id == playerId(); }

void ProfileScreen::onMount() { load(); }

void ProfileScreen::onProps(const ProfileScreenProps& previous) {
  // Props can also change while the player stays the same; that needs no new calls, so only a new
  // id gets past here.
  if (previous.opening.id == props().opening.id) return;
  // Another player: nothing of the one before stays, and its answers are dropped.
  subject_.end();
  // Clearing profile_ makes the header fall back to the new opening record. The scope has to end
  // before load() awaits on it again, or the new player's calls would be dropped as well.
  profile_.reset();
  history_.clear();
  teamShown_.reset();
  load();
}

void ProfileScreen::load() {
  loadProfile();
  if (own()) return;  // the own history is the root's list
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  subject_.await(
      ctx->services->api.playerHistory(playerId(), kHistoryRows),
      [this](Json list) {
        history_ = toHistoryRows(list);
        update();
      },
      [](ApiError) {});  // ignored: an empty history says enough
}

// Also runs after a name change is saved, when profile_ may already hold a record: the old one
// stays on screen until the new answer replaces it.
void ProfileScreen::loadProfile() {
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  subject_.await(
      ctx->services->api.playerProfile(playerId()),
      [this](Json record) {
        if (!record.is_object()) return;
        profile_ = toPlayerProfile(record, props().opening);
        update();
      },
      [](ApiError) {});  // ignored: the header keeps the opening record
}

namespace {

// The value has to stay the second child, after the label, because the tests find it by that
// position.
Node statCell(std::string label, std::string value) {
  return div().cls("mv-players-stat")(Eyebrow(std::move(label)), div(std::move(value)).cls("mv-players-stat-value"));
}

// A tier wins over placements, and an empty tier counts as none. Without one, 3 placements left
// gives "3 to go", while 0 or an unknown number gives a dash.
std::string rankText(const PlayerProfile& shown) {
  if (shown.tier && !shown.tier->empty()) return *shown.tier;
  int64_t left = shown.placementsRemaining.value_or(0);
  return left > 0 ? localize("{count} to go", {{"count", left}}) : "—";
}

// The tag in a cell of its own; region and age in the monospace face.
const HistoryRowLook kHistoryLook{.row = "mv-players-profile-history-row",
                                  .type = "mv-players-profile-history-type",
                                  .region = "mv-players-profile-history-region",
                                  .age = "mv-players-profile-history-when",
                                  .state = "mv-players-profile-history-state",
                                  .result = "mv-players-profile-history-result"};

}  // namespace

Node ProfileScreen::header(const PlayerProfile& shown) {
  auto* ctx = find<session::RootContext>();
  // The fill comes from the record alone: a bare id shows the line colour.
  const PlayerLook look{shown.id, displayName(shown.inGameName, shown.discordName), shown.avatarUrl,
                        shown.avatarColor.value_or(""), shown.isGameMaster};
  const auto& tier = shown.tier;
  const auto& position = shown.position;
  const auto second = secondaryName(shown.inGameName, shown.discordName);
  const int64_t wins = shown.wins.value_or(0);
  const int64_t losses = shown.losses.value_or(0);
  // A given gamesPlayed wins even where it differs from the sum; without it, 4 wins and 2 losses
  // give 6. The win rate further down uses wins and losses alone.
  const int64_t matches = shown.gamesPlayed.value_or(wins + losses);
  const std::string gameName = ctx && ctx->services ? ctx->services->config.get().gameName : std::string();

  std::vector<Node> beside;
  if (own()) {
    beside.push_back(Tag(localize("You"), palette::accent));
    // The editor starts from the signed-in player's name, not from the shown record. After a save
    // the name is out of date in both the root's player and profile_, hence the two refreshes.
    beside.push_back(comp<InGameNameEditor>({props().me->inGameName, gameName, [this, ctx] {
                                               if (ctx) ctx->actions->refreshPlayer();
                                               loadProfile();
                                             }}));
  } else {
    beside.push_back(comp<ReportButton>({playerId()}));
  }

  return Panel(
      {.padding = 20},
      div().cls("mv-players-profile-top")(
          avatar(look, 64),
          div().cls("mv-players-profile-id")(
              div().cls("mv-players-profile-name-row")(
                  DisplayTitle("", 26)(PlayerName(look, {.size = 26, .weight = 700})), std::move(beside)),
              second ? std::optional<Node>(div(localize("{name} · Discord", {{"name", *second}})).cls("mv-players-profile-discord"))
                     : std::nullopt),
          div().cls("mv-players-profile-tier")(
              TierBadge(tier, 40),
              position ? std::optional<Node>(Eyebrow(localize("#{position} on the ladder", {{"position", *position}})))
                       : std::nullopt)),
      div().cls("mv-players-profile-stats")(
          statCell(localize("Rank"), rankText(shown)),
          statCell(localize("Peak"), shown.peakTier.value_or("—")),
          statCell(localize("Matches"), std::to_string(matches)),
          statCell(localize("Record"), std::to_string(wins) + "–" + std::to_string(losses)),
          statCell(localize("Win rate"), winRate(wins, losses))));
}

Node ProfileScreen::historyPanel() {
  auto* ctx = find<session::RootContext>();
  // The same rows feed the list and the recent form, so the two agree. While another player's
  // history is loading, or after that call failed, rows is empty and the text for no matches
  // shows.
  const auto& rows = own() ? props().myHistory : history_;
  Node list = div().cls("mv-players-profile-history");
  if (rows.empty()) {
    list = std::move(list)(EmptyLine(own() ? localize("No finished matches yet.")
                                           : localize("They have no finished matches yet.")));
  } else {
    // Read once, so all rows measure their age from the same moment.
    const int64_t now = platform().clock.nowMs();
    std::vector<Node> lines;
    // The click handler keeps its own copy of the row, since history_ may be replaced before the
    // click.
    for (const HistoryRow& row : rows)
      lines.push_back(historyRow(
          {.row = row, .nowMs = now, .open = [ctx, row] { ctx->actions->openPastMatch(row); }, .look = kHistoryLook}));
    list = std::move(list)(std::move(lines));
  }
  return Panel({.fill = true}, div().cls("mv-players-profile-history-head")(Eyebrow(localize("Match history")), recentForm(rows)),
               std::move(list))
      .cls("mv-players-profile-history-panel");
}

Node ProfileScreen::rightColumn() {
  std::optional<Node> reliability, team, back;
  // This looks at profile_ and not at the opening record, so a failed first call leaves the
  // loading line in place and no team panel.
  if (!profile_) {
    reliability = Panel({}, Eyebrow(localize("Reliability")), LoadingLine("mv-players-reliability-wait"));
  } else {
    auto lineOf = [](std::string label, std::optional<int64_t> n, const char* cls) {
      return div().cls("mv-players-reliability-line")(span(std::move(label)), span(n ? std::to_string(*n) : "—").cls(cls));
    };
    // 2 disputes give the warning class; 0 and a missing number both give the good one. The
    // longest streak does not go through here and stays neutral.
    auto warn = [](std::optional<int64_t> n) {
      return n.value_or(0) > 0 ? "mv-players-reliability-n mv-players-warn" : "mv-players-reliability-n mv-players-good";
    };
    const auto disputes = profile_->disputesInvolved;
    const auto missed = profile_->missedAccepts;
    reliability = Panel({}, Eyebrow(localize("Reliability")),
                        div().cls("mv-players-reliability")(lineOf(localize("Disputes"), disputes, warn(disputes)),
                                                    lineOf(localize("Missed accepts"), missed, warn(missed)),
                                                    lineOf(localize("Longest streak"),
                                                           profile_->longestWinStreak, "mv-players-reliability-n")));
    if (const auto& t = profile_->team) {
      // Copied for the click handler, as t refers into profile_, which a reload overwrites and a
      // change of player clears.
      std::string teamId = t->id;
      team = Panel({}, Eyebrow(localize("Team")),
                   button()
                       .type("button")
                       .cls("mv-players-profile-team row-hover")
                       .onClick([this, teamId] { showTeam(teamId); })(span(t->tag).cls("mv-players-profile-team-tag"),
                          span().cls("mv-players-profile-team-text")(
                              span(t->name).cls("mv-players-profile-team-name"),
                              span(localize(t->role)).cls("mv-players-profile-team-role"))));
    }
  }
  if (!own())
    back = Button({.label = localize("← Back"), .fullWidth = true, .onClick = [this] {
                     // onBack is looked up at the click, so the latest props apply, and without
                     // one the click does nothing.
                     if (props().onBack) props().onBack();
                   }});
  return div().cls("mv-players-profile-right")(
      std::move(reliability), std::move(team), std::move(back),
      Panel({}, Eyebrow(localize("Public profile")),
            p(localize("This same record is visible on the public profile page. Only matchmaker data is shown — no "
                       "in-game stats."))
                .cls("mv-players-profile-public")));
}

// Also serves applying_ as its text callback. With no root actions the text is dropped.
void ProfileScreen::toast(std::string text) {
  if (auto* ctx = find<session::RootContext>(); ctx && ctx->actions) ctx->actions->notify(std::move(text));
}

void ProfileScreen::showTeam(const std::string& teamId) {
  teamShown_ = teamId;
  // Both fields are set before update(), so the dialog opens with applying held back and without
  // the application found at an earlier opening.
  myApplication_.reset();
  applyWait_ = true;
  update();
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  subject_.await(
      ctx->services->api.myTeam(),
      [this](Json mine) {
        // Stored before the wait ends and drawn in the same update, so the button is not released
        // for a moment while an application is pending.
        myApplication_ = toMyTeamState(mine).myApplicationTeamId;
        applyWait_ = false;
        update();
      },
      [this](ApiError) {  // the service still refuses a second application with its own words
        applyWait_ = false;
        update();
      });
}

std::optional<Node> ProfileScreen::teamDialog() {
  if (!teamShown_) return std::nullopt;
  auto* ctx = find<session::RootContext>();
  auto close = [this] {
    teamShown_.reset();
    update();
  };
  return comp<widgets::TeamDetailsDialog>(
             {.teamId = *teamShown_,
              .playerId = props().me ? props().me->id : std::string(),
              .pendingApplication = myApplication_,
              .busy = applyWait_,
              .onView = [ctx](const TeamMember& m) {
                if (ctx && ctx->actions) ctx->actions->onView(Json{{"id", m.userId}});
              },
              .onClose = close,
              .onApply =
                  [this, ctx, close](const Team& team) {
                    close();
                    if (!ctx || !ctx->services || !ctx->actions) return;
                    const std::string name = team.name, id = team.id;
                    // Runs on life() instead of subject_, which ends with a change of player: an
                    // application already sent still gets its toast.
                    applying_.run(life(), [ctx, id] { return ctx->services->api.applyToTeam(id, std::nullopt); },
                                  {.done = [this, name](Json) { toast(localize("Applied to {team}", {{"team", name}})); }});
                  }})
      .key(*teamShown_);
}

Node ProfileScreen::render() {
  return div().cls("mv-players-profile")(div().cls("mv-players-profile-left")(header(profile_ ? *profile_ : props().opening), historyPanel()), rightColumn(),
                                 teamDialog());
}

}  // namespace mv::players
