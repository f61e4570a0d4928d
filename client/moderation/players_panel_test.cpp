/*
 * Drives the panel through a fake server and a fake clock, as a Game Master would: find a player,
 * pick the row, type a reason, press a button, then read the screen, the messages and the requests
 * sent. Routes give the server's answers and can be replaced during a test, which is how a reload
 * shows changed data or fails. A request that has no route waits until respond answers it, and
 * this lets a test look at the screen in between.
 */
#include "moderation/players_panel.h"

#include <gtest/gtest.h>

#include "moderation/game_master_for_tests.h"
#include "testing/client_harness.h"

namespace mv::moderation {
namespace {

using mv::testing::ClientHarness;

using namespace testing;
using ui::testing::containing;

// The fake clock stands at 2027-01-15T08:00:00Z.
Json user(const std::string& id, const std::string& name, const std::string& role = "player") {
  // The null dates and zero misses make a player with no suspension and no cooldown. Tests
  // overwrite single fields to build the other states.
  return {{"userId", id}, {"discordName", "d." + name}, {"discordId", "9" + id}, {"inGameName", name},
          {"avatarUrl", nullptr}, {"role", role}, {"bannedUntil", nullptr}, {"banReason", nullptr},
          {"queueCooldownUntil", nullptr}, {"recentMissedAccepts", 0}};
}
Json users(std::vector<Json> list) { return Json{{"users", list}}; }

// Mounts the panel with a list of users and an empty record for each of them. The routes have to
// be set before the mount, because the panel requests the full list as soon as it is mounted.
struct Players : ClientHarness {
  explicit Players(std::initializer_list<Json> all, SelfPlayer me = gameMaster("gm1")) {
    route("GET", "/mod/users?q=", users(std::vector<Json>(all)));
    for (const Json& u : all)
      route("GET", "/mod/users/" + u["userId"].get<std::string>() + "/history", Json{{"entries", Json::array()}});
    screen.mount<PlayersPanel>({std::move(me), actions.notify});
  }
  // Matches part of the button's text, since a row can also hold a second name and a time tag.
  void pick(const std::string& name) { screen.getByRole("button", containing(name)).click(); }
  // Counts requests with exactly this query; an empty one counts loads of the full list.
  int searches(const std::string& q) { return int(sent("GET", "/mod/users?q=" + q).size()); }
};

TEST(PlayersPanel, OneSearchForQuickTypingAndAllPlayersAtOnceWhenCleared) {
  Players p({user("u1", "Kite"), user("u2", "Kilo")});
  EXPECT_TRUE(p.screen.queryByText("All players"));
  auto box = p.screen.getByLabel("Find a player");
  box.type("ki");
  p.screen.advance(200);
  box.type("t");
  // The last letter restarts the delay: 449 ms have passed since the first typing but only 249
  // since the last, so nothing has been sent.
  p.screen.advance(249);
  EXPECT_EQ(p.searches("ki") + p.searches("k") + p.searches("kit"), 0);
  // Completes the 250 ms, and one request goes out with the whole text and none for its
  // beginnings.
  p.screen.advance(1);
  EXPECT_EQ(p.searches("k") + p.searches("ki"), 0);
  ASSERT_EQ(p.searches("kit"), 1);
  EXPECT_TRUE(p.screen.queryByText("Kilo"));  // the previous list stays until the answer
  p.respond(200, users({user("u1", "Kite")}));
  EXPECT_TRUE(p.screen.queryByText("Search"));
  EXPECT_FALSE(p.screen.queryByText("Kilo"));
  box.fill("zz");
  p.screen.advance(250);
  p.respond(200, users({}));
  EXPECT_TRUE(p.screen.queryByText("Nobody by that name."));
  // No answer is given after this, so the full list must come back from what the panel already
  // holds.
  box.clear();
  EXPECT_TRUE(p.screen.queryByText("All players"));
  EXPECT_TRUE(p.screen.queryByText("Kilo"));
  // A search still running when the box is cleared is dropped.
  box.type("k");
  p.screen.advance(250);
  box.clear();
  // This empty answer would replace the list with "Nobody by that name." if the panel still
  // listened to it.
  p.respond(200, users({}));
  EXPECT_TRUE(p.screen.queryByText("Kilo"));
}

TEST(PlayersPanel, EmptyAndFailedLists) {
  Players p({});
  EXPECT_TRUE(p.screen.queryByText("No accounts yet."));
  EXPECT_TRUE(p.screen.queryByText("Pick a player to act on."));
  // The server's own message is expected in the toast, not the panel's general "Search failed".
  p.route("GET", "/mod/users?q=x", ClientHarness::failure("BUSY", "Try again shortly"), 503);
  p.screen.getByLabel("Find a player").type("x");
  p.screen.advance(250);
  EXPECT_EQ(p.lastToast(), "Try again shortly");
}

TEST(PlayersPanel, WhoMaySuspendWhom) {
  struct Case {
    const char* myRole;
    const char* theirRole;
    const char* refusal;  // none: the suspension controls show
  };
  // The refusal for admins holds even when another admin looks, while a Game Master is out of
  // reach only for other Game Masters.
  const Case cases[] = {
      {"game_master", "player", nullptr},
      {"game_master", "game_master", "A Game Master cannot be suspended by another Game Master. An admin can."},
      {"admin", "game_master", nullptr},
      {"game_master", "admin", "Admins cannot be suspended from here."},
      {"admin", "admin", "Admins cannot be suspended from here."},
  };
  for (const Case& c : cases) {
    // The viewer's id differs from the target's, so the rule against suspending oneself plays no
    // part here.
    Players p({user("u7", "Target", c.theirRole)}, gameMaster("me", c.myRole));
    p.pick("Target");
    EXPECT_EQ(bool(p.screen.queryByRole("button", "Suspend")), c.refusal == nullptr) << c.myRole << " " << c.theirRole;
    if (c.refusal) EXPECT_TRUE(p.screen.queryByText(c.refusal));
    // The other three actions do not depend on the target's role, so they show beside a refusal
    // too.
    for (const char* always : {"Lift cooldown", "Clear in-game name", "Correct rating"})
      EXPECT_TRUE(p.screen.queryByRole("button", always)) << always;
    // The GM marker for every role but a plain player's.
    EXPECT_EQ(p.screen.allByText("GM").size(), std::string(c.theirRole) == "player" ? 0u : 2u);
  }
}

TEST(PlayersPanel, OwnAccountTakesARatingCorrectionButNoSuspension) {
  // The viewer is an admin while the listed role is game_master. With matching roles the refusal
  // by role would come first, and the rule about one's own account would not be reached.
  Players p({user("gm1", "Mira", "game_master")}, gameMaster("gm1", "admin"));
  p.pick("Mira");
  // With a reason filled in, only the rule about one's own account can still disable Suspend.
  p.screen.getByLabel("Reason").type("Fixing a typo");
  EXPECT_TRUE(p.screen.getByRole("button", "Suspend").disabled());
  EXPECT_TRUE(p.screen.queryByText("You cannot suspend yourself."));
  p.screen.getByRole("button", "Correct rating").click();
  p.screen.getByLabel("Rating adjustment").type("10");
  EXPECT_FALSE(p.screen.getByRole("button", "Apply").disabled());
}

TEST(PlayersPanel, RatingTextRules) {
  Players p({user("u1", "Kite")});
  p.pick("Kite");
  p.screen.getByRole("button", "Correct rating").click();
  auto field = p.screen.getByLabel("Rating adjustment");
  auto apply = [&] { return p.screen.getByRole("button", "Apply"); };
  EXPECT_EQ(apply().attr("title"), "Say why in the box above");
  p.screen.getByLabel("Reason").type("Won a voided match");
  struct Case {
    const char* typed;
    const char* kept;
    bool enabled;
  };
  // Covers a lone sign, zero, a dropped plus sign, a negative number, and a text that loses its
  // letter before it is cut to five characters.
  const Case cases[] = {
      {"-", "-", false}, {"0", "0", false}, {"+15", "15", true}, {"-25", "-25", true}, {"12a3456", "12345", true},
  };
  for (const Case& c : cases) {
    field.fill(c.typed);
    EXPECT_EQ(field.value(), c.kept) << c.typed;
    EXPECT_EQ(apply().disabled(), !c.enabled) << c.typed;
  }
  // The hint goes away with the missing reason, not with a valid number: the button has been
  // without it since the reason was typed.
  EXPECT_FALSE(apply().attr("title"));
  // The last case left "12345" in the field, so the value to send is set again.
  field.fill("-25");
  p.route("POST", "/mod/users/u1/rating", Json::object());
  apply().click();
  auto sent = p.sent("POST", "/mod/users/u1/rating");
  ASSERT_EQ(sent.size(), 1u);
  // The change travels as a number and not as the typed text.
  EXPECT_EQ(sent[0].body, (Json{{"delta", -25}, {"reason", "Won a voided match"}}));
  EXPECT_EQ(p.lastToast(), "Rating corrected");
  EXPECT_FALSE(p.screen.queryByLabel("Rating adjustment"));  // closed and emptied
  // The reason outlives a rating correction, whereas a suspension clears it.
  EXPECT_EQ(p.screen.getByLabel("Reason").value(), "Won a voided match");
  p.screen.getByRole("button", "Correct rating").click();
  // Opening the row again shows that the text was emptied and not just hidden.
  EXPECT_EQ(p.screen.getByLabel("Rating adjustment").value(), "");
}

TEST(PlayersPanel, ASuspensionShowsAtOnceAndCanBeLifted) {
  Json kite = user("u1", "Kite");
  Players p({kite});
  p.pick("Kite");
  EXPECT_EQ(p.screen.getByRole("button", "24 hours").attr("aria-pressed"), "true");
  p.screen.getByRole("button", "1 week").click();
  EXPECT_TRUE(p.screen.getByRole("button", "Suspend").disabled());  // no reason yet
  // The outer spaces are there to be trimmed; the request body below holds the bare text.
  p.screen.getByLabel("Reason").type("  Toxic chat ");
  Json banned = kite;
  // One week after the fake clock, so 168 hours, which read as 7 days.
  banned["bannedUntil"] = "2027-01-22T08:00:00Z";
  banned["banReason"] = "Toxic chat";
  // All three answers are in place before the click, since a success at once reloads the list and
  // then the record.
  p.route("POST", "/mod/users/u1/suspend", banned);
  // The ban on screen comes from this reloaded list; the panel takes no more than the name from
  // the answer to the suspension.
  p.route("GET", "/mod/users?q=", users({banned}));
  p.route("GET", "/mod/users/u1/history",
          Json{{"entries", Json::array({{{"id", "e1"}, {"eventType", "user.suspended"}, {"actorName", "Mira"},
                                         {"createdAt", "2027-01-15T07:59:00Z"}, {"payload", {{"reason", "Toxic chat"}}}}})}});
  p.screen.getByRole("button", "Suspend").click();
  auto sent = p.sent("POST", "/mod/users/u1/suspend");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, (Json{{"hours", 168}, {"reason", "Toxic chat"}}));
  EXPECT_EQ(p.lastToast(), "Kite suspended");
  EXPECT_TRUE(p.screen.queryByText("Suspended — 7d left"));
  EXPECT_TRUE(p.screen.queryByText("7d left"));  // the list row's tag
  // The running ban turns the required reason into an optional note, and the field is empty
  // because success cleared it.
  EXPECT_TRUE(p.screen.queryByText("Note (optional)"));
  EXPECT_EQ(p.screen.getByLabel("Note").value(), "");
  EXPECT_EQ(p.screen.getByLabel("Note").attr("placeholder"), "Why it is being lifted");
  // The lower-case word is the label in the record, apart from the "Suspended" line in the box
  // above it.
  EXPECT_TRUE(p.screen.queryByText("suspended"));
  EXPECT_TRUE(p.screen.queryByText("by Mira"));
  EXPECT_TRUE(p.screen.queryByText("1m ago"));

