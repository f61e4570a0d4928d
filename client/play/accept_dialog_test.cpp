/*
 * Drives the accept dialog through a client harness with a controllable clock, pushed service
 * events and recorded calls. Each test mounts a fresh Dialog, acts on it by role and text as a
 * user would, and then reads the screen, the pending request or the list of root actions in calls.
 * Colours are checked through the classes that stand for them, and the ring by working its covered
 * share back out of the dash offset.
 */
#include "play/accept_dialog.h"

#include <numbers>

#include <gtest/gtest.h>

#include "core/palette.h"
#include "play/match_for_tests.h"
#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using testing::tenPlayerMatch;

// The harness with one mounted dialog, plus readers for the parts that have no text of their own:
// the bars and the arc.
struct Dialog : ClientHarness {
  // deadlineIn is in milliseconds from the harness's present and may be negative for a deadline
  // already past. With nullopt the match keeps whatever acceptDeadline it came with. The deadline
  // must be written before the mount, because the dialog fixes it there.
  explicit Dialog(std::optional<int64_t> deadlineIn = 20000, MatchRecord m = tenPlayerMatch()) {
    if (deadlineIn) m.acceptDeadline = iso(now() + *deadlineIn);
    screen.mount<AcceptDialog>({m});
    socket();
  }
  // Lit bars (mv-play-lit: the accent colour; the others keep the line colour).
  int litBars() {
    int lit = 0;
    auto bars = screen.getByRole("img", ui::testing::containing("accepted"));
    // The bars are the direct children of the "img" element, so anything else placed in it fails
    // the class check and the count of 10 below.
    for (auto* bar : bars.node().children) {
      ui::testing::Element e(screen, *bar);
      EXPECT_TRUE(e.hasClass("mv-play-accept-bar"));
      if (e.hasClass("mv-play-lit")) ++lit;
    }
    EXPECT_EQ(bars.node().children.size(), 10u);
    return lit;
  }
  // Whether the arc is urgent (mv-play-urgent: the danger colour, else the accent colour) and the
  // share of the circle it covers.
  std::pair<bool, double> arc() {
    // The ring has two circles; only the moving one carries this class, so the grey track is never
    // picked.
    auto arc = withClass(screen.getByRole("timer", "Time left to accept").node(), "mv-play-accept-arc");
    if (!arc) throw std::logic_error("the timer draws no arc");
    double offset = std::stod(arc->style("stroke-dashoffset"));
    double circumference = 2 * std::numbers::pi * 54;
    // The reverse of the dialog's offset = circumference * (1 - share): an offset of about 254.469
    // on a circumference of 339.292 gives 0.25.
    return {arc->hasClass("mv-play-urgent"), 1 - offset / circumference};
  }
  // The first element below (or at) node that carries the class.
  std::optional<ui::testing::Element> withClass(ui::testing::DomNode& node, const std::string& cls) {
    // Depth first, a parent before its children. Text nodes are passed over, and nullopt means the
    // class is nowhere below.
    ui::testing::Element e(screen, node);
    if (!node.isText && e.hasClass(cls)) return e;
    for (auto* child : node.children)
      if (auto found = withClass(*child, cls)) return found;
    return std::nullopt;
  }
  ui::testing::Element number() {
    // The anchors keep the "seconds" caption out. The optional minus lets a negative countdown be
    // found and compared, so it shows up as a wrong number instead of a missing element.
    return screen.within(screen.getByRole("timer", "Time left to accept")).getByText(std::regex("^-?[0-9]+$"));
  }
  std::string seconds() { return number().text(); }
  // mv-play-urgent: the danger colour, else the text colour.
  bool secondsUrgent() { return number().hasClass("mv-play-urgent"); }
};

