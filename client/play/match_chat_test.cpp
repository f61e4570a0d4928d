/*
 * Tests the match room's chat from outside: history arrives as the answer to a request, live
 * messages are pushed over the harness socket, and sent ones are read back from what the client
 * wrote to it. Between them the tests cover the choice of channel, the limits on list and text,
 * and the marking of the user's own messages.
 */
#include "play/match_chat.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using ui::testing::containing;

// The in-game name is derived from the user id, so u2 appears as "Nu2"; the tests find senders by
// that name.
Json message(const std::string& id, const std::string& text, const std::string& userId = "u2") {
  return {{"id", id},         {"userId", userId},         {"discordName", "d" + userId}, {"inGameName", "N" + userId},
          {"avatarUrl", nullptr}, {"isGameMaster", false}, {"ts", "2027-01-15T08:00:00Z"}, {"text", text}};
}

// The user is always u1 in match m1; only the side varies. The history request is left pending for
// the test to answer.
struct Chat : ClientHarness {
  explicit Chat(int side = 1) {
    socket();
    screen.mount<MatchChat>({"m1", side, "u1"});
  }
  void history(Json messages) { respond(200, {{"messages", std::move(messages)}}); }
  void live(const std::string& channel, Json m) { push({{"type", "chat.message"}, {"channel", channel}, {"message", m}}); }
  // An empty chat shows its text instead of the log, so a missing log counts as 0 rows rather than
  // as a failure.
  size_t rows() { return screen.queryByRole("log") ? screen.getByRole("log").node().children.size() : 0; }
};

TEST(MatchChat, TeamTabFollowsTheUsersSideAndTheMatchTabEveryone) {
  // The side ends up as the suffix t1 or t2 of the team channel's name.
  const std::pair<int, const char*> sides[] = {{1, "/chat/match:m1:t1"}, {2, "/chat/match:m1:t2"}};
  for (auto [side, path] : sides) {
    Chat c(side);
    EXPECT_EQ(c.pending().path, path);  // the channel name stands unencoded in the path
    c.history(Json::array());
    EXPECT_TRUE(c.screen.queryByText("Nothing said yet. Only your five can read this."));
    EXPECT_TRUE(c.screen.queryByLabel("Message your team…"));
    EXPECT_TRUE(c.screen.queryByText("chat is not saved"));
  }
}

TEST(MatchChat, MessagesOfOtherChannelsStayOutAndSwitchingFetchesAnew) {
  Chat c;
  c.history({message("a", "hello team")});
  // The channel being followed is match:m1:t1. The match channel is a prefix of that name and the
  // other team's differs in its last character, so only a comparison of whole names keeps both
  // out.
  c.live("match:m1", message("b", "from the other side", "u7"));
  c.live("match:m1:t2", message("c", "their team", "u7"));
  EXPECT_EQ(c.rows(), 1u);
  EXPECT_FALSE(c.screen.queryByText("from the other side"));
  c.screen.getByRole("tab", "Match").click();
  EXPECT_EQ(c.pending().path, "/chat/match:m1");
  EXPECT_EQ(c.rows(), 0u);  // emptied at once
  EXPECT_TRUE(c.screen.queryByText("Nothing said yet. All ten can read this."));
  // The message pushed to the match channel earlier was not kept aside for later: with an empty
  // history it does not come back.
  c.history(Json::array());
  EXPECT_FALSE(c.screen.queryByText("from the other side"));  // not in the history: gone
  c.live("match:m1", message("d", "gg all", "u7"));
  EXPECT_TRUE(c.screen.queryByText("gg all"));
  EXPECT_EQ(c.screen.getByRole("tab", "Match").attr("aria-selected"), "true");
  c.screen.getByRole("tab", "Team").click();
  EXPECT_EQ(c.pending().path, "/chat/match:m1:t1");
}

