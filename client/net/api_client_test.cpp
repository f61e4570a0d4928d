/*
 * Checks what ApiClient puts on the wire by running it against a fake HTTP transport and reading
 * back the recorded requests. The catalogue test walks a table in which each row pairs a lambda
 * making one call with the request expected from it. Two further tests push reserved characters
 * through a path argument and through query values and compare the resulting URLs. Answers are
 * dropped throughout, so nothing here covers decoding or errors.
 */
#include "net/api_client.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

using namespace mv;

namespace {

// One line of the catalogue: the call to make, then the request it must produce. Rows are filled
// by position, so the order of the fields matters.
struct Row {
  // Printed with each failed check, since all rows share one loop; variants of a call get their
  // own name, such as "listTeams eu".
  const char* name;
  // Takes the client as const, so a row compiles only if its call is a const method.
  std::function<void(const ApiClient&)> call;
  const char* method;
  // What follows the base URL, query included and already escaped.
  std::string path;
  Json body;  // null: no body sent
  // Last and defaulted so that rows can leave it out; only config and queueStats set it to false.
  bool auth = true;
};

// Compares names exactly, case included: "authorization" would not count as "Authorization".
bool hasHeader(const HttpRequest& r, const std::string& name) {
  for (auto& [k, v] : r.headers)
    if (k == name) return true;
  return false;
}

}  // namespace

