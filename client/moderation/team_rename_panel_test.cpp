/*
 * Checks the team list, the limits on the tag and name fields, and saving. Unlike a test that
 * answers each request by hand, the fixture registers answers by method and path, so requests are
 * answered without a respond() call. A later route() for the same path replaces the earlier
 * answer, which is how the tests turn a success into a failure and back.
 */
#include "moderation/team_rename_panel.h"

#include <gtest/gtest.h>

#include "testing/client_harness.h"

namespace mv::moderation {
namespace {

using mv::testing::ClientHarness;


// Regions are in lower case here and expected in upper case on screen. The two tags differ in
// length, 4 and 3 characters.
Json teams() {
  return Json{{"teams", Json::array({{{"id", "t1"}, {"tag", "NOVA"}, {"name", "Nova Squadron"}, {"region", "na"}},
                                     {{"id", "t2"}, {"tag", "RVN"}, {"name", "Ravens"}, {"region", "eu"}}})}};
}

struct Teams : ClientHarness {
  Teams() {
    // The route has to exist before mounting, because mounting already asks for the teams.
    route("GET", "/teams", teams());
    screen.mount<TeamRenamePanel>({actions.notify});
  }
};

TEST(TeamRenamePanel, ListsTeamsWithTagNameAndRegion) {
  Teams t;
  EXPECT_TRUE(t.screen.queryByText("Teams"));
  EXPECT_TRUE(t.screen.queryByText("NOVA"));
  EXPECT_TRUE(t.screen.queryByText("Ravens"));
  EXPECT_TRUE(t.screen.queryByText("EU"));
  // The accessible label names the team, which lets a test pick one row's button although each
  // reads "Rename".
  EXPECT_EQ(t.screen.allByRole("button", "Rename Ravens").size(), 1u);
  t.screen.getByRole("button", "Refresh").click();
  // One request from mounting and one from the refresh.
  EXPECT_EQ(t.sent("GET", "/teams").size(), 2u);
  t.route("GET", "/teams", ClientHarness::failure("UNAUTHORIZED", "Sign in first"), 401);
  t.screen.getByRole("button", "Refresh").click();
  EXPECT_EQ(t.lastToast(), "Sign in first");
  // A failed refresh empties the list as well as showing the message.
  EXPECT_FALSE(t.screen.queryByText("Ravens"));
}

TEST(TeamRenamePanel, TheTagIsUpperCasedAndCutAndOneEditorIsOpenAtATime) {
  Teams t;
  t.screen.getByRole("button", "Rename Nova Squadron").click();
  auto tag = t.screen.getByLabel("Team tag");
  EXPECT_EQ(tag.value(), "NOVA");
  tag.fill("nvx12");
  // Five characters typed, upper-cased and cut to the limit of 4.
  EXPECT_EQ(tag.value(), "NVX1");
  t.screen.getByLabel("Team name").fill(std::string(30, 'n'));
  EXPECT_EQ(t.screen.getByLabel("Team name").value().size(), 24u);
  // Opening another row closes the first and drops its drafts.
  t.screen.getByRole("button", "Rename Ravens").click();
  EXPECT_EQ(t.screen.allByLabel("Team tag").size(), 1u);
  EXPECT_EQ(t.screen.getByLabel("Team tag").value(), "RVN");
  // The first row is plain text again, so its name can be found on screen.
  EXPECT_TRUE(t.screen.queryByText("Nova Squadron"));
  t.screen.getByRole("button", "Cancel").click();
  EXPECT_FALSE(t.screen.queryByLabel("Team tag"));
  t.screen.getByRole("button", "Rename Nova Squadron").click();
  // The draft "NVX1" was dropped; reopening starts from the team's stored tag.
  EXPECT_EQ(t.screen.getByLabel("Team tag").value(), "NOVA");
}

TEST(TeamRenamePanel, SavingSendsTrimmedDraftsAndAFailureKeepsTheEditor) {
  Teams t;
  t.screen.getByRole("button", "Rename Ravens").click();
  t.screen.getByLabel("Team tag").fill("rv ");
  t.screen.getByLabel("Team name").fill(" Night Ravens ");
  t.route("PATCH", "/mod/teams/t2", ClientHarness::failure("NAME_TAKEN", "That team name is taken"), 409);
  t.screen.getByRole("button", "Save").click();
  // The tag was upper-cased while typing and trimmed on saving: "rv " became "RV " and then "RV".
  EXPECT_EQ(t.sent("PATCH", "/mod/teams/t2").at(0).body, (Json{{"name", "Night Ravens"}, {"tag", "RV"}}));
  EXPECT_EQ(t.lastToast(), "That team name is taken");
  // Still with its outer spaces, since trimming applies to the request and not to the draft.
  EXPECT_EQ(t.screen.getByLabel("Team name").value(), " Night Ravens ");
  t.route("PATCH", "/mod/teams/t2", Json::object());
  t.screen.getByRole("button", "Save").click();
  EXPECT_EQ(t.lastToast(), "Team renamed");
  EXPECT_FALSE(t.screen.queryByLabel("Team tag"));
  // Mounting and the successful save; the failed save did not load the list again.
  EXPECT_EQ(t.sent("GET", "/teams").size(), 2u);
  // An empty tag or name is the service's to refuse.
  t.screen.getByRole("button", "Rename Ravens").click();
  t.screen.getByLabel("Team tag").clear();
  // The button is tied to the busy state and not to the content of the fields.
  EXPECT_FALSE(t.screen.getByRole("button", "Save").disabled());
}

}  // namespace
}  // namespace mv::moderation
