/*
 * Pins down how the service's JSON becomes records, including those of teams, scrims, moderation
 * and the match room, whose readers come from the other included headers. The tests share no
 * mutable state, so their order does not matter; the one shared object is a constant list of
 * misshapen answers. Many cases are tables walked by a loop, some with the input streamed into the
 * message or a scoped trace so that a failing row can be told apart. The recurring rule is that a
 * missing or misshapen field gives the default of its record, while a list of players drops
 * entries that are no object.
 */
#include "core/records.h"

#include <vector>

#include "core/match_records.h"
#include "core/moderation_records.h"
#include "core/team_records.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(Records, NameHashAndAvatarColour) {
  EXPECT_EQ(nameHash(""), 0);
  EXPECT_EQ(nameHash("abc"), 96354);
  // The pair is 0xD83D, 0xDE00, so the hash takes two steps: 55357 * 31 + 56832 = 1772899. Hashing
  // the four UTF-8 bytes would give another number.
  EXPECT_EQ(nameHash("\xF0\x9F\x98\x80"), 0xD83D * 31 + 0xDE00) << "UTF-16 code units, a surrogate pair here";
  EXPECT_EQ(nameHash("\xE9"), 0xFFFD) << "a malformed byte counts as U+FFFD";
  EXPECT_EQ(nameHash("zzzzzzzzzzzz"), 0x416A2B80) << "wraps at 32 bits (computed independently)";

  // 96354 % 10 is 4, the fifth palette entry; the empty id hashes to 0 and takes the first.
  EXPECT_EQ(avatarColorOf("abc"), "#D97706");
  EXPECT_EQ(avatarColorOf(""), "#4C6EF5");
  // "Aa" hashes to 2112; 2^31 - 2112 more makes -2147483648 once wrapped.
  EXPECT_EQ(nameHash("polygenelubricants"), INT32_MIN);
  // The remainder of 2147483648 by 10 is 8, hence the ninth colour; negating the smallest value
  // within 32 bits would overflow.
  EXPECT_EQ(avatarColorOf("polygenelubricants"), "#7C3AED");
}

TEST(Records, ShownAndSecondaryNames) {
  using O = std::optional<std::string>;
  struct Row {
    O inGame, discord, shown, second;
  } rows[] = {
      {"  Ace  ", "ace#1", "Ace", "ace#1"},
      {"   ", "ace#1", "ace#1", std::nullopt},
      {std::nullopt, "ace#1", "ace#1", std::nullopt},
      {"ace#1 ", "ace#1", "ace#1", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"", "", std::nullopt, std::nullopt},
      {"Ace", std::nullopt, "Ace", std::nullopt},
  };
  // The blank in-game name must not hide the Discord name, and "ace#1 " equals the Discord name
  // once trimmed, so it has no second line. Two empty texts behave like two absent ones.
  for (auto& r : rows) {
    EXPECT_EQ(displayName(r.inGame, r.discord), r.shown);
    EXPECT_EQ(secondaryName(r.inGame, r.discord), r.second);
  }
  Json player = {{"inGameName", " Ace "}, {"discordName", "ace#1"}};
  EXPECT_EQ(displayName(player), "Ace");
  EXPECT_EQ(secondaryName(player), "ace#1");
  EXPECT_EQ(displayName(Json{{"inGameName", 5}, {"discordName", "d"}}), "d") << "a wrong shape reads as absent";
}

TEST(Records, AvatarImageSizes) {
  const std::string cdn = "https://cdn.discordapp.com/avatars/";
  const std::string url = cdn + "1/abc.png";
  // asked is the power of two at or above twice the size: 32 wants 64 and gets it, while 34 wants
  // 68 and moves on to 128.
  struct Row {
    double size;
    int asked;
  } rows[] = {{24, 64}, {26, 64}, {32, 64}, {34, 128}, {40, 128}, {44, 128}, {64, 128},
              {8, 16},  {1, 16},  {0, 16},  {65, 256}, {500, 256}};
  // Sizes below 8 would ask for less than 16 and are raised to it; 65 and 500 both stop at 256,
  // the latter although it wants 1000.
  for (auto& r : rows) EXPECT_EQ(avatarImageUrl(url, r.size, cdn), url + "?size=" + std::to_string(r.asked));
  EXPECT_EQ(avatarImageUrl(url + "?v=2", 24, cdn), url + "?v=2&size=64");
  EXPECT_EQ(avatarImageUrl("https://elsewhere/x.png", 24, cdn), "https://elsewhere/x.png");
  EXPECT_EQ(avatarImageUrl("", 24, cdn), "");
}

