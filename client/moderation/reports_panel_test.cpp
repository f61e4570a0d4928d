/*
 * Drives the reports panel through a client harness: each test mounts it, answers its requests by
 * hand and checks the screen, the requests sent and the toasts. The small builders produce the
 * JSON the service would send. Requests stay pending until respond() or fail() is called, which
 * lets the tests look at the loading and busy states in between. The order of answers therefore
 * has to follow the order of requests.
 */
#include "moderation/reports_panel.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "testing/client_harness.h"

namespace mv::moderation {
namespace {

using mv::testing::ClientHarness;

using ui::testing::containing;

// The in-game name is left empty on purpose so that the Discord name has to be shown. The time
// ends in Z, so its local form depends on the time zone set by the fixture.
Json aReport(const std::string& id, const std::string& status, Json reviewNote = nullptr) {
  return {{"id", id}, {"reason", "Kept team-killing.\nScreenshots available."},
          {"reporter", {{"inGameName", ""}, {"discordName", "rep.orter"}}}, {"updatedAt", "2027-01-15T07:00:00Z"},
          {"status", status}, {"reviewNote", std::move(reviewNote)}};
}
// openCount is given apart from the reports, so a test can claim 3 open reports while listing one.
Json reported(const std::string& id, const std::string& name, int open, std::vector<Json> reports) {
  return {{"userId", id}, {"inGameName", name}, {"discordName", "d." + name}, {"isGameMaster", false},
          {"openCount", open}, {"reports", reports}};
}
Json players(std::vector<Json> list) { return Json{{"players", list}}; }

struct Reports : ClientHarness {
  Reports() {
    // Fixes the zone before anything is drawn, so that 07:00Z reads as 07:00 on every machine;
    // tzset() makes the C library pick up the new value. The setting holds for the whole process.
    setenv("TZ", "UTC", 1);
    tzset();
    // Mounting sends the first GET at once, and that request is the one a test's first respond()
    // answers.
    screen.mount<ReportsPanel>({actions.notify, actions.onView});
  }
};

TEST(ReportsPanel, OpenReportsByPlayerWithTheirCountTag) {
  Reports r;
  EXPECT_TRUE(r.screen.queryByText("Loading…"));
  r.respond(200, players({reported("u1", "Kite", 3, {aReport("r1", "open")}), reported("u2", "Bolt", 1, {aReport("r2", "open")})}));
  EXPECT_TRUE(r.screen.queryByText("Open reports"));
  // The colour changes above 2 open reports, so 3 gets danger and 1 gets captain.
  EXPECT_EQ(r.screen.getByText("3 reports").computedStyle("color"), palette::danger);
  EXPECT_EQ(r.screen.getByText("1 report").computedStyle("color"), palette::captain);
  EXPECT_EQ(r.screen.allByText("d.Kite").size(), 1u);  // the second name
  // The reason keeps its line breaks; the reporter falls back to the Discord name.
  auto reason = r.screen.allByText(containing("Kept team-killing."))[0];
  // text() gives the line break as a space, so the class checked next stands for the kept line
  // breaks.
  EXPECT_EQ(reason.text(), "Kept team-killing. Screenshots available.");
  EXPECT_TRUE(reason.hasClass("mv-mod-report-reason"));  // white-space: pre-wrap
  // Both reports share one reporter and one time, hence two equal lines; an open report adds no
  // status to them.
  EXPECT_EQ(r.screen.allByText("rep.orter · 2027-01-15 07:00").size(), 2u);
  EXPECT_EQ(r.screen.allByLabel("Review note").size(), 2u);
  r.screen.getByRole("button", containing("Kite")).click();
  ASSERT_EQ(r.viewed.size(), 1u);
  EXPECT_EQ(r.viewed[0]["userId"], "u1");
}

TEST(ReportsPanel, ShowingClosedReportsLoadsThemAndShowsTheirStatusAndNote) {
  Reports r;
  r.respond(200, players({}));
  EXPECT_TRUE(r.screen.queryByText("Nothing waiting. Nobody has reported anybody."));
  r.screen.getByRole("button", "Show closed").click();
  // The switch asks the service again instead of filtering the list it already has.
  EXPECT_EQ(r.sent("GET", "/mod/reports?all=true").size(), 1u);
  r.respond(200, players({reported("u1", "Kite", 0, {aReport("r1", "dismissed", "Not enough evidence"),
                                                     aReport("r2", "actioned")})}));
  EXPECT_TRUE(r.screen.queryByText("All reports"));
  EXPECT_TRUE(r.screen.queryByText("rep.orter · 2027-01-15 07:00 · dismissed"));
  EXPECT_TRUE(r.screen.queryByText("rep.orter · 2027-01-15 07:00 · actioned"));
  EXPECT_TRUE(r.screen.getByText("Not enough evidence").hasClass("mv-mod-review-note"));  // in italics
  // Closed reports have no note field, whether or not they carry a review note.
  EXPECT_FALSE(r.screen.queryByLabel("Review note"));
  r.screen.getByRole("button", "Open only").click();
  r.respond(200, players({}));
  // One request from mounting and one from "Open only"; the request with all=true has a different
  // path and is not counted.
  EXPECT_EQ(r.sent("GET", "/mod/reports").size(), 2u);
  EXPECT_TRUE(r.screen.queryByText("Open reports"));
  r.screen.getByRole("button", "Show closed").click();
  r.respond(200, players({}));
  EXPECT_TRUE(r.screen.queryByText("No reports at all."));
}

// Covers both decisions and three kinds of note: padded, blank and empty. The last two must both
// arrive as null, not as an empty string.
TEST(ReportsPanel, ReviewsSendTheTrimmedNoteOrNull) {
  struct Case {
    const char* button;
    const char* note;
    Json body;
    const char* toast;
  };
  const Case cases[] = {
      {"Actioned", "  Warned them ", {{"status", "actioned"}, {"note", "Warned them"}}, "Marked as actioned"},
      {"Dismiss", "   ", {{"status", "dismissed"}, {"note", nullptr}}, "Dismissed"},
      {"Dismiss", "", {{"status", "dismissed"}, {"note", nullptr}}, "Dismissed"},
  };
  for (const Case& c : cases) {
    // A fresh panel for each case keeps request counts and drafts from carrying over.
    Reports r;
    r.respond(200, players({reported("u1", "Kite", 1, {aReport("r1", "open")})}));
    r.screen.getByLabel("Review note").type(c.note);
    r.screen.getByRole("button", c.button).click();
    // The POST has no answer yet, so the panel is busy and a second decision is blocked.
    EXPECT_TRUE(r.screen.getByRole("button", "Actioned").disabled());
    auto sent = r.sent("POST", "/mod/reports/r1/review");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, c.body);
    // Answers the review; its success callback shows the toast and starts the second GET counted
    // below.
    r.respond(200, Json::object());
    EXPECT_EQ(r.lastToast(), c.toast);
    EXPECT_EQ(r.sent("GET", "/mod/reports").size(), 2u);  // loaded again
  }
}

TEST(ReportsPanel, AFailedReviewKeepsTheNoteAndAFailedLoadReadsEmpty) {
  Reports r;
  r.respond(200, players({reported("u1", "Kite", 1, {aReport("r1", "open")})}));
  r.screen.getByLabel("Review note").type("Warned");
  r.screen.getByRole("button", "Actioned").click();
  r.fail(404, "NOT_FOUND", "No such report");
  // The toast carries the service's message, not the panel's own "Could not close that report".
  EXPECT_EQ(r.lastToast(), "No such report");
  EXPECT_EQ(r.screen.getByLabel("Review note").value(), "Warned");
  EXPECT_FALSE(r.screen.getByRole("button", "Actioned").disabled());
  r.screen.getByRole("button", "Refresh").click();
  r.fail(403, "FORBIDDEN", "Only Game Masters can do that");
  EXPECT_EQ(r.lastToast(), "Only Game Masters can do that");
  // The report listed before is gone: a failed refresh leaves an empty list, not the old one.
  EXPECT_TRUE(r.screen.queryByText("Nothing waiting. Nobody has reported anybody."));
}

}  // namespace
}  // namespace mv::moderation
