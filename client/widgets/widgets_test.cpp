/*
 * Tries the base widgets, the avatar, the symbols and the tabs on a test screen, by looking up
 * text, roles, attributes and styles as a user would meet them. Function widgets are mounted
 * through Host, whose props are a function that returns the node to draw. Where a widget leaves
 * its state to the caller, a small component such as DialogPage, TabsHost or ToggleHost holds that
 * state, changes it in the callback and calls update(). Tests that walk through a table mostly
 * mount a fresh screen per row, so no row sees what an earlier one left.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include "widgets/avatar.h"
#include "widgets/tabs.h"
#include "ui/testing/screen.h"

namespace mv::widgets {
namespace {

using ui::testing::Screen;

// Renders whatever the test hands it, so function widgets can be tried on a screen.
struct Host : ui::Widget<std::function<ui::Node()>> {
  // The first call fetches the function from the props, the second runs it, so a new render reads
  // again whatever the function refers to.
  ui::Node render() override { return props()(); }
};

// With no name at all the two widgets fall back differently: the avatar to a question mark, the
// name to "Player".
TEST(Avatar, NamelessPlayerShowsQuestionMarkAndPlayerButKeepsGmMarker) {
  Screen screen;
  PlayerLook nobody{.id = "u1", .isGameMaster = true};
  screen.mount<Host>([nobody] { return ui::div(avatar(nobody), PlayerName(nobody)); });
  EXPECT_TRUE(screen.queryByText("?"));
  EXPECT_TRUE(screen.queryByText("Player"));
  EXPECT_TRUE(screen.queryByText("GM"));
  // The flag given to the widget decides over the player's own.
  Screen other;
  // The player's own flag is true here, so only the false in the options can take the marker away.
  other.mount<Host>([nobody] { return PlayerName(nobody, {.gameMaster = false}); });
  EXPECT_FALSE(other.queryByText("GM"));
}

// U+202E makes the text after it run right to left. Such a name is expected between the isolate
// marks U+2068 and U+2069, with the suffix outside them; a plain name gets no marks.
TEST(PlayerName, ANameThatTurnsTheDirectionLeavesItsSuffixWhereItIs) {
  struct Row {
    std::string name, shown;
  } rows[] = {
      {"kite", "kite (you)"},
      {"\u202eetik", "\u2068\u202eetik\u2069 (you)"},
  };
  for (auto& row : rows) {
    Screen screen;
    const PlayerLook look{.id = "u1", .name = row.name};
    screen.mount<Host>([look] { return PlayerName(look, {.suffix = "(you)"}); });
    EXPECT_TRUE(screen.queryByText(row.shown)) << row.name;
  }
}

TEST(Avatar, FailedImageFallsBackToInitialUntilTheUrlChanges) {
  Screen screen;
  // The address is shared with the mounted function, so the test can change it later and have the
  // same avatar instance drawn with the new one.
  auto url = std::make_shared<std::string>("https://img.example/a.png");
  auto& host = screen.mount<Host>([url] {
    return avatar({.id = "u1", .name = "kite", .avatarUrl = *url, .avatarColor = "#4C6EF5"}, 32);
  });
  auto image = screen.getByRole("img");
  // The initial stands in for the picture, so it must be absent while the picture is shown.
  EXPECT_FALSE(screen.queryByText("K"));
  image.fire("error");
  screen.settle();
  EXPECT_FALSE(screen.queryByRole("img"));
  EXPECT_TRUE(screen.queryByText("K"));
  *url = "https://img.example/b.png";
  // The avatar stays mounted across this update. It must forget the failure because the address
  // differs, not because it was built anew.
  host.update();
  screen.settle();
  EXPECT_TRUE(screen.queryByRole("img"));
}

// The rows cover what a simple prefix check would get wrong. The scheme is matched in any letter
// case, white space in the address refuses it, and the sandbox address must end where its port
// ends: a further "0" turns port 8787 into 87870, and an "@" makes the part before it user
// information for another host.
TEST(Avatar, OnlyHttpsPicturesAreRequestedAndTheSandboxsOwnInADevelopmentBuild) {
  const std::string sandbox = "http://127.0.0.1:8787";
  struct Row {
    std::string url;
    std::string apiBase;
    bool loads;
  } rows[] = {
      {"https://cdn.discordapp.com/avatars/1/a.png", sandbox, true},
      {"HTTPS://img.example/a.png", "https://api.example", true},
      {"javascript:e()", sandbox, false},
      {"JaVaScRiPt:e()", sandbox, false},
      {"java\tscript:e()", sandbox, false},
      {" https://img.example/a.png", sandbox, false},
      {"https://img.example/a\n.png", sandbox, false},
      {"data:image/png;base64,AAAA", sandbox, false},
      {"file:///etc/passwd", sandbox, false},
      {"http://tracker.example/p.gif", sandbox, false},
      {"//tracker.example/p.gif", sandbox, false},
      {"/avatars/a.png", sandbox, false},
      {"blob:https://img.example/1", sandbox, false},
      {sandbox + "/avatars/a.png", sandbox, true},
      {sandbox + "0/avatars/a.png", sandbox, false},   // another port
      {sandbox + "@evil.example/a.png", sandbox, false},
      {"http://api.example/a.png", "http://api.example", false},  // a plain-http service is no sandbox
  };
  for (auto& row : rows) {
    // The rule is first asked directly with the row's own service address, which also covers rows
    // the mounted widget cannot reach.
    EXPECT_EQ(avatarAddressLoads(row.url, row.apiBase), row.loads) << row.url;
    if (row.apiBase != sandbox) continue;  // the widget reads the built setting: the sandbox
    Screen screen;
    const std::string url = row.url;
    screen.mount<Host>([url] { return avatar({.id = "u1", .name = "kite", .avatarUrl = url}, 32); });
    // Picture and initial exclude each other: a refused address shows the initial at once, without
    // a failed load first.
    EXPECT_EQ(bool(screen.queryByRole("img")), row.loads) << row.url;
    EXPECT_EQ(bool(screen.queryByText("K")), !row.loads) << row.url;
  }
}

TEST(Avatar, RingIsABackgroundBandThenTheRingColour) {
  Screen screen;
  screen.mount<Host>([] { return avatar({.id = "u1", .name = "kite"}, 24, palette::captain); });
  // The initial is a direct child of the circle, so its parent is the element that carries the
  // ring and the size.
  auto circle = screen.getByText("K").node().parent;
  ASSERT_TRUE(circle);
  std::string shadow = ui::testing::Element(screen, *circle).style("box-shadow");
  // The first shadow lies on top: 2px of background colour cover the inner half of the 4px ring,
  // which leaves a 2px gap and a 2px ring.
  EXPECT_EQ(shadow, std::string("0 0 0 2px ") + palette::bg + ", 0 0 0 4px " + palette::captain);
  // Without a name or colour: the line colour.
  EXPECT_EQ(ui::testing::Element(screen, *circle).style("width"), "24px");
}

TEST(RankOrPlacements, ReadsTierOrPlacementsLeft) {
  struct Case {
    std::optional<std::string> tier;
    std::optional<int64_t> left;
    const char* shown;
  };
  // The first case has both values and must show the tier. The last has an empty tier, which
  // counts as none, so the placements are shown.
  for (const Case& c : {Case{"A2", 3, "A2"}, Case{std::nullopt, 3, "3 to rank"}, Case{std::nullopt, 0, "unranked"},
                        Case{std::nullopt, std::nullopt, "unranked"}, Case{"", 1, "1 to rank"}}) {
    Screen screen;
    screen.mount<Host>([c] { return RankOrPlacements(c.tier, c.left); });
    EXPECT_TRUE(screen.queryByText(c.shown)) << c.shown << " in " << screen.text();
  }
}

TEST(TierBadge, NoTierIsADashInTheDimColour) {
  Screen screen;
  // The dash uses the default size, while the second badge is given 14 so that the size can be
  // checked apart from the default.
  screen.mount<Host>([] { return ui::div(TierBadge(std::nullopt), TierBadge("S1", 14)); });
  EXPECT_EQ(screen.getByText("—").style("color"), palette::dim);
  auto s = screen.getByText("S1");
  EXPECT_EQ(s.style("color"), tierColor("S1"));
  EXPECT_EQ(s.style("font-size"), "14px");
}

TEST(RegionPicker, ReportsToggledListsAndSingleIds) {
  std::vector<Region> regions{{"na", "NA", "North America"}, {"eu", "EU", "Europe"}, {"as", "AS", "Asia"}};
  Screen screen;
  std::vector<std::vector<std::string>> reports;
  // The selection handed in stays {"eu"} whatever is reported. That is why the second click gives
  // {"eu", "as"}, although the first one reported an empty list.
  screen.mount<Host>([&] { return RegionPicker(regions, {"eu"}, [&](auto v) { reports.push_back(v); }); });
  EXPECT_EQ(screen.getByText("EU").attr("aria-pressed"), "true");
  EXPECT_EQ(screen.getByText("EU").attr("title"), "Europe");
  screen.getByText("EU").click();  // the last one: an empty list
  screen.getByText("AS").click();  // appended at the end
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0].empty());
  EXPECT_EQ(reports[1], (std::vector<std::string>{"eu", "as"}));

  Screen single;
  std::string picked;
  single.mount<Host>([&] { return RegionPickerSingle(regions, "na", [&](std::string id) { picked = id; }); });
  // The picked id starts empty, so finding "na" shows that a click on the region already selected
  // is reported too.
  single.getByText("NA").click();
  EXPECT_EQ(picked, "na");
  single.getByText("AS").click();
  EXPECT_EQ(picked, "as");
}

TEST(Button, DisabledIgnoresClicksAndIconOnlyIsNamedByItsTooltip) {
  Screen screen;
  // The two buttons add 1 and 10, so the sum tells which handler ran.
  int clicks = 0;
  screen.mount<Host>([&] {
    return ui::div(Button({.label = "Queue", .kind = ButtonKind::Primary, .disabled = true, .onClick = [&] { ++clicks; }}),
                   Button({.icon = Symbol::LogOut, .kind = ButtonKind::Quiet, .tooltip = "Sign out",
                           .onClick = [&] { clicks += 10; }}));
  });
  auto queue = screen.getByRole("button", "Queue");
  EXPECT_TRUE(queue.disabled());
  EXPECT_NE(queue.className().find("mv-primary"), std::string::npos);
  queue.click();
  EXPECT_EQ(clicks, 0);
  // This button has no text, so finding it by name proves that the tooltip became its accessible
  // name.
  auto out = screen.getByRole("button", "Sign out");
  EXPECT_EQ(out.attr("title"), "Sign out");
  out.click();
  EXPECT_EQ(clicks, 10);
}

TEST(Symbol, DrawsTheGeneratedShapesInTheCurrentColour) {
  Screen screen;
  screen.mount<Host>([] { return symbol(Symbol::Crosshair, 18); });
  // Host adds no element of its own, so the drawing is the container's first child.
  auto* svg = screen.dom.container().children.at(0);
  EXPECT_EQ(svg->tag, "svg");
  EXPECT_EQ(*svg->attr("data-symbol"), "crosshair");
  EXPECT_EQ(*svg->attr("width"), "18");
  EXPECT_EQ(*svg->attr("stroke"), "currentColor");
  ASSERT_EQ(svg->children.size(), 5u);  // a circle and four lines
  EXPECT_EQ(svg->children[0]->tag, "circle");
  // Asserted first, because the next line dereferences the attribute.
  ASSERT_TRUE(svg->children[1]->attr("x1"));
  EXPECT_EQ(*svg->children[1]->attr("x1"), "22");
}

// A page with a button that opens a dismissible dialog, and a prompt that needs an answer.
struct DialogPage : ui::Component {
  bool summary = false, prompt = false;
  // Counts dismissals of the summary only; the prompt has no onClose and cannot raise it.
  int closed = 0;
  ui::Node render() override {
    using namespace ui;
    return div(button("Open summary").onClick([this] { summary = true; update(); }),
               when(summary,
                    [this] {
                      // Several children take the Overlay template, which wraps them in one node.
                      // The prompt below passes a single node and so takes the plain function.
                      return Overlay({.layer = layer::dialog,
                                      .onClose = [this] { ++closed, summary = false, update(); },
                                      .label = "Summary"},
                                     p("Inside"), button("First"), button("Last"));
                    }),
               when(prompt, [] { return Overlay({.layer = layer::namePrompt, .label = "Name"}, p("Answer me")); }));
  }
};

// The same page goes through both ways of dismissing, then shows the prompt above the summary to
// check that a dialog without onClose holds its ground.
TEST(Overlay, DismissibleClosesOnOutsideClickOrEscapeAndAnsweredOnesDoNot) {
  Screen screen;
  auto& page = screen.mount<DialogPage>();
  const std::pair<const char*, std::function<void()>> dismissals[] = {
      {"backdrop click",
       [&] { ui::testing::Element(screen, *screen.getByRole("dialog", "Summary").node().parent->parent).click(); }},
      {"Escape", [&] { screen.getByRole("button", "First").press("Escape"); }},
  };
  for (auto& [how, dismiss] : dismissals) {
    SCOPED_TRACE(how);
    // The page is reused, so the count is compared with its value before this round.
    const int before = page.closed;
    screen.getByRole("button", "Open summary").click();
    screen.settle();
    // A click on the contents must stop at the barrier; the dialog is still expected to be open
    // afterwards.
    screen.getByText("Inside").click();
    screen.settle();
    EXPECT_TRUE(screen.queryByRole("dialog", "Summary"));
    dismiss();
    screen.settle();
    EXPECT_EQ(page.closed, before + 1);
    EXPECT_FALSE(screen.queryByRole("dialog", "Summary"));
  }

  // A prompt over the summary needs an answer: neither Escape nor its backdrop closes it, and
  // Escape does not reach the dialog beneath it either.
  page.summary = true;
  page.update();
  screen.settle();
  // Opened after the summary has settled, so that the prompt is the topmost dialog when Escape is
  // pressed.
  page.prompt = true;
  page.update();
  screen.settle();
  auto prompt = screen.getByRole("dialog", "Name");
  ui::testing::Element(screen, *prompt.node().parent->parent).click();
  screen.press("Escape");
  screen.settle();
  EXPECT_TRUE(screen.queryByRole("dialog", "Name"));
  EXPECT_TRUE(screen.queryByRole("dialog", "Summary"));
  // One from the backdrop and one from Escape in the loop above; the prompt's part must add
  // nothing.
  EXPECT_EQ(page.closed, 2);
  // The value of layer::namePrompt, which puts the prompt above the summary at 70.
  EXPECT_EQ(ui::testing::Element(screen, *prompt.node().parent->parent).style("z-index"), "76");
}

// The dialog has two focusable elements, First and Last, so a second Tab already has to wrap.
TEST(Overlay, FocusMovesInStaysInsideOnTabAndGoesBackOnClose) {
  Screen screen;
  screen.mount<DialogPage>();
  auto opener = screen.getByRole("button", "Open summary");
  opener.click();
  screen.settle();
  EXPECT_TRUE(screen.getByRole("button", "First").focused());
  screen.press("Tab");
  EXPECT_TRUE(screen.getByRole("button", "Last").focused());
  screen.press("Tab");  // wraps to the first, never to the page behind
  EXPECT_TRUE(screen.getByRole("button", "First").focused());
  // Wraps the other way, from the first element back to the last.
  screen.press("Tab", {.shift = true});
  EXPECT_TRUE(screen.getByRole("button", "Last").focused());
  screen.press("Escape");
  screen.settle();
  EXPECT_FALSE(screen.queryByRole("dialog", "Summary"));
  // The opener had the focus before the dialog took it, and must have it again once the dialog is
  // gone.
  EXPECT_TRUE(screen.getByRole("button", "Open summary").focused());
}


// Tabs kept by a parent, as a screen keeps them: the selection is the parent's state.
struct TabsHost : ui::Widget<int> {
  // Starts on the middle tab, so there is a neighbour on either side.
  std::string selected = "b";
  std::vector<std::string> chosen;
  ui::Node render() override {
    return ui::comp<Tabs>({.tabs = {{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}},
                       .selected = selected,
                       .listClass = "mv-x-tabs",
                       .tabClass = "mv-x-tab",
                       .label = "Sections",
                       .onSelect = [this](const std::string& key) {
                         chosen.push_back(key);
                         // Tabs draws the selection it is given, so a choice becomes visible only
                         // when the parent stores the key and draws again.
                         selected = key;
                         update();
                       }});
  }
};

TEST(Tabs, ArrowKeysHomeAndEndMoveTheSelectionAndTheFocus) {
  Screen screen;
  auto& host = screen.mount<TabsHost>(0);
  auto list = screen.getByRole("tablist", "Sections");
  EXPECT_EQ(list.className(), "mv-x-tabs");
  // Writes the tab list as one string: S or - for selected, then the tabindex, then ! if the class
  // does not fit the selection and F if focused. "--1 S0F --1 " thus means that Beta is selected,
  // reachable with Tab and focused, while the others have tabindex -1.
  auto state = [&] {
    std::string out;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
      auto tab = screen.getByRole("tab", name);
      out += tab.attr("aria-selected") == "true" ? "S" : "-";
      out += tab.attr("tabindex").value_or("?");
      out += tab.className() == (tab.attr("aria-selected") == "true" ? "mv-x-tab mv-on" : "mv-x-tab") ? "" : "!";
      out += tab.focused() ? "F " : " ";
    }
    return out;
  };
  EXPECT_EQ(state(), "--1 S0 --1 ") << "only the selected tab is reached with Tab";
  // The steps build on one another and start from Beta. The second wraps from Gamma to Alpha, the
  // third wraps back.
  struct Step {
    const char* key;
    const char* after;
  } steps[] = {
      {"ArrowRight", "--1 --1 S0F "}, {"ArrowRight", "S0F --1 --1 "}, {"ArrowLeft", "--1 --1 S0F "},
      {"Home", "S0F --1 --1 "},       {"End", "--1 --1 S0F "},        {"ArrowLeft", "--1 S0F --1 "},
  };
  // The focus has to be in the tab list for the key presses to reach it.
  screen.getByRole("tab", "Beta").focus();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    EXPECT_TRUE(screen.press(s.key)) << "the key is taken, so the page does not scroll";
    EXPECT_EQ(state(), s.after);
  }
  EXPECT_EQ(host.chosen, (std::vector<std::string>{"c", "a", "c", "a", "c", "b"}));
  // Other keys are left alone, and a click on the selected tab chooses nothing again.
  EXPECT_FALSE(screen.press("ArrowDown"));
  // Beta is selected after the last step, so this click must leave the count at the six choices
  // made by keys.
  screen.getByRole("tab", "Beta").click();
  EXPECT_EQ(host.chosen.size(), 6u);
  screen.getByRole("tab", "Alpha").click();
  EXPECT_EQ(host.chosen.back(), "a");
}

struct ToggleHost : ui::Widget<int> {
  bool on = false;
  ui::Node render() override {
    return Toggle("mv-chip", on).onClick([this] {
      // Toggle only draws the value it is given; flipping it is left to the holder.
      on = !on;
      update();
    })("Night");
  }
};

TEST(Toggle, PressedStateAndClassFollowTheValue) {
  Screen screen;
  screen.mount<ToggleHost>(0);
  // Looked up anew at each use, so the checks read the chip as it is after the latest render.
  auto chip = [&] { return screen.getByRole("button", "Night"); };
  // Each round checks the state and then clicks, so the click of one round sets up the value
  // expected in the next.
  for (const char* pressed : {"false", "true", "false"}) {
    SCOPED_TRACE(pressed);
    EXPECT_EQ(chip().attr("aria-pressed"), pressed);
    EXPECT_EQ(chip().className(), std::string(pressed) == "true" ? "mv-chip mv-on" : "mv-chip");
    EXPECT_EQ(chip().attr("type"), "button");
    chip().click();
  }
}

}  // namespace
}  // namespace mv::widgets