TEST(Records, WinRate) {
  struct Row {
    std::optional<int64_t> wins, losses;
    std::string text;
  } rows[] = {{0, 0, "—"},   {std::nullopt, std::nullopt, "—"}, {1, 1, "50%"}, {1, 2, "33%"},
              {2, 1, "67%"}, {1, 7, "13%"}, {3, std::nullopt, "100%"}, {std::nullopt, 4, "0%"}};
  // One win in eight games is 12.5 % and rounds up to 13, and 2 of 3 gives 403 / 6 = 67. One
  // absent count is taken as 0, so 3 wins alone make 100 %; with both absent there are no games
  // and the dash appears.
  for (auto& r : rows) EXPECT_EQ(winRate(r.wins, r.losses), r.text);
}

TEST(Records, SelfPlayerFromMe) {
  // A fixed clock makes the cooldown exact: 90 seconds end at now + 90000.
  const int64_t now = 1'800'000'000'000;
  auto p = toSelfPlayer({{"userId", "abc"},
                         {"discordName", "ace#1"},
                         {"tier", "B+"},
                         {"isGameMaster", true},
                         {"role", "game_master"},
                         {"placementsRemaining", 2},
                         {"queueCooldownSeconds", 90},
                         {"wins", 4},
                         {"losses", "many"}},
                        now);
  EXPECT_EQ(p.id, "abc");
  EXPECT_EQ(p.avatarColor, "#D97706");
  EXPECT_FALSE(p.inGameName);
  EXPECT_FALSE(p.avatarUrl);
  EXPECT_EQ(p.tier, "B+");
  EXPECT_TRUE(p.isGameMaster);
  EXPECT_EQ(p.role, "game_master");
  EXPECT_EQ(p.placementsRemaining, 2);
  EXPECT_EQ(p.cooldownUntil, now + 90000);
  EXPECT_EQ(p.wins, 4);
  EXPECT_FALSE(p.losses) << "a wrong shape reads as absent";
  EXPECT_EQ(p.disputes, 0);
  EXPECT_TRUE(p.live);

  // Zero, null and a number sent as text leave cooldownUntil at 0; without that rule, a zero would
  // turn into a cooldown ending at now.
  for (Json cooldown : {Json(0), Json(nullptr), Json("90")}) {
    Json me = {{"userId", "u"}, {"queueCooldownSeconds", cooldown}};
    EXPECT_EQ(toSelfPlayer(me, now).cooldownUntil, 0) << cooldown;
  }
  auto bare = toSelfPlayer(Json::array(), now);
  EXPECT_EQ(bare.role, "player");
  EXPECT_FALSE(bare.isGameMaster);
  EXPECT_FALSE(bare.tier);
}

TEST(Records, PartyMembersFallBackBySource) {
  // The first member lacks an in-game name, the second has one, and the third is a bare text that
  // toParty has to skip.
  Json party = {{"partyId", "p1"},
                {"members",
                 {{{"userId", "u1"}, {"discordName", "one"}, {"isLeader", true}},
                  {{"userId", "u2"}, {"discordName", "two"}, {"inGameName", "Two"}, {"tier", "C"}},
                  "not a member"}}};
  struct Row {
    PartySource source;
    std::optional<std::string> firstInGameName;
  } rows[] = {{PartySource::SessionLoad, "one"}, {PartySource::PartyUpdated, "one"}, {PartySource::GetParty, std::nullopt}};
  // Just the first member reacts to the source: its Discord name stands in except for GetParty.
  // The second keeps "Two" throughout.
  for (auto& r : rows) {
    auto p = toParty(party, r.source);
    EXPECT_EQ(p.partyId, "p1");
    ASSERT_EQ(p.members.size(), 2u);
    EXPECT_EQ(p.members[0].inGameName, r.firstInGameName);
    EXPECT_TRUE(p.members[0].isLeader);
    EXPECT_EQ(p.members[1].inGameName, "Two");
    EXPECT_EQ(p.members[1].tier, "C");
    // A party member stores a plain number here, so a missing count is 0 rather than none as in
    // RosterPlayer.
    EXPECT_EQ(p.members[1].placementsRemaining, 0);
    EXPECT_EQ(p.members[1].avatarColor, avatarColorOf("u2"));
  }
  // Without an id or a real member list toParty gives up both parts, so an id that was sent does
  // not survive either: the last two answers compare equal to an empty Party.
  for (Json missing : {Json(nullptr), Json{{"members", Json::array()}}, Json{{"partyId", "p"}},
                       Json{{"partyId", "p"}, {"members", "x"}}})
    EXPECT_EQ(toParty(missing, PartySource::PartyUpdated), Party{}) << missing;
}

