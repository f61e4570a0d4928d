/*
 * Runs the configuration code through tables of settings and a few service records. The helpers
 * turn a map into BuildSettings and a thrown InvalidSetting into its message, so a row of the
 * failure table needs only its input and the expected text. The accepted table pairs input with a
 * check on the result. The remaining tests cover the defaults, the merge with the service's
 * record, the one-time replacement with its listener, and the tier rules.
 */
#include "core/game_config.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

BuildSettings settings(std::map<std::string, std::string> values) { return BuildSettings{std::move(values)}; }

// An empty result means the settings were accepted. Only InvalidSetting is caught, so another kind
// of exception would still fail the test that called this.
std::string failureOf(const BuildSettings& s) {
  try {
    validateBuildSettings(s);
  } catch (const InvalidSetting& e) {
    return e.what();
  }
  return "";
}

// One rising floor for each of the 21 default tiers, so the list can be used without setting
// MV_TIERS.
const std::string kTwentyOneFloors = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21";

}  // namespace

// Every failure of the settings, with its exact message; the first failure in order wins.
TEST(GameConfig, InvalidSettingsStopTheStartWithTheirMessage) {
  // Settings a row leaves out keep their defaults, and several messages depend on that: three
  // tiers meet 21 default floors, seven maps have no ban order of their own, and A1,B1 is measured
  // against the six default maps.
  struct Row {
    std::map<std::string, std::string> values;
    std::string message;
  } rows[] = {
      {{{"MV_TEAM_SIZE", "4.5"}}, R"(MV_TEAM_SIZE is invalid: expected a whole number, got "4.5")"},
      {{{"MV_TEAM_SIZE", "five"}}, R"(MV_TEAM_SIZE is invalid: expected a whole number, got "five")"},
      {{{"MV_TEAM_SIZE", "0"}}, "MV_TEAM_SIZE is invalid: expected 1-32, got 0"},
      {{{"MV_TEAM_SIZE", " 33 "}}, "MV_TEAM_SIZE is invalid: expected 1-32, got 33"},
      {{{"MV_TIERS", " , ,"}}, "MV_TIERS is invalid: at least one entry is required"},
      {{{"MV_TIER_FLOORS", "1, x2"}}, R"(MV_TIER_FLOORS is invalid: "x2" is not a number)"},
      {{{"MV_TIERS", "Low,Mid,High"}},
       "MV_TIER_FLOORS is invalid: 21 floors for 3 tiers; they are index-aligned so the counts must match"},
      {{{"MV_TIERS", "Low,Mid,High"}, {"MV_TIER_FLOORS", "1,3,3"}},
       "MV_TIER_FLOORS is invalid: floors must increase, lowest rank first"},
      {{{"MV_MAPS", "havana:Havana,bad id:Bad"}},
       R"(MV_MAPS is invalid: "bad id:Bad" has no usable id (expected "havana:Havana"))"},
      {{{"MV_MAPS", "a,b,A:Again,c,d,e"}}, "MV_MAPS is invalid: map ids must be unique"},
      {{{"MV_MAPS", "a,b,c,d,e,f,g"}},
       "MV_VETO is invalid: required: 7 maps need a ban order that leaves one standing"},
      {{{"MV_VETO", "A1, C1"}}, R"(MV_VETO is invalid: " C1" is not a step (expected "A1" or "B3"))"},
      {{{"MV_VETO", "A0,B4"}}, R"(MV_VETO is invalid: "A0" bans nothing)"},
      {{{"MV_VETO", "A1,B1"}},
       "MV_VETO is invalid: bans 2 of 6 maps, which leaves 4. Exactly one map has to survive, so the steps must "
       "total 5."},
      {{{"MV_MAX_PARTY_SIZE", "6"}}, "MV_MAX_PARTY_SIZE is invalid: expected 1-5, got 6"},
      {{{"MV_TEAM_SIZE", "7"}, {"MV_MAX_TEAM_SIZE", "6"}}, "MV_MAX_TEAM_SIZE is invalid: expected 7-128, got 6"},
      {{{"MV_REGIONS", "eu,my_region"}},
       R"(MV_REGIONS is invalid: "my_region" has no usable id (expected "na:North America"))"},
      {{{"MV_REGIONS", "eu:Europe,EU:Again"}}, "MV_REGIONS is invalid: region ids must be unique"},
      {{{"MV_CUSTOM_LOBBIES", "Maybe"}}, R"(MV_CUSTOM_LOBBIES is invalid: expected true or false, got "maybe")"},
      {{{"MV_SIDES", ","}}, "MV_SIDES is invalid: at least one entry is required"},
      {{{"MV_DEFAULT_RATING", "100001"}}, "MV_DEFAULT_RATING is invalid: expected 1-100000, got 100001"},
      {{{"MV_PLACEMENT_GAMES", "0"}}, "MV_PLACEMENT_GAMES is invalid: expected 1-1000, got 0"},
      // Order: the team size is read before everything else that is wrong.
      {{{"MV_TEAM_SIZE", "99"}, {"MV_SIDES", ","}, {"MV_MAPS", "x y"}}, "MV_TEAM_SIZE is invalid: expected 1-32, got 99"},
      {{{"MV_MAPS", "a b"}, {"MV_REGIONS", "?"}}, R"(MV_MAPS is invalid: "a b" has no usable id (expected "havana:Havana"))"},
  };
  // Messages are compared whole, so a change of wording in the validation has to be made here as
  // well.
  for (auto& row : rows) EXPECT_EQ(failureOf(settings(row.values)), row.message);
}

