/*
 * Checks the fake screen itself: a test mounts a small component on a Screen, finds elements by
 * text, label, role or title, in many cases acts on them, and then checks the DOM, the component's
 * fields or its log. Invites serves the query tests and Form the typing, label and Tab order
 * tests, while narrower cases bring their own component. Handlers change the component's state and
 * call update(), and the Screen renders before the action returns, so no settle() is needed.
 */
#include "ui/testing/screen.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace ui::testing;

namespace {

// Both rows have the same button texts, so only the title or the row tells them apart. Three
// blocks are hidden in three different ways, and the double space in the class list checks that
// classes() yields no empty name.
struct Invites : Component {
  std::vector<std::string> names{"Ada", "Grace"};
  Node render() override {
    return div(h2("Invites"),
               ul(each(names, [](const std::string& n) {
                 return li(span(n + " invited you"), button("Accept").title("Accept " + n),
                           button("Decline").title("Decline " + n))
                     .key(n);
               })),
               p("Expires in 30 s").style("color", "#E5484D").cls("muted  small"),
               div().attr("hidden", true)(button("Secret")),
               div().style("display", "none")(p("Invisible")), div().style("visibility", "hidden")(p("Unseen")));
  }
};

TEST(Screen, QueriesMatchTextExactlyByPartByPatternOrByTest) {
  Screen screen;
  screen.mount<Invites>();
  EXPECT_EQ(screen.getByText("Ada invited you").tag(), "span");
  EXPECT_EQ(screen.allByText(containing("invited you")).size(), 2u);
  EXPECT_EQ(screen.getByText(std::regex("^Expires in [0-9]+ s$")).tag(), "p");
  // "Grace invited you" has 5 + 1 + 7 + 1 + 3 = 17 characters.
  EXPECT_EQ(screen.getByText([](const std::string& t) { return t.size() == 17 && t.starts_with("Grace"); }).text(),
            "Grace invited you");
  EXPECT_FALSE(screen.queryByText("invited"));  // exact unless asked otherwise
  EXPECT_EQ(screen.getByTitle("Accept Grace").text(), "Accept");
  EXPECT_EQ(screen.allByTitle(containing("Decline")).size(), 2u);
}

TEST(Screen, WithinLimitsQueriesToAPart) {
  Screen screen;
  screen.mount<Invites>();
  auto grace = screen.getByText("Grace invited you").node().parent;
  auto row = screen.within(Element(screen, *grace));
  row.getByRole("button", "Accept").click();  // one match inside, two on the screen
  EXPECT_THROW(screen.getByRole("button", "Accept"), std::runtime_error);
  EXPECT_EQ(row.text(), "Grace invited youAcceptDecline");  // as textContent reads it
  EXPECT_FALSE(row.queryByText("Ada invited you"));
}

TEST(Screen, AFailedQueryShowsWhatTheScreenHolds) {
  Screen screen;
  screen.mount<Invites>();
  try {
    screen.getByRole("button", "Join");
    FAIL() << "no button is named Join";
  } catch (const std::runtime_error& e) {
    // Only parts of the message are matched. The dump must show hidden elements too, marked
    // [hidden], although the query skips them.
    std::string m = e.what();
    EXPECT_NE(m.find("found no element with role button named \"Join\""), std::string::npos) << m;
    EXPECT_NE(m.find("<button title=\"Accept Ada\"> \"Accept\""), std::string::npos) << m;
    EXPECT_NE(m.find("[hidden]"), std::string::npos) << m;
  }
  try {
    // The li, the ul and the outer div contain the word as well, but only the innermost matches
    // count, which leaves the two spans.
    screen.getByText(containing("invited"));
    FAIL() << "two texts contain it";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("found 2 elements with text a text containing \"invited\""), std::string::npos)
        << e.what();
  }
}