TEST(Records, MatchRecordNeedsBothRosters) {
  Json member = {{"id", "abc"}, {"discordName", "a"}, {"extra", 1}};
  Json match = {{"id", "m1"},        {"type", "PUG"},       {"region", "eu"},
                {"state", "VETO"},   {"captain1", "abc"},   {"captain2", "x"},
                {"team1Tier", "B"},  {"team2Tier", nullptr}, {"team1", {member}},
                {"team2", {{{"id", "x"}}}}, {"acceptDeadline", "2027-01-01T00:00:00Z"}, {"lobbyCode", "dropped"}};
  auto r = toMatchRecord(match);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, "m1");
  EXPECT_EQ(r->team1Tier, "B");
  // A tier sent as null and a deadline not sent both come out as none; the deadline that was sent
  // stays text.
  EXPECT_FALSE(r->team2Tier);
  EXPECT_EQ(r->acceptDeadline, "2027-01-01T00:00:00Z");
  EXPECT_FALSE(r->partyUpDeadline);
  EXPECT_EQ(r->team1, (std::vector<RosterPlayer>{{.userId = "abc", .discordName = "a"}}));
  EXPECT_EQ(r->team2, (std::vector<RosterPlayer>{{.userId = "x"}}));

  // With the member set to value, or without it when there is none.
  auto without = [&](const char* key, std::optional<Json> value) {
    // Works on a copy, so one altered match does not carry over into the next check.
    Json m = match;
    if (!value)
      m.erase(key);
    else
      m[key] = *value;
    return toMatchRecord(m);
  };
  // An empty, absent or misshapen roster voids the whole record, whichever side it belongs to; a
  // half-filled match is not handed out.
  EXPECT_FALSE(without("team2", Json::array()));
  EXPECT_FALSE(without("team1", std::nullopt));
  EXPECT_FALSE(without("team1", "not a list"));
  EXPECT_FALSE(without("team2", Json::array({"u1", 3, nullptr}))) << "a list without a player is no roster";
  EXPECT_EQ(without("team1", Json::array({7, member}))->team1.size(), 1u) << "an entry that is no player is left out";
  EXPECT_FALSE(toMatchRecord(nullptr));
}

// A roster member is read once where the match arrives: its id sent as `id`, every player field
// with its default when absent or of the wrong shape.
TEST(Records, MatchPlayersFullMissingMisshapenOrJunk) {
  // Designated initialisers have to follow the order of declaration in RosterPlayer, so reordering
  // the fields there breaks this line.
  const RosterPlayer full{.userId = "u1", .discordName = "ace#1", .inGameName = "Ace", .avatarUrl = "https://a/1.png",
                          .tier = "B2", .isGameMaster = true, .placementsRemaining = 3};
  struct Case {
    const char* name;
    Json member;
    RosterPlayer expected;
  } cases[] = {
      {"full",
       {{"id", "u1"}, {"discordName", "ace#1"}, {"inGameName", "Ace"}, {"avatarUrl", "https://a/1.png"}, {"tier", "B2"},
        {"isGameMaster", true}, {"placementsRemaining", 3}, {"isCaptain", true}, {"accepted", false}},
       full},
      {"only the id", {{"id", "u1"}}, {.userId = "u1"}},
      {"nulls", {{"id", "u1"}, {"inGameName", nullptr}, {"avatarUrl", nullptr}, {"tier", nullptr}}, {.userId = "u1"}},
      {"id as userId", {{"userId", "u2"}, {"discordName", "b"}}, {.userId = "u2", .discordName = "b"}},
      {"id before userId", {{"id", "u1"}, {"userId", "u2"}}, {.userId = "u1"}},
      {"wrong types",
       {{"id", 5}, {"discordName", false}, {"inGameName", 1}, {"avatarUrl", Json::object()}, {"tier", Json::array()},
        {"isGameMaster", "yes"}, {"placementsRemaining", "3"}},
       {}},
      {"a fraction of a placement", {{"id", "u1"}, {"placementsRemaining", 1.5}}, {.userId = "u1"}},
      {"not an object", Json("u1"), {}},
      {"null", Json(), {}},
  };
  // toMatchPlayer reads userId first and lets id replace it, which is why "id before userId"
  // expects u1. In the row of wrong types id is a number and no userId is there, so the whole
  // record equals a default one. 1.5 is not rounded: it reads as absent. Comparing whole records
  // also catches a field filled by mistake.
  for (const Case& c : cases) EXPECT_EQ(toMatchPlayer(c.member), c.expected) << c.name;
}

