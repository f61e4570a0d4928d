/*
 * Drives small components on an in-memory screen with clicks and key presses, then checks what the
 * document shows and which element holds the focus. The first test covers content passed from a
 * parent to a widget. The others cover layers: which one Escape reaches, how Tab wraps, and where
 * the focus goes on opening and closing. Page, Panel and Dialogs serve as fixtures, while Opener
 * and Notice are local to the tests that need them. Layers open and close through flags on their
 * owner, whose next render adds or drops them.
 */
#include "ui/layer.h"

#include <gtest/gtest.h>

#include "ui/testing/screen.h"

using namespace ui;
using ui::testing::Screen;

namespace {

// A panel that takes its content from its parent, with no render callback.
struct PanelProps {
  std::string title;
  Children footer;
  // Compares the footer as well, and two Children are equal only when both are empty, so a panel
  // with a footer never has equal props.
  bool operator==(const PanelProps&) const = default;
};
struct Panel : Widget<PanelProps> {
  // The panel is created from Page's render, so the constructor records the instance for the test.
  // It may be used only while the page is mounted.
  static inline Panel* last = nullptr;
  Panel() { last = this; }
  Node render() override {
    return div().cls("panel")(h2(props().title), div().label("body")(children()), div()(props().footer));
  }
};

struct Page : Component {
  int count = 0;
  Node render() override {
    // "EU" follows an element, so it becomes a text node of its own after the small one.
    return comp<Panel>({"Queue", content(small("Region: "), "EU")})(
        p("Searching " + std::to_string(count)), button("More").onClick([this] {
          ++count;
          update();
        }));
  }
};

TEST(Widgets, TakeChildrenFromTheirParentWithoutARenderCallback) {
  Screen screen;
  screen.mount<Page>();
  auto body = screen.within(screen.getByLabel("body"));
  EXPECT_TRUE(body.queryByText("Searching 0"));
  EXPECT_TRUE(body.queryByRole("button", "More"));
  EXPECT_FALSE(body.queryByText("Region: EU"));  // the footer, a props field, goes after the body
  EXPECT_TRUE(screen.queryByText("Region: EU"));

  screen.getByRole("button", "More").click();  // the parent's new children reach the panel
  EXPECT_TRUE(body.queryByText("Searching 1"));

  // The panel's own render places the same children again, on the same nodes.
  auto* searching = &screen.getByText("Searching 1").node();
  // Page does not render here, so the panel has to place the content it was given earlier once
  // more.
  Panel::last->update();
  screen.settle();
  // The text would read the same after a rebuild, so the address is what shows that the node was
  // kept.
  EXPECT_EQ(&screen.getByText("Searching 1").node(), searching);
  EXPECT_EQ(screen.text(), "QueueSearching 1MoreRegion: EU");
}

// Each flag shows one layer. The dismissed list records only closings asked for through onDismiss:
// the Accept button lowers its flag directly and leaves no entry.
struct Dialogs : Component {
  bool invite = false, confirm = false, locked = false;
  std::vector<std::string> dismissed;
  Node render() override {
    return div(
        button("Invite").onClick([this] {
          invite = true;
          update();
        }),
        // A toast floats too, but takes no keys and no focus.
        comp<Layer>({.label = "Toast", .role = "status", .modal = false, .dismissible = false})(p("Saved")),
        when(invite,
             [&] {
               // Role, modal and dismissible keep their defaults here: a modal dialog that Escape
               // may close.
               return comp<Layer>({.label = "Invite", .onDismiss = [this] { close("invite", invite); }})(
                   input().label("Search"), button("Confirm").onClick([this] {
                     confirm = true;
                     update();
                   }),
                   button("Lock").onClick([this] {
                     locked = true;
                     update();
                   }),
                   button("Cancel"));
             }),
        when(confirm,
             [&] {
               return comp<Layer>({.label = "Sure?", .onDismiss = [this] { close("confirm", confirm); }})(
                   button("Yes"), button("No").autofocus());
             }),
        when(locked, [&] {
          return comp<Layer>({.label = "Accept", .dismissible = false})(button("Accept").onClick([this] {
            locked = false;
            update();
          }));
        }));
  }
  // The flag is the member itself, passed by reference. Lowering it closes nothing until the
  // update renders the tree without that layer.
  void close(const char* what, bool& flag) {
    dismissed.push_back(what);
    flag = false;
    update();
  }
};

// Returns a word when no element has the focus, so a lost focus shows up as a readable mismatch.
std::string focusedName(Screen& screen) {
  auto f = screen.focused();
  return f ? f->accessibleName() : "nothing";
}

TEST(Layers, EscapeClosesOnlyTheTopmostDismissibleLayer) {
  Screen screen;
  auto& d = screen.mount<Dialogs>();
  screen.getByRole("button", "Invite").click();
  screen.getByRole("button", "Confirm").click();
  ASSERT_TRUE(screen.queryByRole("dialog", "Sure?"));

  EXPECT_TRUE(screen.press("Escape"));
  EXPECT_EQ(d.dismissed, std::vector<std::string>{"confirm"});
  EXPECT_FALSE(screen.queryByRole("dialog", "Sure?"));
  EXPECT_TRUE(screen.queryByRole("dialog", "Invite"));

  screen.getByRole("button", "Lock").click();  // a modal that may not be dismissed holds the key
  // The Invite dialog below is dismissible, yet the key must not reach it past the locked layer.
  EXPECT_FALSE(screen.press("Escape"));
  EXPECT_TRUE(screen.queryByRole("dialog", "Invite"));
  screen.getByRole("button", "Accept").click();

  screen.press("Escape");
  EXPECT_EQ(d.dismissed, (std::vector<std::string>{"confirm", "invite"}));
  EXPECT_FALSE(screen.press("Escape"));  // the toast is left alone
  EXPECT_TRUE(screen.queryByRole("status", "Toast"));
  EXPECT_EQ(d.dismissed.size(), 2u);
}

TEST(Layers, AModalTakesTheFocusKeepsTabInsideAndGivesItBack) {
  Screen screen;
  screen.mount<Dialogs>();
  screen.getByRole("button", "Invite").click();
  // No field in this dialog asks for autofocus, so the first focusable element gets it.
  EXPECT_EQ(focusedName(screen), "Search");  // the first field of the dialog

  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    screen.tab();
    order.push_back(focusedName(screen));
  }
  // Starting on Search, three tabs reach Cancel, the last element, and the fourth wraps round to
  // Search.
  EXPECT_EQ(order, (std::vector<std::string>{"Confirm", "Lock", "Cancel", "Search"}));
  // Search is the first element, so going backwards wraps to the last one, Cancel.
  screen.tab(true);
  EXPECT_EQ(focusedName(screen), "Cancel");

