/*
 * Holds one shared state for the tab, the player's standing and the team listings, and draws
 * either the player's own team page or the directory from it. The two are fetched as a pair and
 * replaced as a pair, so a view does not mix an old standing with a new list. Actions from the
 * page, the directory and the dialog come back through run, which uses one action object, so its
 * busy flag covers all three. A reload follows from mounting, a pushed "team." event, a refresh or
 * the action steps.
 */
#include "teams/teams_screen.h"

#include "core/json_read.h"
#include "core/text.h"
#include "teams/team_directory.h"
#include "teams/team_page.h"
#include "widgets/team_details_dialog.h"
#include "widgets/widgets.h"

namespace mv::teams {

using namespace ui;
using namespace widgets;

session::RootContext& TeamsScreen::context() const {
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services || !ctx->actions) throw std::logic_error("TeamsScreen needs the root's context");
  return *ctx;
}

void TeamsScreen::onMount() {
  life().own(context().services->bus.on([this](const Json& e) {
    // Events without a text type are ignored. "team.application.decided" passes the prefix test,
    // while "scrim.listing.posted" does not.
    auto type = json::text(e, "type");
    if (type && type->starts_with("team.")) reload();
  }));
  reload();
}

// The future resolves on failure as well as on success, so whoever waits for it, such as the
// action steps in run, is not stopped by a failed load.
Future<Unit, ApiError> TeamsScreen::reload() {
  Promise<Unit, ApiError> done;
  auto& api = context().services->api;
  life().await(
      both(api.myTeam(), api.listTeams()),
      [this, done](std::pair<Json, Json> answers) {
        myTeam_ = toMyTeamState(answers.first);
        teams_ = toTeamListings(answers.second);
        // Nothing sets this back to false, so later reloads leave the current view up instead of
        // the loading panel.
        loaded_ = true;
        update();
        done.resolve({});
      },
      [this, done](ApiError e) {
        context().actions->notify(errorText(e, localize("Could not load teams")));
        // Both halves are cleared even if one request alone failed; render then finds no team and
        // falls back to the directory.
        myTeam_ = {};
        teams_.clear();
        loaded_ = true;
        update();
        done.resolve({});
      });
  return done.future();
}

void TeamsScreen::run(Call call, std::string successText, mv::Function<void()> onSuccess) {
  action_.runIfIdle(life(), call,
                    teamActionSteps([this] { return reload(); }, [this](std::string t) { context().actions->notify(t); },
                                    std::move(successText), std::move(onSuccess)));
}

Node TeamsScreen::render() {
  if (!loaded_) return LoadingPanel();
  auto& ctx = context();
  RunAction runAction = [this](Call call, std::string text, mv::Function<void()> onSuccess) {
    run(std::move(call), std::move(text), std::move(onSuccess));
  };
  auto refresh = [this] { reload(); };
  const bool hasTeam = myTeam_.team.has_value();
  const bool busy = action_.busy();

  std::optional<Node> switcher;
  // Without a team there is nothing to switch between, and the directory shows whatever
  // showDirectory_ holds.
  if (hasTeam) {
    auto choice = [this](std::string label, bool on, bool directory) {
      return Toggle("mv-teams-switch", on).onClick([this, directory] {
        showDirectory_ = directory;
        update();
      })(std::move(label));
    };
    switcher = div().cls("mv-teams-switches")(choice(localize("My team"), !showDirectory_, false),
                                         choice(localize("All teams"), showDirectory_, true));
  }

  Node body;
  if (hasTeam && !showDirectory_) {
    body = comp<TeamPage>({.state = myTeam_,
                           .playerId = props().playerId,
                           .busy = busy,
                           .run = runAction,
                           .onRefresh = refresh,
                           .onView = ctx.actions->onView})
               .key("page");
  } else {
    body = comp<TeamDirectory>({.state = myTeam_,
                                .teams = teams_,
                                .busy = busy,
                                .run = runAction,
                                .onRefresh = refresh,
                                .onOpen =
                                    [this](const std::string& id) {
                                      dialogTeam_ = id;
                                      update();
                                    }})
               .key("directory");
  }

  std::optional<Node> dialog;
  if (dialogTeam_) {
    auto close = [this] {
      dialogTeam_.reset();
      update();
    };
    dialog = comp<TeamDetailsDialog>(
                 {.teamId = *dialogTeam_,
                  .playerId = props().playerId,
                  .pendingApplication = myTeam_.myApplicationTeamId,
                  .busy = busy,
                  // Only the id: the profile loads the rest.
                  .onView = [this](const TeamMember& m) { context().actions->onView(Json{{"id", m.userId}}); },
                  .onClose = close,
                  .onApply =
                      [this, close](const Team& team) {
                        // Closing comes before the call, so the dialog is gone while the request
                        // runs and a refusal appears as a notification.
                        close();
                        // The id is captured by value because the call can outlive this handler.
                        run([this, id = team.id] { return context().services->api.applyToTeam(id, std::nullopt); },
                            localize("Applied to {team}", {{"team", team.name}}));
                      }})
                 .key(*dialogTeam_);
  }
  return div().cls("mv-teams-screen")(std::move(switcher), std::move(body), std::move(dialog));
}

}  // namespace mv::teams