TEST(Records, HistoryRows) {
  // Row a has both dates and must take resolvedAt. Row b has a null resolvedAt, so createdAt dates
  // it. Row c has neither date nor result, and row d lacks a state.
  Json list = {
      {{"matchId", "a"}, {"result", "TEAM2"}, {"team", 2}, {"state", "COMPLETED"}, {"resolvedAt", "2027-01-01T00:00:00Z"},
       {"createdAt", "2026-12-31T23:00:00Z"}, {"region", "eu"}, {"type", "PUG"}},
      {{"matchId", "b"}, {"result", "TEAM1"}, {"team", 2}, {"state", "DISPUTED"}, {"resolvedAt", nullptr},
       {"createdAt", "2026-12-31T23:00:00.250+01:00"}},
      {{"matchId", "c"}, {"result", nullptr}, {"team", 1}, {"state", "VOIDED"}},
      {{"matchId", "d"}, {"result", "TEAM1"}, {"team", 1}},
  };
  auto rows = toHistoryRows(list);
  ASSERT_EQ(rows.size(), 4u);
  // Result TEAM2 with team 2 is a win, since neither side of the comparison is team 1. The time is
  // 20819 days after the epoch, in milliseconds.
  EXPECT_EQ(rows[0], (HistoryRow{"a", 1798761600000, "eu", "PUG", "win", "completed", true}));
  EXPECT_EQ(rows[1].result, "loss");
  EXPECT_EQ(rows[1].state, "in dispute");
  // 23:00 at +01:00 is 22:00 UTC, so an hour is taken off, and .250 adds 250 ms.
  EXPECT_EQ(rows[1].ts, 1798758000000 - 3600000 + 250) << "dated by createdAt";
  EXPECT_EQ(rows[2].result, "—");
  EXPECT_EQ(rows[2].state, "completed");
  EXPECT_FALSE(rows[2].ts);
  EXPECT_EQ(rows[3].result, "win");
  EXPECT_TRUE(toHistoryRows(nullptr).empty());
  EXPECT_TRUE(toHistoryRows(Json::object()).empty());
}