TEST(Screen, HiddenElementsAreLeftOutUnlessAskedFor) {
  Screen screen;
  screen.mount<Invites>();
  EXPECT_FALSE(screen.queryByRole("button", "Secret"));
  EXPECT_FALSE(screen.queryByText("Invisible"));
  EXPECT_FALSE(screen.queryByText("Unseen"));
  EXPECT_EQ(screen.text().find("Secret"), std::string::npos);
  auto secret = screen.includingHidden().getByRole("button", "Secret");
  // The hidden attribute is on the button's parent, so visible() has to look at ancestors too.
  EXPECT_FALSE(secret.visible());
  EXPECT_FALSE(screen.includingHidden().getByText("Unseen").visible());
  EXPECT_TRUE(screen.getByText("Ada invited you").visible());
}

TEST(Screen, StylesAndClassesReadAsTheBrowserWouldApplyThem) {
  struct Tinted : Component {
    Node render() override {
      // css() comes after style() and sets color again, so the children inherit #F5A524. The bare
      // number 13 reads back as 13px.
      return div().style("color", "#2FC8BF").style("font-size", 13).css("color: #F5A524; margin: 4px")(
          span("inherits"), span("own").style("color", "#E5484D"), span("no margin"));
    }
  };
  Screen screen;
  screen.mount<Invites>();
  auto expiry = screen.getByText(containing("Expires"));
  EXPECT_EQ(expiry.style("color"), "#E5484D");
  EXPECT_EQ(expiry.classes(), (std::vector<std::string>{"muted", "small"}));
  EXPECT_TRUE(expiry.hasClass("small"));
  EXPECT_FALSE(expiry.hasClass("mut"));

  Screen tinted;
  tinted.mount<Tinted>();
  EXPECT_EQ(tinted.getByText("inherits").style("color"), "");
  EXPECT_EQ(tinted.getByText("inherits").computedStyle("color"), "#F5A524");  // the last declaration wins
  EXPECT_EQ(tinted.getByText("inherits").computedStyle("font-size"), "13px");
  EXPECT_EQ(tinted.getByText("own").computedStyle("color"), "#E5484D");
  EXPECT_EQ(tinted.getByText("no margin").computedStyle("margin"), "");  // margin is not inherited
}

// The text field is named by a label pointing at its id, the checkbox by a label around it.
// Handlers store each change and render() writes it back, so the values read from the DOM have
// passed through the component's state.
struct Form : Component {
  std::string name;
  bool remember = false;
  std::vector<std::string> log;
  Node render() override {
    return div(label("Name").attr("for", "name"),
               input().id("name").attr("maxlength", "5").value(name).onInput([this](const std::string& v) {
                 name = v;
                 update();
               }),
               label(input().type("checkbox").checked(remember).on("change",
                                                                   [this](Event& e) {
                                                                     remember = e.checked;
                                                                     update();
                                                                   }),
                     "Remember me"),
               button("Save").onClick([this] { log.push_back("save " + name); }),
               button("Off").disabled(true), a("Help").href("#help"), div("plain"),
               span("focus me").attr("tabindex", "0"));
  }
};

TEST(Screen, TypingRespectsMaxlengthOneCharacterAtATime) {
  Screen screen;
  auto& form = screen.mount<Form>();
  auto name = screen.getByLabel("Name");
  name.type("Bartholomew");
  EXPECT_EQ(name.value(), "Barth");
  EXPECT_EQ(form.name, "Barth");
  // fill() empties the field first. Ö takes two bytes in UTF-8 but counts as one character, so
  // four more fit under the limit of 5: s, t, e, r.
  name.fill("Ö");  // characters, not bytes
  name.type("sterreich");
  EXPECT_EQ(name.value(), "Öster");
  // The exception type matters: a query that missed the button would throw std::runtime_error and
  // fail this check.
  EXPECT_THROW(screen.getByRole("button", "Off").type("x"), std::logic_error);
}

