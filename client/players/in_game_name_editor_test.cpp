/*
 * Drives the mounted editor through a fake client: finds elements by role and label, types into
 * the field, then answers the pending request by hand. Each case builds a fresh Editor, whose
 * saved counter shows how often onSaved ran. Between them the tests cover opening, the rules for
 * the draft, saving, failure, cancelling and a name that changes from outside.
 */
#include "players/in_game_name_editor.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "players/name_rules.h"
#include "testing/client_harness.h"

namespace mv::players {
namespace {

using mv::testing::ClientHarness;

struct Editor : ClientHarness {
  explicit Editor(std::optional<std::string> name) {
    // The props are filled by position: current name, game name, onSaved.
    screen.mount<InGameNameEditor>({name, "Sudden Attack Zero Point", [this] { ++saved; }});
  }
  // The button keeps this accessible label whatever text it shows, so the lookup works with and
  // without a name. It fails while the editor is open, because the button is then replaced by the
  // field.
  void expand() { screen.getByRole("button", "Change your in-game name").click(); }
  ui::testing::Element field() { return screen.getByLabel("In-game name"); }
  int saved = 0;
};

TEST(InGameNameEditor, CollapsedButtonReadsByWhetherANameIsSet) {
  struct Case {
    std::optional<std::string> name;
    const char* text;
    bool unset;  // mv-players-unset: the captain colour, else the muted colour
  };
  // The visible text differs between the cases while the label used for the lookup stays the same.
  const Case cases[] = {{"Kite", "Change", false}, {std::nullopt, "Set in-game name", true}};
  for (const auto& c : cases) {
    Editor e(c.name);
    auto b = e.screen.getByRole("button", "Change your in-game name");
    EXPECT_EQ(b.text(), c.text);
    EXPECT_TRUE(b.hasClass("mv-players-name-change"));
    EXPECT_EQ(b.hasClass("mv-players-unset"), c.unset);
  }
}

TEST(InGameNameEditor, ExpandsIntoAFocusedFieldHoldingTheName) {
  Editor e("Kite");
  e.expand();
  EXPECT_EQ(e.field().value(), "Kite");
  EXPECT_TRUE(e.field().focused());
  EXPECT_EQ(e.field().attr("placeholder"), "Your name in Sudden Attack Zero Point");
  EXPECT_FALSE(e.screen.getByRole("button", "Save").disabled());
}

TEST(InGameNameEditor, DraftRules) {
  struct Case {
    const char* typed;
    const char* kept;
    bool valid;
  };
  const Case cases[] = {
      {"abcdefghijklmnopqrst", "abcdefghijklmnop", true},  // 20 typed, 16 kept
      {" a  ", " a  ", false},                             // one letter and spaces
      {"  ab  ", "  ab  ", true},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Editor e("Kite");
    e.expand();
    // The field opens holding "Kite", so it is emptied first; otherwise the typed text would be
    // added to the name.
    e.field().clear();
    e.field().type(c.typed);
    EXPECT_EQ(e.field().value(), c.kept);
    EXPECT_EQ(e.screen.getByRole("button", "Save").disabled(), !c.valid);
    // The hint shows only for a draft that is invalid but not empty.
    EXPECT_EQ(bool(e.screen.queryByText("2–16 characters")), !c.valid && *c.kept);
  }
}

TEST(InGameNameEditor, PastedTextIsCutTo16Units) {
  Editor e(std::nullopt);
  e.expand();
  // A paste lands in the field whole; the field keeps what fits.
  e.field().node().value = "🙂🙂🙂🙂🙂🙂🙂🙂🙂";  // 9 characters, 18 UTF-16 units
  // Setting the node's value does not run the editor's handler; the input event does. Each of
  // these emoji takes two UTF-16 units, so eight of them fill the 16 units and the ninth is
  // dropped whole.
  e.field().fire("input");
  EXPECT_EQ(e.field().value(), "🙂🙂🙂🙂🙂🙂🙂🙂");
  EXPECT_EQ(unitLength(e.field().value()), 16u);
}

TEST(InGameNameEditor, SavesTheTrimmedNameOnEnterThenCollapses) {
  Editor e("Kite");
  e.expand();
  e.field().fill("  Ab  ");
  e.field().press("Enter");
  // The request carries the trimmed "Ab", although the draft still has its spaces.
  EXPECT_EQ(e.pending().method, "PATCH");
  EXPECT_EQ(e.pending().path, "/me/in-game-name");
  EXPECT_EQ(e.pending().body, (Json{{"name", "Ab"}}));
  // Until the answer comes, both buttons are disabled, so the draft can be neither sent twice nor
  // cancelled by a click.
  EXPECT_TRUE(e.screen.getByRole("button", "Save").disabled());
  EXPECT_TRUE(e.screen.getByRole("button", "Cancel").disabled());
  e.respond(204, nullptr);
  EXPECT_EQ(e.saved, 1);
  // The collapsed button is back, which shows that the field was closed.
  EXPECT_TRUE(e.screen.queryByRole("button", "Change your in-game name"));
}

TEST(InGameNameEditor, AFailedSaveToastsAndStaysOpenWithTheDraft) {
  Editor e("Kite");
  e.expand();
  e.field().fill("Taken");
  e.screen.getByRole("button", "Save").click();
  e.fail(409, "NAME_TAKEN", "Another player already uses that name");
  EXPECT_EQ(e.toasts, std::vector<std::string>{"Another player already uses that name"});
  EXPECT_EQ(e.field().value(), "Taken");
  // Save is enabled again once the request has ended, so the user can retry or change the name.
  EXPECT_FALSE(e.screen.getByRole("button", "Save").disabled());
  EXPECT_EQ(e.saved, 0);
}

TEST(InGameNameEditor, EscapeAndCancelPutTheNameBack) {
  for (bool escape : {true, false}) {
    Editor e("Kite");
    e.expand();
    e.field().fill("Something");
    if (escape)
      e.field().press("Escape");
    else
      e.screen.getByRole("button", "Cancel").click();
    // Leaving the field sends nothing.
    EXPECT_EQ(e.screen.fakes.http.pendingCount(), 0u);
    // Opening again also proves the editor had closed, since expand() needs the collapsed button.
    e.expand();
    EXPECT_EQ(e.field().value(), "Kite");
  }
}

TEST(InGameNameEditor, ANameChangedFromOutsideBecomesTheDraft) {
  Editor e("Kite");
  // No save happens in this test, so onSaved can be null.
  e.screen.rerender(InGameNameEditorProps{"Kestrel", "Sudden Attack Zero Point", nullptr});
  e.expand();
  EXPECT_EQ(e.field().value(), "Kestrel");
  // While the field is open, the collapsed button is not rendered.
  EXPECT_EQ(e.screen.queryByRole("button", "Change your in-game name"), std::nullopt);
}

}  // namespace
}  // namespace mv::players
