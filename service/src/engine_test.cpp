// The match engine against simulated players, on a manual clock.
#include <algorithm>
#include <chrono>

#include "test_world.hpp"

namespace mv::testing {

// Plays whole matches through a World and checks the stored match state along with the events each
// user was sent. Fixture tests either queue for real or call formWith to choose the sides, then
// move time with testAdvance, often in one-second steps so that a loop can stop as soon as the
// awaited state appears. driveToLive carries a formed match through accept, veto and lobby for
// tests about results. Refusals are checked through code(), which gives the status of the call
// made inside it. The ScaledClock tests use clocks of their own that follow real time, so they
// compare moments with a tolerance.
class Engine : public WorldTest {
 protected:
  const std::string me = "u1000";  // a person's account from the seed (rookie, in placements)
  void SetUp() override { world.connected(me); }

  // Named players take the first places and idle bots fill each side to five. Ten bots are fetched
  // because a call naming nobody needs all ten; formWith({me}, {}) uses nine. Neither list may
  // name more than five.
  std::string formWith(const std::vector<std::string>& t1extra, const std::vector<std::string>& t2extra) {
    auto bots = idleBots("na", 10);
    std::vector<std::string> t1 = t1extra, t2 = t2extra;
    std::size_t i = 0;
    while (t1.size() < 5) t1.push_back(bots[i++]);
    while (t2.size() < 5) t2.push_back(bots[i++]);
    auto id = world.formMatch(t1, t2, "na", "PUG");
    // As if each had queued alone a minute ago: what a cancelled match puts back.
    for (auto& u : world.match(id)->players()) world.match(id)->fromTickets.push_back({"q-" + u, {u}, {"na"}, world.now() - 60000});
    return id;
  }

  // Plays the people's part until the match is live: accept, post a code when hosting.
  void driveToLive(const std::string& id, const std::vector<std::string>& people) {
    // 600 steps of one second give the match ten simulated minutes to go live. A fatal assertion
    // in here leaves only this helper, not the test that called it.
    for (int i = 0; i < 600; ++i) {
      auto m = world.match(id);
      ASSERT_NE(m, nullptr);
      if (m->state == "LIVE") return;
      if (m->state == "ACCEPT")
        for (auto& p : people)
          if (!m->accepted.count(p)) world.acceptMatch(p, id);
      // The code is posted only when the host is one of the given people. With any other host the
      // loop just keeps advancing until the match moves on.
      if (m->state == "PARTY_UP" && m->lobbyCode.empty() && std::count(people.begin(), people.end(), m->lobbyHostId))
        world.setLobbyCode(m->lobbyHostId, id, {{"code", "ABC-123"}});
      world.testAdvance(1000);
    }
    FAIL() << "match never went live";
  }
};

TEST_F(Engine, QueueToResolutionWithSimulatedPlayers) {
  world.joinQueue(me, {{"regions", {"na"}}});
  ASSERT_EQ(eventsFor(me, "queue.joined").size(), 1u);
  for (int i = 0; i < 60 && eventsFor(me, "match.found").empty(); ++i) world.testAdvance(1000);
  auto found = eventsFor(me, "match.found");
  ASSERT_EQ(found.size(), 1u) << "simulated players should fill the queue";
  auto match = found[0]["match"];
  EXPECT_EQ(match["team1"].size(), 5u);
  EXPECT_EQ(match["team2"].size(), 5u);
  EXPECT_TRUE(match.contains("acceptDeadline"));
  std::string id = match["id"];

  driveToLive(id, {me});
  // Accept progress counted up to all ten, then the veto ran its steps with map ids and sides.
  auto progress = eventsFor(me, "match.accept.progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back()["accepted"], 10);
  auto vetoes = eventsFor(me, "match.veto");
  ASSERT_FALSE(vetoes.empty());
  // The set folds repeated steps together, so this checks which kinds of action occurred, not how
  // many. Events with a null action are skipped.
  std::set<std::string> actions;
  for (auto& v : vetoes)
    if (!v["veto"]["action"].is_null()) actions.insert(v["veto"]["action"]);
  EXPECT_EQ(actions, (std::set<std::string>{"BAN", "SIDE"}));
  // The pointer is kept across the later calls, so the checks below see the state that
  // reportResult and testAdvance leave behind.
  auto* m = world.match(id);
  EXPECT_EQ(m->vetoHistory.size(), 6u);  // five strikes and the side
  EXPECT_FALSE(m->mapId.empty());
  EXPECT_FALSE(eventsFor(me, "match.lobby").empty());

  int before = world.player(me)->rating;
  // The queue decides which side the player lands on, so the reported winner is worked out from
  // it; the rating check below needs this to be a win.
  int side = m->sideOf(me);
  world.reportResult(me, id, {{"winner", side == 1 ? "TEAM1" : "TEAM2"}});
  EXPECT_EQ(m->state, "REPORTED");
  // One report leaves the match in REPORTED; it gets up to 20 simulated seconds to complete.
  for (int i = 0; i < 20 && m->state == "REPORTED"; ++i) world.testAdvance(1000);
  ASSERT_EQ(m->state, "COMPLETED");
  auto resolved = eventsFor(me, "match.resolved");
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0]["result"], side == 1 ? "TEAM1" : "TEAM2");
  EXPECT_TRUE(resolved[0]["tierBefore"].is_null());  // still in placements before this match
  EXPECT_EQ(resolved[0]["placementsRemaining"], 4);
  EXPECT_GT(world.player(me)->rating, before);
  auto hist = world.myHistory(me, 25);
  ASSERT_FALSE(hist.empty());
  EXPECT_EQ(hist[0]["matchId"], id);
  EXPECT_EQ(hist[0]["team"], side);
  EXPECT_TRUE(world.player(me)->matchId.empty());
}

