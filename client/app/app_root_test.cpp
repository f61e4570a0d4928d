/*
 * Drives the whole client through faked ports and checks what it shows and what its root state
 * holds. Events go in through push(), clicks go through the drawn buttons, and HTTP answers are
 * routed ahead of the request that reads them. Time passes through advance(), and settle() follows
 * actions called directly on the root, before the screen is read. Tests build their own client, so
 * no toast, route or stored id carries over from one to the next.
 */
#include "app/app_root.h"
#include "app/root_screen_for_tests.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/testing/screen.h"

namespace mv::app {
namespace {

using ui::testing::Screen;

// The body of a "/me" answer. The defaults describe an ordinary player "u1" alone in party "p1";
// gm = true is what makes the Manage tab appear.
Json me(const std::string& id = "u1", bool gm = false) {
  return Json{{"userId", id}, {"discordName", "kite#1"}, {"inGameName", "Kite"}, {"tier", "B2"},
              {"isGameMaster", gm}, {"party", {{"partyId", "p1"}, {"members", Json::array()}}}};
}

// The default user "u1" is on team1 and "u9" on team2, so a client signed in as "u1" finds itself
// on a roster and one signed in as "u2" does not. Tests that need a match already under way
// overwrite the state.
Json match(const std::string& id) {
  Json member{{"userId", "u1"}, {"discordName", "kite"}};
  Json other{{"userId", "u9"}, {"discordName", "nine"}};
  return Json{{"id", id}, {"type", "PUG"}, {"region", "na"}, {"state", "ACCEPTING"},
              {"team1", Json::array({member})}, {"team2", Json::array({other})}};
}

// Signed in (or not) through the silent sign-in, with the bus's socket open.
struct Root : RootScreen {
  // before: what the page already holds when it loads (storage, more routes).
  explicit Root(bool desktop = false, std::optional<Json> player = me(), std::function<void(Root&)> before = {})
      : RootScreen(desktop) {
    // Has to come before mount(): the load reads the kept match id and asks for the match at once,
    // so storage or routes set later would miss it.
    if (before) before(*this);
    // With no player "/me" gets no route here, so the silent sign-in finds no session and the
    // client stays signed out.
    if (player) route("GET", "/me", *player);
    routeSession("p1");
    mount();
    // Web mode puts its question in front of everything else, so even a signed-out client needs
    // the Yes before the sign-in screen shows. Desktop mode has no such button to press.
    if (!desktop) screen.getByRole("button", "Yes").click();
    // A signed-out client opens no socket, so there is a last one to open only when a player was
    // given.
    if (player) screen.fakes.sockets.last().open();
  }
  const session::RootState& state() { return root->state(); }
};

TEST(AppRoot, SilentSignInShowsTheFrameWithCountsFromTheBus) {
  Root r;
  EXPECT_TRUE(r.screen.queryByRole("button", "Sign out"));
  EXPECT_EQ(r.screen.allByText("–").size(), 3u);  // no counts before the first "queue.counts"
  r.push({{"type", "queue.counts"}, {"online", 120}, {"inQueue", 8}, {"inMatch", 30}});
  EXPECT_TRUE(r.screen.queryByText("120"));
  EXPECT_TRUE(r.screen.queryByText("30"));
  EXPECT_EQ(r.state().partyId, "p1");
  EXPECT_FALSE(r.state().partyChatOpen);  // the session load closes it
}

TEST(AppRoot, WithoutASessionTheSignInScreenShows) {
  Root r(false, std::nullopt);
  EXPECT_TRUE(r.screen.queryByRole("button", "Continue with Discord"));
  // The bus connects only after a sign-in, so not even an attempt may be counted here.
  EXPECT_EQ(r.screen.fakes.sockets.count(), 0u);
}

// The index page shows its own copy of the question while the client loads; a Yes given there
// is not asked for again.
TEST(AppRoot, WebModeAsksFirstUnlessThePageTookTheAnswer) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "answered on the page" : "not answered");
    // Uses RootScreen and not Root, because Root would press Yes and so answer the very question
    // under test. The flag has to be set before mount().
    RootScreen r;
    r.screen.fakes.page.confirmedEarly = early;
    r.mount();
    // Just one of the two shows: the question when early is false, the sign-in button when it is
    // true.
    EXPECT_EQ(r.screen.queryByText("Before you play").has_value(), !early);
    EXPECT_EQ(r.screen.queryByRole("button", "Continue with Discord").has_value(), early);
  }
}

