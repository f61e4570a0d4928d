/*
 * Checks the queue panel through what it draws and what its buttons send, against a fake page,
 * clock, storage and service. A test fills in the props of a Panel, calls show(), clicks, and
 * answers the waiting request with respond() or fail() before it looks at toasts or session state.
 * The panel draws its queue from the props, while joining and leaving change the harness's own
 * state, so the two are set and checked separately. Tests move time with screen.advance(), which
 * lets clock texts be compared exactly.
 */
#include "play/queue_panel.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/palette.h"
#include "core/text_for_tests.h"
#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using ui::testing::containing;

// The id u1 ties this player to member("u1") in the party lists: the panel finds the user's own
// slot by it. The name is optional so that a test can pass std::nullopt for a player who has not
// set one.
SelfPlayer me(std::optional<std::string> inGameName = "Kite") {
  SelfPlayer p;
  p.id = "u1";
  p.discordName = "kite#1";
  p.inGameName = inGameName;
  p.avatarColor = AvatarPalette[0];
  p.tier = "B";
  // Twelve wins and four losses give the 75% expected on the player card, 12 / 16. The dispute is
  // left out, as 12 / 17 would come to about 71%.
  p.wins = 12;
  p.losses = 4;
  p.disputes = 1;
  return p;
}

PartyMember member(const std::string& id, bool leader = false) {
  PartyMember m;
  m.id = id;
  m.discordName = id + "#d";
  m.inGameName = "Name" + id;
  m.avatarColor = AvatarPalette[2];
  m.isLeader = leader;
  return m;
}

// Keeps mounting apart from construction, so a test can set props and stored values before the
// panel is drawn for the first time. The default props describe a lone idle player: no party, no
// cooldown, no history.
struct Panel : ClientHarness {
  Panel() = default;
  QueuePanelProps props{me()};
  void show() { screen.mount<QueuePanel>(props); }
  void rerender() { screen.rerender(props); }
  ui::testing::Element queueButton() { return screen.getByRole("button", std::regex("^Queue (solo|as [0-9]+)$")); }
  size_t removeMarks() {
    return screen.allByRole("button", "Leave the party").size() + screen.allByRole("button", "Remove from the party").size();
  }
};

TEST(QueuePanel, SearchRadiusWidensWithTheWait) {
  // The radius is 60 plus 6 for each second waited: 10 s gives 120, 45 s gives 330, and 90 s gives
  // exactly 600, where growth stops. Waiting 400 s would reach 2460 without the limit.
  const std::pair<int64_t, const char*> cases[] = {{0, "±60"}, {10, "±120"}, {45, "±330"}, {90, "±600"}, {400, "±600"}};
  for (auto [waited, radius] : cases) {
    SCOPED_TRACE(waited);
    Panel p;
    p.props.queue = {.state = "queued", .since = p.now() - waited * 1000, .regions = {"eu"}};
    p.show();
    EXPECT_TRUE(p.screen.queryByText("Searching"));
    EXPECT_TRUE(p.screen.queryByText(radius)) << p.screen.dump();
    EXPECT_TRUE(p.screen.queryByText(formatClock(waited)));
  }
}

// A translation may move the radius within its sentence; it stays a part of its own.
TEST(QueuePanel, ATranslatedSearchLineKeepsTheRadiusInTheMonospaceFace) {
  // The German text starts with the radius, while the English has it in mid-sentence. Finding
  // "±60" as an element of its own shows that the sentence is split around the placeholder
  // wherever it stands, and not at a fixed position.
  fake::InLanguage de("de", {{"Search radius {radius} · widens with time", "{radius} Suchradius, wächst mit der Zeit"}});
  Panel p;
  p.props.queue = {.state = "queued", .since = p.now(), .regions = {"eu"}};
  p.show();
  EXPECT_TRUE(p.screen.queryByText("±60 Suchradius, wächst mit der Zeit")) << p.screen.dump();
  EXPECT_TRUE(p.screen.getByText("±60").hasClass("mv-mono"));
}

