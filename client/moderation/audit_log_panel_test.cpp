/*
 * Mounts the panel in a harness that stands in for the service, then follows it from loading,
 * through a first answer, to a refresh that fails.
 */
#include "moderation/audit_log_panel.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "testing/client_harness.h"

namespace mv::moderation {
namespace {

using mv::testing::ClientHarness;


TEST(AuditLogPanel, ShowsTheLatestEntriesAsTheyCome) {
  // Rows show local time, so the zone is fixed before anything renders; tzset makes the C library
  // take up the new value.
  setenv("TZ", "UTC", 1);
  tzset();
  ClientHarness c;
  c.screen.mount<AuditLogPanel>({c.actions.notify});
  EXPECT_TRUE(c.screen.queryByText("Loading…"));
  ASSERT_EQ(c.sent("GET", "/mod/audit?limit=200").size(), 1u);
  c.respond(200, Json{{"entries", Json::array({
                                      {{"id", "a1"}, {"createdAt", "2027-01-15T07:45:00Z"}, {"eventType", "user.suspended"},
                                       {"actorName", "Mira"}, {"payload", {{"hours", 24}, {"reason", "Toxic"}}}},
                                      {{"id", "a2"}, {"createdAt", "2027-01-15T07:00:00Z"}, {"eventType", "match.voided"},
                                       {"actorName", nullptr}, {"payload", {{"matchId", "m1"}}}},
                                  })}});
  EXPECT_TRUE(c.screen.queryByText("Audit log"));
  EXPECT_TRUE(c.screen.queryByText("2027-01-15 07:45"));
  EXPECT_TRUE(c.screen.getByText("user.suspended").hasClass("mv-mod-audit-event"));  // raw, not the label
  // The second entry's actor is null, which is shown as a dash.
  EXPECT_TRUE(c.screen.queryByText("—"));
  EXPECT_TRUE(c.screen.queryByText(R"({"hours":24,"reason":"Toxic"})"));
  // Set before the click, so that the refresh request it sends gets this failure.
  c.route("GET", "/mod/audit?limit=200", ClientHarness::failure("FORBIDDEN", "Only Game Masters can do that"), 403);
  c.screen.getByRole("button", "Refresh").click();
  EXPECT_EQ(c.lastToast(), "Only Game Masters can do that");
  // A failed refresh does not keep the earlier rows: the panel ends up with an empty list.
  EXPECT_TRUE(c.screen.queryByText("Nothing yet."));
}

}  // namespace
}  // namespace mv::moderation
