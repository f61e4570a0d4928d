/*
 * Drives the party chat through a fake service and socket: history is answered with respond(), and
 * live messages are pushed by live(). The tests cover the unread count across opening and closing,
 * the count once the list is full, and what happens when the party is left or changed. Clicks are
 * recorded as actions, so a test changes the open prop itself through setOpen().
 */
#include "play/party_chat.h"

#include <gtest/gtest.h>

#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using ui::testing::containing;

Json message(const std::string& id, const std::string& text) {
  return {{"id", id}, {"userId", "u2"}, {"discordName", "two"}, {"inGameName", nullptr}, {"avatarUrl", nullptr},
          {"isGameMaster", false}, {"ts", "2027-01-15T08:00:00Z"}, {"text", text}};
}

// The socket is opened before the mount so that pushed messages can arrive. props is kept as a
// member because a rerender needs the whole set, not just the field that changed.
struct Chat : ClientHarness {
  explicit Chat(std::optional<std::string> partyId = "p1", bool open = false) {
    socket();
    props = {partyId, "u1", open};
    screen.mount<PartyChat>(props);
  }
  void live(const std::string& channel, const std::string& id) {
    push({{"type", "chat.message"}, {"channel", channel}, {"message", message(id, "msg " + id)}});
  }
  // Plays the part of the root, which would answer the click by passing a new open value down.
  void setOpen(bool open) {
    props.open = open;
    screen.rerender(props);
  }
  PartyChatProps props;
};

TEST(PartyChat, TheBadgeCountsWhatArrivesWhileClosedAndOpeningClearsIt) {
  Chat c;
  EXPECT_EQ(c.pending().path, "/chat/party:p1");
  c.respond(200, {{"messages", {message("a", "old")}}});
  // Fetched history counts as unread too: one old message gives 1, and the live one below makes it
  // 2, while the message for party:p9 adds nothing.
  EXPECT_TRUE(c.screen.queryByRole("button", "Chat, 1 unread"));
  c.live("party:p1", "b");
  c.live("party:p9", "x");  // another party's channel
  EXPECT_TRUE(c.screen.queryByRole("button", "Chat, 2 unread"));
  c.screen.getByRole("button", containing("Chat")).click();
  EXPECT_EQ(c.calls, std::vector<std::string>{"openChat"});
  c.setOpen(true);
  EXPECT_TRUE(c.screen.queryByRole("region", "Party chat"));
  EXPECT_TRUE(c.screen.queryByText("msg b"));
  EXPECT_TRUE(c.screen.queryByText("chat is not saved"));
  c.live("party:p1", "c");  // seen while open
  c.screen.getByRole("button", "Close the party chat").click();
  c.setOpen(false);
  EXPECT_TRUE(c.screen.queryByRole("button", "Chat"));
  c.live("party:p1", "d");
  EXPECT_TRUE(c.screen.queryByRole("button", "Chat, 1 unread"));
}

// The list is held at 100 rows, but every message that comes while the panel is closed is unread.
TEST(PartyChat, TheBadgeKeepsCountingOnceTheListIsFull) {
  Chat c;
  Json history = Json::array();
  for (int i = 0; i < 100; ++i) history.push_back(message("h" + std::to_string(i), "old"));
  c.respond(200, {{"messages", history}});
  c.setOpen(true);
  // Opening and closing marks the 100 old messages as seen. Without this step the badge would read
  // 103 and not 3.
  c.setOpen(false);
  for (int i = 0; i < 3; ++i) c.live("party:p1", "n" + std::to_string(i));
  EXPECT_TRUE(c.screen.queryByRole("button", "Chat, 3 unread"));
}

TEST(PartyChat, WithoutAPartyNothingIsFetchedOrSentAndTheListStays) {
  Chat c(std::nullopt, true);
  EXPECT_EQ(c.screen.fakes.http.pendingCount(), 0u);
  EXPECT_TRUE(c.screen.queryByText("Nothing said yet. Only your party can read this."));
  c.screen.getByLabel("Message your party…").type("hello");
  c.screen.getByLabel("Message your party…").press("Enter");
  EXPECT_TRUE(c.sentMessages().empty());

  Chat d("p1", true);
  d.respond(200, {{"messages", {message("a", "kept")}}});
  // Leaving the party keeps the old messages on screen; they go when the next party's channel is
  // followed, even before its history is answered.
  d.props.partyId.reset();
  d.screen.rerender(d.props);
  EXPECT_TRUE(d.screen.queryByText("kept"));
  d.props.partyId = "p2";  // joining another party fetches its history
  d.screen.rerender(d.props);
  EXPECT_FALSE(d.screen.queryByText("kept"));
  EXPECT_EQ(d.pending().path, "/chat/party:p2");
  d.screen.getByLabel("Message your party…").type("hi all");
  d.screen.getByRole("button", "Send").click();
  // The message goes to the new party's channel, which shows that the composer follows the current
  // party and not the one it was mounted with.
  EXPECT_EQ(d.sentMessages().back(), (Json{{"type", "chat.send"}, {"channel", "party:p2"}, {"text", "hi all"}}));
}

}  // namespace
}  // namespace mv::play