TEST(QueuePanel, WhileQueuedTheClockRunsAndOnlyLeavingIsOffered) {
  Panel p;
  p.props.queue = {.state = "queued", .since = p.now(), .regions = {"eu"}};
  // Outside the queue this leader would see two marks, one to leave and one to remove u2, and
  // could invite, as three slots are free. So the zero marks and the disabled Invite below come
  // from being queued.
  p.props.party = {member("u1", true), member("u2")};
  p.show();
  EXPECT_TRUE(p.screen.getByText("0:00").hasClass("mv-play-queued"));  // the accent colour
  EXPECT_TRUE(p.screen.queryByText("in queue"));
  p.screen.advance(10000);
  EXPECT_TRUE(p.screen.queryByText("0:10"));
  EXPECT_TRUE(p.screen.queryByText("±120"));
  // The picker shows what was queued for and ignores clicks.
  EXPECT_EQ(p.screen.getByRole("button", "EU").attr("aria-pressed"), "true");
  EXPECT_EQ(p.screen.getByRole("button", "NA").attr("aria-pressed"), "false");
  p.screen.getByRole("button", "NA").click();
  EXPECT_EQ(p.screen.getByRole("button", "NA").attr("aria-pressed"), "false");
  // Invite is off with its reason, and nobody can be removed.
  auto invite = p.screen.getByRole("button", "Invite");
  EXPECT_TRUE(invite.disabled());
  EXPECT_EQ(invite.attr("title"), "Leave the queue to change your party");
  EXPECT_EQ(p.removeMarks(), 0u);
  p.screen.getByRole("button", "Leave queue").click();
  EXPECT_EQ(p.pending().path, "/queue/leave");
  p.respond(200, Json::object());
  EXPECT_FALSE(p.state.queue.queued());
}

TEST(QueuePanel, ACooldownLocksTheQueueUntilItRunsOut) {
  const std::pair<int64_t, const char*> cases[] = {{90, "1:30"}, {61, "1:01"}};
  for (auto [secs, shown] : cases) {
    SCOPED_TRACE(shown);
    Panel p;
    p.props.cooldownUntil = p.now() + secs * 1000;
    p.show();
    EXPECT_TRUE(p.screen.queryByText("On cooldown"));
    EXPECT_TRUE(p.screen.getByText(shown).hasClass("mv-play-cooldown-left"));  // the danger colour
    EXPECT_TRUE(p.queueButton().disabled());
  }
  Panel p;
  // Two seconds of cooldown, looked at after 1 s with 0:01 left and again after 2.5 s, half a
  // second past the end. The panel has to unlock by its own ticking, since no new props arrive.
  p.props.cooldownUntil = p.now() + 2000;
  p.show();
  p.screen.advance(1000);
  EXPECT_TRUE(p.screen.queryByText("0:01"));
  p.screen.advance(1500);
  EXPECT_TRUE(p.screen.queryByText("Ready to queue"));
  EXPECT_FALSE(p.queueButton().disabled());
}

TEST(QueuePanel, JoiningSendsTheSelectionAndAsksForNotifications) {
  Panel p;
  p.show();
  EXPECT_TRUE(p.screen.queryByText("Ready to queue"));
  EXPECT_FALSE(p.screen.getByText("0:00").hasClass("mv-play-queued"));  // the dim colour
  // Every region is selected by default; take two away.
  p.screen.getByRole("button", "NA").click();
  p.screen.getByRole("button", "SA").click();
  EXPECT_EQ(p.screen.fakes.storage.items["mv.pug.regions"], R"(["eu","asia"])");
  p.queueButton().click();
  EXPECT_EQ(p.pending().path, "/queue/join");
  EXPECT_EQ(p.pending().body, (Json{{"regions", {"eu", "asia"}}}));
  // The answer body is empty, so the start time in the new state must come from the client's
  // clock. Nothing advances that clock between the click and the answer, which is why one reading
  // serves for the comparison.
  int64_t at = p.now();
  p.respond(200, Json::object());
  EXPECT_EQ(p.state.queue, (session::QueueState{.state = "queued", .since = at, .regions = {"eu", "asia"}}));
  EXPECT_EQ(p.screen.fakes.page.permissionRequests, 1);
}

TEST(QueuePanel, FailedCallsShowTheirToasts) {
  {
    Panel p;
    p.show();
    p.queueButton().click();
    p.fail(503, "UNAVAILABLE", "The queue is closed for maintenance");
    EXPECT_EQ(p.toasts, std::vector<std::string>{"The queue is closed for maintenance"});
    EXPECT_FALSE(p.state.queue.queued());
    // A successful join asks for permission, as the test above shows, but a refused one must not
    // raise the prompt.
    EXPECT_EQ(p.screen.fakes.page.permissionRequests, 0);
  }
  {
    Panel p;
    // The state is set along with the props because the last check reads the state: starting from
    // idle, it would hold whatever the failed call did.
    p.state.queue = p.props.queue = {.state = "queued", .since = p.now(), .regions = {"eu"}};
    p.show();
    p.screen.getByRole("button", "Leave queue").click();
    p.fail(500, "X", "Queue is busy");
    EXPECT_EQ(p.toasts, std::vector<std::string>{"Queue is busy"});
    EXPECT_FALSE(p.state.queue.queued());  // leaving always ends idle
  }
}

