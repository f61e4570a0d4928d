// Rules of the world outside the match flow: sign-in, parties, teams, scrims, moderation, ladder.
#include <algorithm>

#include "test_world.hpp"

namespace mv::testing {

// These tests drive the world directly, with no server in between, acting as one user id after
// another and checking what each call returns, refuses or pushes. A call expected to be refused
// goes through code(), which yields a status number to compare (200 when the call went through),
// and lastError or lastMessage then describes that latest refusal, so they must be read before the
// next one. Calls made bare are expected to succeed. Time is moved with testAdvance, which is what
// lets waits expire and simulated players act. The name checks need no world and use plain TEST.
class Rules : public WorldTest {};

// Follows one hand-off from start to collected token, then one that runs out and one confirmed for
// a suspended account. Each hand-off has two ids, and the test keeps them apart: pollHandoff takes
// handoffId, while the page calls take the id cut out of the url.
TEST_F(Rules, HandoffYieldsItsTokenOnceThenIsGone) {
  // The browser is sent to the page by the page's own id; the app polls with the hand-off's.
  auto pageOf = [](const json& start) {
    std::string url = start["url"];
    // The 5 skips the length of "page=". The path also contains "page", but followed by "?", so
    // the first match is the parameter, and the id is taken to be the rest of the url.
    return url.substr(url.find("page=") + 5);
  };
  auto start = world.startHandoff("http://127.0.0.1:8787");
  std::string id = start["handoffId"];
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(start["url"].get<std::string>().rfind("http://127.0.0.1:8787/auth/page?page=", 0), 0u);
  EXPECT_EQ(world.pollHandoff(id)["status"], "pending");
  // The polling id is unknown to the page side, so holding it does not let anyone confirm the
  // sign-in.
  EXPECT_EQ(code([&] { world.confirmHandoff(id, "u1001"); }), 410);
  world.confirmHandoff(pageOf(start), "u1001");
  // An already confirmed page answers 409, which tells it apart from the 410 of an unknown or
  // expired one.
  EXPECT_EQ(code([&] { world.checkHandoffPage(pageOf(start)); }), 409);
  auto ready = world.pollHandoff(id);
  ASSERT_EQ(ready["status"], "ready");
  EXPECT_EQ(world.userForToken(ready["token"]), "u1001");
  // Collecting the token uses the hand-off up, and from then on its id answers just like one that
  // never existed.
  EXPECT_EQ(code([&] { world.pollHandoff(id); }), 410);
  EXPECT_EQ(code([&] { world.pollHandoff("nope"); }), 410);
  EXPECT_EQ(code([&] { world.checkHandoffPage(""); }), 410);

  auto late = world.startHandoff("x");
  world.testAdvance(301000);
  EXPECT_EQ(code([&] { world.pollHandoff(late["handoffId"]); }), 410);
  EXPECT_EQ(code([&] { world.checkHandoffPage(pageOf(late)); }), 410);

  auto banned = world.startHandoff("x");
  world.confirmHandoff(pageOf(banned), "u1007");  // the seeded suspended account
  // Confirming for a suspended account goes through; the refusal comes at the poll, so the waiting
  // app is the one that learns the reason.
  EXPECT_EQ(code([&] { world.pollHandoff(banned["handoffId"]); }), 401);
  EXPECT_EQ(lastError, "BANNED");
}

TEST_F(Rules, RepeatedInvitesAreThrottledWithTheWaitNamed) {
  world.connected("u1000");
  auto bot = idleBots("na", 1)[0];
  world.player(bot)->botMode = "silent";
  world.invite("u1000", {{"userId", bot}});
  world.testAdvance(10000);
  EXPECT_EQ(code([&] { world.invite("u1000", {{"userId", bot}}); }), 429);
  // With the default repeat window of 30 seconds and 10 already passed, 20 remain, and the message
  // must name that remainder rather than the whole window.
  EXPECT_NE(lastMessage.find("20s"), std::string::npos) << lastMessage;
  EXPECT_EQ(code([&] { world.invite("u1000", {{"userId", "u1000"}}); }), 400);
  EXPECT_EQ(code([&] { world.invite("u1000", {{"userId", "u1001"}}); }), 409);  // offline person
  EXPECT_EQ(lastError, "PLAYER_OFFLINE");
}

// Every invite goes to a different bot, so the per-pair repeat wait cannot be what refuses them;
// only the inviter's own allowance can. With the default burst of 10, the 40 tries give 10 sent
// and 30 refused.
TEST_F(Rules, OneAccountCannotInviteEverybodyAtOnce) {
  world.connected("u1000");
  auto bots = idleBots("na", 40);
  ASSERT_EQ(bots.size(), 40u);
  int sent = 0, refused = 0;
  for (auto& bot : bots) {
    world.player(bot)->botMode = "silent";  // nobody answers: the invites stay open
    (code([&] { world.invite("u1000", {{"userId", bot}}); }) == 200 ? sent : refused)++;
  }
  EXPECT_EQ(sent, int(world.options().inviteBurst));
  EXPECT_EQ(lastError, "RATE_LIMITED");
  // The allowance comes back with time.
  world.testAdvance(60000);
  // At the default 20 invites a minute, 60 seconds earn far more than the one needed here, and
  // they also outlast the 30 second repeat wait.
  EXPECT_EQ(code([&] { world.invite("u1000", {{"userId", bots.back()}}); }), 200);
}

TEST(Names, ControlAndFormatCharactersAreRefusedAndDoNotMakeANameNew) {
  struct Row {
    std::string name;
    bool showable;
  } rows[] = {
      {"Steady", true},
      {"St\u0435ady", true},  // a look-alike letter is a letter
      {"\u0428\u0442\u0438\u043b\u044c", true},
      {"Steady\u200b", false},   // zero width space
      {"\u202eydaetS", false},   // right-to-left override
      {"Ste\u00adady", false},   // soft hyphen
      {"Steady\ufeff", false},   // byte order mark
      {"St\u2066eady", false},   // isolate
      {"Steady\U000E0041", false},  // tag character
      {"Ste\tady", false},
      {"Ste\u0085ady", false},   // next line, a control
      {"Ste\xffady", false},     // not UTF-8
      {"Ste\xc0\xafady", false},  // an overlong slash
  };
  for (auto& row : rows) EXPECT_EQ(showableName(row.name), row.showable) << row.name;
  // The key drops format characters and folds case, so a name padded with invisible characters
  // compares equal to the plain one. The look-alike letter below is kept, and so makes a different
  // name.
  EXPECT_EQ(nameKey("Steady\u200b"), nameKey("steady"));
  EXPECT_EQ(nameKey("\u202eSTEADY"), nameKey("steady"));
  EXPECT_NE(nameKey("St\u0435ady"), nameKey("steady"));
}

TEST_F(Rules, InGameAndTeamNamesRefuseInvisibleCharacters) {
  world.setInGameName("u1000", {{"name", "Quillon"}});  // a name nobody in the seed holds
  for (std::string name : {"Quillon\u200b", "\u202enollinQ", "Qui\u2060llon"}) {
    // The status matters: 400 means the name itself is refused, whereas a clash with the name
    // u1000 holds would be 409, as the upper-case spelling shows at the end.
    EXPECT_EQ(code([&] { world.setInGameName("u1001", {{"name", name}}); }), 400) << name;
    EXPECT_EQ(code([&] { world.createTeam("u1001", {{"tag", "ZZ"}, {"name", name + " Five"}, {"region", "na"}}); }), 400) << name;
  }
  EXPECT_EQ(code([&] { world.setInGameName("u1001", {{"name", "QUILLON"}}); }), 409);
}

TEST_F(Rules, PartyLimitsAndLeadership) {
  world.connected("u1000");
  auto bots = idleBots("na", 6);
  for (int i = 0; i < 4; ++i) {
    world.invite("u1000", {{"userId", bots[i]}});
    // The invite id is known only from the event pushed to the invited bot; back() takes the
    // newest one.
    world.acceptInvite(bots[i], eventsFor(bots[i], "party.invite.received").back()["invite"]["inviteId"]);
  }
  // The leader and four accepted invites make five, which is a full party.
  EXPECT_EQ(world.partyOf("u1000")["members"].size(), 5u);
  EXPECT_EQ(code([&] { world.invite("u1000", {{"userId", bots[5]}}); }), 409);
  EXPECT_EQ(lastError, "PARTY_FULL");
  EXPECT_EQ(code([&] { world.joinQueue(bots[0], {{"regions", {"na"}}}); }), 403);  // only the leader queues
  EXPECT_EQ(code([&] { world.kick(bots[0], {{"userId", bots[1]}}); }), 403);
  world.kick("u1000", {{"userId", bots[1]}});
  EXPECT_EQ(world.partyOf("u1000")["members"].size(), 4u);
  auto upd = eventsFor(bots[0], "party.updated").back();
  EXPECT_EQ(upd["party"]["members"].size(), 4u);
  EXPECT_EQ(code([&] { world.joinQueue("u1000", {{"regions", {"mars"}}}); }), 400);
  EXPECT_EQ(code([&] { world.joinQueue("u1000", {{"regions", json::array()}}); }), 400);
}

TEST_F(Rules, TeamsKeepOnePlayerOneTeamAndRanks) {
  auto solo = idleBots("eu", 3);
  // The tag is stored in upper case, so "abc" becomes "ABC" and the later attempt with "ABC"
  // collides with it.
  auto created = world.createTeam(solo[0], {{"tag", "abc"}, {"name", "Alpha Bravo"}, {"region", "eu"}});
  EXPECT_EQ(created["tag"], "ABC");
  std::string tid = created["id"];
  EXPECT_EQ(code([&] { world.createTeam(solo[0], {{"tag", "XYZ"}, {"name", "Other"}, {"region", "eu"}}); }), 409);
  EXPECT_EQ(code([&] { world.createTeam(solo[1], {{"tag", "ABC"}, {"name", "Copy"}, {"region", "eu"}}); }), 409);
  EXPECT_EQ(lastError, "TAG_TAKEN");

  world.applyToTeam(solo[1], tid, {{"note", nullptr}});
  EXPECT_EQ(code([&] { world.applyToTeam(solo[1], tid, json::object()); }), 409);  // one application at a time
  EXPECT_EQ(lastError, "APPLICATION_PENDING");
  auto mine = world.myTeam(solo[0]);
  ASSERT_EQ(mine["applications"].size(), 1u);
  EXPECT_EQ(world.myTeam(solo[1])["myApplication"]["teamId"], tid);
  world.decideApplication(solo[0], mine["applications"][0]["id"], {{"accept", true}});
  EXPECT_EQ(world.myTeam(solo[1])["role"], "member");

  EXPECT_EQ(code([&] { world.setTeamRole(solo[1], solo[0], {{"role", "member"}}); }), 403);
  world.setTeamRole(solo[0], solo[1], {{"role", "officer"}});
  EXPECT_EQ(code([&] { world.setApplicationsOpen(solo[1], {{"open", false}}); }), 403);  // captain only
  // An officer may edit the note, which is trimmed, but may not open or close applications.
  world.setTeamNote(solo[1], {{"note", "  Practice Tuesdays  "}});
  EXPECT_EQ(world.team(tid)["note"], "Practice Tuesdays");
  EXPECT_EQ(code([&] { world.leaveTeam(solo[0]); }), 409);
  EXPECT_EQ(lastError, "CAPTAIN_CANNOT_LEAVE");
  // Captaincy has to be handed over first; the same leaveTeam call that was just refused then
  // succeeds.
  world.transferCaptaincy(solo[0], {{"userId", solo[1]}});
  world.leaveTeam(solo[0]);
  EXPECT_EQ(world.myTeam(solo[1])["role"], "captain");
  EXPECT_FALSE(eventsFor(solo[1], "team.updated").empty());
}

TEST_F(Rules, AcceptingIntoAFullTeamFailsAndKeepsTheApplication) {
  auto bots = idleBots("eu", 11);
  ASSERT_EQ(bots.size(), 11u);
  std::string tid = world.createTeam(bots[0], {{"tag", "FULL"}, {"name", "Full House"}, {"region", "eu"}})["id"];
  // Everyone applies while there is room; nine are taken, which fills the team.
  for (int i = 1; i <= 10; ++i) world.applyToTeam(bots[i], tid, {{"note", nullptr}});
  // An accepted application leaves the list, so the list is read again each round and index 0 is
  // always one still waiting. Nine accepted plus the captain make ten members.
  for (int i = 1; i <= 9; ++i)
    world.decideApplication(bots[0], world.myTeam(bots[0])["applications"][0]["id"], {{"accept", true}});
  auto apps = world.myTeam(bots[0])["applications"];
  ASSERT_EQ(apps.size(), 1u);
  std::string waiting;
  // Finds the one applicant left out by looking for who has no team, so the test does not depend
  // on the order in which applications are listed.
  for (int i = 1; i <= 10; ++i)
    if (world.myTeam(bots[i])["team"].is_null()) waiting = bots[i];
  EXPECT_EQ(code([&] { world.decideApplication(bots[0], apps[0]["id"], {{"accept", true}}); }), 409);
  EXPECT_EQ(lastError, "TEAM_FULL");
  EXPECT_EQ(world.myTeam(bots[0])["applications"].size(), 1u);
  EXPECT_EQ(world.myTeam(waiting)["myApplication"]["teamId"], tid);
  world.decideApplication(bots[0], apps[0]["id"], {{"accept", false}});  // still answerable
  EXPECT_TRUE(world.myTeam(waiting)["myApplication"].is_null());
}

TEST_F(Rules, ScrimRequestsNeedTheCaptainAndFiveOnline) {
  // captain.na leads NOVA; the officer asks while the captain is offline, then with too few online.
  auto mine = world.myTeam("u1003");
  ASSERT_EQ(mine["role"], "captain");
  std::string officer;
  for (auto& m : mine["team"]["members"])
    if (m["role"] == "officer") officer = m["userId"];
  ASSERT_FALSE(officer.empty());
  auto board = world.scrims(officer, "");
  std::string listing;
  for (auto& l : board["listings"])
    if (l["region"] == "na") listing = l["id"];
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(code([&] { world.requestScrim(officer, listing); }), 409);
  EXPECT_EQ(lastError, "CAPTAIN_OFFLINE");
  world.connected("u1003");
  int flipped = 0;
  for (auto& m : mine["team"]["members"])
    if (m["userId"] != "u1003" && flipped < 3) {
      world.player(m["userId"])->botOnline = false;
      ++flipped;
    }
  EXPECT_EQ(code([&] { world.requestScrim("u1003", listing); }), 409);
  EXPECT_EQ(lastError, "NOT_ENOUGH_ONLINE");
  for (auto& m : mine["team"]["members"]) world.player(m["userId"])->botOnline = true;
  world.requestScrim("u1003", listing);
  EXPECT_TRUE(world.scrims("u1003", "")["listings"].size() > 0);
  // The simulated team accepts; both captains are asked for a lineup.
  for (int i = 0; i < 15 && eventsFor("u1003", "scrim.lineup.required").empty(); ++i) world.testAdvance(1000);
  ASSERT_FALSE(eventsFor("u1003", "scrim.lineup.required").empty());
  auto pending = world.scrims("u1003", "")["pendingLineup"];
  ASSERT_FALSE(pending.is_null());
  std::vector<std::string> five;
  for (auto& r : pending["roster"])
    if (five.size() < 5) five.push_back(r["userId"]);
  // Two players are not a lineup; the refusal leaves the request open, so the full five can still
  // be confirmed next.
  EXPECT_EQ(code([&] { world.confirmLineup("u1003", pending["requestId"], {{"userIds", {five[0], five[1]}}}); }), 400);
  world.confirmLineup("u1003", pending["requestId"], {{"userIds", five}});
  for (int i = 0; i < 15 && eventsFor("u1003", "match.found").empty(); ++i) world.testAdvance(1000);
  ASSERT_FALSE(eventsFor("u1003", "match.found").empty());
  EXPECT_EQ(eventsFor("u1003", "match.found")[0]["match"]["type"], "SCRIM");
}

TEST_F(Rules, SuspensionRespectsRolesAndEndsSessions) {
  const std::string gm = "u1004", gm2 = "u1005", admin = "u1006";
  auto target = idleBots("na", 1)[0];
  auto token = world.issueToken(target);
  // A game master can suspend neither another game master nor an admin, while an admin can suspend
  // a game master, as checked near the end.
  EXPECT_EQ(code([&] { world.suspend(gm, gm2, {{"hours", 24}, {"reason", "x"}}); }), 403);
  EXPECT_EQ(code([&] { world.suspend(gm, admin, {{"hours", 24}, {"reason", "x"}}); }), 403);
  EXPECT_EQ(code([&] { world.suspend(gm, target, {{"hours", 24}, {"reason", ""}}); }), 400);
  auto rec = world.suspend(gm, target, {{"hours", 24}, {"reason", "Toxic"}});
  EXPECT_EQ(rec["banReason"], "Toxic");
  // The token was issued before the suspension, so this shows that existing sessions end, not just
  // that new sign-ins are refused.
  EXPECT_FALSE(world.userForToken(token));
  EXPECT_EQ(std::count(revoked.begin(), revoked.end(), target), 1);
  auto list = world.bans(100)["bans"];
  EXPECT_EQ(list[0]["reason"], "Toxic");
  EXPECT_TRUE(list[0]["active"].get<bool>());
  EXPECT_EQ(world.moderationHistory(target)["entries"][0]["eventType"], "user.suspended");
  world.reinstate(gm, target, {{"note", "appeal accepted"}});
  EXPECT_FALSE(world.isBanned(target));
  EXPECT_EQ(code([&] { world.suspend(admin, gm2, {{"hours", 1}, {"reason", "test"}}); }), 200);
  EXPECT_EQ(code([&] { world.requireGameMaster(target); }), 403);
}

TEST_F(Rules, LadderPagesAreContiguousAndPlacementsAreUnranked) {
  auto first = world.ladder("u1001", 50, 0);
  auto second = world.ladder("u1001", 50, 50);
  ASSERT_EQ(first["rows"].size(), 50u);
  EXPECT_EQ(first["rows"][0]["position"], 1);
  // Positions count from 1 across the whole ladder, so offset 50 starts at 51, with no gap or
  // overlap after the first page.
  EXPECT_EQ(second["rows"][0]["position"], 51);
  EXPECT_EQ(first["total"], second["total"]);
  for (std::size_t i = 1; i < first["rows"].size(); ++i)
    EXPECT_GE(world.player(first["rows"][i - 1]["userId"])->rating, world.player(first["rows"][i]["userId"])->rating);
  EXPECT_TRUE(world.ladder("u1000", 50, 0)["myPosition"].is_null());  // still in placements
  // The page holds a single row, yet myPosition is still filled in, so it does not depend on the
  // viewer being on that page.
  EXPECT_EQ(world.playerProfile("u1000", "u1001")["position"], world.ladder("u1001", 1, 0)["myPosition"]);
}

TEST_F(Rules, PlayerReportsAreOnePerPairAndReviewable) {
  world.reportPlayer("u1000", "u1001", {{"reason", "first"}});
  // A second report on the same player replaces the first one's text, trimmed, which is why
  // openCount below is 1 and not 2.
  auto r = world.reportPlayer("u1000", "u1001", {{"reason", "  replaced text  "}});
  EXPECT_EQ(r["reason"], "replaced text");
  EXPECT_EQ(world.myReportOf("u1000", "u1001")["report"]["reason"], "replaced text");
  EXPECT_EQ(code([&] { world.reportPlayer("u1000", "u1000", {{"reason", "self"}}); }), 400);
  EXPECT_EQ(code([&] { world.reportPlayer("u1000", "u1001", {{"reason", "ab"}}); }), 400);
  auto open = world.reports(false)["players"];
  auto it = std::find_if(open.begin(), open.end(), [](auto& p) { return p["userId"] == "u1001"; });
  ASSERT_NE(it, open.end());
  EXPECT_EQ((*it)["openCount"], 1);
  world.reviewReport("u1004", r["id"], {{"status", "dismissed"}, {"note", nullptr}});
  // Once reviewed, the report no longer shows to its reporter, but the full list requested with
  // true still includes it.
  EXPECT_TRUE(world.myReportOf("u1000", "u1001")["report"].is_null());
  auto all = world.reports(true)["players"];
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](auto& p) { return p["userId"] == "u1001"; }));
}

}  // namespace mv::testing
