/*
 * Checks the bans screen through its rendered list, with the service faked. Constructing a Bans
 * mounts the screen, which sends the first request at once, so each test begins by answering it or
 * by looking at the loading state. From there the tests cover how entries are worded, what stays
 * on screen during a refresh, which of two overlapping answers wins, and how malformed answers are
 * taken.
 */
#include "players/bans_screen.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "testing/client_harness.h"

namespace mv::players {
namespace {

using mv::testing::ClientHarness;

using ui::testing::Element;

// The optional fields default to JSON null, so their keys are present with no value. The names are
// Json too, which lets a test pass null as well as an empty string. All bans share one time, so
// every expected meta line starts with 2026-12-01 18:30.
Json ban(const std::string& id, Json inGameName, Json discordName, bool active, Json reason = nullptr,
         Json hours = nullptr, Json byName = nullptr) {
  return Json{{"id", id},         {"inGameName", inGameName}, {"discordName", discordName},
              {"active", active}, {"reason", reason},         {"at", "2026-12-01T18:30:00Z"},
              {"hours", hours},   {"byName", byName}};
}

struct Bans : ClientHarness {
  Bans() { screen.mount<BansScreen>(); }
  std::vector<Element> entries() { return screen.allByRole("listitem"); }
  // The coloured bar at the entry's left edge.
  Element bar(const Element& entry) { return Element(screen, *entry.node().children.at(0)); }
};

TEST(BansScreen, LoadsWhenOpenedAndShowsLoadingUntilTheAnswer) {
  Bans b;
  EXPECT_EQ(b.pending().path, "/bans?limit=100");
  EXPECT_TRUE(b.screen.queryByText("Loading…"));
  EXPECT_FALSE(b.screen.queryByRole("button", "Refresh"));
  b.respond(200, Json{{"bans", Json::array()}});
  EXPECT_TRUE(b.screen.queryByText("Nobody has been banned. Long may it last."));
  EXPECT_TRUE(b.screen.queryByRole("button", "Refresh"));
}

TEST(BansScreen, EntriesShowNameStateReasonAndWhenHowLongAndWho) {
  Bans b;
  b.respond(200, Json{{"bans",
                       {ban("b1", "Vex", "vex#1", true, "Toxic chat", 24, "Mira"),
                        ban("b2", "", "sable.eu", false, "", 0, nullptr),
                        ban("b3", nullptr, nullptr, false, nullptr, nullptr, "Tomas"),
                        ban("b4", nullptr, "", true, "Cheating", nullptr, nullptr)}}});
  // Cases pair with the bans above by position, so the two lists must be in the same order and the
  // screen must keep the order of the answer.
  struct Case {
    const char* name;
    bool active;
    const char* reason;  // empty: no reason line
    const char* meta;
  };
  // The fake page writes local times as UTC "YYYY-MM-DD HH:MM".
  const Case cases[] = {
      {"Vex", true, "Toxic chat", "2026-12-01 18:30 · 24h · Mira"},
      // An empty in-game name gives way to the Discord name; 0 hours is no length.
      {"sable.eu", false, "", "2026-12-01 18:30"},
      {"a deleted account", false, "", "2026-12-01 18:30 · Tomas"},
      {"a deleted account", true, "Cheating", "2026-12-01 18:30"},
  };
  auto entries = b.entries();
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    auto entry = b.screen.within(entries[i]);
    EXPECT_EQ(entry.getByText(c.name).tag(), "strong");
    auto tag = entry.getByText(c.active ? "Banned" : "Served");
    EXPECT_EQ(tag.computedStyle("color"), c.active ? palette::danger : palette::dim);
    EXPECT_TRUE(b.bar(entries[i]).hasClass("mv-players-ban-bar"));
    EXPECT_EQ(b.bar(entries[i]).hasClass("mv-players-active"), c.active);  // the danger colour, else line 2
    EXPECT_TRUE(entry.queryByText(c.meta));
    if (*c.reason) {
      EXPECT_TRUE(entry.queryByText(c.reason));
    }
    // Name, tag, meta and at most the reason: nothing else is written.
    std::string expected = std::string(c.name) + (c.active ? "Banned" : "Served") + c.reason + c.meta;
    // For the first entry this is "VexBannedToxic chat2026-12-01 18:30 · 24h · Mira", in the order
    // in which the parts are drawn.
    EXPECT_EQ(entry.text(), expected);
  }
  // Names are plain text: nothing in an entry can be clicked.
  EXPECT_EQ(b.screen.allByRole("button").size(), 1u);  // the refresh
}

TEST(BansScreen, RefreshKeepsTheListUntilTheNewOneAndAFailureEmptiesIt) {
  Bans b;
  b.respond(200, Json{{"bans", {ban("b1", "Vex", "vex", true)}}});
  b.screen.getByRole("button", "Refresh").click();
  EXPECT_EQ(b.pending().path, "/bans?limit=100");
  EXPECT_TRUE(b.screen.queryByText("Vex"));
  EXPECT_FALSE(b.screen.getByRole("button", "Refresh").disabled());
  b.fail(503, "UNAVAILABLE", "The service is restarting");
  EXPECT_EQ(b.toasts, std::vector<std::string>{"The service is restarting"});
  EXPECT_FALSE(b.screen.queryByText("Vex"));
  EXPECT_TRUE(b.screen.queryByText("Nobody has been banned. Long may it last."));
  // The refresh tries again.
  b.screen.getByRole("button", "Refresh").click();
  b.respond(200, Json{{"bans", {ban("b2", "Ash", "ash", false)}}});
  EXPECT_TRUE(b.screen.queryByText("Ash"));
}

TEST(BansScreen, OnlyTheLatestRefreshAnswerCounts) {
  Bans b;
  b.respond(200, Json{{"bans", Json::array()}});
  b.screen.getByRole("button", "Refresh").click();
  b.screen.getByRole("button", "Refresh").click();
  ASSERT_EQ(b.screen.fakes.http.pendingCount(), 2u);
  // The second refresh does not withdraw the first request, so both are waiting and the older is
  // answered first. Its list must be ignored even though no newer one has arrived yet.
  b.respond(200, Json{{"bans", {ban("b1", "Stale", "stale", true)}}});
  EXPECT_FALSE(b.screen.queryByText("Stale"));
  b.respond(200, Json{{"bans", {ban("b2", "Fresh", "fresh", true)}}});
  EXPECT_TRUE(b.screen.queryByText("Fresh"));
}

TEST(BansScreen, AMissingOrMisshapenListCountsAsEmpty) {
  // Three shapes are tried: no "bans" key, a value that is not a list, and a null body. Each must
  // end the loading state and show the empty line.
  for (const Json& answer : {Json::object(), Json{{"bans", "nope"}}, Json(nullptr)}) {
    Bans b;
    b.respond(200, answer);
    EXPECT_TRUE(b.screen.queryByText("Nobody has been banned. Long may it last.")) << answer.dump();
  }
}

}  // namespace
}  // namespace mv::players