TEST(GameConfig, NoSettingsGiveTheBuiltInRecordWithItsBanOrder) {
  // The default record carries no ban order, but validation fills one in, so it is added before
  // comparing.
  GameConfig expected = defaultGameConfig();
  expected.veto = defaultVeto();
  EXPECT_EQ(validateBuildSettings(settings({})), expected);
  EXPECT_EQ(validateBuildSettings(settings({{"MV_TEAM_SIZE", "   "}})), expected) << "blank takes the default";

  // These values pin both ends of the generated ladder: 21 tiers, with the last floor at 620 + 55
  // x 20 = 1720.
  auto d = defaultGameConfig();
  EXPECT_EQ(d.tiers.size(), 21u);
  EXPECT_EQ(d.tiers.front(), "F-");
  EXPECT_EQ(d.tiers.back(), "S+");
  EXPECT_EQ(d.tierFloors.front(), 620);
  EXPECT_EQ(d.tierFloors.back(), 1720);
  EXPECT_FALSE(d.veto);
  EXPECT_EQ(defaultVeto(), (std::vector<VetoStep>{{1, 1}, {2, 3}, {1, 1}}));
}

TEST(GameConfig, AcceptedSettingsAreReadAsWritten) {
  // Each check looks at the fields its settings affect, including those derived from them.
  struct Row {
    std::map<std::string, std::string> values;
    std::function<void(const GameConfig&)> check;
  } rows[] = {
      {{{"MV_TEAM_SIZE", "4"}}, [](auto& c) {
         EXPECT_EQ(c.matchSize, 8);
         EXPECT_EQ(c.maxPartySize, 4);
         // Twice the team size is only 8, so the minimum default of 10 holds.
         EXPECT_EQ(c.maxTeamSize, 10);
       }},
      {{{"MV_TEAM_SIZE", "7"}}, [](auto& c) {
         EXPECT_EQ(c.maxPartySize, 7);
         // Here 2 x 7 = 14 is above 10 and becomes the default.
         EXPECT_EQ(c.maxTeamSize, 14);
       }},
      {{{"MV_MAX_PARTY_SIZE", "5"}}, [](auto& c) { EXPECT_EQ(c.maxPartySize, 5); }},
      {{{"MV_REGIONS", "eu"}}, [](auto& c) { EXPECT_EQ(c.regions, (std::vector<Region>{{"eu", "EU", "eu"}})); }},
      {{{"MV_REGIONS", "Na:North America:extra, sa"}}, [](auto& c) {
         // The id is lowercased, the label is the id in capitals, the third piece is dropped, and
         // "sa" without a name uses its id.
         EXPECT_EQ(c.regions, (std::vector<Region>{{"na", "NA", "North America"}, {"sa", "SA", "sa"}}));
       }},
      {{{"MV_MAPS", "a,b,c,d,e,f,g"}, {"MV_VETO", "A1, B4, A1"}}, [](auto& c) {
         EXPECT_EQ(c.maps.size(), 7u);
         // 1 + 4 + 1 = 6 bans leave one of the seven maps.
         EXPECT_EQ(c.veto, (std::vector<VetoStep>{{1, 1}, {2, 4}, {1, 1}}));
       }},
      {{{"MV_VETO", "a1,b 3,A1"}}, [](auto& c) { EXPECT_EQ(c.veto->at(1), (VetoStep{2, 3})); }},
      {{{"MV_CUSTOM_LOBBIES", "Off"}}, [](auto& c) { EXPECT_FALSE(c.customLobbies); }},
      {{{"MV_CUSTOM_LOBBIES", "NO"}}, [](auto& c) { EXPECT_FALSE(c.customLobbies); }},
      {{{"MV_CUSTOM_LOBBIES", "On"}}, [](auto& c) { EXPECT_TRUE(c.customLobbies); }},
      {{{"MV_CUSTOM_LOBBIES", "YES"}}, [](auto& c) { EXPECT_TRUE(c.customLobbies); }},
      {{{"MV_TIERS", "x"}, {"MV_TIER_FLOORS", "-1.5e2"}}, [](auto& c) { EXPECT_EQ(c.tierFloors[0], -150); }},
      {{{"MV_TIER_FLOORS", kTwentyOneFloors}}, [](auto& c) { EXPECT_EQ(c.tierFloors[20], 21); }},
      {{{"MV_APP_NAME", "  Arena "}, {"MV_SIDES", "red, ,blue"}}, [](auto& c) {
         EXPECT_EQ(c.appName, "Arena");
         EXPECT_EQ(c.sides, (std::vector<std::string>{"red", "blue"}));
       }},
  };
  for (auto& row : rows) {
    auto s = settings(row.values);
    // Checked first so that a refused row shows its message instead of throwing from the line
    // below. ASSERT leaves the test at once, so later rows don't run; the label is the row's first
    // setting name in sorted order.
    ASSERT_EQ(failureOf(s), "") << row.values.begin()->first;
    row.check(validateBuildSettings(s));
  }
}