TEST(AppRoot, PushedEventsBecomeToastsAndState) {
  struct Case {
    Json event;
    const char* toast;
  };
  // The first case gives 125 seconds, which reads as 2:05. The same event without cooldownSeconds
  // drops that half of the text, and atFault false puts the cancellation on another player. An
  // unchanged tier is not mentioned, while B2 to A1 is. The last match holds only an id, which is
  // too little to build a match from, so a toast stands in for the accept dialog.
  const Case cases[] = {
      {{{"type", "match.cancelled"}, {"atFault", true}, {"cooldownSeconds", 125}},
       "You left a match short — queue locked for 2:05"},
      {{{"type", "match.cancelled"}, {"atFault", true}}, "You left a match short"},
      {{{"type", "match.cancelled"}, {"atFault", false}}, "A player didn't accept — the match was cancelled"},
      {{{"type", "match.resolved"}, {"tierBefore", "B2"}, {"tierAfter", "B2"}}, "Match complete"},
      {{{"type", "match.resolved"}, {"tierBefore", "B2"}, {"tierAfter", "A1"}}, "Match complete · now A1"},
      {{{"type", "queue.left"}, {"reason", "CONNECTION_LOST"}}, "Connection dropped — you left the queue"},
      {{{"type", "scrim.lineup.expired"}}, "The scrim was dropped — nobody confirmed a lineup"},
      {{{"type", "notification"}, {"text", "GM note"}}, "GM note"},
      {{{"type", "match.found"}, {"match", {{"id", "m1"}}}}, "Match found, but its details could not be loaded"},
  };
  for (const Case& c : cases) {
    // A new client for each case, so that neither a toast nor a cooldown left by one event can
    // satisfy the checks of the next.
    Root r;
    int64_t before = r.state().cooldownUntil;
    r.push(c.event);
    EXPECT_TRUE(r.screen.queryByText(c.toast)) << c.event.dump() << "\n" << r.screen.text();
    // value() gives 0 where the field is absent, so only the first case takes this branch: 125 s
    // become 125000 ms after the faked now. The other events must leave the cooldown as it was.
    if (c.event.value("cooldownSeconds", 0) == 125)
      EXPECT_EQ(r.state().cooldownUntil, r.screen.fakes.time.nowMs() + 125000);
    else
      EXPECT_EQ(r.state().cooldownUntil, before) << c.event.dump();
  }
}

TEST(AppRoot, QueueAndFoundMatchFollowTheirEvents) {
  Root r;
  r.push({{"type", "queue.joined"}, {"joinedAt", "2026-12-15T10:00:00Z"}, {"regions", {"na", "eu"}}});
  EXPECT_TRUE(r.state().queue.queued());
  EXPECT_EQ(r.state().queue.regions, (std::vector<std::string>{"na", "eu"}));
  EXPECT_TRUE(r.screen.queryByText("IN QUEUE"));
  r.push({{"type", "match.found"}, {"match", match("m1")}});
  // Finding a match ends the queue by itself; no "queue.left" event is pushed.
  EXPECT_FALSE(r.state().queue.queued());
  ASSERT_TRUE(r.state().foundMatch);
  EXPECT_EQ(r.screen.fakes.page.played.size(), 1u);  // the chime, once per new match
  // The same match id again, as a repeated event would bring it: the dialog stays and the chime
  // count must remain at one.
  r.push({{"type", "match.found"}, {"match", match("m1")}});
  EXPECT_EQ(r.screen.fakes.page.played.size(), 1u);
  // Without atFault or a cooldown the event must still clear the found match.
  r.push({{"type", "match.cancelled"}});
  EXPECT_FALSE(r.state().foundMatch);
}

