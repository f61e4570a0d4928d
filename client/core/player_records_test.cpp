/*
 * Checks the JSON readers for player records, match events and chat lines, by comparing whole
 * records wherever possible so that a stray value in any field shows up. Most tests put a full
 * entry next to thin and misshapen ones in the same answer, which also shows that a bad entry does
 * not disturb its neighbours. One shared set of junk values is run through nearly all the readers.
 * The tests keep no state between them and can run in any order.
 */
#include "core/player_records.h"

#include <gtest/gtest.h>

#include "core/play_records.h"

using namespace mv;

namespace {

// Covers null, a number, a string, an array, an empty object, and an object that uses the real key
// names with values of the wrong shape. The last one gets past the key lookup and so tests the
// type checks behind it. The braces around 1 under "players" make an array holding a number, so
// there the list is valid and its entry is not.
const std::vector<Json> kJunk = {Json(), Json(7), Json("text"), Json::array({1, 2}), Json::object(),
                                 Json{{"rows", "x"}, {"bans", 3}, {"players", {1}}, {"report", "no"}, {"total", "9"}}};

}  // namespace

// Comparing with a default-constructed record also pins the defaults in the headers: changing one
// there without changing its reader fails here.
TEST(PlayerRecords, JunkAnswersGiveEmptyRecords) {
  for (const Json& j : kJunk) {
    // Adds the current junk value to any failure message, since the expectations in the loop do
    // not say which value they ran on.
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(toLadderPage(j), LadderPage{});
    EXPECT_TRUE(toBanEntries(j).empty());
    EXPECT_EQ(toPlayerProfile(j), PlayerProfile{});
    EXPECT_FALSE(heldReportReason(j));
    EXPECT_TRUE(toOnlinePlayers(j).empty());
    EXPECT_EQ(toMatchEvent(j), MatchEvent{});
  }
}

TEST(PlayerRecords, LadderPageFullMissingAndMisshapen) {
  LadderPage page = toLadderPage(Json{
      {"rows",
       {{{"userId", "u1"}, {"position", 1}, {"discordName", "ace#1"}, {"inGameName", "Ace"}, {"avatarUrl", "a.png"},
         {"isGameMaster", true}, {"teamTag", "ACE"}, {"tier", "S1"}, {"wins", 9}, {"losses", 1}},
        {{"userId", "u2"}},
        {{"userId", 5}, {"position", "2"}, {"wins", 1.5}, {"isGameMaster", "yes"}, {"inGameName", nullptr}},
        "not a row"}},
      {"total", 120},
      {"myPosition", nullptr}});
  // Has to be an ASSERT: the lines below index rows, and going on with fewer than three would read
  // past the end.
  ASSERT_EQ(page.rows.size(), 3u) << "an entry that is no object is left out";
  const LadderEntry& full = page.rows[0];
  EXPECT_EQ(full.userId, "u1");
  EXPECT_EQ(full.position, 1);
  EXPECT_EQ(full.inGameName, "Ace");
  EXPECT_EQ(full.avatarUrl, "a.png");
  EXPECT_TRUE(full.isGameMaster);
  EXPECT_EQ(full.teamTag, "ACE");
  EXPECT_EQ(full.tier, "S1");
  EXPECT_EQ(full.wins, 9);
  EXPECT_EQ(full.losses, 1);
  EXPECT_EQ(page.rows[1], (LadderEntry{RosterPlayer{.userId = "u2"}})) << "missing fields take their defaults";
  // The third row holds a number as userId, text as position, a fraction as wins, text as a flag
  // and a null name. Equality with a default entry shows that 1.5 wins gives 0, not 1, and that
  // "2" is not converted to a number.
  EXPECT_EQ(page.rows[2], LadderEntry{}) << "fields of the wrong shape read as absent";
  EXPECT_EQ(page.total, 120);
  // A null position must stay none, because 0 would look like a real value. The next check shows
  // that a number does get through, even in an answer without rows.
  EXPECT_FALSE(page.myPosition);
  EXPECT_EQ(toLadderPage(Json{{"myPosition", 4}}).myPosition, 4);
}