TEST(Records, DateTimeText) {
  EXPECT_EQ(parseDateTime("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(parseDateTime("1970-01-01"), 0);
  EXPECT_EQ(parseDateTime("1970-01-01T01:00:00+01:00"), 0);
  EXPECT_EQ(parseDateTime("1970-01-01T00:00:01.5Z"), 1500);
  // The bad texts stop at different places: no digits, month 13, nothing after T, no digits after
  // T, and letters left over after a complete time and zone.
  for (const char* bad : {"", "yesterday", "1970-13-01", "1970-01-01T", "1970-01-01Tx", "1970-01-01T00:00Zjunk"})
    EXPECT_FALSE(parseDateTime(bad)) << bad;
}

// ---- The records of the match room, teams, scrims and the moderation console ----


namespace {

// Answers every reader must survive: they give the record's defaults, never throw.
const std::vector<Json> kJunk = {Json(), Json(7), Json("text"), Json::array({1, 2}), Json::object(),
                                 Json{{"team", "x"}, {"teams", 3}, {"users", {1}}, {"entries", "no"}}};

}  // namespace

TEST(Records, JunkAnswersGiveEmptyRecords) {
  // The last junk value has member names that readers look for but the wrong kind of value under
  // them, which an empty object does not cover.
  for (const Json& j : kJunk) {
    SCOPED_TRACE(j.dump());
    MyTeamState state = toMyTeamState(j);
    EXPECT_FALSE(state.team);
    EXPECT_EQ(state.role, "");
    EXPECT_TRUE(state.applications.empty());
    EXPECT_FALSE(state.myApplicationTeamId);
    EXPECT_TRUE(toTeamListings(j).empty());
    EXPECT_EQ(toScrimBoardState(j), ScrimBoardState{});
    EXPECT_TRUE(toReportedPlayers(j).empty());
    EXPECT_TRUE(toModeratedUsers(j).empty());
    EXPECT_TRUE(toModerationEntries(j).empty());
    EXPECT_TRUE(toAuditEntries(j).empty());
    EXPECT_TRUE(toDisputes(j).empty());
    // These three split differently from the list readers: an object, even an empty one, gives a
    // record of defaults, and what is not an object gives none. The two objects in kJunk therefore
    // have to yield a value.
    EXPECT_EQ(toTeam(j).has_value(), j.is_object());
    EXPECT_EQ(toRoomMatch(j).has_value(), j.is_object());
    EXPECT_EQ(toVetoState(j).has_value(), j.is_object());
  }
}

TEST(Records, TeamStateFullAndWithFieldsMissingOrMisshapen) {
  Json full = {{"team",
                {{"id", "t1"},
                 {"tag", "ACE"},
                 {"name", "Aces"},
                 {"region", "eu"},
                 {"note", "Evenings"},
                 {"applicationsOpen", true},
                 {"members",
                  {{{"userId", "u1"}, {"discordName", "d1"}, {"inGameName", "One"}, {"isStarter", true},
                    {"role", "captain"}, {"tier", "B"}, {"placementsRemaining", 0}, {"isGameMaster", true}},
                   {{"userId", "u2"}, {"discordName", "d2"}},
                   "not a member"}}}},
               {"role", "captain"},
               {"applications", {{{"id", "a1"}, {"userId", "u3"}, {"discordName", "d3"}, {"note", ""}}}},
               {"myApplication", {{"teamId", "t9"}}}};
  MyTeamState s = toMyTeamState(full);
  ASSERT_TRUE(s.team);
  EXPECT_EQ(s.team->name, "Aces");
  EXPECT_EQ(s.team->note, "Evenings");
  EXPECT_TRUE(s.team->applicationsOpen);
  ASSERT_EQ(s.team->members.size(), 2u) << "an entry that is no object is left out";
  EXPECT_EQ(s.team->starters(), 1u);
  EXPECT_EQ(s.team->members[0].role, "captain");
  EXPECT_TRUE(s.team->members[0].isGameMaster);
  // The 0 that was sent stays distinct from the none of the second member.
  EXPECT_EQ(s.team->members[0].placementsRemaining, 0);
  EXPECT_EQ(s.team->members[1].role, "member") << "a member without a role is a member";
  EXPECT_FALSE(s.team->members[1].isStarter);
  EXPECT_FALSE(s.team->members[1].tier);
  EXPECT_FALSE(s.team->members[1].placementsRemaining);
  EXPECT_TRUE(s.captain());
  EXPECT_TRUE(s.manager());
  ASSERT_EQ(s.applications.size(), 1u);
  EXPECT_EQ(s.applications[0].id, "a1");
  EXPECT_FALSE(s.applications[0].note) << "an empty note is no note";
  EXPECT_EQ(s.myApplicationTeamId, "t9");

  // Starts from the full answer and spoils single fields, so a default found below can come from
  // nothing but the spoiled field.
  Json wrong = full;
  wrong["team"]["name"] = 5;
  wrong["team"]["applicationsOpen"] = "yes";
  wrong["team"]["members"] = "many";
  wrong["team"]["note"] = "";
  wrong["role"] = nullptr;
  wrong["applications"] = Json::object();
  wrong["myApplication"] = "t9";
  s = toMyTeamState(wrong);
  ASSERT_TRUE(s.team);
  EXPECT_EQ(s.team->name, "");
  EXPECT_FALSE(s.team->applicationsOpen);
  EXPECT_TRUE(s.team->members.empty());
  EXPECT_FALSE(s.team->note);
  EXPECT_EQ(s.role, "");
  EXPECT_FALSE(s.manager());
  EXPECT_TRUE(s.applications.empty());
  EXPECT_FALSE(s.myApplicationTeamId);

  // A role without a team means nothing.
  EXPECT_EQ(toMyTeamState(Json{{"team", nullptr}, {"role", "captain"}}).role, "");
}

TEST(Records, ListingsAndTheScrimBoard) {
  auto teams = toTeamListings(Json{{"teams",
                                    {{{"id", "t1"}, {"tag", "A"}, {"name", "Aces"}, {"region", "eu"}, {"memberCount", 4},
                                      {"tier", "B"}, {"applicationsOpen", true}},
                                     {{"id", "t2"}, {"memberCount", 2.5}, {"tier", 3}}}}});
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].memberCount, 4);
  EXPECT_EQ(teams[0].tier, "B");
  EXPECT_TRUE(teams[0].applicationsOpen);
  EXPECT_EQ(teams[1].memberCount, 0) << "a fraction is no count";
  EXPECT_FALSE(teams[1].tier);
  EXPECT_EQ(teams[1].name, "");

  ScrimBoardState board = toScrimBoardState(Json{
      {"listings", {{{"id", "l1"}, {"name", "Aces"}, {"region", "na"}, {"mapId", nullptr}, {"requested", true}}, 4}},
      {"myListing", {{"region", "eu"}, {"mapId", "m2"}, {"note", "Bo3"}}},
      {"incoming", {{{"id", "r1"}, {"tag", "B"}, {"name", "Bees"}, {"tier", nullptr}}}}});
  ASSERT_EQ(board.listings.size(), 1u);
  EXPECT_TRUE(board.listings[0].requested);
  EXPECT_FALSE(board.listings[0].mapId);
  ASSERT_TRUE(board.myListing);
  EXPECT_EQ(board.myListing->region, "eu");
  EXPECT_EQ(board.myListing->mapId, "m2");
  ASSERT_EQ(board.incoming.size(), 1u);
  // Compared as a whole in the order id, tag, name, tier, so a null tier has to be none and not
  // empty text.
  EXPECT_EQ(board.incoming[0], (ScrimRequest{"r1", "B", "Bees", std::nullopt}));
  EXPECT_FALSE(toScrimBoardState(Json{{"myListing", nullptr}}).myListing);
}