TEST(AppRoot, InvitesAreListedOnceAndLapseAtTheirTime) {
  Root r;
  auto expires = [&](int64_t inMs) {
    // Whole seconds only: the division drops the milliseconds, so the expiry may fall up to 999 ms
    // earlier than asked. For 3000 that is 2001 to 3000 ms from now, and the 4000 ms advance below
    // passes it either way. gmtime is used because the text ends in Z, which means UTC.
    time_t t = (r.screen.fakes.time.nowMs() + inMs) / 1000;
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    return std::string(buf);
  };
  Json invite{{"inviteId", "i1"}, {"fromUserId", "u2"}, {"fromName", "Rook"}, {"expiresAt", expires(3000)}};
  r.push({{"type", "party.invite.received"}, {"invite", invite}});
  // The same inviteId a second time must not add a second card.
  r.push({{"type", "party.invite.received"}, {"invite", invite}});
  EXPECT_EQ(r.state().invites.size(), 1u);
  r.screen.advance(4000);
  EXPECT_TRUE(r.state().invites.empty());

  invite["inviteId"] = "i2";
  // A minute ahead, and no time is advanced afterwards, so only the declined event can be what
  // empties the list.
  invite["expiresAt"] = expires(60000);
  r.push({{"type", "party.invite.received"}, {"invite", invite}});
  r.push({{"type", "party.invite.declined"}, {"inviteId", "i2"}});
  EXPECT_TRUE(r.state().invites.empty());
}

TEST(AppRoot, JoiningAnInviteDropsAllOrOnlyTheFailedOne) {
  Root r;
  // The far expiry keeps lapsing out of this test. The invites stand in order of arrival, so
  // invites[0] is "i1", the one whose accept is refused.
  for (const char* id : {"i1", "i2"})
    r.push({{"type", "party.invite.received"},
            {"invite", {{"inviteId", id}, {"fromName", "Rook"}, {"expiresAt", "2099-01-01T00:00:00Z"}}}});
  // A refusal takes away the invite it was about and shows the service's own message; the other
  // one has to survive.
  r.screen.fakes.http.route("POST", "/party/invite/i1/accept", 410,
                            R"({"error":"INVITE_EXPIRED","message":"That invite has expired"})");
  r.root->actions().joinInvite(r.state().invites[0]);
  r.screen.settle();
  EXPECT_EQ(r.state().invites.size(), 1u);
  EXPECT_TRUE(r.screen.queryByText("That invite has expired"));
  r.screen.fakes.http.route("POST", "/party/invite/i2/accept", 200, "{}");
  // "i2" has moved up to index 0 after the failed one was dropped, which is why the same index now
  // joins another party.
  r.root->actions().joinInvite(r.state().invites[0]);
  r.screen.settle();
  EXPECT_TRUE(r.state().invites.empty());
  EXPECT_TRUE(r.screen.queryByText("Joined Rook's party"));
}

TEST(AppRoot, ToastsOfTheSameMillisecondEachLastTheirOwnTime) {
  Root r;
  // Both are raised without time passing between them, so a toast told apart by its time alone
  // would be mixed up with its neighbour.
  r.root->actions().notify("one");
  r.root->actions().notify("two");
  r.screen.settle();
  EXPECT_TRUE(r.screen.queryByText("one"));
  EXPECT_TRUE(r.screen.queryByText("two"));
  r.screen.advance(1000);
  r.root->actions().notify("three");
  // A toast lasts 3800 ms. At 1000 + 2799 = 3799 the first two are still up, and one more
  // millisecond ends both. "three" was raised at 1000, so it outlives them and goes at 4800, which
  // the last advance reaches.
  r.screen.advance(2799);
  EXPECT_TRUE(r.screen.queryByText("one"));
  r.screen.advance(1);
  EXPECT_FALSE(r.screen.queryByText("one"));
  EXPECT_FALSE(r.screen.queryByText("two"));
  EXPECT_TRUE(r.screen.queryByText("three"));
  r.screen.advance(1000);
  EXPECT_FALSE(r.screen.queryByText("three"));
}

TEST(AppRoot, AuthExpiredInAMatchReturnsToSignInWithItsToast) {
  Root r;
  r.push({{"type", "match.found"}, {"match", match("m1")}});
  // Turns the found match into the active one, so the expiry below arrives while the room is open
  // and must still win over it.
  r.root->actions().onAccepted();
  r.push({{"type", "auth.expired"}});
  EXPECT_TRUE(r.screen.queryByRole("button", "Continue with Discord"));
  EXPECT_TRUE(r.screen.queryByText("Session expired — sign in again"));
  // The bus has to be closed with the session, or it would go on trying to reconnect for a user
  // who is signed out.
  EXPECT_EQ(r.services.bus.status(), "disconnected");
}

