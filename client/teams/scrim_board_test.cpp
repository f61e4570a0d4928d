/*
 * Runs the scrim screen inside a signed-in client with faked routes, one fixture per role and team
 * size. Board serves the team and the scrims, then opens the tab; the tests click as a user would
 * and check the texts, the button states and the request bodies. A changed board is shown by
 * replacing the route and pushing an event, since the screen fetches again on one. Refusals are
 * told apart by their error code: some open a notice, others show a toast.
 */
#include "teams/scrim_board.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "core/text_for_tests.h"
#include "teams/signed_in_for_tests.h"

namespace mv::teams {
namespace {

using namespace testing;
using ui::testing::containing;

Json fullRoster(int n) {
  Json list = Json::array();
  // The first member is the captain and the first five are starters, so a roster of six has one on
  // the bench and a roster of four is short.
  for (int i = 1; i <= n; ++i)
    list.push_back(member("u" + std::to_string(i), "P" + std::to_string(i), i == 1 ? "captain" : "member", i <= 5));
  return list;
}

Json scrimListing(const std::string& id, const std::string& name, const std::string& region, Json mapId = nullptr,
                  bool requested = false, Json note = nullptr) {
  // The tag is the first three letters of the name, so "Storm" becomes "Sto". The posting time
  // lies five minutes before the fake clock's start at 08:00, which is where "5m ago" comes from.
  return {{"id", id},         {"teamId", "x" + id}, {"tag", name.substr(0, 3)}, {"name", name},
          {"region", region}, {"mapId", mapId},     {"postedAt", "2027-01-15T07:55:00Z"},
          {"note", note},     {"tier", "A1"},       {"requested", requested}};
}

// The defaults give an empty board. pendingLineup stays null, so no lineup is due while these
// tests run.
Json board(Json listings = Json::array(), Json myListing = nullptr, Json incoming = Json::array()) {
  return {{"listings", listings}, {"myListing", myListing}, {"incoming", incoming}, {"pendingLineup", nullptr}};
}

// The Scrims tab as the given role of a team of the given size.
struct Board : SignedIn {
  Board(const std::string& role, int members, const Json& scrims = board()) {
    // An empty role stands for a user without a team, and the member count is then unused.
    route("GET", "/me/team", role.empty() ? teamState() : teamState(team(fullRoster(members)), role));
    route("GET", "/scrims", scrims);
    // Comes after the routes, because opening the tab mounts the screen and that fetches both
    // answers at once.
    openTab("Scrims");
  }
};

// One listing with a known map and a note, one with a map id the configuration lacks, and one that
// has already been asked.
const Json kListings = Json::array({scrimListing("l1", "Storm", "na", "city-cat", false, "Bo5, voice on"),
                                    scrimListing("l2", "Odd Map", "eu", "moon-base"),
                                    scrimListing("l3", "Waiting", "eu", nullptr, true)});

TEST(ScrimBoard, WithoutATeamItIsForTeams) {
  Board b("", 0, board(kListings));
  EXPECT_TRUE(b.screen.queryByText("Scrims are for teams"));
  // The listings were served all the same; it is the missing team that keeps them off the screen.
  EXPECT_FALSE(b.screen.queryByText("Storm"));
}

TEST(ScrimBoard, WhatEachStandingSees) {
  struct Case {
    const char* name;
    const char* role;
    int members;
    Json mine;
    bool requestEnabled;
    // Null means the button must have no title at all, which is different from an empty one.
    const char* requestTitle;
    std::vector<std::string> texts;
    bool postForm, removeButton;
  };
  const Json mine{{"region", "eu"}, {"mapId", "city-cat"}, {"note", "evenings"}};
  // The rows vary role, size and listing. The captain of four is the mixed case: asking is
  // disabled and there is no form, yet the old listing can still be removed.
  const Case cases[] = {
      {"captain", "captain", 5, nullptr, true, nullptr,
       {"Nobody has asked yet. Requests from other teams land here."}, true, false},
      {"captain, listed", "captain", 6, mine, true, nullptr, {"Listed in EU · City Cat — evenings."}, false, true},
      {"captain of four, listed", "captain", 4, mine, false, "You need five players",
       {"A scrim is five a side. Kite Runners has 4."}, false, true},
      {"member", "member", 5, nullptr, false, "Only the captain arranges scrims",
       {"Only the captain can list Kite Runners for scrims.", "The captain answers these."}, false, false},
  };
  for (const Case& c : cases) {
    Board b(c.role, c.members, board(kListings, c.mine));
    auto& sc = b.screen;
    // The first such button belongs to Storm, which has not been asked yet, so only role and team
    // size decide its state.
    auto request = sc.allByRole("button", "Request").front();
    EXPECT_EQ(!request.disabled(), c.requestEnabled) << c.name;
    EXPECT_EQ(request.attr("title"), c.requestTitle ? std::optional<std::string>(c.requestTitle) : std::nullopt)
        << c.name;
    for (const auto& text : c.texts) EXPECT_TRUE(sc.queryByText(text)) << c.name << ": " << text;
    EXPECT_EQ(bool(sc.queryByRole("button", "Post to scrim list")), c.postForm) << c.name;
    EXPECT_EQ(bool(sc.queryByRole("button", "Remove listing")), c.removeButton) << c.name;
    // This team is listed, but the size sentence takes the place of the line that describes the
    // listing.
    if (c.members < 5) {
      EXPECT_FALSE(sc.queryByText(containing("Listed in"))) << c.name;
    }
  }
}

TEST(ScrimBoard, ListingLinesNameTheMapOrItsId) {
  Board b("captain", 5, board(kListings));
  EXPECT_TRUE(b.screen.queryByText("NA · City Cat · 5m ago · Bo5, voice on"));
  // "moon-base" is not among the configured maps, so its id stands in for the name, and the null
  // note adds no trailing separator.
  EXPECT_TRUE(b.screen.queryByText("EU · moon-base · 5m ago"));
  auto asked = b.screen.getByRole("button", containing("Asked"));
  EXPECT_TRUE(asked.disabled());
}

TEST(ScrimBoard, FilteringOutEveryRegionShowsNobodyListed) {
  Board b("captain", 5, board(kListings));
  // The region names appear twice, in the filter and in the posting form. The filter is drawn
  // first, so front() picks it, and each click turns one region off.
  for (const char* r : {"NA", "SA", "EU", "ASIA"}) b.screen.allByRole("button", r).front().click();
  EXPECT_TRUE(b.screen.queryByText("Nobody is listed in these regions. Put your own team up and wait for an ask."));
  // An empty choice is stored as such and not replaced by the default of all regions.
  EXPECT_EQ(b.screen.fakes.storage.get("mv.scrims.filter"), "[]");
}

TEST(ScrimBoard, PostingSendsNullsForAnEmptyNoteAndAnyMapAndClearsTheForm) {
  Board b("captain", 5);
  auto& sc = b.screen;
  // Spaces alone trim to nothing, so the body must carry a null note instead of blank text.
  sc.getByLabel("Listing note").type("   ");
  b.route("POST", "/scrims", nullptr, 204);
  sc.getByRole("button", "Post to scrim list").click();
  // "na" is the region the form starts with; nothing has been picked here.
  EXPECT_EQ(b.lastSent("POST", "/scrims").body, (Json{{"region", "na"}, {"note", nullptr}, {"mapId", nullptr}}));
  EXPECT_TRUE(sc.queryByText("Your team is listed"));
  sc.getByLabel("Map").select("city-cat");
  sc.getByLabel("Listing note").type(" Bo3 ");
  sc.allByRole("button", "EU").back().click();  // the form's region
  sc.getByRole("button", "Post to scrim list").click();
  // The note arrives trimmed, and the region and map are the ones chosen in the form, not those of
  // the filter.
  EXPECT_EQ(b.lastSent("POST", "/scrims").body, (Json{{"region", "eu"}, {"note", "Bo3"}, {"mapId", "city-cat"}}));
  // Both fields are emptied by the success; a refusal would have kept them.
  EXPECT_EQ(sc.getByLabel("Listing note").value(), "");
  EXPECT_EQ(sc.getByLabel("Map").value(), "");
}

TEST(ScrimBoard, ARefusalWithItsOwnTitleOpensTheNotice) {
  Board b("captain", 5, board(kListings));
  auto& sc = b.screen;
  b.route("POST", "/scrims/l1/request",
          {{"error", "CAPTAIN_OFFLINE"}, {"message", "Your captain has to be online to ask for a scrim"}}, 409);
  // Storm is listed first, so this asks l1, the listing whose route was set above.
  sc.allByRole("button", "Request").front().click();
  auto notice = sc.getByRole("dialog", "Your captain is offline");
  EXPECT_TRUE(sc.within(notice).queryByRole("alert"));
  EXPECT_TRUE(sc.within(notice).queryByText("Your captain has to be online to ask for a scrim"));
  EXPECT_EQ(b.layerOf(notice).attr("data-layer"), "74");
  sc.getByRole("button", "Got it").click();
  EXPECT_FALSE(sc.queryByRole("dialog"));
  // Another code is a toast; the backdrop closes a notice too.
  b.route("POST", "/scrims/l1/request", {{"error", "NOT_ENOUGH_ONLINE"}, {"message", "Five must be online"}}, 409);
  sc.allByRole("button", "Request").front().click();
  // The title comes from the error code, while the service's own message is the text inside the
  // notice.
  b.layerOf(sc.getByRole("dialog", "Not enough of your team is online")).click();
  EXPECT_FALSE(sc.queryByRole("dialog"));
  // This code has no title of its own, so the failure falls through to a toast that shows the
  // message.
  b.route("POST", "/scrims/l1/request", {{"error", "TEAM_TOO_SMALL"}, {"message", "Too small"}}, 409);
  sc.allByRole("button", "Request").front().click();
  EXPECT_FALSE(sc.queryByRole("dialog"));
  EXPECT_TRUE(sc.queryByText("Too small"));
}

TEST(ScrimBoard, RequestsAndTheirDecisions) {
  Json incoming = Json::array({{{"id", "r1"}, {"tag", "OWL"}, {"name", "Night Owls"}, {"tier", "B1"}}});
  Board b("captain", 5, board(Json::array(), nullptr, incoming));
  auto& sc = b.screen;
  EXPECT_TRUE(sc.queryByText("Requests (1)"));
  b.route("POST", "/scrims/requests/r1/decide", nullptr, 204);
  sc.getByRole("button", "Decline").click();
  EXPECT_EQ(b.lastSent("POST", "/scrims/requests/r1/decide").body, (Json{{"accept", false}}));
  EXPECT_TRUE(sc.queryByText("Request declined"));
  // The faked board still holds r1 after the decline, so the reload brings the request back and it
  // can be accepted too.
  sc.getByRole("button", "Accept").click();
  EXPECT_EQ(b.lastSent("POST", "/scrims/requests/r1/decide").body, (Json{{"accept", true}}));
  // Asking another team names it.
  b.route("GET", "/scrims", board(kListings));
  // The push makes the screen fetch the board just set, which has no requests, so the title loses
  // its count.
  b.push({{"type", "scrim.request.received"}});
  EXPECT_TRUE(sc.queryByText("Requests"));
  b.route("POST", "/scrims/l1/request", nullptr, 204);
  sc.allByRole("button", "Request").front().click();
  EXPECT_TRUE(sc.queryByText("Asked Storm for a scrim"));
}

// Sentences are translated whole, so a language can put the team's name where it wants it.
TEST(ScrimBoard, ATranslationPlacesTheTeamsNameInItsSentence) {
  // The second sentence swaps the order of team and size, which works only if the placeholders are
  // filled in after the whole sentence is translated.
  fake::InLanguage de("de", {{"Asked {name} for a scrim", "Scrim bei {name} angefragt"},
                             {"A scrim is {size} a side. {team} has {count}.", "{team} hat {count}, ein Scrim braucht {size}."}});
  {
    Board b("captain", 4);
    // "five" stays English because the size word is translated separately and this language has no
    // entry for it.
    EXPECT_TRUE(b.screen.queryByText("Kite Runners hat 4, ein Scrim braucht five.")) << b.screen.dump();
  }
  // Five members this time, since a captain of four could not press Request.
  Board b("captain", 5, board(kListings));
  b.route("POST", "/scrims/l1/request", nullptr, 204);
  b.screen.allByRole("button", "Request").front().click();
  EXPECT_TRUE(b.screen.queryByText("Scrim bei Storm angefragt"));
}

TEST(ScrimBoard, AShortHandedCaptainCanStillRemoveTheListing) {
  // The listing has neither map nor note, and four members are one short of a team.
  Board b("captain", 4, board(Json::array(), Json{{"region", "na"}, {"mapId", nullptr}, {"note", nullptr}}));
  b.route("DELETE", "/scrims/mine", nullptr, 204);
  b.screen.getByRole("button", "Remove listing").click();
  // One click must send exactly one removal.
  EXPECT_EQ(b.sent("DELETE", "/scrims/mine").size(), 1u);
  EXPECT_TRUE(b.screen.queryByText("Listing removed"));
}

}  // namespace
}  // namespace mv::teams