  // The focus was on Cancel. The click puts it on Confirm, and that is the place the new layer
  // remembers when it first renders.
  screen.getByRole("button", "Confirm").click();
  EXPECT_EQ(focusedName(screen), "No");  // an autofocus() field wins over the first one
  // "No" is the last of two buttons, so one tab wraps to "Yes".
  screen.tab();
  EXPECT_EQ(focusedName(screen), "Yes");

  screen.press("Escape");
  EXPECT_EQ(focusedName(screen), "Confirm");  // back to what opened it
  screen.press("Escape");
  EXPECT_EQ(focusedName(screen), "Invite");
}

TEST(Layers, TheFocusGoesBackToAnOpenerRenderedAgainOnAReusedId) {
  struct Opener : Component {
    int generation = 0;
    bool open = false;
    Node render() override {
      return div(button(open ? "Opened" : "Open").key(generation).onClick([this] {
                   open = true;
                   update();
                 }),
                 when(open, [&] {
                   return comp<Layer>({.label = "Menu", .onDismiss = [this] {
                                         open = false;
                                         update();
                                       }})(button("Close"));
                 }));
    }
  };
  Screen screen;
  auto& opener = screen.mount<Opener>();
  for (int i = 0; i < 2; ++i) {  // the opener is rebuilt until it stands on an id a released node had
    // A new key makes the button a different element, so the old one is released instead of
    // updated.
    ++opener.generation;
    opener.update();
    screen.settle();
  }
  screen.getByRole("button", "Open").click();
  EXPECT_EQ(focusedName(screen), "Close");
  screen.press("Escape");  // the opener was rendered again (its text changed) while the menu was open
  // The key stayed the same while the menu was open, so this is still the button that was clicked,
  // though its text went from "Open" to "Opened" and back.
  EXPECT_TRUE(screen.getByRole("button", "Open").focused());
}

TEST(Layers, ALayerWithNothingToFocusHoldsTheFocusItself) {
  struct Notice : Component {
    bool open = false;
    Node render() override {
      return div(button("Open").onClick([this] {
                   open = true;
                   update();
                 }),
                 when(open, [&] {
                   return comp<Layer>({.label = "Notice", .onDismiss = [this] {
                                         open = false;
                                         update();
                                       }})(p("Nothing to press"));
                 }));
    }
  };
  Screen screen;
  screen.mount<Notice>();
  screen.getByRole("button", "Open").click();
  EXPECT_TRUE(screen.getByRole("dialog", "Notice").focused());
  // With nothing focusable inside, the layer cancels the key and focuses its own element again.
  screen.tab();
  EXPECT_TRUE(screen.getByRole("dialog", "Notice").focused());
  screen.press("Escape");
  EXPECT_TRUE(screen.getByRole("button", "Open").focused());
}

}  // namespace
