/*
 * Draws a list of teams filtered by region, each with its own apply or withdraw button, beside a
 * panel where a player can register a team. render() builds the lines through entry() and adds
 * startPanel() only while the player's state holds no team. Server actions leave through
 * props().run, which gets a call, a toast text and an optional success step. Teams and player
 * state come in as props and are only read here; the widget itself keeps the region filter, the
 * form's open flag and its drafts.
 */
#include "teams/team_directory.h"

#include <algorithm>

#include "core/json_read.h"
#include "core/strings.h"
#include "core/text.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::teams {

using namespace ui;
using namespace widgets;

namespace {
// Both limits count UTF-16 units, as HTML's maxlength does, so the field's attribute and the cut
// in code agree.
constexpr size_t kTagMax = 4, kNameMax = 24;
const std::vector<std::string> kAllRegions = {"na", "sa", "eu", "asia"};
}  // namespace

// Typing "kites" leaves "KITE".
std::string teamTagInput(const std::string& typed) { return cutToUtf16Units(toUpperAscii(typed), kTagMax); }

// Built on first use and kept in filter_, so every later read and set() goes to the same object.
PersistedState<std::vector<std::string>>& TeamDirectory::filter() {
  if (!filter_) filter_.emplace(platform().storage, "mv.teams.filter", kAllRegions);
  return *filter_;
}

// Builds one line of the list. The button is Withdraw when the player's pending application is for
// this very team, and Apply in every other case, often disabled.
Node TeamDirectory::entry(const TeamListing& team) {
  const auto& pr = props();
  // The click handlers run after this call has returned, so they capture copies of id and name
  // instead of the borrowed listing.
  const std::string id = team.id;
  const std::string name = team.name;
  const int64_t count = team.memberCount;
  const bool open = team.applicationsOpen;
  const bool hasTeam = pr.state.team.has_value();
  const bool pending = pr.state.myApplicationTeamId.has_value();
  const auto* ctx = find<session::RootContext>();
  // Without services the limit falls back to 10. The limit itself counts as full: at 10 of 10
  // players Apply is disabled, at 9 it is not.
  const int maxTeam = ctx && ctx->services ? ctx->services->config.get().maxTeamSize : 10;

  Node action;
  // pending has to be tested first, because the optional may be read only when it holds a value.
  if (pending && *pr.state.myApplicationTeamId == id) {
    // The pulsing dot goes before the text.
    action = button()
                 .type("button")
                 .cls("mv-btn mv-ghost mv-sm mv-teams-entry-btn")
                 .disabled(pr.busy)
                 .onClick([this] {
                   auto* c = find<session::RootContext>();
                   // run receives a callable, not a started request, so nothing is sent until run
                   // invokes it.
                   props().run([c] { return c->services->api.withdrawApplication(); },
                               localize("Application withdrawn"), nullptr);
                 })(StatusDot(palette::accent, true), span(" ", localize("Withdraw")));
  } else {
    std::string tip;
    // Having a team takes precedence over a pending application. A closed or full team also
    // disables the button, but leaves the tooltip empty.
    if (hasTeam) tip = localize("Leave your team first");
    else if (pending) tip = localize("Withdraw your other application first");
    action = Button({.label = localize("Apply"),
                     .kind = open ? ButtonKind::Primary : ButtonKind::Ghost,
                     .size = ButtonSize::Sm,
                     .disabled = pr.busy || hasTeam || !open || pending || count >= maxTeam,
                     .tooltip = tip,
                     .onClick =
                         [this, id, name] {
                           auto* c = find<session::RootContext>();
                           props().run([c, id] { return c->services->api.applyToTeam(id, std::nullopt); },
                                       localize("Applied to {team}", {{"team", name}}), nullptr);
                         }})
                 .cls("mv-teams-entry-btn");
  }

  // The whole line opens the team for a pointer; its main part is the button for keyboards and
  // readers. The action button's own click stays its own.
  return div().key(id).cls("mv-teams-team-entry").onClick([this, id] { props().onOpen(id); })(
      button()
          .type("button")
          .cls("mv-teams-entry-main")(tagBox(team.tag, 32),
                       div().cls("mv-teams-entry-text")(
                           div(name).cls("mv-teams-entry-name"),
                           div(regionAndPlayers(team.region, count)).cls("mv-teams-entry-sub"))),
      TierBadge(team.tier),
      open ? Tag(localize("Open"), palette::ok) : Tag(localize("Closed"), palette::dim),
      div().on("click", [](Event& e) { e.stopPropagation(); })(std::move(action)));
}