TEST(PlayerRecords, BanEntriesKeepTheirPlaceAndReadEachField) {
  // Four entries for the ways a key can come about: a text id, a numeric id, no id, and an entry
  // that is not even an object. The second also has empty texts and an unreadable date.
  auto bans = toBanEntries(Json{
      {"bans",
       {{{"id", "b1"}, {"active", true}, {"inGameName", "Vex"}, {"discordName", "vex#9"}, {"reason", "griefing"},
         {"at", "2027-01-15T08:00:00Z"}, {"hours", 24}, {"byName", "gm"}},
        {{"id", 7}, {"inGameName", ""}, {"discordName", "kite#1"}, {"reason", ""}, {"at", "soon"}, {"hours", nullptr}},
        {{"active", "yes"}, {"inGameName", 3}},
        "junk"}}});
  // This differs from the ladder, where an entry that is no object is dropped; here it becomes a
  // record with nothing but a key.
  ASSERT_EQ(bans.size(), 4u) << "every entry keeps its place, junk included";
  EXPECT_EQ(bans[0], (BanEntry{.key = "b1",
                               .active = true,
                               .name = "Vex",
                               .reason = "griefing",
                               .at = parseDateTime("2027-01-15T08:00:00Z"),
                               .hours = 24,
                               .byName = "gm"}));
  EXPECT_EQ(bans[1].key, "7") << "a numeric id is its text";
  EXPECT_EQ(bans[1].name, "kite#1") << "an empty in-game name falls back to the Discord name";
  EXPECT_EQ(bans[1].reason, "");
  EXPECT_FALSE(bans[1].at) << "a date that cannot be read is none";
  EXPECT_EQ(bans[1].hours, 0);
  // The two entries before it have ids, yet the key is "#2" and not "#0": the number counts places
  // in the list, not entries lacking an id.
  EXPECT_EQ(bans[2], (BanEntry{.key = "#2"})) << "no id: the position; misshapen fields read as absent";
  EXPECT_EQ(bans[3], (BanEntry{.key = "#3"}));
}