TEST(MatchChat, TheListKeepsTheNewestHundredAfterALiveMessage) {
  Chat c;
  // 120 messages are more than the live limit, to show that the limit is not applied to a history.
  Json many = Json::array();
  for (int i = 0; i < 120; ++i) many.push_back(message("h" + std::to_string(i), "old " + std::to_string(i)));
  c.history(many);
  EXPECT_EQ(c.rows(), 120u);  // a long history is shown whole
  c.live("match:m1:t1", message("n1", "new one"));
  EXPECT_EQ(c.rows(), 100u);
  // The live message makes 121, and cutting to 100 drops the oldest 21, "old 0" to "old 20". What
  // remains is "old 21" to "old 119" and the new one.
  EXPECT_FALSE(c.screen.queryByText("old 20"));
  EXPECT_TRUE(c.screen.queryByText("old 21"));
  // A hundred more push out everything before them, the first live message included.
  for (int i = 0; i < 100; ++i) c.live("match:m1:t1", message("x" + std::to_string(i), "x"));
  EXPECT_EQ(c.rows(), 100u);
  EXPECT_FALSE(c.screen.queryByText("new one"));
}

TEST(MatchChat, AFailedHistoryLeavesAnEmptyListThatFillsLive) {
  Chat c;
  // The failure is not fatal to the feed: it goes on following the channel, so live messages still
  // arrive.
  c.respond(500, Json::object());
  EXPECT_EQ(c.rows(), 0u);
  c.live("match:m1:t1", message("a", "still here"));
  EXPECT_EQ(c.rows(), 1u);
}

TEST(MatchChat, SendingTrimsAndRefusesBlankAndOverlongText) {
  Chat c;
  c.history(Json::array());
  auto input = c.screen.getByLabel("Message your team…");
  auto send = c.screen.getByRole("button", "Send");
  input.type("   ");
  EXPECT_TRUE(c.screen.getByRole("button", "Send").disabled());
  // Enter is tried as well as the button, since a disabled button alone would not stop a blank
  // text sent by key.
  input.press("Enter");
  EXPECT_TRUE(c.sentMessages().empty());
  input.fill("  push B  ");
  EXPECT_FALSE(c.screen.getByRole("button", "Send").disabled());
  input.press("Enter");
  ASSERT_EQ(c.sentMessages().size(), 1u);
  // The inner space of "push B" survives; only the ends are trimmed.
  EXPECT_EQ(c.sentMessages()[0], (Json{{"type", "chat.send"}, {"channel", "match:m1:t1"}, {"text", "push B"}}));
  EXPECT_EQ(c.screen.getByLabel("Message your team…").value(), "");
  EXPECT_EQ(c.rows(), 0u);  // nothing shows until the service sends it back
  // 205 characters are cut to 200 on entry, so the text that is sent is already within the limit.
  c.screen.getByLabel("Message your team…").type(std::string(205, 'a'));
  EXPECT_EQ(c.screen.getByLabel("Message your team…").value().size(), 200u);
  c.screen.getByRole("button", "Send").click();
  EXPECT_EQ(c.sentMessages().back()["text"].get<std::string>().size(), 200u);
  (void)send;
}

TEST(MatchChat, OwnNamesInTheAccentColourAndSendersOpenProfiles) {
  Chat c;
  c.history({message("a", "mine", "u1"), message("b", "theirs", "u2")});
  // The name's button: mv-play-mine paints it in the accent colour, else the text colour.
  EXPECT_TRUE(c.screen.allByRole("button", "Nu1")[1].hasClass("mv-play-mine"));
  // Each sender has two buttons of the same name in a row. The second carries the name's classes;
  // the first is clicked below to open the profile.
  EXPECT_TRUE(c.screen.allByRole("button", "Nu2")[1].hasClass("mv-play-chat-name"));
  EXPECT_FALSE(c.screen.allByRole("button", "Nu2")[1].hasClass("mv-play-mine"));
  c.screen.allByRole("button", "Nu2")[0].click();
  ASSERT_EQ(c.viewed.size(), 1u);
  EXPECT_EQ(c.viewed[0]["userId"], "u2");
  // Any value above 0 shows that the list was scrolled to its end at least once.
  EXPECT_GT(c.screen.getByRole("log").node().scrolledToEnd, 0);
}

}  // namespace
}  // namespace mv::play
