#include "core/records.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(Records, NameHashAndAvatarColour) {
  EXPECT_EQ(nameHash(""), 0);
  EXPECT_EQ(nameHash("abc"), 96354);
  EXPECT_EQ(nameHash("\xF0\x9F\x98\x80"), 0xD83D * 31 + 0xDE00) << "UTF-16 code units, a surrogate pair here";
  EXPECT_EQ(nameHash("\xE9"), 0xFFFD) << "a malformed byte counts as U+FFFD";
  EXPECT_EQ(nameHash("zzzzzzzzzzzz"), 0x416A2B80) << "wraps at 32 bits (computed independently)";

  EXPECT_EQ(avatarColorOf("abc"), "#D97706");
  EXPECT_EQ(avatarColorOf(""), "#4C6EF5");
  // "Aa" hashes to 2112; 2^31 - 2112 more makes -2147483648 once wrapped.
  EXPECT_EQ(nameHash("polygenelubricants"), INT32_MIN);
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
  struct Row {
    double size;
    int asked;
  } rows[] = {{24, 64}, {26, 64}, {32, 64}, {34, 128}, {40, 128}, {44, 128}, {64, 128},
              {8, 16},  {1, 16},  {0, 16},  {65, 256}, {500, 256}};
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
  for (auto& r : rows) EXPECT_EQ(winRate(r.wins, r.losses), r.text);
}

TEST(Records, SelfPlayerFromMe) {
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
  Json party = {{"partyId", "p1"},
                {"members",
                 {{{"userId", "u1"}, {"discordName", "one"}, {"isLeader", true}},
                  {{"userId", "u2"}, {"discordName", "two"}, {"inGameName", "Two"}, {"tier", "C"}},
                  "not a member"}}};
  struct Row {
    PartySource source;
    std::optional<std::string> firstInGameName;
  } rows[] = {{PartySource::SessionLoad, "one"}, {PartySource::PartyUpdated, "one"}, {PartySource::GetParty, std::nullopt}};
  for (auto& r : rows) {
    auto p = toParty(party, r.source);
    EXPECT_EQ(p.partyId, "p1");
    ASSERT_EQ(p.members.size(), 2u);
    EXPECT_EQ(p.members[0].inGameName, r.firstInGameName);
    EXPECT_TRUE(p.members[0].isLeader);
    EXPECT_EQ(p.members[1].inGameName, "Two");
    EXPECT_EQ(p.members[1].tier, "C");
    EXPECT_EQ(p.members[1].placementsRemaining, 0);
    EXPECT_EQ(p.members[1].avatarColor, avatarColorOf("u2"));
  }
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
  EXPECT_FALSE(r->team2Tier);
  EXPECT_EQ(r->acceptDeadline, "2027-01-01T00:00:00Z");
  EXPECT_FALSE(r->partyUpDeadline);
  Json expected = member;
  expected["avatarColor"] = "#D97706";
  EXPECT_EQ(r->team1.at(0), expected) << "members are copied whole";

  auto without = [&](const char* key, Json value) {
    Json m = match;
    if (value.is_discarded())
      m.erase(key);
    else
      m[key] = value;
    return toMatchRecord(m);
  };
  EXPECT_FALSE(without("team2", Json::array()));
  EXPECT_FALSE(without("team1", Json(Json::value_t::discarded)));
  EXPECT_FALSE(without("team1", "not a list"));
  EXPECT_FALSE(toMatchRecord(nullptr));
}

TEST(Records, HistoryRows) {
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
  EXPECT_EQ(rows[0], (HistoryRow{"a", 1798761600000, "eu", "PUG", "win", "completed", true}));
  EXPECT_EQ(rows[1].result, "loss");
  EXPECT_EQ(rows[1].state, "in dispute");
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
  for (const char* bad : {"", "yesterday", "1970-13-01", "1970-01-01T", "1970-01-01Tx", "1970-01-01T00:00Zjunk"})
    EXPECT_FALSE(parseDateTime(bad)) << bad;
}
