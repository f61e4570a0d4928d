/*
 * Tests the void form: when its button is enabled, what it sends, and what it says and keeps
 * afterwards. Nothing is requested on mounting, so the first request in each test is the one from
 * the button. It stays pending until the test answers it with respond() or fail().
 */
#include "moderation/void_match_panel.h"

#include <gtest/gtest.h>

#include "testing/client_harness.h"

namespace mv::moderation {
namespace {

using mv::testing::ClientHarness;


struct VoidPanel : ClientHarness {
  VoidPanel() { screen.mount<VoidMatchPanel>({actions.notify}); }
  // Looks the button up anew on each call, so a check sees the current state of the form.
  ui::testing::Element button() { return screen.getByRole("button", "Void this match"); }
};

TEST(VoidMatchPanel, NeedsAnIdAndAReasonThatAreNotBlank) {
  VoidPanel v;
  EXPECT_TRUE(v.screen.queryByText("Void a match"));
  struct Case {
    const char* id;
    const char* reason;
    bool enabled;
  };
  // Spaces alone count as empty in either field, while spaces around a real id do no harm.
  const Case cases[] = {{"", "", false}, {"m1", "", false}, {"   ", "Wrong lineup", false}, {"m1", "  ", false},
                        {" m1 ", "Wrong lineup", true}};
  // One panel serves all the cases, since fill() replaces the earlier text.
  for (const Case& c : cases) {
    v.screen.getByLabel("Match id").fill(c.id);
    v.screen.getByLabel("Reason").fill(c.reason);
    EXPECT_EQ(v.button().disabled(), !c.enabled) << c.id << "/" << c.reason;
  }
  v.screen.getByLabel("Reason").fill(std::string(230, 'x'));
  // 230 characters are cut to the limit of 200.
  EXPECT_EQ(v.screen.getByLabel("Reason").value().size(), 200u);
}

TEST(VoidMatchPanel, VoidsTheTrimmedIdAndSaysWhatWasReversed) {
  struct Case {
    Json answer;
    const char* toast;
  };
  // A positive count is named in the toast; zero, a missing count and a null answer all give the
  // plain message.
  const Case cases[] = {
      {{{"matchId", "m 1/2"}, {"reversed", 10}}, "Match voided. Rating reversed for 10 players."},
      {{{"matchId", "m 1/2"}, {"reversed", 0}}, "Match voided."},
      {{{"matchId", "m 1/2"}}, "Match voided."},
      {nullptr, "Match voided."},
  };
  for (const Case& c : cases) {
    VoidPanel v;
    v.screen.getByLabel("Match id").type("  m 1/2 ");
    v.screen.getByLabel("Reason").type(" Nobody played ");
    v.button().click();
    // The request is still unanswered, so the button is disabled although both fields are filled
    // in.
    EXPECT_TRUE(v.button().disabled());
    // One path segment: the space and the slash travel percent-encoded.
    auto sent = v.sent("POST", "/mod/matches/m%201%2F2/void");
    ASSERT_EQ(sent.size(), 1u);
    // The reason is trimmed like the id and travels in the body.
    EXPECT_EQ(sent[0].body, (Json{{"reason", "Nobody played"}}));
    v.respond(200, c.answer);
    EXPECT_EQ(v.lastToast(), c.toast);
    // Success empties the form, which guards against voiding the same match twice by a second
    // click.
    EXPECT_EQ(v.screen.getByLabel("Match id").value(), "");
    EXPECT_EQ(v.screen.getByLabel("Reason").value(), "");
  }
}

TEST(VoidMatchPanel, AFailureKeepsBothInputs) {
  VoidPanel v;
  v.screen.getByLabel("Match id").type("m9");
  v.screen.getByLabel("Reason").type("Bug");
  v.button().click();
  v.fail(409, "ALREADY_VOID", "This match is already void");
  EXPECT_EQ(v.lastToast(), "This match is already void");
  EXPECT_EQ(v.screen.getByLabel("Match id").value(), "m9");
  EXPECT_EQ(v.screen.getByLabel("Reason").value(), "Bug");
  // Enabled again because the request has ended and both inputs are still filled in.
  EXPECT_FALSE(v.button().disabled());
}

}  // namespace
}  // namespace mv::moderation