  p.route("POST", "/mod/users/u1/reinstate", Json::object());
  // The reloaded list has no ban any more, which brings the suspension controls back.
  p.route("GET", "/mod/users?q=", users({kite}));
  p.screen.getByLabel("Note").type("Appeal accepted");
  p.screen.getByRole("button", "Lift the suspension").click();
  // The text goes out under "note" here, while a suspension sends it under "reason".
  EXPECT_EQ(p.sent("POST", "/mod/users/u1/reinstate").at(0).body, (Json{{"note", "Appeal accepted"}}));
  EXPECT_EQ(p.lastToast(), "Kite reinstated");
  EXPECT_TRUE(p.screen.queryByRole("button", "Suspend"));
  EXPECT_EQ(p.screen.getByLabel("Reason").value(), "");
}

TEST(PlayersPanel, AnEndedSuspensionNoLongerCounts) {
  Json old = user("u1", "Kite");
  // Ended an hour before the fake clock. The date is still in the data, so the panel has to
  // compare it with the time and not just see that it is there.
  old["bannedUntil"] = "2027-01-15T07:00:00Z";
  Players p({old});
  // A past date gives no tag at all in the row, although formatTimeLeft would return "expired" for
  // it.
  EXPECT_FALSE(p.screen.queryByText("expired"));
  p.pick("Kite");
  EXPECT_FALSE(p.screen.queryByText(containing("Suspended")));
  EXPECT_TRUE(p.screen.queryByRole("button", "Suspend"));
}

TEST(PlayersPanel, TheCooldownBox) {
  struct Case {
    const char* until;
    int missed;
    const char* first;  // none: no box
    const char* second;
  };
  // Either a running cooldown or a recent miss brings up the box. Twenty minutes round to "0h
  // left" but still count as running, and a cooldown without misses shows a count of 0.
  const Case cases[] = {
      {nullptr, 0, nullptr, nullptr},
      {nullptr, 2, "No cooldown running", "2 recent missed accepts, so the next one escalates."},
      {"2027-01-15T08:20:00Z", 1, "Queue cooldown — 0h left", "1 recent missed accept, so the next one escalates."},
      {"2027-01-15T09:00:00Z", 0, "Queue cooldown — 1h left", "0 recent missed accepts, so the next one escalates."},
  };
  for (const Case& c : cases) {
    Json u = user("u1", "Kite");
    // Without a date the field stays null, as user() made it.
    if (c.until) u["queueCooldownUntil"] = c.until;
    u["recentMissedAccepts"] = c.missed;
    Players p({u});
    p.pick("Kite");
    if (!c.first) {
      EXPECT_FALSE(p.screen.queryByText(containing("Queue cooldown")));
      EXPECT_FALSE(p.screen.queryByText("No cooldown running"));
      continue;
    }
    EXPECT_TRUE(p.screen.queryByText(c.first)) << c.first;
    EXPECT_TRUE(p.screen.queryByText(c.second)) << c.second;
  }
}

TEST(PlayersPanel, ActionsReportTheirOutcome) {
  struct Case {
    const char* button;
    std::string path;
    int status;
    Json answer;
    const char* toast;
  };
  // Suspend appears only with a failure, because its success would clear the reason that the last
  // check expects to find.
  const Case cases[] = {
      {"Lift cooldown", "/mod/users/u1/clear-cooldown", 200, Json::object(), "Cooldown lifted"},
      {"Clear in-game name", "/mod/users/u1/clear-name", 200, Json::object(), "In-game name cleared"},
      {"Lift cooldown", "/mod/users/u1/clear-cooldown", 404, ClientHarness::failure("NOT_FOUND", "No such player"),
       "No such player"},
      {"Clear in-game name", "/mod/users/u1/clear-name", 403,
       ClientHarness::failure("FORBIDDEN", "Only Game Masters can do that"),
       "Only Game Masters can do that"},
      {"Suspend", "/mod/users/u1/suspend", 403,
       ClientHarness::failure("FORBIDDEN", "Only an admin can suspend a Game Master"),
       "Only an admin can suspend a Game Master"},
  };
  for (const Case& c : cases) {
    Players p({user("u1", "Kite")});
    p.pick("Kite");
    p.screen.getByLabel("Reason").type("r");
    // The rating row is opened before every action, even unrelated ones, to see that success
    // closes it and failure leaves it open.
    p.screen.getByRole("button", "Correct rating").click();
    p.screen.getByLabel("Rating adjustment").type("5");
    p.route("POST", c.path, c.answer, c.status);
    // Counted after the mount, so the difference below holds only the reload that the action
    // causes.
    int loads = p.searches("");
    p.screen.getByRole("button", c.button).click();
    EXPECT_EQ(p.lastToast(), c.toast) << c.button;
    bool ok = c.status == 200;
    EXPECT_EQ(p.searches("") - loads, ok ? 1 : 0) << c.button;  // a success refreshes
    EXPECT_EQ(bool(p.screen.queryByLabel("Rating adjustment")), !ok) << c.button;
    EXPECT_EQ(p.screen.getByLabel("Reason").value(), "r") << c.button;
  }
}

// While a search is shown, the details must follow the search's answer. The full list still
// reports 0 misses for the player, so the 3 can come from nowhere else.
TEST(PlayersPanel, ARefreshUnderASearchTakesTheFreshRecordFromTheSearch) {
  Players p({user("u1", "Kite"), user("u2", "Kilo")});
  p.screen.getByLabel("Find a player").type("kite");
  p.screen.advance(250);
  p.respond(200, users({user("u1", "Kite")}));
  p.pick("Kite");
  Json cooled = user("u1", "Kite");
  cooled["recentMissedAccepts"] = 3;
  // The first search was answered by hand; this route answers the one that the refresh sends.
  p.route("GET", "/mod/users?q=kite", users({cooled}));
  p.route("POST", "/mod/users/u1/clear-name", Json::object());
  p.screen.getByRole("button", "Clear in-game name").click();
  // One request came from typing and one from the refresh, which repeats the search without
  // waiting for the delay.
  EXPECT_EQ(p.searches("kite"), 2);
  EXPECT_TRUE(p.screen.queryByText("3 recent missed accepts, so the next one escalates."));
}

TEST(PlayersPanel, TheRecordShowsLabelsActorsAndReasons) {
  Players p({user("u1", "Kite")});
  // Replaces the empty record set up by the constructor. It must stand before the pick, because
  // picking a player requests the record.
  p.route("GET", "/mod/users/u1/history", Json{{"entries", Json::array({
                               {{"id", "a"}, {"eventType", "user.reinstated"}, {"actorName", nullptr},
                                {"createdAt", "2027-01-13T08:00:00Z"}, {"payload", {{"note", "Appeal"}}}},
                               {{"id", "b"}, {"eventType", "odd.thing"}, {"actorName", "Tomas"},
                                {"createdAt", "2027-01-15T05:00:00Z"}, {"payload", Json::object()}},
                           })}});
  p.pick("Kite");
  EXPECT_TRUE(p.screen.queryByText("Record"));
  EXPECT_EQ(p.screen.getByText("reinstated").computedStyle("color"), palette::ok);
  // An entry whose actor is null still names someone in its line, with a stand-by word.
  EXPECT_TRUE(p.screen.queryByText("by unknown"));
  // The text comes from the payload's "note"; the suspension test covers the same line filled from
  // "reason".
  EXPECT_TRUE(p.screen.queryByText("Appeal"));
  // The entry is exactly 48 hours older than the fake clock.
  EXPECT_TRUE(p.screen.queryByText("2d ago"));
  EXPECT_EQ(p.screen.getByText("odd.thing").computedStyle("color"), palette::muted);
  EXPECT_TRUE(p.screen.queryByText("by Tomas"));
}

// Each kind of event reads as its label in its colour; a kind the record does not name shows
// as it came, muted.
TEST(PlayersPanel, TheRecordLabelsEachKindOfEvent) {
  struct Case {
    const char* type;
    const char* label;
    const char* color;
  };
  // The last type is in no table row, so its raw text is also its expected label.
  const Case cases[] = {
      {"user.suspended", "suspended", palette::danger},
      {"cooldown.cleared", "cooldown lifted", palette::captain},
      {"rating.adjusted", "rating corrected", palette::accent},
      {"queue.removed", "queue ticket removed", palette::muted},
      {"report.reviewed", "report.reviewed", palette::muted},
  };
  Json entries = Json::array();
  for (const Case& c : cases)
    entries.push_back({{"id", c.type}, {"eventType", c.type}, {"actorName", "Mira"},
                       {"createdAt", "2027-01-15T07:00:00Z"}, {"payload", Json::object()}});
  Players p({user("u1", "Kite")});
  p.route("GET", "/mod/users/u1/history", Json{{"entries", entries}});
  p.pick("Kite");
  for (const Case& c : cases) {
    auto tag = p.screen.queryByText(c.label);
    ASSERT_TRUE(tag) << c.type;
    EXPECT_EQ(tag->computedStyle("color"), c.color) << c.type;
  }
  EXPECT_FALSE(p.screen.queryByText("user.suspended"));  // a named kind never shows raw
}

TEST(PlayersPanel, AFailedRecordLoadReadsAsNothingOnRecord) {
  Players q({user("u2", "Kilo")});
  // Set after the mount, so only the record request fails and the list is there to pick from.
  q.route("GET", "/mod/users/u2/history", Json::object(), 500);
  q.pick("Kilo");
  EXPECT_TRUE(q.screen.queryByText("Nothing on record."));
  EXPECT_TRUE(q.toasts.empty());  // the record fails silently
}


TEST(PlayersPanel, ARefreshWhoseListFailsSaysSoAndKeepsTheListAndTheRecordGoesOn) {
  ClientHarness c;
  // These users carry only three fields, so the test also shows that the panel accepts records
  // without the others.
  Json kite = {{"userId", "u1"}, {"discordName", "kite"}, {"role", "player"}};
  Json bolt = {{"userId", "u2"}, {"discordName", "bolt"}, {"role", "player"}};
  c.route("GET", "/mod/users?q=", Json{{"users", {kite, bolt}}});
  c.route("GET", "/mod/users/u1/history", Json{{"entries", Json::array()}});
  c.screen.mount<PlayersPanel>({gameMaster(), c.actions.notify});
  c.screen.getByRole("button", containing("kite")).click();
  // The list loaded at the mount; from here on the reload after the action fails while the action
  // itself succeeds.
  c.route("GET", "/mod/users?q=", ClientHarness::failure("BUSY", "Try again shortly"), 503);
  c.route("POST", "/mod/users/u1/clear-cooldown", Json::object());
  c.route("GET", "/mod/users/u1/history",
          Json{{"entries", {{{"id", "e1"}, {"eventType", "cooldown.cleared"}, {"actorName", "Mira"},
                             {"createdAt", "2027-01-15T07:59:00Z"}, {"payload", Json::object()}}}}});
  c.screen.getByRole("button", "Lift cooldown").click();
  // The order follows the code: the action reports its success first, then the refresh starts and
  // its failed list reports the error.
  EXPECT_EQ(c.toasts, (std::vector<std::string>{"Cooldown lifted", "Try again shortly"}));
  EXPECT_TRUE(c.screen.queryByText("bolt"));
  EXPECT_FALSE(c.screen.queryByText("No accounts yet."));
  // The record is requested after a failed list as well, so the new entry appears.
  EXPECT_TRUE(c.screen.queryByText("cooldown lifted"));
}

}  // namespace
}  // namespace mv::moderation