TEST(AppRoot, ReloadKeysAndTheContextMenuAreBlocked) {
  Root r;
  auto& page = r.screen.fakes.page;
  // True means the page swallowed the key.
  EXPECT_TRUE(page.pressKey({.key = "F5"}));
  EXPECT_TRUE(page.pressKey({.key = "r", .ctrl = true}));
  // With Shift or Caps Lock the key arrives as a capital, so both cases of the letter have to be
  // blocked.
  EXPECT_TRUE(page.pressKey({.key = "R", .meta = true}));
  // A plain "r" must pass, or the letter could not be typed into any field.
  EXPECT_FALSE(page.pressKey({.key = "r"}));
  EXPECT_TRUE(page.contextMenuSuppressed);
}

TEST(AppRoot, TabsLockWhileTheMatchHoldsTheUserAndUnlockOnRelease) {
  Root r;
  r.push({{"type", "match.found"}, {"match", match("m1")}});
  r.root->actions().onAccepted();
  r.screen.settle();
  // An active match that is not released locks the rail, so the user cannot wander off while the
  // match needs them.
  EXPECT_TRUE(r.screen.getByRole("button", "Ladder").disabled());
  EXPECT_TRUE(r.screen.queryByText("IN MATCH"));
  // While locked the indicator is a plain label, since the room is already on screen and there is
  // nothing to go back to.
  EXPECT_FALSE(r.screen.queryByRole("button", "IN MATCH"));
  // Release unlocks the tabs but keeps the match active, so the way back to the room remains in
  // the top bar.
  r.root->actions().onReleased();
  r.screen.settle();
  r.screen.getByRole("button", "Ladder").click();
  EXPECT_EQ(r.state().tab, session::Tab::Ladder);
  // Choosing a tab only hides the room. The match is still there for BACK TO MATCH to show again.
  EXPECT_FALSE(r.state().matchShown);
  r.screen.getByRole("button", "BACK TO MATCH").click();
  EXPECT_TRUE(r.state().matchShown);
  EXPECT_TRUE(r.screen.queryByRole("button", "IN MATCH"));
}

TEST(AppRoot, ManageTabIsForGameMastersOnly) {
  Root player;
  EXPECT_FALSE(player.screen.queryByRole("button", "Manage"));
  // Goes past the rail, which draws no Manage tab for this player, to check that content() guards
  // the screen by itself.
  player.root->actions().chooseTab(session::Tab::Manage);  // reached anyway: the empty state
  player.screen.settle();
  EXPECT_TRUE(player.screen.queryByText("Game Masters only"));
  Root gm(false, me("g1", true));
  gm.screen.getByRole("button", "Manage").click();
  EXPECT_FALSE(gm.screen.queryByText("Game Masters only"));
  EXPECT_EQ(gm.state().tab, session::Tab::Manage);
}

TEST(AppRoot, InQueueButtonLeadsToThePlayTabFromAProfile) {
  Root r;
  r.push({{"type", "queue.joined"}, {"joinedAt", "2026-12-15T10:00:00Z"}, {"regions", {"na"}}});
  r.root->actions().chooseTab(session::Tab::Ladder);
  // A viewed profile covers the tab, so the button has to both change the tab and clear the viewed
  // player.
  r.root->actions().onView(Json{{"userId", "u5"}});
  r.screen.settle();
  r.screen.getByRole("button", "IN QUEUE").click();
  EXPECT_EQ(r.state().tab, session::Tab::Play);
  EXPECT_FALSE(r.state().viewedPlayer);
}

TEST(AppRoot, SignOutForgetsTheTokenAndTellsTheService) {
  Root r(true);
  r.screen.getByRole("button", "Sign out").click();
  EXPECT_TRUE(r.screen.queryByRole("button", "Continue with Discord"));
  EXPECT_EQ(r.services.session.read(), std::nullopt);
  // The logout is one request among those of the session load, so the whole list is searched and
  // not just its end.
  const auto& sent = r.screen.fakes.http.sent();
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const HttpRequest& q) {
    return q.method == "POST" && q.url == "http://svc/auth/logout";
  }));
  EXPECT_EQ(r.services.bus.status(), "disconnected");
}