TEST(Records, PendingLineupFromTheScrimBoard) {
  const Json roster = Json::array({Json{{"userId", "u1"}, {"discordName", "one"}, {"isStarter", true}, {"tier", "B"}},
                                   Json{{"userId", "u2"}, {"isStarter", "yes"}, {"placementsRemaining", 3}}, "junk"});
  const Json full = {{"pendingLineup",
                      {{"requestId", "r7"},
                       {"opponentTag", "ACE"},
                       {"confirmDeadline", "2026-01-01T00:00:30Z"},
                       {"roster", roster}}}};
  auto l = toPendingLineup(full);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->requestId, "r7");
  EXPECT_EQ(l->opponentTag, "ACE");
  // The lineup's deadline is parsed while reading, in contrast to the text deadlines of
  // MatchRecord.
  EXPECT_EQ(l->confirmDeadline, parseDateTime("2026-01-01T00:00:30Z"));
  ASSERT_EQ(l->roster.size(), 2u) << "an entry that is no object is left out";
  EXPECT_TRUE(l->roster[0].isStarter);
  EXPECT_EQ(l->roster[0].tier, "B");
  EXPECT_FALSE(l->roster[1].isStarter) << "a starter flag of the wrong type is no starter";
  EXPECT_EQ(l->roster[1].placementsRemaining, 3);

  // Fields missing or misshapen take their defaults; no object at all is no lineup.
  struct Case {
    Json board;
    std::optional<PendingLineup> want;
  };
  const Case cases[] = {
      {Json{{"pendingLineup", Json::object()}}, PendingLineup{}},
      {Json{{"pendingLineup", {{"requestId", 7}, {"opponentTag", nullptr}, {"roster", "x"}, {"confirmDeadline", "soon"}}}},
       PendingLineup{}},
      {Json{{"pendingLineup", {{"confirmDeadline", 30}}}}, PendingLineup{}},
      {Json{{"pendingLineup", nullptr}}, std::nullopt},
      {Json{{"pendingLineup", {1, 2}}}, std::nullopt},
      {Json{{"listings", Json::array()}}, std::nullopt},
      {Json("junk"), std::nullopt},
      {Json(), std::nullopt},
  };
  // An empty object under pendingLineup is a lineup with defaults, while null, an array or a
  // missing key is none. The text "soon" and the number 30 give no deadline but do not cost the
  // lineup.
  for (const Case& c : cases) EXPECT_EQ(toPendingLineup(c.board), c.want) << c.board.dump();
}