TEST(GameConfig, ServiceRecordReplacesOnlyTheFieldsItSends) {
  auto d = defaultGameConfig();
  auto merged = mergeServiceConfig(d, {{"teamSize", 3}});
  EXPECT_EQ(merged.teamSize, 3);
  // The match size is taken from the record or the defaults and not worked out from the team size,
  // so it stays 10 beside teams of 3.
  EXPECT_EQ(merged.matchSize, 10);
  EXPECT_EQ(merged.maxPartySize, 5);
  EXPECT_EQ(merged.regions, d.regions);

  // One record mixes two good fields with two of the wrong type, to show that a bad field neither
  // spoils the others nor stops the merge.
  merged = mergeServiceConfig(d, {{"maps", {{{"id", "metro"}, {"name", "Metro"}}}},
                                  {"regions", "not a list"},
                                  {"appName", 7},
                                  {"customLobbies", false}});
  EXPECT_EQ(merged.maps, (std::vector<GameMap>{{"metro", "Metro"}})) << "lists are replaced whole";
  EXPECT_EQ(merged.regions, d.regions) << "a field of another shape reads as absent";
  EXPECT_EQ(merged.appName, "Marvolt");
  EXPECT_FALSE(merged.customLobbies);
}

TEST(GameConfig, CurrentConfigTakesOneNonEmptyRecordOnce) {
  CurrentConfig current;
  int changes = 0;
  auto stop = current.onChange([&] { ++changes; });
  // The null and the empty record come before the real one to prove that a refused record leaves
  // the replacement still available.
  EXPECT_FALSE(current.applyServiceRecord(nullptr));
  EXPECT_FALSE(current.applyServiceRecord(Json::object()));
  EXPECT_TRUE(current.applyServiceRecord({{"gameName", "Other"}}));
  EXPECT_FALSE(current.applyServiceRecord({{"gameName", "Third"}}));
  EXPECT_EQ(current.get().gameName, "Other");
  // Four records were offered and one was applied, so the listener ran once.
  EXPECT_EQ(changes, 1);
}

TEST(GameConfig, TierColoursAndOrder) {
  struct Row {
    std::optional<std::string> tier;
    const char* colour;
  } rows[] = {{"S+", "#F2A93B"}, {"S-", "#F2A93B"}, {"G", "#FF5C8A"},  {"A-", "#C77DFF"},   {"B", "#2FC8BF"},
              {"C+", "#5DBE7B"}, {"D", "#9AA5B1"},  {"F-", "#7C8794"}, {std::nullopt, "#4E5966"}};
  for (auto& row : rows) EXPECT_EQ(tierColor(row.tier), row.colour) << row.tier.value_or("none");

  auto c = defaultGameConfig();
  // These two are neighbours on the ladder, at index 9 and 8, so the suffix order is tested along
  // with the letters.
  EXPECT_TRUE(tierAbove(c, "B-", "C+"));
  EXPECT_FALSE(tierAbove(c, "C+", "B-"));
  EXPECT_FALSE(tierAbove(c, "A", "A"));
  // Even the lowest tier is above one that isn't on the ladder.
  EXPECT_TRUE(tierAbove(c, "F-", "unknown"));
  EXPECT_EQ(tierIndex(c, "S+"), 20u);
}
