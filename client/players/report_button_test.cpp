/*
 * Drives the mounted button against a fake service and checks the requests it makes, the toasts
 * and what the dialog shows. Calls wait until a test answers them with respond or fail, so a test
 * can look at the state before, during and after a call. Most tests start from the Report helper,
 * which has already answered the lookup; those about the lookup itself use the bare harness.
 */
#include "players/report_button.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "testing/client_harness.h"

namespace mv::players {
namespace {

using mv::testing::ClientHarness;

using ui::testing::containing;
using ui::testing::Element;

struct Report : ClientHarness {
  // A null held is the service's answer for no report; an object with a reason stands for one
  // already made.
  explicit Report(Json held = nullptr) {
    screen.mount<ReportButton>({"u9"});
    EXPECT_EQ(pending().path, "/players/u9/report");
    respond(200, Json{{"report", held}});
  }
  // Matches part of the name, so it finds the button both as "Report" and as "Reported".
  void openDialog() { screen.getByRole("button", containing("Report")).click(); }
  ui::testing::Queries dialog() { return screen.within(screen.getByRole("dialog")); }
  Element area() { return screen.getByLabel("What happened"); }
};

TEST(ReportButton, NothingShowsUntilTheServiceAnswers) {
  // The helper would answer the lookup in its constructor, too early to see the empty slot.
  ClientHarness s;
  s.screen.mount<ReportButton>({"u9"});
  EXPECT_FALSE(s.screen.queryByRole("button"));
  s.respond(200, Json{{"report", nullptr}});
  EXPECT_TRUE(s.screen.queryByRole("button", "Report"));
}

TEST(ReportButton, AHeldReportReadsReportedInTheCaptainColour) {
  Report none;
  // mv-players-report-held: the captain colour for the text and the border.
  EXPECT_FALSE(none.screen.getByRole("button", "Report").hasClass("mv-players-report-held"));
  Report held(Json{{"reason", "Left mid-match"}});
  EXPECT_TRUE(held.screen.getByRole("button", "Reported").hasClass("mv-players-report-held"));
}

TEST(ReportButton, TheDialogCountsTheTrimmedTextAndNeedsThreeCharacters) {
  Report r;
  r.openDialog();
  auto d = r.dialog();
  EXPECT_TRUE(d.queryByText("Report this player"));
  EXPECT_TRUE(r.area().focused());
  EXPECT_EQ(r.area().value(), "");
  EXPECT_FALSE(d.queryByRole("button", "Withdraw"));
  struct Case {
    const char* text;
    const char* counter;
    bool sendable;
  };
  // The minimum applies after trimming: "  ab  " is six characters long but counts 2, while " abc"
  // counts 3 and can be sent.
  const Case cases[] = {{"  ab  ", "2/500", false}, {" abc", "3/500", true}, {"", "0/500", false}};
  for (const auto& c : cases) {
    r.area().fill(c.text);
    EXPECT_TRUE(d.queryByText(c.counter)) << c.text;
    EXPECT_EQ(d.getByRole("button", "Send report").disabled(), !c.sendable) << c.text;
  }
  // Setting the value on the node and firing the event by hand gives the widget more text than
  // maxlength allows, so the cut in its input handler is what gets tested.
  r.area().node().value = std::string(520, 'x');  // pasted
  r.area().fire("input");
  EXPECT_EQ(r.area().value().size(), 500u);
  EXPECT_TRUE(d.queryByText("500/500"));
}

TEST(ReportButton, SendingHoldsTheReportAndReopeningShowsIt) {
  Report r;
  r.openDialog();
  r.area().fill("  Threw the match on purpose  ");
  r.dialog().getByRole("button", "Send report").click();
  EXPECT_EQ(r.pending().method, "POST");
  EXPECT_EQ(r.pending().path, "/players/u9/report");
  // The spaces around the typed text are gone from the body.
  EXPECT_EQ(r.pending().body, (Json{{"reason", "Threw the match on purpose"}}));
  // While it runs: send, Cancel disabled; the close button still works.
  EXPECT_TRUE(r.dialog().getByRole("button", "Send report").disabled());
  EXPECT_TRUE(r.dialog().getByRole("button", "Cancel").disabled());
  // Close is not tied to busy(), so the user can leave the dialog while the call is still out.
  EXPECT_FALSE(r.dialog().getByRole("button", "Close").disabled());
  r.respond(200, Json{{"id", "pr1"}, {"reason", "Threw the match on purpose"}, {"status", "open"}});
  EXPECT_FALSE(r.screen.queryByRole("dialog"));
  EXPECT_EQ(r.toasts, std::vector<std::string>{"Reported. A Game Master will look."});

  r.openDialog();  // now "Reported"
  auto d = r.dialog();
  EXPECT_TRUE(d.queryByText("Your report"));
  // The draft was filled again from the stored reason when the dialog opened.
  EXPECT_EQ(r.area().value(), "Threw the match on purpose");
  EXPECT_TRUE(d.queryByRole("button", "Update report"));
  EXPECT_TRUE(d.queryByRole("button", "Withdraw"));
}

TEST(ReportButton, WithdrawingDropsTheReport) {
  Report r(Json{{"reason", "Abusive in chat"}});
  r.openDialog();
  r.dialog().getByRole("button", "Withdraw").click();
  EXPECT_EQ(r.pending().method, "DELETE");
  EXPECT_EQ(r.pending().path, "/players/u9/report");
  EXPECT_TRUE(r.dialog().getByRole("button", "Withdraw").disabled());
  EXPECT_TRUE(r.dialog().getByRole("button", "Update report").disabled());
  // The answer has no body, which is enough: a withdrawal clears the report without reading it.
  r.respond(204, nullptr);
  EXPECT_FALSE(r.screen.queryByRole("dialog"));
  EXPECT_EQ(r.toasts, std::vector<std::string>{"Report withdrawn"});
  // The exact name "Report" shows that the button no longer counts a report as held.
  EXPECT_TRUE(r.screen.queryByRole("button", "Report"));
}

TEST(ReportButton, FailuresToastAndKeepWhatWasThere) {
  Report r(Json{{"reason", "Abusive in chat"}});
  r.openDialog();
  r.area().fill("Abusive in chat, twice");
  r.dialog().getByRole("button", "Update report").click();
  r.fail(429, "RATE_LIMITED", "Slow down");
  // The service's own message is shown here, not the fallback line "Could not send that report".
  EXPECT_EQ(r.toasts.back(), "Slow down");
  EXPECT_TRUE(r.screen.queryByRole("dialog"));
  // The unsent text survives the failure, so the user can try again without retyping.
  EXPECT_EQ(r.area().value(), "Abusive in chat, twice");
  // Works at once, because the failed update has already made the action idle again.
  r.dialog().getByRole("button", "Withdraw").click();
  r.fail(404, "NOT_FOUND", "You have no open report on that player");
  EXPECT_EQ(r.toasts.back(), "You have no open report on that player");
  EXPECT_TRUE(r.dialog().queryByRole("button", "Withdraw"));  // still held
}

TEST(ReportButton, ClosesFromTheBackdropCancelAndTheCrossButNotFromInside) {
  Report r;
  r.openDialog();
  // A click inside the dialog must not count as one on the backdrop around it.
  r.area().click();
  EXPECT_TRUE(r.screen.queryByRole("dialog"));
  // The layer around the dialog is the backdrop, and a click on it closes.
  r.layerOf(r.screen.getByRole("dialog")).click();
  EXPECT_FALSE(r.screen.queryByRole("dialog"));
  r.openDialog();
  r.dialog().getByRole("button", "Cancel").click();
  EXPECT_FALSE(r.screen.queryByRole("dialog"));
  r.openDialog();
  r.dialog().getByRole("button", "Close").click();
  EXPECT_FALSE(r.screen.queryByRole("dialog"));
  r.openDialog();
  r.screen.press("Escape");
  EXPECT_FALSE(r.screen.queryByRole("dialog"));
}

TEST(ReportButton, AFailedLookupCountsAsNoReport) {
  ClientHarness s;
  s.screen.mount<ReportButton>({"u9"});
  s.fail(500, "INTERNAL", "boom");
  EXPECT_TRUE(s.screen.queryByRole("button", "Report"));
  // The lookup does not run through the action, so its failure is taken as no report and shows no
  // toast.
  EXPECT_TRUE(s.toasts.empty());
}

}  // namespace
}  // namespace mv::players
