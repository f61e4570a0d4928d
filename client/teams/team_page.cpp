/*
 * Draws the player's own team: a header with its figures, note and team-wide buttons, above a
 * panel that switches between roster and applications. render() picks the panel's content and
 * calls rosterLine() or applicationBlock() for each record, while header() places noteLine(). The
 * role in props().state decides which buttons are built. Buttons that change the team go through
 * act() to props().run, and the team shown is always read from the props, so a change appears only
 * when new props arrive. The widget's own fields hold view state: the open tab, the note draft and
 * the disband confirmation.
 */
#include "teams/team_page.h"

#include "core/records.h"
#include "core/strings.h"
#include "core/text.h"
#include "session/root_state.h"
#include "widgets/avatar.h"
#include "widgets/tabs.h"
#include "widgets/widgets.h"

namespace mv::teams {

using namespace ui;
using namespace widgets;

namespace {

// Counted in UTF-16 units, both by the field's maxlength and by the cut in noteLine().
constexpr size_t kNoteMax = 240;

// A 26 px square button of a roster line, its icon tinted by a class of teams.css.
Node rowButton(Symbol icon, const char* tint, std::string tip, bool disabled, mv::Function<void()> onClick,
               ButtonKind kind = ButtonKind::Ghost) {
  // The button has no label, so the tooltip is the only text that says what the icon does.
  return Button({.icon = icon, .kind = kind, .size = ButtonSize::Sm, .disabled = disabled, .tooltip = std::move(tip),
                 .onClick = std::move(onClick)})
      .cls(std::string("mv-teams-row-btn ") + tint);
}

}  // namespace

// Gives callers a reference they can read without a check: the team in the props, or one shared
// empty Team when there is none. The empty one is static because a local would be gone once the
// reference is returned.
const Team& TeamPage::team() const {
  static const Team kNone;
  return props().state.team ? *props().state.team : kNone;
}

// Passes no success step, as these actions have nothing local to tidy up afterwards.
void TeamPage::act(Call call, std::string successText) { props().run(std::move(call), std::move(successText), nullptr); }

// Shows the note, or an input in its place while editingNote_ is set. The button that opens the
// editor is built for managers only.
Node TeamPage::noteLine() {
  const auto& pr = props();
  const bool manager = pr.state.manager();
  const auto& note = team().note;
  if (editingNote_) {
    return div().cls("mv-teams-note-line")(
        TextInput()
            .cls("mv-teams-note-input")
            .autofocus()
            .value(noteDraft_)
            .attr("maxlength", std::to_string(kNoteMax))
            .placeholder(localize("When you play, what you need, where your voice comms are"))
            .label(localize("Team note"))
            .onInput([this](const std::string& v) {
              // Edits go to the draft and never to the note from the props, so Cancel and Escape
              // only need to close the editor.
              noteDraft_ = cutToUtf16Units(v, kNoteMax);
              update();
            })
            .onKeyDown([this](Event& e) {
              if (e.key == "Escape") {
                // Escape is used up here, so that elements further out do not react to the same
                // key press.
                e.stopPropagation();
                editingNote_ = false;
                update();
              } else if (e.key == "Enter") {
                // Enter does not save: its default action is suppressed, and only the Save button
                // sends the note.
                e.preventDefault();
              }
            }),
        Button({.label = localize("Save"),
                .kind = ButtonKind::Primary,
                .size = ButtonSize::Sm,
                .disabled = pr.busy,
                .onClick =
                    [this] {
                      std::string text = trim(noteDraft_);
                      // A note of nothing but spaces trims to empty and is sent as nullopt, not as
                      // an empty string. " evenings " is sent as "evenings".
                      std::optional<std::string> value = text.empty() ? std::nullopt : std::optional(text);
                      // The editor closes at once, without waiting for the answer. The call holds
                      // its own copy of the text, so later changes to the draft cannot affect it.
                      editingNote_ = false;
                      update();
                      auto* c = find<session::RootContext>();
                      act([c, value] { return c->services->api.setTeamNote(value); }, localize("Note saved"));
                    }}),
        Button({.label = localize("Cancel"), .size = ButtonSize::Sm, .disabled = pr.busy, .onClick = [this] {
                  editingNote_ = false;
                  update();
                }}));
  }
  return div().cls("mv-teams-note-line")(
      note ? span(*note).cls("mv-teams-note-text") : span(localize("No note yet")).cls("mv-teams-no-note"),
      when(manager, [&] {
        return Button({.label = note ? localize("Edit") : localize("Add a note"),
                       .size = ButtonSize::Sm,
                       .onClick =
                           [this, current = note.value_or("")] {
                             // Each edit starts from the current note, so text left over from a
                             // cancelled edit does not come back. A missing note starts as an
                             // empty field.
                             noteDraft_ = current;
                             editingNote_ = true;
                             update();
                           }})
            .cls("mv-outline mv-note-btn")
            // The name starts with the visible word, so a spoken "Edit" still reaches it.
            .label(localize("{shown}: Change the team note",
                            {{"shown", note ? localize("Edit") : localize("Add a note")}}))
            .title(localize("Change the team note"));
      }));
}

// Everyone gets Refresh. A captain also gets the applications switch and Disband, which takes two
// clicks by way of confirmDisband_; everyone else gets Leave.
Node TeamPage::header() {
  const auto& pr = props();
  const Team& team = this->team();
  const bool captain = pr.state.captain();
  const auto* ctx = find<session::RootContext>();
  // Taken by value so that there is a configuration either way: without services the defaults
  // supply the two sizes shown in the header.
  GameConfig config = ctx && ctx->services ? ctx->services->config.get() : defaultGameConfig();
  // Members are set against maxTeamSize and starters against teamSize: 7 members with 5 starting,
  // under sizes of 10 and 5, read as "7/10 players · 5/5 starting".
  const size_t count = team.members.size(), starters = team.starters();
  // name and open are copies, because the click handlers use them after this render has returned.
  const std::string name = team.name;
  const bool open = team.applicationsOpen;
  auto* c = ctx;

  std::vector<Node> buttons;
  buttons.push_back(Button({.icon = Symbol::RefreshCw,
                            .size = ButtonSize::Sm,
                            .disabled = pr.busy,
                            .tooltip = localize("Refresh"),
                            .onClick = [this] { props().onRefresh(); }})
                        .key("refresh"));
  if (captain) {
    buttons.push_back(button()
                          .key("applications")
                          .type("button")
                          .cls("mv-btn mv-ghost mv-sm")
                          .disabled(pr.busy)
                          .onClick([this, c, open] {
                            // Sends the opposite of what this render shows: an open team sends
                            // false. The empty text means no toast, leaving the lock and its
                            // wording to show the result.
                            act([c, open] { return c->services->api.setApplicationsOpen(!open); }, "");
                          })(span().cls(open ? "mv-teams-lock mv-teams-tint-ok" : "mv-teams-lock mv-teams-tint-danger")(
                                     symbol(open ? Symbol::LockOpen : Symbol::Lock, 13)),
                             span(open ? localize("Applications open") : localize("Applications closed"))));
  } else {
    buttons.push_back(Button({.label = localize("Leave"),
                              .size = ButtonSize::Sm,
                              .disabled = pr.busy,
                              .onClick = [this, c] {
                                act([c] { return c->services->api.leaveTeam(); }, localize("You left the team"));
                              }})
                          .key("leave"));
  }
  if (captain && !confirmDisband_) {
    buttons.push_back(Button({.label = localize("Disband"),
                              .kind = ButtonKind::Danger,
                              .size = ButtonSize::Sm,
                              .disabled = pr.busy,
                              .onClick = [this] {
                                // The first click sends nothing; it only swaps Disband for Confirm
                                // and Cancel.
                                confirmDisband_ = true;
                                update();
                              }})
                          .key("disband"));
  } else if (captain) {
    // Takes the place of Disband under a key of its own, so it counts as a new button and not as
    // the old one relabelled.
    buttons.push_back(Button({.label = localize("Confirm"),
                              .kind = ButtonKind::Danger,
                              .size = ButtonSize::Sm,
                              .disabled = pr.busy,
                              .onClick =
                                  [this, c, name] {
                                    // Cleared before the call goes out, so the header returns to
                                    // Disband whatever the answer is, and another try has to be
                                    // confirmed again.
                                    confirmDisband_ = false;
                                    update();
                                    act([c] { return c->services->api.disbandTeam(); },
                                        localize("{team} disbanded", {{"team", name}}));
                                  }})
                          .key("confirm"));
    buttons.push_back(Button({.label = localize("Cancel"), .size = ButtonSize::Sm, .disabled = pr.busy, .onClick = [this] {
                                confirmDisband_ = false;
                                update();
                              }})
                          .key("cancel"));
  }

  return Panel({}, div().cls("mv-teams-team-head")(
                       tagBox(team.tag, 44),
                       div().cls("mv-col mv-grow")(
                           DisplayTitle(name, 22),
                           Eyebrow(localize("{region} · {count}/{max} players · {starters}/{size} starting",
                                            {{"region", regionLabel(team.region)},
                                             {"count", count},
                                             {"max", config.maxTeamSize},
                                             {"starters", starters},
                                             {"size", config.teamSize}})),
                           noteLine()),
                       div().cls("mv-teams-head-buttons")(std::move(buttons))),
               when(captain, [] {
                 return p(localize("A captain cannot simply leave. Hand the team to someone else first, or disband it."))
                     .cls("mv-teams-side-text mv-teams-captain-note");
               }));
}

// Builds the line of one member with the buttons the viewer may use. A captain gets the starter
// switch on every line, including their own, but role and hand-over only on the lines of others.
// Removal follows its own rule further down.
Node TeamPage::rosterLine(const TeamMember& m) {
  const auto& pr = props();
  const bool captain = pr.state.captain(), manager = pr.state.manager();
  // The member is only borrowed for this call, so the handlers capture copies of what they need.
  const std::string uid = m.userId;
  const std::string memberRole = m.role;
  const bool self = uid == pr.playerId;
  const bool starter = m.isStarter;
  // A member without a name to show appears as "Player" in the toasts.
  const std::string shown = displayName(m).value_or(localize("Player"));
  const std::string teamName = team().name;
  const auto* c = find<session::RootContext>();

  // Built during the render so that the click handler can pass on the whole profile without
  // holding on to m.
  Json record = profileJson(m);
  const char* roleColor = memberRole == "captain" ? palette::captain : memberRole == "officer" ? palette::accent : palette::muted;

  std::vector<Node> buttons;
  if (captain) {
    buttons.push_back(rowButton(Symbol::CircleDot, starter ? "mv-teams-tint-ok" : "mv-teams-tint-dim",
                                starter ? localize("Move to the bench") : localize("Move into the starting five"), pr.busy,
                                [this, c, uid, starter] {
                                  // Flips the value seen in this render: a starter is sent false
                                  // and goes to the bench, a substitute is sent true.
                                  act([c, uid, starter] { return c->services->api.setStarter(uid, !starter); }, "");
                                })
                          .key("starter"));
  }
  if (captain && !self) {
    // Any role other than "officer" is offered the promotion, so a "member" is sent "officer" and
    // an "officer" is sent "member".
    const bool officer = memberRole == "officer";
    buttons.push_back(rowButton(Symbol::Shield, officer ? "mv-teams-tint-accent" : "mv-teams-tint-muted",
                                officer ? localize("Demote to member") : localize("Make officer"), pr.busy,
                                [this, c, uid, officer] {
                                  act([c, uid, officer] {
                                    return c->services->api.setTeamRole(uid, officer ? "member" : "officer");
                                  }, "");
                                })
                          .key("role"));
    buttons.push_back(rowButton(Symbol::Star, "mv-teams-tint-captain", localize("Hand over the team"), pr.busy,
                                [this, c, uid, shown, teamName] {
                                  // The viewer's captain buttons stay until new props arrive with
                                  // the changed role.
                                  act([c, uid] { return c->services->api.transferCaptaincy(uid); },
                                      localize("{name} now captains {team}", {{"name", shown}, {"team", teamName}}));
                                })
                          .key("captain"));
  }
  // Nobody can remove themselves or the captain. A captain can remove anyone else, while another
  // manager can remove only those who are not officers. For an officer looking at a fellow
  // officer, both halves of the last test are false, so no button is built.
  if (manager && !self && memberRole != "captain" && (captain || memberRole != "officer")) {
    buttons.push_back(rowButton(
                          Symbol::X, "mv-teams-tint-danger", localize("Remove from team"), pr.busy,
                          [this, c, uid, shown] {
                            act([c, uid] { return c->services->api.removeTeamMember(uid); },
                                localize("{name} removed", {{"name", shown}}));
                          },
                          ButtonKind::Danger)
                          .key("remove"));
  }

  return div().key(uid).cls("mv-teams-roster-line")(
      button()
          .type("button")
          .cls("mv-member-button mv-member-line")
          .onClick([this, record] {
            // onView may be unset, in which case clicking the member does nothing.
            if (props().onView) props().onView(record);
          })(avatar(memberLook(m), 30), nameBlock(m, self ? localize("(you)") : std::string())),
      Spacer(),
      starter ? Tag(localize("Starter"), palette::ok) : Tag(localize("Sub"), palette::dim), Tag(memberRole, roleColor),
      RankOrPlacements(m.tier, m.placementsRemaining, 11),
      div().cls("mv-teams-row-buttons")(std::move(buttons)));
}

// Draws one application with its Accept and Deny buttons. It does not check the viewer's role
// itself; render() calls it only for managers. A decision does not remove the block here: it stays
// until the props no longer list the application.
Node TeamPage::applicationBlock(const TeamApplication& a) {
  const auto& pr = props();
  const std::string id = a.id;
  const std::string shown = displayName(a).value_or(localize("Player"));
  const std::string teamName = team().name;
  // The note is optional and is read inside a lambda below, so that an application without one is
  // never dereferenced.
  const auto& note = a.note;
  const auto* c = find<session::RootContext>();
  return div().key(id).cls("mv-teams-application")(
      div().cls("mv-teams-application-line")(
          avatar(memberLook(a), 28), nameBlock(a), Spacer(),
          RankOrPlacements(a.tier, a.placementsRemaining, 11),
          Button({.label = localize("Accept"),
                  .kind = ButtonKind::Primary,
                  .size = ButtonSize::Sm,
                  .disabled = pr.busy,
                  .onClick =
                      [this, c, id, shown, teamName] {
                        // The call takes the id of the application, not that of the player. Accept
                        // and Deny use the same call and differ only in the flag.
                        act([c, id] { return c->services->api.decideApplication(id, true); },
                            localize("{name} joined {team}", {{"name", shown}, {"team", teamName}}));
                      }}),
          Button({.label = localize("Deny"), .size = ButtonSize::Sm, .disabled = pr.busy, .onClick = [this, c, id] {
                    act([c, id] { return c->services->api.decideApplication(id, false); },
                        localize("Application denied"));
                  }})),
      when(note.has_value(), [&] { return div(*note).cls("mv-teams-application-note"); }));
}

Node TeamPage::render() {
  const auto& pr = props();
  const bool manager = pr.state.manager();
  const auto& apps = pr.state.applications;
  const size_t appCount = apps.size();

  // With 3 applications the tab reads "Applications (3)"; with none the number is left out.
  std::string appsLabel =
      appCount > 0 ? localize("Applications ({count})", {{"count", appCount}}) : localize("Applications");

  Node content;
  // The order of the cases matters. The role is tested before the count, so a plain member is told
  // who reviews applications, even when the list is empty. Each case has its own key, so switching
  // between them replaces the content instead of reusing the previous element.
  if (!showApplications_) {
    std::vector<Node> lines;
    for (const TeamMember& m : team().members) lines.push_back(rosterLine(m));
    content = div().key("roster").cls("mv-roster")(std::move(lines));
  } else if (!manager) {
    content = EmptyLine(localize("Only the captain and officers review applications.")).key("apps-closed");
  } else if (appCount == 0) {
    // An empty list is worded by the team's switch, so a closed team does not read as one that
    // nobody wants to join.
    content = EmptyLine(team().applicationsOpen ? localize("Nobody has applied yet.")
                                                                                : localize("Applications are closed."))
                  .key("apps-none");
  } else {
    std::vector<Node> blocks;
    for (const TeamApplication& a : apps) blocks.push_back(applicationBlock(a));
    content = div().key("apps").cls("mv-teams-applications")(std::move(blocks));
  }

  return div().cls("mv-teams-team-page")(
      header(), Panel({.list = true, .fill = true},
                      comp<Tabs>({.tabs = {{"roster", localize("Roster")}, {"applications", std::move(appsLabel)}},
                                  .selected = showApplications_ ? "applications" : "roster",
                                  .listClass = "mv-page-tabs",
                                  .tabClass = "mv-page-tab",
                                  .onSelect =
                                      [this](const std::string& key) {
                                        // Any key other than "applications" selects the roster.
                                        // The flag picks both the marked tab and the content in
                                        // the next render, so the two cannot disagree.
                                        showApplications_ = key == "applications";
                                        update();
                                      }}),
                      div().cls("mv-teams-scroll")(std::move(content))));
}

}  // namespace mv::teams
