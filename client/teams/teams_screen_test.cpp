/*
 * Drives the whole Teams tab against a fake HTTP service, checking both what the player sees and
 * what is sent. A test routes the answers, opens the tab, which triggers the first load, and then
 * clicks or types. Routes may be replaced between steps, and that must happen before the click or
 * event whose reload should read them. Where the standing's route is left alone, the page keeps
 * showing the same team even after a successful call, and several tests rely on that to press
 * further buttons.
 */
#include "teams/teams_screen.h"

#include <gtest/gtest.h>

#include "teams/team_directory.h"
#include "core/palette.h"
#include "teams/signed_in_for_tests.h"

namespace mv::teams {
namespace {

using namespace testing;
using ui::testing::containing;

// Two starters (u1, u2) and two bench players, with one officer in each group and one plain
// member. Tests pick buttons by position in this order and count on these numbers, so a change
// here shifts both.
Json roster() {
  return Json::array({member("u1", "Kite", "captain", true), member("u2", "Ash", "officer", true),
                      member("u3", "Bo", "member", false), member("u4", "Cy", "officer", false)});
}

// The teams tab as a player with the given standing, every team of every region listed.
struct Teams : SignedIn {
  // The routes come before openTab because the screen requests both as soon as it mounts.
  explicit Teams(const Json& state, const Json& teams = Json::array()) {
    route("GET", "/me/team", state);
    route("GET", "/teams", {{"teams", teams}});
    openTab("Teams");
  }
};

// A team's line in the directory, by the team's name.
ui::testing::Queries entryOf(ui::testing::Screen& screen, const std::string& name) {
  // The name is found inside a button, and the loop climbs from there to the element holding the
  // whole entry, so that queries for Apply or Withdraw see this team's buttons and not another's.
  // The throw names the team instead of leaving a null node to be dereferenced.
  auto* node = &screen.getByRole("button", containing(name)).node();
  while (node && node->className.find("mv-teams-team-entry") == std::string::npos) node = node->parent;
  if (!node) throw std::logic_error("no entry for " + name);
  return screen.within(ui::testing::Element(screen, *node));
}

// One listing for each situation: open with room, full at ten players, closed to applications, and
// in a region the default filter hides.
const Json kListings = Json::array({listing("t2", "Storm", "na", 4), listing("t3", "Full House", "eu", 10),
                                    listing("t4", "Locked", "eu", 3, false), listing("t5", "Far", "oce", 2)});

TEST(TeamDirectory, WithoutATeamTheDirectoryAndTheRegisterPanelShow) {
  Teams t(teamState(), kListings);
  EXPECT_FALSE(t.screen.queryByRole("button", "My team"));
  EXPECT_FALSE(t.screen.queryByRole("button", "All teams"));
  EXPECT_TRUE(t.screen.queryByText("Start a team"));
  EXPECT_TRUE(t.screen.queryByText("How teams work"));
  // Regions outside the default filter stay out; the rest keep the service's order.
  EXPECT_TRUE(t.screen.queryByText("Storm"));
  EXPECT_FALSE(t.screen.queryByText("Far"));
  EXPECT_TRUE(t.screen.queryByText("NA · 4 players"));
  // Several entries can read "Open", so the first is taken; Locked is the one closed listing, so a
  // single match is expected for "Closed".
  EXPECT_EQ(t.screen.allByText("Open").front().computedStyle("color"), palette::ok);
  EXPECT_EQ(t.screen.getByText("Closed").computedStyle("color"), palette::dim);
}

// A title is expected where the player's own standing blocks applying: another application or a
// team. A full or closed team disables the button without one.
TEST(TeamDirectory, ApplyFollowsTheStandingAndTheTeam) {
  struct Case {
    const char* name;
    Json state;
    const char* team;
    bool enabled;
    const char* title;
  };
  const Json pending{{"id", "ap1"}, {"teamId", "t4"}};
  const Json mine = team(roster());
  const Case cases[] = {
      {"open team", teamState(), "Storm", true, nullptr},
      {"full team, open", teamState(), "Full House", false, nullptr},
      {"closed team", teamState(), "Locked", false, nullptr},
      {"pending elsewhere", teamState(nullptr, nullptr, Json::array(), pending), "Storm", false,
       "Withdraw your other application first"},
      {"in a team", teamState(mine, "member"), "Storm", false, "Leave your team first"},
  };
  for (const Case& c : cases) {
    Teams t(c.state, kListings);
    // A player with a team lands on the team page, so the directory has to be chosen before its
    // entries can be found.
    if (json::field(c.state, "team").is_object()) t.screen.getByRole("button", "All teams").click();
    auto entry = entryOf(t.screen, c.team);
    auto apply = entry.getByRole("button", "Apply");
    EXPECT_EQ(!apply.disabled(), c.enabled) << c.name;
    // The absent title is compared as nullopt, so an empty title attribute would fail the case
    // too.
    EXPECT_EQ(apply.attr("title"), c.title ? std::optional<std::string>(c.title) : std::nullopt) << c.name;
  }
}

TEST(TeamDirectory, APendingApplicationShowsWithdrawOnItsTeam) {
  Teams t(teamState(nullptr, nullptr, Json::array(), {{"id", "ap1"}, {"teamId", "t2"}}), kListings);
  auto entry = entryOf(t.screen, "Storm");
  EXPECT_FALSE(entry.queryByRole("button", "Apply"));
  // Both routes are set after the first load: the screen has already read the pending application,
  // and the reload after the click reads a standing without one.
  t.route("POST", "/me/application/withdraw", nullptr, 204);
  t.route("GET", "/me/team", teamState());
  entry.getByRole("button", containing("Withdraw")).click();
  EXPECT_EQ(t.sent("POST", "/me/application/withdraw").size(), 1u);
  EXPECT_TRUE(t.screen.queryByText("Application withdrawn"));
  // The reload shows the new standing: no withdraw button any more.
  EXPECT_FALSE(t.screen.queryByRole("button", containing("Withdraw")));
}

TEST(TeamDirectory, ApplyingSendsANullNoteAndShowsTheTeamsName) {
  Teams t(teamState(), kListings);
  t.route("POST", "/teams/t2/apply", nullptr, 204);
  entryOf(t.screen, "Storm").getByRole("button", "Apply").click();
  // The body must carry the note key with a null value; leaving the key out would not compare
  // equal.
  EXPECT_EQ(t.lastSent("POST", "/teams/t2/apply").body, (Json{{"note", nullptr}}));
  EXPECT_TRUE(t.screen.queryByText("Applied to Storm"));
  // The button's click did not open the team.
  EXPECT_FALSE(t.screen.queryByRole("dialog"));
}

TEST(TeamDirectory, UncheckingEveryRegionEmptiesTheListAndIsKept) {
  Teams t(teamState(), kListings);
  // These four are the regions on by default, so one click on each turns them all off.
  for (const char* r : {"NA", "SA", "EU", "ASIA"}) t.screen.getByRole("button", r).click();
  EXPECT_TRUE(t.screen.queryByText("No teams in these regions yet. Register the first one."));
  // An empty array is stored, which can be told apart from nothing stored, so a deliberate empty
  // choice need not be mistaken for a first visit.
  EXPECT_EQ(t.screen.fakes.storage.get("mv.teams.filter"), "[]");
}

// Checks the rule on the function alone and then through the field: "abcde" is upper-cased and its
// fifth letter dropped, giving "ABCD".
TEST(TeamDirectory, TheTagFieldKeepsFourUpperCaseLetters) {
  EXPECT_EQ(teamTagInput("abcde"), "ABCD");
  Teams t(teamState());
  t.screen.getByRole("button", containing("Register a team")).click();
  auto tag = t.screen.getByLabel("Team tag");
  tag.type("abcde");
  EXPECT_EQ(tag.value(), "ABCD");
}

TEST(TeamDirectory, RegisteringTrimsAndClosesTheFormOnlyOnSuccess) {
  Teams t(teamState());
  t.screen.getByRole("button", containing("Register a team")).click();
  // Looks the button up afresh at each use, so every check reads the current state after a redraw.
  auto registerButton = [&] { return t.screen.getByRole("button", "Register"); };
  EXPECT_TRUE(registerButton().disabled());
  t.screen.getByLabel("Team tag").type(" ab ");
  EXPECT_TRUE(registerButton().disabled());  // no name yet
  t.screen.getByLabel("Team name").type("  Night Owls ");
  // The first attempt is refused, to show that a failure leaves the form open; the same route is
  // replaced with a success further down.
  t.route("POST", "/teams", {{"error", "TAG_TAKEN"}, {"message", "That tag is taken"}}, 409);
  registerButton().click();
  // The typed " ab " goes out as "AB" and "  Night Owls " as "Night Owls": outer spaces go, the
  // inner one stays. The region was never touched, so "na" is the form's default.
  EXPECT_EQ(t.lastSent("POST", "/teams").body, (Json{{"tag", "AB"}, {"name", "Night Owls"}, {"region", "na"}}));
  EXPECT_TRUE(t.screen.queryByText("That tag is taken"));
  EXPECT_EQ(t.screen.getByLabel("Team name").value(), "  Night Owls ");  // the form stays with its text
  t.route("POST", "/teams", {{"id", "t9"}});
  registerButton().click();
  EXPECT_TRUE(t.screen.queryByText("Team registered"));
  EXPECT_FALSE(t.screen.queryByLabel("Team tag"));
  // Opening the form again shows that success also cleared its fields, not just hid them.
  t.screen.getByRole("button", containing("Register a team")).click();
  EXPECT_EQ(t.screen.getByLabel("Team tag").value(), "");
}

TEST(TeamsScreen, ActionsAreBusyUntilTheReloadHasEnded) {
  Teams t(teamState(), kListings);
  // The apply call is left unanswered: every action button waits for it.
  entryOf(t.screen, "Storm").getByRole("button", "Apply").click();
  EXPECT_TRUE(t.screen.getByRole("button", "Refresh").disabled());
  // The 204 completes the apply call, and the reload after it is answered by the routes the
  // fixture set, so the buttons are free again by the next line.
  t.screen.fakes.http.respond(204, "");
  EXPECT_FALSE(t.screen.getByRole("button", "Refresh").disabled());
  EXPECT_TRUE(t.screen.queryByText("Applied to Storm"));
}

// The standing fails while the listings succeed, and still no listing shows, because the two are
// loaded as one. Storm would otherwise pass the region filter. The service's message is empty, so
// the error code "INTERNAL" is what the player sees.
TEST(TeamsScreen, ALoadFailureShowsTheDirectoryOfNoTeam) {
  SignedIn s;
  s.route("GET", "/me/team", {{"error", "INTERNAL"}, {"message", ""}}, 500);
  s.route("GET", "/teams", {{"teams", kListings}});
  s.openTab("Teams");
  EXPECT_TRUE(s.screen.queryByText("INTERNAL"));
  EXPECT_TRUE(s.screen.queryByText("No teams in these regions yet. Register the first one."));
  EXPECT_TRUE(s.screen.queryByText("Start a team"));
}

TEST(TeamsScreen, PushedTeamEventsReload) {
  Teams t(teamState(), kListings);
  // The new standing is routed but not yet read. The scrim event must leave it unread, and the
  // "team." event must fetch it, which is what makes the team's name appear.
  t.route("GET", "/me/team", teamState(team(roster()), "captain"));
  t.push({{"type", "scrim.listing.posted"}});
  EXPECT_FALSE(t.screen.queryByText("Kite Runners"));
  t.push({{"type", "team.application.decided"}, {"accepted", true}});
  EXPECT_TRUE(t.screen.queryByText("Kite Runners"));
  EXPECT_EQ(t.screen.getByRole("button", "My team").attr("aria-pressed"), "true");
}

// ---- The team page ----

TEST(TeamPage, WhatEachRoleIsOffered) {
  // One row for each role, all looking at the same roster. An officer may remove Bo alone: not the
  // captain, not themself and not Cy, the other officer.
  struct Case {
    const char* role;
    const char* me;  // the user's id in roster()
    bool leave, disband, applications, captainText;
    std::vector<std::string> removable;  // names with a remove button
    size_t starterButtons, roleButtons, handOver;
  };
  const Case cases[] = {
      {"captain", "u1", false, true, true, true, {"Ash", "Bo", "Cy"}, 4, 3, 3},
      {"officer", "u2", true, false, false, false, {"Bo"}, 0, 0, 0},
      {"member", "u3", true, false, false, false, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Json members = roster();
    SignedIn s;
    // The signed-in user is replaced here, before the tab opens, so that each case is a different
    // member of the same roster.
    s.route("GET", "/me", {{"userId", c.me}, {"discordName", "x#1"}});
    s.route("GET", "/me/team", teamState(team(members), c.role));
    s.route("GET", "/teams", {{"teams", Json::array()}});
    s.openTab("Teams");
    auto& sc = s.screen;
    EXPECT_EQ(bool(sc.queryByRole("button", "Leave")), c.leave) << c.role;
    EXPECT_EQ(bool(sc.queryByRole("button", "Disband")), c.disband) << c.role;
    EXPECT_EQ(bool(sc.queryByRole("button", "Applications open")), c.applications) << c.role;
    EXPECT_EQ(bool(sc.queryByText(containing("A captain cannot simply leave"))), c.captainText) << c.role;
    // Each member shows one of the two titles depending on whether they start, so the captain's
    // sum is two to bench plus two to move in, 4 in all.
    EXPECT_EQ(sc.allByTitle("Move into the starting five").size() + sc.allByTitle("Move to the bench").size(),
              c.starterButtons)
        << c.role;
    // The captain has no role button of their own: Ash and Cy can be demoted and Bo promoted,
    // which makes 3.
    EXPECT_EQ(sc.allByTitle("Make officer").size() + sc.allByTitle("Demote to member").size(), c.roleButtons) << c.role;
    EXPECT_EQ(sc.allByTitle("Hand over the team").size(), c.handOver) << c.role;
    std::vector<std::string> removable;
    for (const char* name : {"Kite", "Ash", "Bo", "Cy"}) {
      ui::testing::DomNode* line = nullptr;
      // A name may also appear outside the roster, so every hit is followed upwards until one lies
      // in a roster line. Once a line is found, the inner loop no longer runs.
      for (auto& found : sc.allByText(name)) {
        for (auto* n = &found.node(); n && !line; n = n->parent)
          if (n->className.find("mv-teams-roster-line") != std::string::npos) line = n;
      }
      ASSERT_TRUE(line) << name;
      if (sc.within(ui::testing::Element(sc, *line)).queryByTitle("Remove from team")) removable.push_back(name);
    }
    EXPECT_EQ(removable, c.removable) << c.role;
    // Either spelling passes, since the space before the bracket may or may not count as part of
    // the text.
    EXPECT_TRUE(sc.queryByText(" (you)") || sc.queryByText("(you)")) << c.role;
  }
}

TEST(TeamPage, HeaderCountsMembersAndStarters) {
  Teams t(teamState(team(roster(), true, "Mondays 8pm"), "captain"));
  // The roster gives the counts: four members, of whom u1 and u2 start.
  EXPECT_TRUE(t.screen.queryByText("EU · 4/10 players · 2/5 starting"));
  EXPECT_TRUE(t.screen.getByText("Mondays 8pm").hasClass("mv-teams-note-text"));  // in the players' text colour
  EXPECT_TRUE(t.screen.queryByTitle("Change the team note"));
  // Spoken name: the visible word first, then what the button does.
  EXPECT_TRUE(t.screen.queryByLabel("Edit: Change the team note"));
  // This team has no note, so the same button invites adding one instead of editing.
  Teams bare(teamState(team(roster()), "captain"));
  EXPECT_TRUE(bare.screen.queryByLabel("Add a note: Change the team note"));
}

// The standing's route never changes, so every reload draws the same roster and the positions
// below stay valid although each call succeeds.
TEST(TeamPage, TheCaptainsRowButtonsSendTheirCalls) {
  Teams t(teamState(team(roster()), "captain"));
  auto& sc = t.screen;
  t.route("POST", "/team/members/u1/starter", nullptr, 204);
  sc.allByTitle("Move to the bench").front().click();  // the captain benches themself
  EXPECT_EQ(t.lastSent("POST", "/team/members/u1/starter").body, (Json{{"starting", false}}));
  t.route("POST", "/team/members/u2/role", nullptr, 204);
  // The captain's row has no role button, so the first match is Ash, u2.
  sc.allByTitle("Demote to member").front().click();
  EXPECT_EQ(t.lastSent("POST", "/team/members/u2/role").body, (Json{{"role", "member"}}));
  t.route("POST", "/team/members/u3/role", nullptr, 204);
  sc.allByTitle("Make officer").front().click();
  EXPECT_EQ(t.lastSent("POST", "/team/members/u3/role").body, (Json{{"role", "officer"}}));
  t.route("POST", "/team/captain", nullptr, 204);
  sc.allByTitle("Hand over the team").front().click();
  EXPECT_EQ(t.lastSent("POST", "/team/captain").body, (Json{{"userId", "u2"}}));
  EXPECT_TRUE(sc.queryByText("Ash now captains Kite Runners"));
  t.route("DELETE", "/team/members/u3", nullptr, 204);
  // The remove buttons belong to Ash, Bo and Cy in that order, so index 1 is Bo, u3.
  sc.allByTitle("Remove from team")[1].click();
  EXPECT_EQ(t.sent("DELETE", "/team/members/u3").size(), 1u);
  EXPECT_TRUE(sc.queryByText("Bo removed"));
  // A member's name opens their profile with what the roster knows of them.
  sc.getByText("Bo").click();
  ASSERT_TRUE(t.root->state().viewedPlayer);
  const Json& viewed = *t.root->state().viewedPlayer;
  EXPECT_EQ(viewed["id"], "u3");
  EXPECT_EQ(viewed["inGameName"], "Bo");
  // Unlike the id and name, the colour is worked out from the user id.
  EXPECT_EQ(viewed["avatarColor"], avatarColorOf("u3"));
}

TEST(TeamPage, TheApplicationsButtonAndDisbandConfirmation) {
  // Applications start closed, so the button must send the opposite, open = true.
  Teams t(teamState(team(roster(), false), "captain"));
  auto& sc = t.screen;
  t.route("PATCH", "/team/applications-open", nullptr, 204);
  sc.getByRole("button", "Applications closed").click();
  EXPECT_EQ(t.lastSent("PATCH", "/team/applications-open").body, (Json{{"open", true}}));
  sc.getByRole("button", "Disband").click();
  // While confirmation is pending the Disband button gives way to Cancel and Confirm; Cancel
  // brings it back without a call.
  EXPECT_FALSE(sc.queryByRole("button", "Disband"));
  sc.getByRole("button", "Cancel").click();
  EXPECT_TRUE(t.sent("DELETE", "/team").empty());
  sc.getByRole("button", "Disband").click();
  t.route("DELETE", "/team", nullptr, 204);
  // The standing without a team must be in place before Confirm, because the reload follows the
  // deletion at once.
  t.route("GET", "/me/team", teamState());
  sc.getByRole("button", "Confirm").click();
  EXPECT_TRUE(sc.queryByText("Kite Runners disbanded"));
  EXPECT_TRUE(sc.queryByText("Start a team"));  // the reload finds no team
}

// Run as an officer, which also shows that editing the note is not the captain's alone. Three
// spaces count as no note and go out as null, not as an empty string.
TEST(TeamPage, SavingANoteOfSpacesClearsIt) {
  Teams t(teamState(team(roster(), true, "Old"), "officer"));
  auto& sc = t.screen;
  sc.getByTitle("Change the team note").click();
  auto input = sc.getByLabel("Team note");
  EXPECT_TRUE(input.focused());
  EXPECT_EQ(input.value(), "Old");
  input.fill("   ");
  t.route("PATCH", "/team/note", nullptr, 204);
  sc.getByRole("button", "Save").click();
  EXPECT_EQ(t.lastSent("PATCH", "/team/note").body, (Json{{"note", nullptr}}));
  EXPECT_TRUE(sc.queryByText("Note saved"));
  EXPECT_FALSE(sc.queryByLabel("Team note"));
  // Escape leaves the editor without a call.
  sc.getByTitle("Change the team note").click();
  sc.getByLabel("Team note").press("Escape");
  EXPECT_FALSE(sc.queryByLabel("Team note"));
  // The count is still the one from Save, so Escape sent nothing.
  EXPECT_EQ(t.sent("PATCH", "/team/note").size(), 1u);
}

TEST(TeamPage, ApplicationsTabByRoleAndCount) {
  // The null tier with three placements left is what should appear as "3 to rank".
  Json apps = Json::array({{{"id", "ap7"}, {"userId", "u8"}, {"discordName", "dune#1"}, {"inGameName", "Dune"},
                            {"tier", nullptr}, {"placementsRemaining", 3}, {"note", "Entry fragger"}}});
  {
    Teams t(teamState(team(roster()), "officer"));
    // The tab's label carries a count only when there are applications: plain here, "Applications
    // (1)" below.
    EXPECT_TRUE(t.screen.queryByRole("tab", "Applications"));
    t.screen.getByRole("tab", "Applications").click();
    EXPECT_TRUE(t.screen.queryByText("Nobody has applied yet."));
  }
  {
    Teams t(teamState(team(roster(), false), "captain"));
    t.screen.getByRole("tab", "Applications").click();
    EXPECT_TRUE(t.screen.queryByText("Applications are closed."));
  }
  {
    // A plain member still sees the tab and its count, but gets an explanation in place of the
    // applications.
    Teams t(teamState(team(roster()), "member", apps));
    t.screen.getByRole("tab", "Applications (1)").click();
    EXPECT_TRUE(t.screen.queryByText("Only the captain and officers review applications."));
  }
  Teams t(teamState(team(roster()), "captain", apps));
  t.screen.getByRole("tab", "Applications (1)").click();
  EXPECT_TRUE(t.screen.queryByText("Entry fragger"));
  EXPECT_TRUE(t.screen.queryByText("3 to rank"));
  t.route("POST", "/team/applications/ap7/decide", nullptr, 204);
  t.screen.getByRole("button", "Accept").click();
  EXPECT_EQ(t.lastSent("POST", "/team/applications/ap7/decide").body, (Json{{"accept", true}}));
  EXPECT_TRUE(t.screen.queryByText("Dune joined Kite Runners"));
  // The routed standing still lists ap7 after it was accepted, which lets the same application be
  // denied here.
  t.screen.getByRole("button", "Deny").click();
  EXPECT_EQ(t.lastSent("POST", "/team/applications/ap7/decide").body, (Json{{"accept", false}}));
  EXPECT_TRUE(t.screen.queryByText("Application denied"));
}

TEST(TeamPage, AFailedActionShowsTheServicesRefusal) {
  Teams t(teamState(team(roster()), "member"));
  t.route("POST", "/team/leave", {{"error", "NOPE"}, {"message", "Not now"}}, 409);
  t.screen.getByRole("button", "Leave").click();
  // With a message present, that text is shown and not the code "NOPE". The button must be enabled
  // again too, or a refusal would leave the page stuck as busy.
  EXPECT_TRUE(t.screen.queryByText("Not now"));
  EXPECT_FALSE(t.screen.getByRole("button", "Leave").disabled());
}

// ---- The team details dialog ----

TEST(TeamDetailsDialog, ShowsTheRosterAndOffersApplying) {
  Teams t(teamState(), kListings);
  // The team has the helper's own id and name, so both are overwritten below to match the listing
  // that is clicked.
  Json other = team(Json::array({member("u5", "Vex", "captain", true), member("u6", "Wren", "officer")}), true,
                    "Line one\nLine two");
  other["id"] = "t2";
  other["name"] = "Storm";
  t.route("GET", "/teams/t2", other);
  t.screen.getByRole("button", containing("Storm")).click();
  auto dialog = t.screen.within(t.screen.getByRole("dialog", "Storm"));
  // The listing says NA with 4 players, so this line proves the dialog shows the team it fetched
  // and not the directory's figures.
  EXPECT_TRUE(dialog.queryByText("EU · 2 players"));
  // The note's line break may be kept or folded into a space by the text query; both count.
  EXPECT_TRUE(dialog.queryByText("Line one\nLine two") || dialog.queryByText("Line one Line two"));
  EXPECT_EQ(dialog.getByText("Captain").computedStyle("color"), palette::captain);
  EXPECT_EQ(dialog.getByText("Officer").computedStyle("color"), palette::muted);
  EXPECT_EQ(dialog.getByText("Starter").computedStyle("color"), palette::accent);
  // A member opens a profile with only the id.
  dialog.getByRole("button", containing("Wren")).click();
  // The roster page hands over a name and colour as well; from the dialog the viewed player must
  // equal the id alone.
  EXPECT_EQ(t.root->state().viewedPlayer, (Json{{"id", "u6"}}));
}

TEST(TeamDetailsDialog, ApplyingFromTheDialogClosesItAndApplies) {
  Teams t(teamState(), kListings);
  Json other = team(Json::array({member("u5", "Vex", "captain", true)}));
  other["id"] = "t2";
  other["name"] = "Storm";
  t.route("GET", "/teams/t2", other);
  t.route("POST", "/teams/t2/apply", nullptr, 204);
  t.screen.getByRole("button", containing("Storm")).click();
  t.screen.getByRole("button", "Apply to this team").click();
  // The dialog has to be gone even though applying succeeded through it, and the message then
  // shows on the tab itself.
  EXPECT_FALSE(t.screen.queryByRole("dialog"));
  EXPECT_EQ(t.lastSent("POST", "/teams/t2/apply").body, (Json{{"note", nullptr}}));
  EXPECT_TRUE(t.screen.queryByText("Applied to Storm"));
}

// The footer depends on the loaded team and on the player's standing. The own-team case is made by
// putting u1 in the loaded roster, while the standing itself holds no team.
TEST(TeamDetailsDialog, FooterByStanding) {
  struct Case {
    const char* name;
    Json state;
    bool ownTeam, open;
    const char* label;  // none: no footer button
    bool enabled;
  };
  const Json pending{{"id", "ap1"}, {"teamId", "t4"}};
  const Case cases[] = {
      {"own team", teamState(), true, true, nullptr, false},
      {"closed", teamState(), false, false, "Applications closed", false},
      {"pending elsewhere", teamState(nullptr, nullptr, Json::array(), pending), false, true, "Apply to this team", false},
      {"open", teamState(), false, true, "Apply to this team", true},
  };
  for (const Case& c : cases) {
    Teams t(c.state, kListings);
    Json shown = team(Json::array({member(c.ownTeam ? "u1" : "u5", "Vex", "captain", true)}), c.open);
    t.route("GET", "/teams/t2", shown);
    t.screen.getByRole("button", containing("Storm")).click();
    // Found without a name, because the loaded team keeps the helper's name and not Storm.
    auto dialog = t.screen.within(t.screen.getByRole("dialog"));
    auto button = c.label ? dialog.queryByRole("button", c.label) : std::nullopt;
    EXPECT_EQ(bool(button), bool(c.label)) << c.name;
    if (!c.label) {
      // "Appl" matches both "Apply to this team" and "Applications closed", so neither footer may
      // appear for the player's own team.
      EXPECT_FALSE(dialog.queryByRole("button", containing("Appl"))) << c.name;
    }
    if (button) {
      EXPECT_EQ(!button->disabled(), c.enabled) << c.name;
    }
  }
}

TEST(TeamDetailsDialog, AFailedLoadShowsInTheDialogAndTheBackdropCloses) {
  Teams t(teamState(), kListings);
  t.route("GET", "/teams/t2", {{"error", "NOT_FOUND"}, {"message", "No such team"}}, 404);
  t.screen.getByRole("button", containing("Storm")).click();
  EXPECT_TRUE(t.screen.getByText("No such team").hasClass("mv-team-error"));  // in the danger colour
  // The click lands on the layer around the dialog, not on the dialog. It is then opened a second
  // time to check the Close button, so a failed load can be left either way.
  t.layerOf(t.screen.getByRole("dialog")).click();
  EXPECT_FALSE(t.screen.queryByRole("dialog"));
  t.screen.getByRole("button", containing("Storm")).click();
  t.screen.getByRole("button", "Close").click();
  EXPECT_FALSE(t.screen.queryByRole("dialog"));
}

}  // namespace
}  // namespace mv::teams