TEST(Records, ModerationRecords) {
  auto reported = toReportedPlayers(Json{
      {"players",
       {{{"userId", "p1"},
         {"discordName", "d1"},
         {"openCount", 3},
         {"reports",
          {{{"id", "r1"}, {"reason", "Toxic\nAgain"}, {"reporter", {{"inGameName", ""}, {"discordName", "rep"}}},
            {"updatedAt", "2026-01-01T00:00:00Z"}, {"status", "dismissed"}, {"reviewNote", ""}},
           {{"id", "r2"}, {"reporter", "nobody"}}}}},
        {{"userId", "p2"}, {"openCount", "3"}, {"reports", nullptr}}}}});
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].openCount, 3);
  ASSERT_EQ(reported[0].reports.size(), 2u);
  EXPECT_EQ(reported[0].reports[0].reporterName, "rep") << "an empty in-game name falls back to the Discord name";
  EXPECT_EQ(reported[0].reports[0].status, "dismissed");
  EXPECT_FALSE(reported[0].reports[0].reviewNote);
  EXPECT_EQ(reported[0].reports[1].status, "open") << "a report without a status is open";
  // The reporter is a text here and not an object, so there is no name to take from it.
  EXPECT_EQ(reported[0].reports[1].reporterName, "");
  EXPECT_EQ(reported[1].openCount, 0);
  EXPECT_TRUE(reported[1].reports.empty());
  // A reported player is passed where RosterPlayer is expected, and profileJson writes its userId
  // under both keys.
  EXPECT_EQ(profileJson(reported[0])["id"], "p1") << "a profile opens by `id`";

  auto users = toModeratedUsers(Json{{"users",
                                      {{{"userId", "u1"}, {"discordId", "42"}, {"role", "game_master"},
                                        {"bannedUntil", "2030-01-01T00:00:00Z"}, {"recentMissedAccepts", 2}},
                                       {{"userId", "u2"}, {"role", 1}, {"recentMissedAccepts", "2"}}}}});
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].role, "game_master");
  EXPECT_EQ(users[0].recentMissedAccepts, 2);
  EXPECT_EQ(users[0].bannedUntil, "2030-01-01T00:00:00Z");
  EXPECT_EQ(users[1].role, "player") << "an account without a readable role is a player";
  EXPECT_EQ(users[1].recentMissedAccepts, 0);
  EXPECT_FALSE(users[1].bannedUntil);

  auto entries = toModerationEntries(Json{{"entries",
                                           {{{"id", "e1"}, {"eventType", "user.suspended"}, {"createdAt", "junk"},
                                             {"payload", {{"reason", ""}, {"note", "why"}}}},
                                            {{"id", "e2"}, {"payload", {{"reason", "cheating"}}},
                                             {"createdAt", "2026-01-01T00:00:00Z"}},
                                            {{"id", "e3"}, {"payload", 5}}}}});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].why, "why") << "an empty reason gives way to the note";
  EXPECT_FALSE(entries[0].createdAt);
  EXPECT_EQ(entries[1].why, "cheating");
  EXPECT_TRUE(entries[1].createdAt);
  // A payload that is no object has neither reason nor note to offer.
  EXPECT_FALSE(entries[2].why);

  auto audit = toAuditEntries(Json{{"entries",
                                    {{{"id", "a1"}, {"eventType", "match.voided"}, {"payload", {{"reason", "\xFF"}}}},
                                     {{"id", "a2"}, {"actorName", 3}}}}});
  ASSERT_EQ(audit.size(), 2u);
  // The payload is kept as JSON text. The byte FF is not valid UTF-8, so it comes out as U+FFFD,
  // the three bytes EF BF BD.
  EXPECT_EQ(audit[0].payload, "{\"reason\":\"\xEF\xBF\xBD\"}") << "invalid text is replaced, not thrown on";
  EXPECT_EQ(audit[1].payload, "");
  EXPECT_FALSE(audit[1].actorName);

  auto disputes = toDisputes(Json::array(
      {{{"disputeId", "d1"}, {"matchId", "m1"}, {"playedAt", "2026-01-01T00:00:00Z"},
        {"reports",
         {{{"reportingTeam", 2}, {"claimedWinner", "TEAM2"}, {"inGameName", "Two"}},
          {{"reportingTeam", 2}, {"claimedWinner", "TEAM1"}},
          {{"reportingTeam", "1"}, {"claimedWinner", "TEAM1"}}}}}}));
  ASSERT_EQ(disputes.size(), 1u);
  EXPECT_TRUE(disputes[0].playedAt);
  EXPECT_FALSE(disputes[0].openedAt);
  EXPECT_FALSE(disputes[0].team1Claim) << "a side given as text is no side";
  ASSERT_TRUE(disputes[0].team2Claim);
  EXPECT_EQ(disputes[0].team2Claim->claimedWinner, "TEAM2") << "the first report of a side counts";
  EXPECT_EQ(disputes[0].team2Claim->inGameName, "Two");
}