TEST(AppRoot, AnotherAccountDoesNotInheritThePreviousUsersMatchButTheSameOneDoes) {
  // The match belongs to "u1". Signing in as "u2" must lose it, and signing in as "u1" again must
  // bring it back.
  for (const char* next : {"u2", "u1"}) {
    Root r(true);
    r.push({{"type", "match.found"}, {"match", match("m1")}});
    r.root->actions().onAccepted();
    r.push({{"type", "auth.expired"}});
    auto& http = r.screen.fakes.http;
    // Routed before the click, because the sign-in ends in a new session load that reads "/me" and
    // decides whose match this is.
    http.route("GET", "/me", 200, me(next).dump());
    // The desktop sign-in in two steps: start hands out "h1", then polling "h1" answers ready at
    // once with the token "t2".
    http.route("POST", "/auth/desktop/start", 200, R"({"url":"http://svc/auth/page?h=x","expiresInSeconds":60,"handoffId":"h1"})");
    http.route("GET", "/auth/desktop/poll/h1", 200, R"({"status":"ready","token":"t2"})");
    // An empty answer to the bridge call that opens the sign-in page, so that the flow can go on
    // to polling.
    r.screen.fakes.bridge.answers["opener.open"] = nullptr;
    r.screen.getByRole("button", "Continue with Discord").click();
    // Long enough for the poll to run and the new session to load.
    r.screen.advance(1500);
    EXPECT_EQ(r.services.session.read(), "t2");
    ASSERT_TRUE(r.state().player);
    EXPECT_EQ(r.state().player->id, next);
    EXPECT_EQ(r.state().activeMatch.has_value(), std::string(next) == "u1") << next;
  }
}

// The page went away during a match (reload, crash, second window): the kept id brings the room
// back where the match stands, or is dropped when there is nothing to go back to.
TEST(AppRoot, AKeptMatchStillBeingPlayedReopensItsRoomAtLoad) {
  // A full match answer in the given state. With another id in place of "u1" on team1, the
  // signed-in user is on neither roster.
  auto answer = [](const std::string& state, const std::string& me = "u1") {
    Json m = match("m1");
    m["state"] = state;
    m["team1"][0]["userId"] = me;
    return m.dump();
  };
  // resumed says whether the room opens at load, keptAfter whether the stored id survives it. They
  // differ only when the service fails: no room, but the id stays.
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool resumed, keptAfter;
  };
  const Case cases[] = {
      {"party up", 200, answer("PARTY_UP"), true, true},
      {"veto", 200, answer("VETO"), true, true},
      {"live", 200, answer("LIVE"), true, true},
      {"reported", 200, answer("REPORTED"), true, true},
      {"disputed", 200, answer("DISPUTED"), true, true},
      {"still accepting", 200, answer("ACCEPT"), false, false},
      {"completed", 200, answer("COMPLETED"), false, false},
      {"cancelled", 200, answer("CANCELLED"), false, false},
      {"not on a roster", 200, answer("LIVE", "u5"), false, false},
      {"no rosters", 200, R"({"id":"m1","state":"LIVE"})", false, false},
      {"gone", 404, R"({"error":"NOT_FOUND","message":"No such match"})", false, false},
      // The service could not say: the id stays for the next load.
      {"service failing", 500, R"({"error":"INTERNAL","message":"Try later"})", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Id and answer are planted before mounting, as a page that was reloaded would find them.
    Root r(false, me(), [&](Root& r) {
      r.screen.fakes.storage.items["mv.activeMatch"] = "m1";
      r.screen.fakes.http.route("GET", "/match/m1", c.status, c.body);
    });
    ASSERT_EQ(r.state().activeMatch.has_value(), c.resumed);
    EXPECT_EQ(r.screen.fakes.storage.items.count("mv.activeMatch"), c.keptAfter ? 1u : 0u);
    EXPECT_EQ(r.screen.queryByText("IN MATCH").has_value(), c.resumed);
    // A resumed room locks the tabs just as one entered through an accept does, because released
    // starts out false.
    EXPECT_EQ(r.screen.getByRole("button", "Ladder").disabled(), c.resumed);
    EXPECT_EQ(r.screen.queryByText("Ready to queue").has_value(), !c.resumed) << r.screen.text();
    EXPECT_FALSE(r.state().released);
  }
}

TEST(AppRoot, TheActiveMatchIsKeptFromAcceptUntilTheRoomIsLeft) {
  Root r;
  EXPECT_EQ(r.screen.fakes.storage.items.count("mv.activeMatch"), 0u);
  r.push({{"type", "match.found"}, {"match", match("m1")}});
  EXPECT_EQ(r.screen.fakes.storage.items.count("mv.activeMatch"), 0u);  // not before the accept
  r.root->actions().onAccepted();
  EXPECT_EQ(r.screen.fakes.storage.items["mv.activeMatch"], "m1");
  // Leaving the room must remove the id, or the next load would ask for a match that is over.
  r.root->actions().onFinished();
  EXPECT_EQ(r.screen.fakes.storage.items.count("mv.activeMatch"), 0u);
}

TEST(AppRoot, AStoredValueThatIsNoMatchIdIsNeverRequested) {
  // Slashes, dots, "?", "=" and spaces are outside the letters, digits, "-" and "_" an id may
  // hold, so such a value must never become part of a URL.
  for (const char* stored : {"", "../mod/users", "m1?x=1", "a very long id that no service ever hands out as a match id ever"}) {
    SCOPED_TRACE(stored);
    Root r(false, me(), [&](Root& r) { r.screen.fakes.storage.items["mv.activeMatch"] = stored; });
    // Looks for "/match" anywhere in each URL, so a request built from a mangled id is caught as
    // well.
    for (const auto& q : r.screen.fakes.http.sent()) EXPECT_EQ(q.url.find("/match"), std::string::npos) << q.url;
    EXPECT_FALSE(r.state().activeMatch);
  }
}

// Another window of the same user accepted while this one's socket was down: the resync after
// the reconnect finds the kept match.
TEST(AppRoot, TheResyncAfterAReconnectReopensAKeptMatch) {
  Root r;
  EXPECT_FALSE(r.state().activeMatch);
  // Written after the load, so the first session load could not have seen it and only the resync
  // can open the room.
  r.screen.fakes.storage.items["mv.activeMatch"] = "m1";
  Json live = match("m1");
  live["state"] = "LIVE";
  r.screen.fakes.http.route("GET", "/match/m1", 200, live.dump());
  // 1006 is the WebSocket code for a connection lost without a closing handshake, which the bus
  // answers by trying again.
  r.socket().close(1006);
  // Covers the wait before the next attempt. Only then is there a new socket to open.
  r.screen.advance(2000);
  r.socket().open();
  r.screen.settle();
  ASSERT_TRUE(r.state().activeMatch);
  EXPECT_EQ(r.state().activeMatch->id, "m1");
  EXPECT_TRUE(r.screen.getByRole("button", "Ladder").disabled());
  // A second resync leaves the open room alone.
  size_t asked = 0;
  // Adds 1 for each request to that exact URL, so the count after the second reconnect can be
  // compared with it.
  for (const auto& q : r.screen.fakes.http.sent()) asked += q.url == "http://svc/match/m1";
  r.socket().close(1006);
  r.screen.advance(2000);
  r.socket().open();
  r.screen.settle();
  size_t after = 0;
  for (const auto& q : r.screen.fakes.http.sent()) after += q.url == "http://svc/match/m1";
  EXPECT_EQ(after, asked);
}

TEST(AppRoot, ReconnectAfterADropReloadsTheSession) {
  Root r;
  size_t mes = 0;
  for (const auto& q : r.screen.fakes.http.sent()) mes += q.url == "http://svc/me";
  r.socket().close(1006);
  r.screen.settle();
  // The exact delay is left open: 0, 1 or 2 seconds are accepted, and the 2000 ms advance below
  // covers them all.
  EXPECT_TRUE(r.screen.queryByText("Reconnecting in 1s") || r.screen.queryByText("Reconnecting in 2s") ||
              r.screen.queryByText("Reconnecting in 0s"))
      << r.screen.text();
  // Changed while the socket is down, so the queued state can only come from the reload that
  // follows the reconnect.
  r.screen.fakes.http.route("GET", "/me", 200,
                            Json{{"userId", "u1"}, {"discordName", "kite#1"}, {"inGameName", "Kite"},
                                 {"queued", {{"joinedAt", "2026-12-15T10:00:00Z"}, {"regions", {"eu"}}}}}
                                .dump());
  r.screen.advance(2000);
  r.socket().open();
  r.screen.settle();
  size_t after = 0;
  for (const auto& q : r.screen.fakes.http.sent()) after += q.url == "http://svc/me";
  // One load more and no other: a reconnect must not ask for the session twice.
  EXPECT_EQ(after, mes + 1);
  EXPECT_TRUE(r.state().queue.queued());  // a queue joined while the socket was down shows
  EXPECT_TRUE(r.screen.queryByText("Live"));
}

}  // namespace
}  // namespace mv::app