TEST_F(Engine, MissedAcceptsCancelWithEscalatingCooldownAndRequeueTheOthers) {
  std::vector<int> cooldowns;
  for (int round = 0; round < 2; ++round) {
    world.player(me)->cooldownUntil = 0;  // only the escalation is under test, not the wait
    auto id = formWith({me}, {});
    // One jump of 21 seconds passes the 20-second accept window, and nothing in this test accepts
    // for this player.
    world.testAdvance(21000);
    EXPECT_EQ(world.match(id)->state, "CANCELLED");
    auto cancelled = eventsFor(me, "match.cancelled");
    // Events from earlier rounds stay in the list, so one is expected after the first round and
    // two after the second.
    ASSERT_EQ(cancelled.size(), static_cast<std::size_t>(round + 1));
    EXPECT_TRUE(cancelled.back()["atFault"].get<bool>());
    cooldowns.push_back(cancelled.back()["cooldownSeconds"]);
    // Someone who did accept is told it was not their fault and is queued again.
    auto other = world.match(id)->team2[0];
    auto theirs = eventsFor(other, "match.cancelled");
    ASSERT_FALSE(theirs.empty());
    EXPECT_FALSE(theirs.back()["atFault"].get<bool>());
    EXPECT_FALSE(theirs.back().contains("cooldownSeconds"));
    // The new ticket comes from the fromTickets entries that formWith added; without them there
    // would be nothing to put back.
    EXPECT_FALSE(world.player(other)->ticketId.empty());
    // The players put back are taken out of the queue again, so the next round does not start with
    // their tickets waiting.
    for (auto& u : world.match(id)->players())
      if (u != me) world.leaveQueue(u);
  }
  EXPECT_EQ(cooldowns, (std::vector<int>{120, 300}));
  // cooldownUntil is zeroed only at the start of a round, so the 300 seconds from the second miss
  // still stand here.
  EXPECT_EQ(code([&] { world.joinQueue(me, {{"regions", {"na"}}}); }), 409);
  EXPECT_EQ(lastError, "COOLDOWN");
  EXPECT_EQ(world.player(me)->missedAccepts, 2);
}

// No time is advanced: the match must be cancelled by the time declineMatch returns, and a late
// accept then meets 409.
TEST_F(Engine, DeclineCancelsAtOnceAndOnlyTheDeclinerIsAtFault) {
  auto id = formWith({me}, {});
  world.declineMatch(me, id);
  EXPECT_EQ(world.match(id)->state, "CANCELLED");
  EXPECT_TRUE(eventsFor(me, "match.cancelled").back()["atFault"].get<bool>());
  EXPECT_EQ(code([&] { world.acceptMatch(me, id); }), 409);
}