// Every call of the catalogue: method, path, body and whether the token goes along.
TEST(ApiClient, CatalogueSendsEachCallAsListed) {
  using A = const ApiClient&;
  // A default Json is null, which the loop reads as "no body". A null inside a body is written out
  // instead, as in {"note", nullptr}.
  const Json none;
  // In the expected bodies a list of key and value pairs is an object and a plain list is an
  // array: {{"regions", {"na", "eu"}}} stands for {"regions":["na","eu"]}. A new call needs a row
  // here, plus one for each default or optional argument that changes the request.
  const std::vector<Row> rows = {
      {"me", [](A a) { a.me(); }, "GET", "/me", none},
      {"history", [](A a) { a.history(); }, "GET", "/me/history?limit=25", none},
      {"history 10", [](A a) { a.history(10); }, "GET", "/me/history?limit=10", none},
      {"setInGameName", [](A a) { a.setInGameName("Ace"); }, "PATCH", "/me/in-game-name", {{"name", "Ace"}}},
      {"getParty", [](A a) { a.getParty(); }, "GET", "/party", none},
      {"getInvites", [](A a) { a.getInvites(); }, "GET", "/party/invites", none},
      {"onlinePlayers", [](A a) { a.onlinePlayers(); }, "GET", "/players/online", none},
      {"invite", [](A a) { a.invite("u2"); }, "POST", "/party/invite", {{"userId", "u2"}}},
      {"acceptInvite", [](A a) { a.acceptInvite("i1"); }, "POST", "/party/invite/i1/accept", none},
      {"declineInvite", [](A a) { a.declineInvite("i1"); }, "POST", "/party/invite/i1/decline", none},
      {"leaveParty", [](A a) { a.leaveParty(); }, "POST", "/party/leave", none},
      {"kick", [](A a) { a.kick("u3"); }, "POST", "/party/kick", {{"userId", "u3"}}},
      {"joinQueue", [](A a) { a.joinQueue({"na", "eu"}); }, "POST", "/queue/join", {{"regions", {"na", "eu"}}}},
      {"leaveQueue", [](A a) { a.leaveQueue(); }, "POST", "/queue/leave", none},
      {"config", [](A a) { a.config(); }, "GET", "/config", none, false},
      {"queueStats", [](A a) { a.queueStats(); }, "GET", "/queue/stats", none, false},

      {"getMatch", [](A a) { a.getMatch("m-1"); }, "GET", "/match/m-1", none},
      {"getVeto", [](A a) { a.getVeto("m-1"); }, "GET", "/match/m-1/veto", none},
      {"voteVeto", [](A a) { a.voteVeto("m-1", "metro"); }, "POST", "/match/m-1/veto/vote", {{"value", "metro"}}},
      {"setLobbyCode", [](A a) { a.setLobbyCode("m-1", "X9"); }, "POST", "/match/m-1/lobby", {{"code", "X9"}}},
      {"accept", [](A a) { a.accept("m-1"); }, "POST", "/match/m-1/accept", none},
      {"decline", [](A a) { a.decline("m-1"); }, "POST", "/match/m-1/decline", none},
      {"reportResult", [](A a) { a.reportResult("m-1", "TEAM1"); }, "POST", "/match/m-1/report", {{"winner", "TEAM1"}}},
      {"withdrawReport", [](A a) { a.withdrawReport("m-1"); }, "DELETE", "/match/m-1/report", none},
      {"chatHistory", [](A a) { a.chatHistory("match:m-1:team1"); }, "GET", "/chat/match:m-1:team1", none},

      {"ladder", [](A a) { a.ladder(50, 100); }, "GET", "/ladder?limit=50&offset=100", none},
      {"playerProfile", [](A a) { a.playerProfile("u9"); }, "GET", "/players/u9", none},
      {"playerHistory", [](A a) { a.playerHistory("u9"); }, "GET", "/players/u9/history?limit=25", none},
      {"myReportOf", [](A a) { a.myReportOf("u9"); }, "GET", "/players/u9/report", none},
      {"reportPlayer", [](A a) { a.reportPlayer("u9", "afk"); }, "POST", "/players/u9/report", {{"reason", "afk"}}},
      {"withdrawPlayerReport", [](A a) { a.withdrawPlayerReport("u9"); }, "DELETE", "/players/u9/report", none},
      {"bans", [](A a) { a.bans(); }, "GET", "/bans?limit=100", none},

      {"listTeams", [](A a) { a.listTeams(); }, "GET", "/teams", none},
      {"listTeams empty", [](A a) { a.listTeams(""); }, "GET", "/teams", none},
      {"listTeams eu", [](A a) { a.listTeams("eu"); }, "GET", "/teams?region=eu", none},
      {"team", [](A a) { a.team("t1"); }, "GET", "/teams/t1", none},
      {"getTeam", [](A a) { a.getTeam("t1"); }, "GET", "/teams/t1", none},
      {"myTeam", [](A a) { a.myTeam(); }, "GET", "/me/team", none},
      {"createTeam", [](A a) { a.createTeam({{"name", "Foxes"}, {"tag", "FX"}}); }, "POST", "/teams",
       {{"name", "Foxes"}, {"tag", "FX"}}},
      {"applyToTeam", [](A a) { a.applyToTeam("t1", "hi"); }, "POST", "/teams/t1/apply", {{"note", "hi"}}},
      {"applyToTeam no note", [](A a) { a.applyToTeam("t1", std::nullopt); }, "POST", "/teams/t1/apply", {{"note", nullptr}}},
      {"withdrawApplication", [](A a) { a.withdrawApplication(); }, "POST", "/me/application/withdraw", none},
      {"decideApplication", [](A a) { a.decideApplication("ap1", true); }, "POST", "/team/applications/ap1/decide",
       {{"accept", true}}},
      {"setApplicationsOpen", [](A a) { a.setApplicationsOpen(false); }, "PATCH", "/team/applications-open",
       {{"open", false}}},
      {"setTeamNote", [](A a) { a.setTeamNote("n"); }, "PATCH", "/team/note", {{"note", "n"}}},
      {"setTeamNote cleared", [](A a) { a.setTeamNote(std::nullopt); }, "PATCH", "/team/note", {{"note", nullptr}}},
      {"setStarter", [](A a) { a.setStarter("u4", true); }, "POST", "/team/members/u4/starter", {{"starting", true}}},
      {"setTeamRole", [](A a) { a.setTeamRole("u4", "officer"); }, "POST", "/team/members/u4/role",
       {{"role", "officer"}}},
      {"transferCaptaincy", [](A a) { a.transferCaptaincy("u4"); }, "POST", "/team/captain", {{"userId", "u4"}}},
      {"removeTeamMember", [](A a) { a.removeTeamMember("u4"); }, "DELETE", "/team/members/u4", none},
      {"leaveTeam", [](A a) { a.leaveTeam(); }, "POST", "/team/leave", none},
      {"disbandTeam", [](A a) { a.disbandTeam(); }, "DELETE", "/team", none},
      {"scrims", [](A a) { a.scrims(); }, "GET", "/scrims", none},
      {"scrims na", [](A a) { a.scrims("na"); }, "GET", "/scrims?region=na", none},
      {"postListing", [](A a) { a.postListing("eu", "gg"); }, "POST", "/scrims",
       {{"region", "eu"}, {"note", "gg"}, {"mapId", nullptr}}},
      {"postListing map", [](A a) { a.postListing("eu", "gg", "metro"); }, "POST", "/scrims",
       {{"region", "eu"}, {"note", "gg"}, {"mapId", "metro"}}},
      {"postListing no note", [](A a) { a.postListing("eu", std::nullopt); }, "POST", "/scrims",
       {{"region", "eu"}, {"note", nullptr}, {"mapId", nullptr}}},
      {"removeListing", [](A a) { a.removeListing(); }, "DELETE", "/scrims/mine", none},
      {"requestScrim", [](A a) { a.requestScrim("l1"); }, "POST", "/scrims/l1/request", none},
      {"withdrawScrimRequest", [](A a) { a.withdrawScrimRequest("r1"); }, "POST", "/scrims/requests/r1/withdraw", none},
      {"decideScrimRequest", [](A a) { a.decideScrimRequest("r1", false); }, "POST", "/scrims/requests/r1/decide",
       {{"accept", false}}},
      {"confirmLineup", [](A a) { a.confirmLineup("r1", {"a", "b"}); }, "POST", "/scrims/requests/r1/lineup",
       {{"userIds", {"a", "b"}}}},

      {"disputes", [](A a) { a.disputes(); }, "GET", "/mod/disputes", none},
      {"resolveDispute", [](A a) { a.resolveDispute("m2", "TEAM2", "video"); }, "POST", "/mod/disputes/m2/resolve",
       {{"winner", "TEAM2"}, {"note", "video"}}},
      {"findPlayers", [](A a) { a.findPlayers("a b&c"); }, "GET", "/mod/users?q=a%20b%26c", none},
      {"suspensions", [](A a) { a.suspensions(); }, "GET", "/mod/suspensions", none},
      {"moderationHistory", [](A a) { a.moderationHistory("u5"); }, "GET", "/mod/users/u5/history", none},
      {"suspend", [](A a) { a.suspend("u5", 24, "toxic"); }, "POST", "/mod/users/u5/suspend",
       {{"hours", 24}, {"reason", "toxic"}}},
      {"reinstate", [](A a) { a.reinstate("u5", "ok"); }, "POST", "/mod/users/u5/reinstate", {{"note", "ok"}}},
      {"clearCooldown", [](A a) { a.clearCooldown("u5"); }, "POST", "/mod/users/u5/clear-cooldown", none},
      {"clearInGameName", [](A a) { a.clearInGameName("u5"); }, "POST", "/mod/users/u5/clear-name", none},
      {"adjustRating", [](A a) { a.adjustRating("u5", -25, "fix"); }, "POST", "/mod/users/u5/rating",
       {{"delta", -25}, {"reason", "fix"}}},
      {"removeFromQueue", [](A a) { a.removeFromQueue("u5"); }, "DELETE", "/mod/queue/u5", none},
      {"renameTeam", [](A a) { a.renameTeam("t1", {{"name", "New"}}); }, "PATCH", "/mod/teams/t1", {{"name", "New"}}},
      {"voidMatch", [](A a) { a.voidMatch("m 3/x", "cheat"); }, "POST", "/mod/matches/m%203%2Fx/void",
       {{"reason", "cheat"}}},
      {"reports", [](A a) { a.reports(); }, "GET", "/mod/reports", none},
      {"reports all", [](A a) { a.reports(true); }, "GET", "/mod/reports?all=true", none},
      {"reviewReport", [](A a) { a.reviewReport("rp1", "dismissed", "n"); }, "POST", "/mod/reports/rp1/review",
       {{"status", "dismissed"}, {"note", "n"}}},
      {"reviewReport no note", [](A a) { a.reviewReport("rp1", "actioned", std::nullopt); }, "POST",
       "/mod/reports/rp1/review", {{"status", "actioned"}, {"note", nullptr}}},
      {"auditLog", [](A a) { a.auditLog(); }, "GET", "/mod/audit?limit=100", none},
  };

  for (auto& row : rows) {
    // New fakes for each row: the list of sent requests starts empty, which the count of one below
    // depends on.
    fake::FakePlatform fakes;
    Platform platform = fakes.desktop();
    SessionStore session(platform);
    // A token is stored for every row, so a missing header on config or queueStats comes from the
    // call itself and not from an empty session.
    session.write("tok");
    // Constructing the bus opens no socket; that happens in connect, which is not called here.
    RealtimeBus bus(platform, "https://svc.example", session);
    ApiClient api(fakes.http, "https://svc.example", session, bus);
    // The returned future is dropped, so the checks below need the request to have reached the
    // transport by the time the call returns.
    row.call(api);
    // ASSERT rather than EXPECT, because indexing the first request would be undefined if none was
    // sent. It also ends the whole test, so the rows after a failing one are not run.
    ASSERT_EQ(fakes.http.sent().size(), 1u) << row.name;
    auto& r = fakes.http.sent()[0];
    EXPECT_EQ(r.method, row.method) << row.name;
    // The full URL is compared, so a stray parameter fails the row as surely as a wrong path.
    EXPECT_EQ(r.url, "https://svc.example" + row.path) << row.name;
    if (row.body.is_null()) {
      EXPECT_FALSE(r.body) << row.name;
    } else {
      // Must stop here when the body is absent, as the next line dereferences it.
      ASSERT_TRUE(r.body) << row.name;
      // Compared as parsed JSON, so key order and spacing do not matter, while a dropped "note":
      // null does. Numbers compare by value: suspend sends its hours from a double and still
      // matches the row's 24.
      EXPECT_EQ(Json::parse(*r.body), row.body) << row.name;
    }
    // Checks both directions: a token that is missing and a token sent where none belongs.
    EXPECT_EQ(hasHeader(r, "Authorization"), row.auth) << row.name;
  }
}