TEST(QueuePanel, AnEmptySelectionDisablesTheQueueButton) {
  Panel p;
  // An empty list is a valid stored choice and is kept. It does not fall back to all regions, as a
  // value of the wrong shape does in the next test.
  p.screen.fakes.storage.items["mv.pug.regions"] = "[]";
  p.show();
  EXPECT_TRUE(p.queueButton().disabled());
  p.queueButton().click();
  EXPECT_EQ(p.screen.fakes.http.pendingCount(), 0u);
  p.screen.getByRole("button", "EU").click();
  EXPECT_FALSE(p.queueButton().disabled());
}

TEST(QueuePanel, StoredSelectionsAreReadAsTheyWereKept) {
  {
    Panel p;
    p.screen.fakes.storage.items["mv.pug.regions"] = "\"eu\"";  // not a list
    p.show();
    for (const char* r : {"NA", "SA", "EU", "ASIA"}) EXPECT_EQ(p.screen.getByRole("button", r).attr("aria-pressed"), "true");
  }
  {
    Panel p;
    p.screen.fakes.storage.items["mv.pug.regions"] = R"(["oce"])";  // a region the configuration lacks
    p.show();
    for (const char* r : {"NA", "SA", "EU", "ASIA"}) EXPECT_EQ(p.screen.getByRole("button", r).attr("aria-pressed"), "false");
    // The stored "oce" has no button to show as pressed, yet it still counts as a selection, so
    // queueing stays possible and the join sends it as stored.
    EXPECT_FALSE(p.queueButton().disabled());
    p.queueButton().click();
    EXPECT_EQ(p.pending().body, (Json{{"regions", {"oce"}}}));
  }
}