TEST_F(Engine, PartiesStayTogetherOnOneSide) {
  auto mates = idleBots("na", 2);
  for (auto& b : mates) {
    world.invite(me, {{"userId", b}});
    // The invite id is known only from the event pushed to the invited player, so it is read from
    // there.
    auto inv = eventsFor(b, "party.invite.received").back()["invite"];
    EXPECT_EQ(inv["fromUserId"], me);
    world.acceptInvite(b, inv["inviteId"]);
  }
  ASSERT_EQ(world.partyOf(me)["members"].size(), 3u);
  // One member queues for the whole party; the mates never call joinQueue themselves.
  world.joinQueue(me, {{"regions", {"na"}}});
  for (int i = 0; i < 60 && eventsFor(me, "match.found").empty(); ++i) world.testAdvance(1000);
  ASSERT_FALSE(eventsFor(me, "match.found").empty());
  auto* m = world.match(eventsFor(me, "match.found")[0]["match"]["id"]);
  for (auto& b : mates) EXPECT_EQ(m->sideOf(b), m->sideOf(me));
}

TEST_F(Engine, SideChatReachesOnlyThatSide) {
  auto id = formWith({me}, {});
  auto* m = world.match(id);
  // The spaces around the text are there to show that a message is trimmed before it is delivered.
  world.chatSend(me, {{"channel", "match:" + id + ":t1"}, {"text", " hello side "}});
  for (auto& u : m->team1) {
    auto got = eventsFor(u, "chat.message");
    ASSERT_FALSE(got.empty()) << u;
    EXPECT_EQ(got.back()["message"]["text"], "hello side");
  }
  // Team 2 may have received other chat, so only this text is ruled out.
  for (auto& u : m->team2)
    for (auto& e : eventsFor(u, "chat.message")) EXPECT_NE(e["message"]["text"], "hello side");
  EXPECT_EQ(code([&] { world.chatSend(me, {{"channel", "match:" + id + ":t2"}, {"text", "spy"}}); }), 403);
  EXPECT_EQ(code([&] { world.chatSend(me, {{"channel", "match:" + id}, {"text", ""}}); }), 400);
  auto hist = world.chatHistory(me, "match:" + id + ":t1");
  EXPECT_EQ(hist["messages"].back()["userId"], me);
  // Reading the other side's history is refused just as posting to it is.
  EXPECT_EQ(code([&] { world.chatHistory(m->team2[0], "match:" + id + ":t1"); }), 403);
}

TEST_F(Engine, DisagreeingReportsOpenADisputeThatAGameMasterSettlesAndCanVoid) {
  const std::string other = "u1001", gm = "u1004";
  world.connected(other);
  // The two people are put on opposite sides so that each can report for a different team.
  auto id = formWith({me}, {other});
  driveToLive(id, {me, other});
  std::map<std::string, int> before;
  // Ratings are taken before any result, so that after the void every player can be compared with
  // the starting value.
  for (auto& u : world.match(id)->players()) before[u] = world.player(u)->rating;
  world.reportResult(me, id, {{"winner", "TEAM1"}});
  world.reportResult(other, id, {{"winner", "TEAM2"}});
  auto* m = world.match(id);
  ASSERT_EQ(m->state, "DISPUTED");
  EXPECT_EQ(eventsFor(me, "match.state").back()["state"], "DISPUTED");
  auto list = world.disputes();
  auto it = std::find_if(list.begin(), list.end(), [&](auto& d) { return d["matchId"] == id; });
  ASSERT_NE(it, list.end());
  EXPECT_EQ((*it)["reports"].size(), 2u);

  EXPECT_EQ(code([&] { world.resolveDispute(gm, id, {{"winner", "TEAM1"}, {"note", "  "}}); }), 400);  // a ruling needs a reason
  world.resolveDispute(gm, id, {{"winner", "TEAM1"}, {"note", "Screenshots show team 1 won"}});
  EXPECT_EQ(m->state, "COMPLETED");
  EXPECT_EQ(eventsFor(other, "match.resolved").back()["result"], "TEAM1");
  EXPECT_NE(world.player(me)->rating, before[me]);

  auto voided = world.voidMatch(gm, id, {{"reason", "Lobby was bugged"}});
  // voidMatch counts only players whose rating change was not zero, so ten means that the result
  // moved everyone.
  EXPECT_EQ(voided["reversed"], 10);
  for (auto& [u, r] : before) EXPECT_EQ(world.player(u)->rating, r) << u;
  EXPECT_EQ(code([&] { world.voidMatch(gm, id, {{"reason", "again"}}); }), 409);
}