TEST(PlayerRecords, ProfileOverlaysTheOpeningFieldByField) {
  // The opening goes through the same reader with an empty base, so this call also covers the
  // overlay onto nothing.
  const PlayerProfile opening = toPlayerProfile(Json{
      {"id", "u9"}, {"discordName", "vex#9"}, {"avatarColor", "#4C6EF5"}, {"tier", "A1"}, {"position", 12}, {"wins", 3}});
  EXPECT_EQ(opening.id, "u9");
  EXPECT_EQ(opening.avatarColor, "#4C6EF5");

  struct Case {
    const char* what;
    Json profile;
    PlayerProfile shown;
  };
  // Each expected record begins as a copy of the opening and changes only what its case should
  // change. A reader that touched another field would then fail the comparison.
  PlayerProfile same = opening;
  PlayerProfile nulled = opening;
  nulled.tier.reset();
  nulled.position.reset();
  PlayerProfile misshapen = opening;
  misshapen.wins.reset();
  misshapen.discordName.reset();
  PlayerProfile full = opening;
  full.inGameName = "Vex";
  full.isGameMaster = true;
  full.peakTier = "S3";
  full.gamesPlayed = 40;
  full.disputesInvolved = 2;
  // Zero is not the same as none in an optional field, so this shows that a count of 0 sent by the
  // service is kept.
  full.missedAccepts = 0;
  full.longestWinStreak = 7;
  full.team = ProfileTeam{"t1", "ACE", "Aces", "captain"};
  const Case cases[] = {
      {"fields it does not name keep the opening's", Json::object(), same},
      {"a null replaces the opening's value", Json{{"tier", nullptr}, {"position", nullptr}}, nulled},
      {"a value of the wrong shape empties the field", Json{{"wins", "3"}, {"discordName", 9}}, misshapen},
      {"the service's own fields",
       Json{{"inGameName", "Vex"}, {"isGameMaster", true}, {"peakTier", "S3"}, {"gamesPlayed", 40},
            {"disputesInvolved", 2}, {"missedAccepts", 0}, {"longestWinStreak", 7},
            {"team", {{"id", "t1"}, {"tag", "ACE"}, {"name", "Aces"}, {"role", "captain"}}}},
       full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(toPlayerProfile(c.profile, opening), c.shown);
  }
  // These two mark the line between no team and an empty one: text under the key gives none, while
  // an object with only a misshapen id still gives a team.
  EXPECT_FALSE(toPlayerProfile(Json{{"team", "ACE"}}).team) << "a team that is no object is none";
  EXPECT_EQ(toPlayerProfile(Json{{"team", {{"id", 4}}}}).team, ProfileTeam{}) << "its misshapen fields read as empty";
}

TEST(PlayerRecords, HeldAndStoredReports) {
  EXPECT_EQ(heldReportReason(Json{{"report", {{"reason", "smurfing"}}}}), "smurfing");
  EXPECT_EQ(heldReportReason(Json{{"report", {{"reason", 5}}}}), "") << "held, though its text cannot be read";
  EXPECT_FALSE(heldReportReason(Json{{"report", nullptr}}));
  EXPECT_EQ(storedReportReason(Json{{"reason", "stored"}}, "sent"), "stored");
  // A default-constructed Json is null, hence no object, which is the one condition for falling
  // back to the sent text.
  EXPECT_EQ(storedReportReason(Json(), "sent"), "sent") << "a body without a record still holds the text sent";
}

TEST(PlayerRecords, OnlinePlayers) {
  // Both players carry "id" and no "userId", so the expected userId values come from the fallback.
  // The bare 7 at the end must not count as a player.
  auto players = toOnlinePlayers(Json{
      {"players",
       {{{"id", "u1"}, {"discordName", "ace#1"}, {"inGameName", "Ace"}, {"tier", "B2"}, {"placementsRemaining", 0},
         {"isGameMaster", true}, {"unavailable", "In a match"}},
        {{"id", "u2"}, {"placementsRemaining", "3"}, {"unavailable", nullptr}, {"tier", 4}},
        7}}});
  ASSERT_EQ(players.size(), 2u);
  RosterPlayer ace{.userId = "u1", .discordName = "ace#1", .inGameName = "Ace", .tier = "B2", .isGameMaster = true,
                   .placementsRemaining = 0};
  EXPECT_EQ(players[0], (OnlinePlayer{ace, "In a match"}));
  // The null reason has to read as none: an empty string in its place would make the optional hold
  // a value and break the equality.
  EXPECT_EQ(players[1], (OnlinePlayer{RosterPlayer{.userId = "u2"}, std::nullopt})) << "misshapen fields read as absent";
}

// Each event carries only the fields its check needs, since the reader does not look at the type
// to decide what to read.
TEST(PlayerRecords, MatchEvents) {
  MatchEvent resolved = toMatchEvent(Json{{"type", "match.resolved"}, {"matchId", "m1"}, {"result", "TEAM2"},
                                          {"tierBefore", "B1"}, {"tierAfter", "A3"}, {"placementsRemaining", 2}});
  EXPECT_EQ(resolved.type, "match.resolved");
  EXPECT_EQ(resolved.matchId, "m1");
  EXPECT_EQ(resolved.result, Winner::Team2);
  EXPECT_EQ(resolved.tierBefore, "B1");
  EXPECT_EQ(resolved.tierAfter, "A3");
  EXPECT_EQ(resolved.placementsRemaining, 2);

  MatchEvent lobby = toMatchEvent(Json{{"type", "match.lobby"}, {"matchId", 3}, {"code", "XYZ"}, {"hostId", "u4"}});
  EXPECT_FALSE(lobby.matchId) << "an id of the wrong shape names no match";
  EXPECT_EQ(lobby.code, "XYZ");
  EXPECT_EQ(lobby.hostId, "u4");

  EXPECT_EQ(toMatchEvent(Json{{"accepted", 7}}).accepted, 7);
  EXPECT_FALSE(toMatchEvent(Json{{"accepted", 2.5}}).accepted) << "a fraction is no count";
  // One readable field is enough here, as any object counts as a veto state; the text on the next
  // line does not.
  EXPECT_TRUE(toMatchEvent(Json{{"veto", {{"stepNo", 1}}}}).veto);
  EXPECT_FALSE(toMatchEvent(Json{{"veto", "none"}}).veto);
}

TEST(PlayerRecords, ChatMessages) {
  auto full = toChatMessage(Json{{"id", "c1"}, {"userId", "u1"}, {"discordName", "ace#1"}, {"inGameName", "Ace"},
                                 {"avatarUrl", "a.png"}, {"isGameMaster", true}, {"ts", "2027-01-15T08:00:00Z"},
                                 {"text", "gl"}});
  ASSERT_TRUE(full);
  // The values are matched to the members by position, so reordering the fields of ChatMessage
  // means reordering this list too.
  EXPECT_EQ(*full, (ChatMessage{"c1", "u1", "ace#1", "Ace", "a.png", true, "2027-01-15T08:00:00Z", "gl"}));
  auto misshapen = toChatMessage(Json{{"id", 3}, {"isGameMaster", "yes"}, {"text", nullptr}});
  ASSERT_TRUE(misshapen) << "an object is a message, however thin";
  EXPECT_EQ(*misshapen, ChatMessage{});
  // Objects are skipped because even an empty one is accepted as a message, as the check above
  // shows for a misshapen one.
  for (const Json& j : kJunk)
    if (!j.is_object()) EXPECT_FALSE(toChatMessage(j)) << j.dump();
}