TEST(AcceptDialog, CountsFollowTheServiceAndTheUsersOwnAccept) {
  struct Case {
    const char* name;
    std::vector<Json> events;
    bool pressAccept;
    const char* line;
    int lit;
  };
  // The cases cover both sources of the count, the service's progress and the user's own accept,
  // and which events may change it.
  const Case cases[] = {
      {"progress of 7", {{{"type", "match.accept.progress"}, {"matchId", "m1"}, {"accepted", 7}}}, false, "7/10 accepted", 7},
      {"own accept before any progress", {}, true, "1/10 accepted", 1},
      {"progress 0 after accepting keeps 1",
       {{{"type", "match.accept.progress"}, {"matchId", "m1"}, {"accepted", 0}}}, true, "1/10 accepted", 1},
      {"higher progress after accepting",
       {{{"type", "match.accept.progress"}, {"matchId", "m1"}, {"accepted", 4}}}, true, "4/10 accepted", 4},
      {"progress without a match id is taken", {{{"type", "match.accept.progress"}, {"accepted", 3}}}, false,
       "3/10 accepted", 3},
      {"progress of another match is ignored",
       {{{"type", "match.accept.progress"}, {"matchId", "m2"}, {"accepted", 9}}}, false, "0/10 accepted", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d;
    // The accept comes before the events, and its call is left unanswered, so the dialog stays in
    // its waiting state while progress arrives.
    if (c.pressAccept) d.screen.getByRole("button", "Accept").click();
    for (const Json& e : c.events) d.push(e);
    EXPECT_TRUE(d.screen.queryByText(c.line)) << d.screen.dump();
    EXPECT_EQ(d.litBars(), c.lit);
    // The waiting line follows the user's own accept alone; progress from others must not bring it
    // up.
    EXPECT_EQ(d.screen.queryByText("Waiting for others…").has_value(), c.pressAccept);
  }
}

TEST(AcceptDialog, CountdownTurnsToTheDangerColourFromFiveSeconds) {
  struct Case {
    std::optional<int64_t> deadlineIn;
    const char* shown;
    bool urgent;  // the danger colour; else the text colour (the arc: the accent colour)
    double share;  // of the ring drawn
  };
  // 5200 ms counts as 6 seconds, so it is not yet urgent and draws 6 / 20 of the ring. 45 seconds
  // would be 2.25 rings and is held at 1, while the number still reads 45. A deadline 3 seconds
  // past shows 0, not -3.
  const Case cases[] = {
      {6000, "6", false, 6 / 20.0},   {5000, "5", true, 5 / 20.0},
      {-3000, "0", true, 0},          {45000, "45", false, 1},
      {std::nullopt, "20", false, 1}, {5200, "6", false, 6 / 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Dialog d(c.deadlineIn);
    EXPECT_EQ(d.seconds(), c.shown);
    EXPECT_EQ(d.secondsUrgent(), c.urgent);
    auto [urgent, share] = d.arc();
    EXPECT_EQ(urgent, c.urgent);
    EXPECT_NEAR(share, c.share, 1e-3);
  }
}

TEST(AcceptDialog, TheCountdownMovesEveryQuarterSecondAndStaysAtZero) {
  Dialog d(5600);
  EXPECT_EQ(d.seconds(), "6");
  // Three ticks of 250 ms: 5600 - 750 = 4850 ms left, which counts as 5 and is the first urgent
  // second.
  d.screen.advance(750);
  EXPECT_EQ(d.seconds(), "5");
  EXPECT_TRUE(d.secondsUrgent());  // the danger colour
  // Now 5150 ms past the deadline, so the clamp at zero is what is being read.
  d.screen.advance(10000);
  EXPECT_EQ(d.seconds(), "0");
  EXPECT_TRUE(d.screen.queryByRole("button", "Accept"));  // reaching 0 closes nothing
  EXPECT_TRUE(d.calls.empty());
}

TEST(AcceptDialog, AcceptSendsTheCallAndAFailurePutsTheButtonsBack) {
  Dialog d;
  EXPECT_TRUE(d.screen.getByRole("button", "Accept").focused());
  d.screen.getByRole("button", "Accept").click();
  EXPECT_EQ(d.pending().method, "POST");
  EXPECT_EQ(d.pending().path, "/match/m1/accept");
  EXPECT_FALSE(d.screen.queryByRole("button", "Accept"));
  d.fail(500, "INTERNAL", "boom");
  EXPECT_TRUE(d.screen.queryByRole("button", "Accept"));
  // The early count of 1 was the user's own accept; with the call failed and no progress received
  // it falls back to 0.
  EXPECT_TRUE(d.screen.queryByText("0/10 accepted"));
  EXPECT_TRUE(d.toasts.empty());  // silent
}

// Three separate dialogs: a repeated "PARTY_UP", one for another match, and one that comes after a
// decline.
TEST(AcceptDialog, PartyUpReportsAcceptedOnceAndADeclineWinsOverALaterPartyUp) {
  {
    Dialog d;
    d.push({{"type", "match.state"}, {"matchId", "m1"}, {"state", "PARTY_UP"}});
    d.push({{"type", "match.state"}, {"matchId", "m1"}, {"state", "PARTY_UP"}});
    EXPECT_EQ(d.calls, std::vector<std::string>{"accepted"});
    // No progress event was sent, so the full count comes from "PARTY_UP" itself.
    EXPECT_TRUE(d.screen.queryByText("10/10 accepted"));
  }
  {
    Dialog d;
    d.push({{"type", "match.state"}, {"matchId", "m2"}, {"state", "PARTY_UP"}});
    EXPECT_TRUE(d.calls.empty());
  }
  {
    Dialog d;
    d.screen.getByRole("button", "Decline").click();
    EXPECT_EQ(d.pending().path, "/match/m1/decline");
    d.respond(500, Json::object());  // a failed decline still closes as failed
    // The decline has already settled the dialog, so "accepted" must not join the recorded calls.
    d.push({{"type", "match.state"}, {"matchId", "m1"}, {"state", "PARTY_UP"}});
    EXPECT_EQ(d.calls, std::vector<std::string>{"acceptFailed"});
  }
}

// Also pins down that Escape neither accepts nor declines for the user.
TEST(AcceptDialog, ShowsTheMatchKindRegionAndSize) {
  Dialog d;
  EXPECT_TRUE(d.screen.queryByRole("dialog", "Match found"));
  EXPECT_TRUE(d.screen.queryByText("PUG · EU · 5v5"));
  EXPECT_TRUE(d.screen.queryByText(
      "Not accepting in time puts you on a queue cooldown. Everyone else goes back to the front of the queue."));
  d.screen.press("Escape");  // only its own buttons close it
  EXPECT_TRUE(d.calls.empty());
}

}  // namespace
}  // namespace mv::play