// Shows either a short invitation or the registration form, depending on formOpen_. The two panels
// carry different keys, so they count as separate elements.
Node TeamDirectory::startPanel() {
  const auto& pr = props();
  const auto* ctx = find<session::RootContext>();
  if (!formOpen_) {
    return Panel({}, Eyebrow(localize("Start a team")),
                 p(localize("You become captain, and can appoint officers and review applications.")).cls("mv-teams-side-text"),
                 Button({.label = localize("Register a team"),
                         .icon = Symbol::Plus,
                         .kind = ButtonKind::Primary,
                         .fullWidth = true,
                         .onClick = [this] {
                           formOpen_ = true;
                           update();
                         }}))
        .key("start");
  }
  // The trimmed copies decide whether Register is enabled and are what gets sent. The fields keep
  // showing the raw drafts, so a space typed between two words is not taken away.
  const std::string tag = trim(tag_), name = trim(name_);
  return Panel({}, Eyebrow(localize("Start a team")),
               div().cls("mv-teams-team-form")(
                   TextInput()
                       .cls("mv-teams-team-tag-input")
                       .value(tag_)
                       .attr("maxlength", std::to_string(kTagMax))
                       .placeholder(localize("Tag (max 4)"))
                       .label(localize("Team tag"))
                       .onInput([this](const std::string& v) {
                         tag_ = teamTagInput(v);
                         update();
                       }),
                   TextInput()
                       .value(name_)
                       .attr("maxlength", std::to_string(kNameMax))
                       .placeholder(localize("Team name"))
                       .label(localize("Team name"))
                       .onInput([this](const std::string& v) {
                         // Repeats the maxlength limit in code, so name_ stays within it however
                         // the text got into the field.
                         name_ = cutToUtf16Units(v, kNameMax);
                         update();
                       }),
                   RegionPickerSingle(ctx && ctx->services ? ctx->services->config.get().regions : std::vector<Region>{},
                                      region_,
                                      [this](std::string r) {
                                        region_ = std::move(r);
                                        update();
                                      }),
                   div().cls("mv-teams-team-form-actions")(
                       Button({.label = localize("Register"),
                               .kind = ButtonKind::Primary,
                               .disabled = pr.busy || tag.empty() || name.empty() || region_.empty(),
                               .onClick =
                                   [this, tag, name] {
                                     auto* c = find<session::RootContext>();
                                     // tag and name are the trimmed values of the latest render,
                                     // which every edit requests through update(); region_ is read
                                     // at the click.
                                     Json body{{"tag", tag}, {"name", name}, {"region", region_}};
                                     props().run([c, body] { return c->services->api.createTeam(body); },
                                                 localize("Team registered"), [this] {
                                                   // Runs only after a success, so a refused
                                                   // registration leaves the form open with its drafts.
                                                   // region_ is kept for the next time.
                                                   formOpen_ = false;
                                                   tag_.clear();
                                                   name_.clear();
                                                   update();
                                                 });
                                   }}),
                       Button({.label = localize("Cancel"), .onClick = [this] {
                                 // Cancel only hides the form: the drafts stay and are there again
                                 // when it is reopened.
                                 formOpen_ = false;
                                 update();
                               }}))))
      .key("form");
}

Node TeamDirectory::render() {
  const auto& pr = props();
  const auto* ctx = find<session::RootContext>();
  const auto& chosen = filter().value();
  std::vector<Node> entries;
  // Teams keep the order they have in the props. With no region chosen nothing matches, and the
  // empty line is shown.
  for (const TeamListing& t : pr.teams)
    if (std::find(chosen.begin(), chosen.end(), t.region) != chosen.end()) entries.push_back(entry(t));
  std::optional<Node> list;
  if (entries.empty()) list = EmptyLine(localize("No teams in these regions yet. Register the first one."));
  else list = div().cls("mv-teams-entries")(std::move(entries));

  const bool hasTeam = pr.state.team.has_value();
  return div().cls("mv-teams-two-col")(
      Panel({.list = true, .fill = true},
            PanelHeader(Eyebrow(localize("Teams")), Spacer(),
                        RegionPicker(ctx && ctx->services ? ctx->services->config.get().regions : std::vector<Region>{},
                                     chosen,
                                     [this](std::vector<std::string> next) {
                                       // Filtering happens on the teams already loaded, so a new
                                       // choice needs a render but no request.
                                       filter().set(std::move(next));
                                       update();
                                     }),
                        Button({.icon = Symbol::RefreshCw,
                                .size = ButtonSize::Sm,
                                .disabled = pr.busy,
                                .tooltip = localize("Refresh"),
                                .onClick = [this] { props().onRefresh(); }})),
            div().cls("mv-teams-scroll")(std::move(list))),
      div().cls("mv-teams-side")(when(!hasTeam, [&] { return startPanel(); }),
                           Panel({}, Eyebrow(localize("How teams work")),
                                 p(localize("One team per player. Any number of officers. Captains and officers review "
                                            "applications and manage the roster. You can only have one application out "
                                            "at a time."))
                                     .cls("mv-teams-side-text"))));
}

}  // namespace mv::teams