TEST(Screen, ClickingALabelActivatesItsControl) {
  Screen screen;
  auto& form = screen.mount<Form>();
  // The innermost element with this text is the label. Its click goes on to the checkbox, whose
  // change event carries the new state into form.remember.
  screen.getByText("Remember me").click();
  EXPECT_TRUE(form.remember);
  EXPECT_TRUE(screen.getByRole("checkbox", "Remember me").checked());
  screen.getByText("Name").click();
  EXPECT_TRUE(screen.getByLabel("Name").focused());
}

TEST(Screen, TabMovesTheFocusThroughFocusableElementsInOrder) {
  Screen screen;
  auto& form = screen.mount<Form>();
  std::vector<std::string> order;
  // Five elements take the focus, so the sixth Tab has to wrap.
  for (int i = 0; i < 6; ++i) {
    screen.tab();
    order.push_back(screen.focused()->accessibleName());
  }
  // The disabled button and the plain div are passed over; the end wraps round.
  EXPECT_EQ(order, (std::vector<std::string>{"Name", "Remember me", "Save", "Help", "focus me", "Name"}));
  // Backwards from Name wraps to the last element; two more steps pass Help and land on Save.
  screen.tab(true);
  EXPECT_EQ(screen.focused()->accessibleName(), "focus me");
  screen.tab(true);
  screen.tab(true);
  EXPECT_TRUE(screen.getByRole("button", "Save").focused());
  screen.press("Enter");  // a focused button takes Enter as a click
  // Nothing was typed, so the name is empty and the entry ends in its space.
  EXPECT_EQ(form.log, std::vector<std::string>{"save "});
  screen.getByRole("checkbox").focus();
  screen.press(" ");
  EXPECT_TRUE(form.remember);
}

TEST(Screen, AHandlerThatCancelsTabKeepsTheFocus) {
  struct Trap : Component {
    Node render() override {
      // Cancels Tab alone. The second button gives the focus somewhere to go if the cancellation
      // were ignored.
      return div(button("Only").on("keydown", [](Event& e) {
                   if (e.key == "Tab") e.preventDefault();
                 }),
                 button("Other"));
    }
  };
  Screen screen;
  screen.mount<Trap>();
  screen.getByRole("button", "Only").focus();
  EXPECT_TRUE(screen.press("Tab"));
  EXPECT_TRUE(screen.getByRole("button", "Only").focused());
}

TEST(Screen, FocusAndBlurReachTheTree) {
  struct Field : Component {
    std::vector<std::string> log;
    Node render() override {
      return div().on("focusin", [this](Event&) { log.push_back("in"); })(
          input().label("A").on("focus", [this](Event&) { log.push_back("focus A"); }).on("blur", [this](Event&) {
            log.push_back("blur A");
          }),
          input().label("B"));
    }
  };
  Screen screen;
  auto& f = screen.mount<Field>();
  screen.getByLabel("A").focus();
  screen.getByLabel("B").click();
  // focusin bubbles to the div and is logged for both fields, while focus and blur are heard on A
  // only. Clicking B blurs A first, then brings B's focusin.
  EXPECT_EQ(f.log, (std::vector<std::string>{"focus A", "in", "blur A", "in"}));
}

// A field emptied by its state from a button elsewhere: the focus leaving the field carries
// the field's value, as in the browser, so the runtime still knows what the field showed.
struct Emptied : Component {
  std::string text;
  Node render() override {
    return div()(input().label("Note").value(text).onInput([this](const std::string& t) {
                   text = t;
                   update();
                 }),
                 button("Send").onClick([this] {
                   text.clear();
                   update();
                 }));
  }
};

TEST(Screen, AFieldEmptiedByItsStateShowsEmptyAfterTheFocusLeftIt) {
  Screen screen;
  screen.mount<Emptied>();
  screen.getByLabel("Note").type("abc");
  // The click first takes the focus off the field, which still holds "abc", and then the handler
  // empties the state. The check reads the DOM, since the state would be empty even if the field
  // kept its characters.
  screen.getByRole("button", "Send").click();
  EXPECT_EQ(screen.getByLabel("Note").value(), "");
}

}  // namespace