TEST(QueuePanel, PartySlotsInviteAndRemoveMarks) {
  // What one party should draw. The numbers follow from its size n, with an empty list counting as
  // one: 5 - n open slots, one leave mark when n is above one, and n - 1 remove marks when the
  // user leads. A leader of three thus has 2, 1 and 2.
  struct Case {
    const char* name;
    std::vector<PartyMember> party;
    const char* queueLabel;
    bool inviteOff;
    size_t openSlots, leaveMarks, removeMarks, count;
  };
  const Case cases[] = {
      {"alone", {member("u1", true)}, "Queue solo", false, 4, 0, 0, 1},
      // The service reports no party: the user is shown as a party of one.
      {"no party at all", {}, "Queue solo", false, 4, 0, 0, 1},
      {"non-leader of three", {member("u2", true), member("u1"), member("u3")}, "Queue as 3", false, 2, 1, 0, 3},
      {"leader of three", {member("u1", true), member("u2"), member("u3")}, "Queue as 3", false, 2, 1, 2, 3},
      {"full party", {member("u1", true), member("u2"), member("u3"), member("u4"), member("u5")}, "Queue as 5", true,
       0, 1, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel p;
    p.props.party = c.party;
    p.show();
    EXPECT_TRUE(p.screen.queryByRole("button", c.queueLabel));
    EXPECT_EQ(p.screen.getByRole("button", "Invite").disabled(), c.inviteOff);
    EXPECT_EQ(p.screen.allByText("Open slot").size(), c.openSlots);
    EXPECT_EQ(p.screen.allByRole("button", "Leave the party").size(), c.leaveMarks);
    EXPECT_EQ(p.screen.allByRole("button", "Remove from the party").size(), c.removeMarks);
    EXPECT_TRUE(p.screen.queryByText("Party · " + std::to_string(c.count) + "/5"));
  }
}

TEST(QueuePanel, AUserInNoPartyHasTheirOwnSlotWithTheCaptainsStar) {
  Panel p;
  p.props.party = {};
  p.show();
  auto own = p.screen.getByRole("button", containing("Kite"));
  const ui::testing::DomNode* slot = own.node().parent;
  ASSERT_TRUE(slot);
  EXPECT_TRUE(std::any_of(slot->children.begin(), slot->children.end(),
                          [](const ui::testing::DomNode* c) { return c->className == "mv-play-slot-star"; }));
  EXPECT_TRUE(p.screen.within(own).queryByText("B"));  // their tier
  own.click();
  ASSERT_EQ(p.viewed.size(), 1u);
  EXPECT_EQ(p.viewed.back().value("id", ""), "u1");
}

TEST(QueuePanel, MarksLeaveOrKickAndSlotsOpenProfiles) {
  Panel p;
  p.props.party = {member("u1", true), member("u2")};
  p.show();
  auto own = p.screen.getByRole("button", "Leave the party");
  EXPECT_TRUE(own.hasClass("mv-play-mine"));  // the captain colour
  EXPECT_FALSE(p.screen.getByRole("button", "Remove from the party").hasClass("mv-play-mine"));  // the dim colour
  p.screen.getByRole("button", "Remove from the party").click();
  EXPECT_EQ(p.pending().path, "/party/kick");
  EXPECT_EQ(p.pending().body, (Json{{"userId", "u2"}}));
  p.fail(403, "FORBIDDEN", "Only the leader removes members");
  EXPECT_EQ(p.toasts.back(), "Only the leader removes members");
  own.click();
  EXPECT_EQ(p.pending().path, "/party/leave");
  p.fail(500, "X", "No party to leave");
  EXPECT_EQ(p.toasts.back(), "No party to leave");
  EXPECT_TRUE(p.viewed.empty());  // the marks open no profile
  p.screen.getByRole("button", containing("Nameu2")).click();
  ASSERT_EQ(p.viewed.size(), 1u);
  EXPECT_EQ(p.viewed[0]["id"], "u2");
  p.screen.getByRole("button", "Invite").click();
  EXPECT_EQ(p.calls, std::vector<std::string>{"openInviteDialog"});
}

TEST(QueuePanel, TheNameBannerShowsOnlyWhileNoNameIsSet) {
  Panel p;
  p.props.player = me(std::nullopt);
  p.show();
  EXPECT_TRUE(p.screen.queryByText(containing("and you have not set one.")));
  p.screen.getByRole("button", "Set it").click();
  EXPECT_EQ(p.calls, std::vector<std::string>{"setInGameName"});
  // Only a missing name brings up the banner: a name of three spaces counts as set and takes it
  // away on the rerender.
  p.props.player = me("   ");
  p.rerender();
  EXPECT_FALSE(p.screen.queryByText(containing("and you have not set one.")));
}

TEST(QueuePanel, PlayerCardHistoryAndExplanation) {
  Panel p;
  // The first row lies 300000 ms back, which must read as "5m ago". The second has a dash for its
  // result, so the row has to show its state.
  p.props.history = {{.id = "m1", .ts = p.now() - 300000, .region = "eu", .type = "PUG", .result = "win", .state = "completed"},
                     {.id = "m2", .ts = p.now(), .region = "na", .type = "PUG", .result = "—", .state = "in dispute"}};
  p.show();
  EXPECT_TRUE(p.screen.queryByText("Rank B"));
  EXPECT_TRUE(p.screen.queryByText("12–4"));
  EXPECT_TRUE(p.screen.queryByText("75%"));
  EXPECT_TRUE(p.screen.queryByText("kite#1"));
  EXPECT_TRUE(p.screen.getByText("W").hasClass("mv-history-win"));               // the ok colour
  EXPECT_TRUE(p.screen.getByText("in dispute").hasClass("mv-history-dispute"));  // the captain colour
  EXPECT_TRUE(p.screen.queryByText("5m ago"));
  p.screen.getByRole("button", containing("in dispute")).click();
  EXPECT_EQ(p.opened, std::vector<std::string>{"m2"});
  EXPECT_TRUE(p.screen.queryByText("Solo or with a party of up to 5. Pick every region you're willing to play."));
  EXPECT_TRUE(p.screen.queryByText(
      "When 10 players are found you get 20 seconds to accept. Missing it puts you on cooldown."));
  EXPECT_TRUE(p.screen.queryByText("Ban maps"));

  SelfPlayer placing = me();
  placing.tier.reset();
  placing.placementsRemaining = 1;
  p.props.player = placing;
  p.rerender();
  EXPECT_TRUE(p.screen.queryByText("1 placement left"));
}

// The first press finds permission never asked for: it plays the chime, asks, and shows the
// notification after the grant. The second finds it granted, so a notification follows with no
// further request, which brings the totals to two notifications and one request.
TEST(QueuePanel, TestAlertPlaysTheChimeAndAsksForNotifications) {
  Panel p;
  p.show();
  EXPECT_TRUE(p.screen.queryByText("Notifications not allowed yet"));
  p.screen.getByRole("button", "Test alert").click();
  EXPECT_EQ(p.screen.fakes.page.played.size(), 1u);
  EXPECT_EQ(p.screen.fakes.page.permissionRequests, 1);
  EXPECT_TRUE(p.screen.queryByText("Notifications on"));
  ASSERT_EQ(p.screen.fakes.page.notifications.size(), 1u);  // shown once allowed
  EXPECT_EQ(p.screen.fakes.page.notifications[0].tag, "mv-match-found");
  p.screen.getByRole("button", "Test alert").click();
  EXPECT_EQ(p.screen.fakes.page.permissionRequests, 1);  // asked only while never asked
  EXPECT_EQ(p.screen.fakes.page.notifications.size(), 2u);
}

}  // namespace
}  // namespace mv::play