TEST_F(Engine, VetoRefusesTheWrongTeamAndUnknownChoices) {
  auto id2 = formWith({}, {me});
  auto* m = world.match(id2);
  world.acceptMatch(me, id2);
  for (int i = 0; i < 20 && m->state != "VETO"; ++i) world.testAdvance(1000);
  ASSERT_EQ(m->state, "VETO");
  ASSERT_EQ(m->steps[m->stepNo].team, 1);  // team 1 strikes first; I am on team 2
  // The map is a valid choice, so the refusal can only come from voting on the other team's step.
  EXPECT_EQ(code([&] { world.voteVeto(me, id2, {{"value", m->mapsLeft[0]}}); }), 403);
  while (m->state == "VETO" && m->steps[m->stepNo].team != 2) world.testAdvance(1000);
  // The loop above also ends when the veto is over, so the state is checked again before voting.
  ASSERT_EQ(m->state, "VETO");
  EXPECT_EQ(code([&] { world.voteVeto(me, id2, {{"value", "atlantis"}}); }), 400);
  EXPECT_EQ(code([&] { world.voteVeto(me, id2, {{"value", m->mapsLeft[0]}}); }), 200);
}

TEST(ScaledClock, MapsItsMomentsAndSpansOntoTheWallClock) {
  Clock real(1.0), manual(10.0, true), fast(10.0);
  const Millis start = fast.now();
  const Millis before = start - 86400000;
  // Each case pairs a moment and a span on the clock with the wall values expected. At ten times
  // the speed, 20000 ms ahead is 2000 wall ms, and 125 seconds make 12.5, expected as 13. The
  // manual clock is given the same factor of 10 but must not scale, and a moment before the start
  // passes unchanged.
  struct Case {
    const char* name;
    const Clock& clock;
    Millis moment, wall;
    std::int64_t seconds, wallSeconds;
  };
  const Case cases[] = {
      {"real speed", real, real.now() + 20000, real.now() + 20000, 125, 125},
      {"manual clock", manual, manual.now() + 20000, manual.now() + 20000, 125, 125},
      {"ten times faster", fast, start + 20000, start + 2000, 125, 13},
      {"before the start", fast, before, before, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fast clock moves on meanwhile; a few wall milliseconds are ten of its own.
    EXPECT_NEAR(static_cast<double>(c.clock.toWall(c.moment)), static_cast<double>(c.wall), 20.0);
    EXPECT_EQ(c.clock.wallSeconds(c.seconds), c.wallSeconds);
  }
}

// At ten times the speed a 20-second accept window is two seconds of the player's wall clock,
// and the deadline sent says so.
TEST(ScaledClock, TheAcceptDeadlineSentIsOnTheWallClock) {
  Clock clock(10.0);
  Options o;
  o.bots = false;
  World world(o, &clock);
  std::vector<json> found;
  // The handler is set before the match is formed, as match.found is sent during formMatch.
  world.push = [&](const std::string&, const json& ev) {
    if (ev.value("type", "") == "match.found") found.push_back(ev);
  };
  std::vector<std::string> bots;
  // Takes the first ten simulated players from the region who have no party, team or running ban.
  for (int i = 1000; i < 1400 && bots.size() < 10; ++i) {
    auto p = world.player("u" + std::to_string(i));
    if (p && p->bot && p->region == "na" && p->partyId.empty() && p->teamId.empty() && p->bannedUntil <= world.now())
      bots.push_back(p->id);
  }
  ASSERT_EQ(bots.size(), 10u);
  world.formMatch({bots.begin(), bots.begin() + 5}, {bots.begin() + 5, bots.end()}, "na", "PUG");
  ASSERT_FALSE(found.empty());
  const Millis wallNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
  auto deadline = parseIsoTime(found[0]["match"]["acceptDeadline"].get<std::string>());
  ASSERT_TRUE(deadline);
  // 20000 ms at ten times the speed is 2000 ms; the 250 ms allow for real time passing between
  // forming the match and reading the system clock.
  EXPECT_NEAR(static_cast<double>(*deadline - wallNow), 2000.0, 250.0);
}

}  // namespace mv::testing
