/*
 * Tests the prompt at two levels. Prompt mounts the widget alone and counts its callbacks, which
 * shows what the dialog itself does with typing, saving, failure and "Later". Root mounts the
 * whole root screen with a signed-in player, which shows when the dialog is raised and taken down.
 */
#include "players/in_game_name_prompt.h"

#include <gtest/gtest.h>

#include "app/root_screen_for_tests.h"
#include "testing/client_harness.h"
#include "widgets/widgets.h"

namespace mv::players {
namespace {

using mv::testing::ClientHarness;


struct Prompt : ClientHarness {
  Prompt() {
    // The props are filled by position: game name, onSaved, onLater.
    screen.mount<InGameNamePrompt>({"Sudden Attack Zero Point", [this] { ++saved; }, [this] { ++later; }});
  }
  ui::testing::Element field() { return screen.getByLabel("In-game name"); }
  int saved = 0, later = 0;
};

TEST(InGameNamePrompt, AsksWithAFocusedFieldAndSavesOnlyAValidName) {
  Prompt p;
  auto dialog = p.screen.getByRole("dialog", "Set your in-game name");
  // The dialog must sit on the name prompt's own layer, since the layer decides what it covers.
  EXPECT_EQ(p.layerOf(p.screen.getByRole("dialog")).attr("data-layer"), std::to_string(widgets::layer::namePrompt));
  auto d = p.screen.within(dialog);
  EXPECT_TRUE(d.queryByText("One thing first"));
  EXPECT_TRUE(d.queryByRole("heading", "What are you called in-game?"));
  EXPECT_TRUE(d.queryByText("2–16 characters. You can change it any time on your profile."));
  EXPECT_TRUE(p.field().focused());
  EXPECT_EQ(p.field().attr("placeholder"), "Your name in Sudden Attack Zero Point");
  EXPECT_TRUE(d.getByRole("button", "Save it").disabled());
  // One letter between spaces is still too short, because the spaces around it do not count.
  p.field().type(" x ");
  EXPECT_TRUE(d.getByRole("button", "Save it").disabled());
  // Enter does not go through the disabled button, so this checks separately that an invalid draft
  // sends no request.
  p.field().press("Enter");
  EXPECT_EQ(p.screen.fakes.http.pendingCount(), 0u);
  p.field().fill("  Kite  ");
  p.field().press("Enter");
  EXPECT_EQ(p.pending().path, "/me/in-game-name");
  EXPECT_EQ(p.pending().body, (Json{{"name", "Kite"}}));
  // "Later" is locked too while the save is out, so the prompt cannot be put off in the middle of
  // a request.
  EXPECT_TRUE(d.getByRole("button", "Later").disabled());
  p.respond(204, nullptr);
  EXPECT_EQ(p.saved, 1);
}

TEST(InGameNamePrompt, AFailedSaveToastsAndKeepsTheName) {
  Prompt p;
  p.field().fill("Kite");
  p.screen.getByRole("button", "Save it").click();
  p.fail(409, "NAME_TAKEN", "Another player already uses that name");
  EXPECT_EQ(p.toasts, std::vector<std::string>{"Another player already uses that name"});
  // The widget keeps the draft after the error, so the user can edit the name and need not type it
  // again.
  EXPECT_EQ(p.field().value(), "Kite");
  EXPECT_EQ(p.saved, 0);
}

TEST(InGameNamePrompt, NeedsAnAnswerButLaterPutsItOff) {
  Prompt p;
  // Neither Escape nor a click on the layer around the dialog may close it or count as "Later".
  p.screen.press("Escape");
  p.layerOf(p.screen.getByRole("dialog")).click();
  EXPECT_TRUE(p.screen.queryByRole("dialog"));
  EXPECT_EQ(p.later, 0);
  p.screen.getByRole("button", "Later").click();
  EXPECT_EQ(p.later, 1);
}

// The root raises the prompt while the signed-in player has no in-game name.
struct Root : app::RootScreen {
  // The answer for the signed-in player is set before the mount. The click on "Yes" then answers
  // the question that comes first, so that each test starts where the prompt can appear.
  explicit Root(const char* me) {
    routeSignedIn(Json::parse(me));
    mount();
    screen.getByRole("button", "Yes").click();
  }
};

// A null inGameName is what makes the root raise the prompt.
constexpr const char* kNameless = R"({"userId":"u1","discordName":"rookie.na","inGameName":null})";

TEST(InGameNamePrompt, TheRootShowsItUntilTheNameIsSet) {
  Root r(kNameless);
  ASSERT_TRUE(r.screen.queryByRole("dialog", "Set your in-game name"));
  // Both routes must be in place before the click: the successful PATCH makes the root fetch /me
  // again, and the new record with "Rook" is what takes the prompt down.
  r.screen.fakes.http.route("PATCH", "/me/in-game-name", 204, "");
  r.screen.fakes.http.route("GET", "/me", 200, R"({"userId":"u1","discordName":"rookie.na","inGameName":"Rook"})");
  r.screen.getByLabel("In-game name").fill("Rook");
  r.screen.getByRole("button", "Save it").click();
  EXPECT_FALSE(r.screen.queryByRole("dialog", "Set your in-game name"));
  // The name in the root's state comes from the fetched record, not from the prompt's draft.
  EXPECT_EQ(r.root->state().player->inGameName, "Rook");
}

TEST(InGameNamePrompt, LaterHoldsUntilTheNextStartEvenAcrossSignOutAndIn) {
  Root r(kNameless);
  r.screen.getByRole("button", "Later").click();
  EXPECT_FALSE(r.screen.queryByRole("dialog", "Set your in-game name"));
  r.screen.getByRole("button", "Sign out").click();
  // Makes sure the sign-out really happened before the flag is checked.
  ASSERT_TRUE(r.screen.queryByRole("button", "Continue with Discord"));
  // Signing out keeps the choice; only a new start of the program forgets it.
  EXPECT_TRUE(r.root->state().namePromptPutOff);
}

TEST(InGameNamePrompt, TheRootHidesItWhileAMatchIsFoundOrActive) {
  Root r(kNameless);
  // The socket has to be open before messages can be played through it.
  r.screen.fakes.sockets.last().open();
  // One member stands in both teams; the test only needs a match the root accepts, not a realistic
  // one.
  Json member{{"userId", "u1"}, {"discordName", "rookie.na"}};
  Json match{{"id", "m1"}, {"type", "PUG"}, {"region", "na"}, {"state", "ACCEPTING"},
             {"team1", Json::array({member})}, {"team2", Json::array({member})}};
  r.screen.fakes.sockets.last().message(Json{{"type", "match.found"}, {"match", match}}.dump());
  r.screen.settle();
  EXPECT_FALSE(r.screen.queryByRole("dialog", "Set your in-game name"));
  // Cancelling the match brings the prompt back by itself, so hiding it did not count as "Later".
  r.screen.fakes.sockets.last().message(Json{{"type", "match.cancelled"}}.dump());
  r.screen.settle();
  EXPECT_TRUE(r.screen.queryByRole("dialog", "Set your in-game name"));
}

}  // namespace
}  // namespace mv::players