// Outside values stay inside their own segment; ordinary ids and colons are kept as given.
TEST(ApiClient, PathArgumentsStayInTheirSegment) {
  // id is the raw argument, path the escaped result. A slash, question mark or hash would end the
  // segment and a bare percent sign could pass for an escape, so "100%" must become "100%25". The
  // equals sign in "a?admin=1" stays, being harmless once the question mark is escaped. The last
  // case is one letter in two UTF-8 bytes, each escaped separately.
  struct Case {
    std::string id, path;
  } cases[] = {
      {"abc-123_X.y~z", "/match/abc-123_X.y~z"},
      {"match:42:team1", "/match/match:42:team1"},
      {"a/b", "/match/a%2Fb"},
      {"a?admin=1", "/match/a%3Fadmin=1"},
      {"a#frag", "/match/a%23frag"},
      {"100%", "/match/100%25"},
      {"a b", "/match/a%20b"},
      {"a\\b", "/match/a%5Cb"},
      {"\xc3\xa9", "/match/%C3%A9"},
  };
  for (auto& c : cases) {
    fake::FakePlatform fakes;
    Platform platform = fakes.web();
    // Left without a token, since only the URL is checked.
    SessionStore session(platform);
    // Uses the other constructor, with no event callback and therefore no bus.
    ApiClient api(ServiceAccess{fakes.http, "http://h", session, nullptr});
    api.getMatch(c.id);
    // EXPECT lets the remaining cases run after a mismatch, and the printed id tells which one
    // failed.
    EXPECT_EQ(fakes.http.sent().at(0).url, "http://h" + c.path) << c.id;
  }
}

// Query values need stricter escaping than path segments: here the equals sign is escaped too.
// Left raw, the ampersand in "eu&admin=1#x" would start a second parameter and the hash would cut
// off the rest as a fragment.
TEST(ApiClient, QueryValuesFromOutsideCannotAddParameters) {
  fake::FakePlatform fakes;
  Platform platform = fakes.web();
  SessionStore session(platform);
  ApiClient api(ServiceAccess{fakes.http, "http://h", session, nullptr});
  api.listTeams("eu&admin=1#x");
  // Goes through the same fakes as the call before it, so its request is recorded second and read
  // with at(1).
  api.findPlayers("100%?#");
  EXPECT_EQ(fakes.http.sent().at(0).url, "http://h/teams?region=eu%26admin%3D1%23x");
  // Each reserved character becomes one escape: percent %25, question mark %3F, hash %23.
  EXPECT_EQ(fakes.http.sent().at(1).url, "http://h/mod/users?q=100%25%3F%23");
}
