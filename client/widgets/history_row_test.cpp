/*
 * Mounts one row per table case on a fresh screen, finds its parts by their visible text and
 * checks their classes, then clicks the row to see whether open ran. Each expected button flag
 * settles the element's tag, its hover class and the outcome of the click together.
 */
#include "widgets/history_row.h"

#include <gtest/gtest.h>

#include "ui/testing/screen.h"

namespace mv::widgets {
namespace {

using ui::testing::Screen;

// Wraps a plain function as a component, since historyRow returns a node and mount takes a widget.
struct Host : ui::Widget<std::function<ui::Node()>> {
  ui::Node render() override { return props()(); }
};

// Apart from the row class, each look leaves empty what the other sets, so the checks on optional
// classes below meet both a filled and an empty field.
const HistoryRowLook kPlain{.row = "row", .region = "region", .age = "age", .result = "result"};
const HistoryRowLook kCelled{.row = "line", .type = "type", .state = "state"};
constexpr int64_t kNow = 1'700'000'000'000;

TEST(HistoryRow, ShowsTheRowInTheGivenLookAndOpensOnlyAnOpenableOne) {
  struct Case {
    const char* name;
    HistoryRow row;
    bool withOpen;
    const HistoryRowLook& look;
    // The colours' classes: mv-history-win the ok colour, mv-history-loss the danger colour,
    // mv-history-dispute the captain colour, mv-muted the muted colour.
    const char *letter, *letterClass, *stateClass;
    // True only when the row is openable and a function is given: m4 has the function but not the
    // flag, m5 the flag but not the function, and both must come out as a plain div.
    bool button;
  } cases[] = {
      {"a won match", {"m1", kNow - 300000, "eu", "PUG", "win", "completed", true}, true, kPlain, "W", "mv-history-win",
       "mv-muted", true},
      {"a lost one, another look", {"m2", kNow, "na", "SCRIM", "loss", "completed", true}, true, kCelled, "L",
       "mv-history-loss", "mv-muted", true},
      {"a disputed one", {"m3", kNow - 300000, "sa", "PUG", "—", "in dispute", true}, true, kPlain, "—", "mv-muted",
       "mv-history-dispute", true},
      {"not openable", {"m4", kNow, "eu", "PUG", "win", "completed", false}, true, kPlain, "W", "mv-history-win",
       "mv-muted", false},
      {"nothing to open it with, no time", {"m5", std::nullopt, "eu", "PUG", "win", "completed", true}, false, kCelled,
       "W", "mv-history-win", "mv-muted", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    std::vector<std::string> opened;
    // A null std::function stands for a view without open; otherwise the click records the row's
    // id.
    auto open = c.withOpen ? std::function<void()>([&opened, id = c.row.id] { opened.push_back(id); }) : nullptr;
    screen.mount<Host>([&] { return historyRow({.row = c.row, .nowMs = kNow, .open = open, .look = c.look}); });
    auto up = [&screen](const ui::testing::Element& e) { return ui::testing::Element(screen, *e.node().parent); };
    auto tag = screen.getByText(c.row.type);
    // With a type class the tag sits in a cell of its own, so the line is two parents up; without
    // one the tag is a direct child of the line.
    auto line = c.look.type.empty() ? up(tag) : up(up(tag));
    EXPECT_TRUE(line.hasClass(c.look.row));
    EXPECT_EQ(line.tag(), c.button ? "button" : "div");
    EXPECT_EQ(line.hasClass("row-hover"), c.button);
    if (!c.look.type.empty()) {
      EXPECT_TRUE(up(tag).hasClass(c.look.type));
    }
    auto region = screen.getByText(c.row.region == "eu" ? "EU" : c.row.region == "na" ? "NA" : "SA");
    EXPECT_TRUE(region.hasClass("mv-muted"));
    if (!c.look.region.empty()) {
      EXPECT_TRUE(region.hasClass(c.look.region));
    }
    // 300000 ms before kNow is 5 minutes, hence "5m ago"; a time equal to kNow reads "just now"
    // and a missing one a dash.
    EXPECT_TRUE(screen.queryByText(c.row.ts ? (*c.row.ts == kNow ? "just now" : "5m ago") : "—"));
    EXPECT_TRUE(screen.getByText(c.row.state).hasClass(c.stateClass));
    if (!c.look.state.empty()) {
      EXPECT_TRUE(screen.getByText(c.row.state).hasClass(c.look.state));
    }
    auto letter = screen.getByText(c.letter);
    EXPECT_TRUE(letter.hasClass(c.letterClass));
    if (!c.look.result.empty()) {
      EXPECT_TRUE(letter.hasClass(c.look.result));
    }
    // The click is sent to a div too, which must leave opened empty.
    line.click();
    EXPECT_EQ(opened, c.button ? std::vector<std::string>{c.row.id} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace mv::widgets
