// Single instance through GApplication on a private session bus.
#include "single_instance.h"

#include <gtest/gtest.h>

#include <marvolt/host_settings.h>

#include "harness.h"

namespace mv::host::gtk {
namespace {

using namespace testing;

TEST(SingleInstanceBus, SecondStartHandsOverAndExitsZero) {
  ASSERT_TRUE(sessionBusReachable());
  TestHost& host = TestHost::get();
  host.reload();
  // Hidden first, so that the visibility check further down shows the effect of the raise.
  gtk_widget_hide(GTK_WIDGET(host.shell->window()));

  GtkApplication* app = makeApplication(settings::kAppId, true);
  std::vector<Handover> handovers;
  onCommandLine(app, [&](const Handover& h, bool first) {
    // The application is only registered here and never run, so it has no command line of its own
    // to report as first.
    EXPECT_FALSE(first);
    handovers.push_back(h);
    host.shell->raise();
  });
  GError* error = nullptr;
  // Registering claims the name on the bus without running the application. It must not come out
  // remote, or the second start's arguments would go to another process.
  ASSERT_TRUE(g_application_register(G_APPLICATION(app), nullptr, &error)) << (error ? error->message : "");
  ASSERT_FALSE(g_application_get_is_remote(G_APPLICATION(app)));

  auto second = spawn({MV_MARVOLT_EXE, "--from-second"}, "/tmp");
  ASSERT_TRUE(second->waitExit(20000)) << second->stderrText();
  EXPECT_EQ(second->status, 0) << second->stderrText();
  // The second process takes its exit status from the handler's return value, so the handler has
  // already run once it exits with that status.
  ASSERT_EQ(handovers.size(), 1u);
  EXPECT_EQ(handovers[0].argv.back(), "--from-second");
  EXPECT_EQ(handovers[0].cwd, "/tmp");
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(host.shell->window())));
  // GApplication has no way to unregister: give the name back so later starts own it.
  GVariant* released = g_dbus_connection_call_sync(
      g_application_get_dbus_connection(G_APPLICATION(app)), "org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", settings::kAppId), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (released) g_variant_unref(released);
  // The handler captures locals of this test by reference, so it is disconnected before they go
  // out of scope; that also frees its Listener.
  g_signal_handlers_disconnect_matched(app, G_SIGNAL_MATCH_ID, g_signal_lookup("command-line", G_TYPE_APPLICATION),
                                       0, nullptr, nullptr, nullptr);
  g_object_unref(app);
}

TEST(SingleInstanceBus, RunningHostRaisesItselfForASecondStart) {
  auto first = spawn({MV_MARVOLT_EXE}, "/");
  // The first owns its name on the bus once it is up.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // Asks the bus daemon itself. A failed call counts as not owned, so the polling simply goes on.
  auto owned = [bus] {
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner",
                                              g_variant_new("(s)", settings::kAppId), G_VARIANT_TYPE("(b)"),
                                              G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean has = FALSE;
    if (r) {
      g_variant_get(r, "(b)", &has);
      g_variant_unref(r);
    }
    return has == TRUE;
  };
  // An early exit ends the wait too, so a host that fails to start is reported at once with its
  // error output, not after 20 seconds.
  ASSERT_TRUE(pumpUntil([&] { return first->exited || owned(); }, 20000));
  g_object_unref(bus);
  ASSERT_FALSE(first->exited) << first->stderrText();
  expectSecondStartRaises(*first, MV_MARVOLT_EXE);
}

}  // namespace
}  // namespace mv::host::gtk