TEST(Records, RoomMatchAndVeto) {
  // This reader is looser than toMatchRecord: team2 is no list here, and still there is a match,
  // with an empty side.
  auto m = toRoomMatch(Json{{"state", "PARTY_UP"}, {"lobbyCode", "ABC"}, {"myReport", "TEAM2"}, {"result", "TEAM9"},
                            {"team1", {{{"id", "u1"}}, 3}}, {"team2", "none"}, {"mapId", 4}});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->myReport, Winner::Team2);
  EXPECT_EQ(m->result, Winner::None);
  EXPECT_EQ(m->team1.size(), 1u);
  EXPECT_TRUE(m->team2.empty());
  EXPECT_FALSE(m->mapId);

  auto v = toVetoState(Json{{"stepNo", 0},
                            {"team", 2},
                            {"action", "SIDE"},
                            {"deadline", "2026-01-01T00:00:10Z"},
                            {"choices", {"attack", 3, "defence"}},
                            {"votes", {{{"userId", "u1"}, {"value", "attack"}}}},
                            {"history", {{{"action", "BAN"}, {"value", "m1"}}, {{"action", "SIDE"}, {"value", "defence"}}}}});
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->running());
  EXPECT_EQ(v->stepNo, 0) << "step 0 is a running step";
  EXPECT_EQ(v->team, 2);
  EXPECT_TRUE(v->sideStep());
  // The 3 among the choices is no text and is left out; the order of the rest is kept.
  EXPECT_EQ(v->choices, (std::vector<std::string>{"attack", "defence"}));
  ASSERT_EQ(v->votes.size(), 1u);
  EXPECT_EQ(v->deadline, parseDateTime("2026-01-01T00:00:10Z"));
  // The side comes from the SIDE entry of the history, as this answer has no startingSide; the
  // first case below has that field and no history.
  EXPECT_EQ(v->chosenSide(), "defence") << "the decided side step names the side";

  struct Case {
    Json veto;
    bool running;
    int team;
    std::optional<std::string> side;
  } cases[] = {
      {Json{{"stepNo", nullptr}, {"mapId", "m3"}, {"startingSide", "attack"}}, false, 0, "attack"},
      {Json{{"stepNo", "1"}, {"team", 3}}, false, 0, std::nullopt},
      {Json{{"stepNo", 2.0}, {"team", 1}, {"deadline", "soon"}}, true, 1, std::nullopt},
  };
  // 2.0 is a whole number and counts as a step, while "1" is text and does not run. Team 3 is
  // outside 1 and 2 and becomes 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.veto.dump());
    auto got = toVetoState(c.veto);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->running(), c.running);
    EXPECT_EQ(got->team, c.team);
    EXPECT_EQ(got->chosenSide(), c.side);
    EXPECT_FALSE(got->deadline);
  }
}

TEST(Records, RoomPhaseFromAnAnswerOrAPushedState) {
  // The three answers differ in one point each: a lobby code, an empty lobby code, and a report
  // already made. A null answer stands for a state that was pushed without one.
  RoomMatch coded, bare, reported;
  coded.lobbyCode = "ABC";
  bare.lobbyCode = "";
  reported.myReport = Winner::Team1;
  using P = std::optional<RoomPhase>;
  struct Case {
    const char* state;
    const RoomMatch* answer;
    P phase;
  } cases[] = {
      {"VETO", nullptr, RoomPhase::Veto},          {"VETO", &bare, RoomPhase::Veto},
      {"PARTY_UP", &coded, RoomPhase::Party},      {"PARTY_UP", &bare, RoomPhase::Lobby},
      {"PARTY_UP", nullptr, RoomPhase::Lobby},     {"LIVE", nullptr, RoomPhase::Live},
      {"DISPUTED", nullptr, RoomPhase::Dispute},   {"REPORTED", &reported, RoomPhase::Reported},
      {"REPORTED", &bare, RoomPhase::Live},        {"REPORTED", nullptr, std::nullopt},
      {"COMPLETED", &bare, RoomPhase::Completed},  {"COMPLETED", nullptr, std::nullopt},
      {"SOMETHING", &bare, std::nullopt},          {"", nullptr, std::nullopt},
  };
  // PARTY_UP needs a non-empty lobby code to be the party phase; otherwise it is the lobby.
  // REPORTED depends on myReport: with one it is Reported, without one still Live, and with no
  // answer to look into it is none. COMPLETED also needs an answer, whereas VETO, LIVE and
  // DISPUTED give a phase from the state alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.answer ? " (answer)" : " (pushed)"));
    EXPECT_EQ(phaseOf(c.state, c.answer), c.phase);
  }
  // STREQ compares the characters; EXPECT_EQ on C strings would compare pointers.
  EXPECT_STREQ(phaseName(RoomPhase::Dispute), "dispute");
}
