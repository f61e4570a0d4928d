// The desktop host: single-instance guard, updater, process control and link opener, then
// the window with the embedded client.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <marvolt/host_settings.h>
#include <marvolt/identity.h>

#include "command_line.h"
#include "embedded_assets.h"
#include "error.h"
#include "install_plan.h"
#include "link_policy.h"
#include "relaunch.h"
#include "session_store.h"
#include "shell.h"
#include "single_instance.h"
#include "soup_transport.h"
#include "updater_settings.h"
#include "window_gl.h"

namespace {

using namespace mv::host;
using namespace mv::host::gtk;

[[noreturn]] void fatal(const std::string& what) {
  std::fprintf(stderr, "marvolt: fatal: %s\n", what.c_str());
  std::exit(1);
}

std::string executablePath() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) throw Error("cannot find the running executable");
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

// How long a freshly installed executable has to show its window before it counts as failed.
constexpr auto kStartWindow = std::chrono::seconds(5);

void openInBrowser(const std::string& url) {
  g_app_info_launch_default_for_uri_async(
      url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          std::fprintf(stderr, "marvolt: could not open the system browser: %s\n", error ? error->message : "?");
          g_clear_error(&error);
        }
      },
      nullptr);
}

struct Host {
  std::string appId = settings::kAppId;
  std::string exe;
  std::vector<std::string> args;
  GtkApplication* app = nullptr;
  std::unique_ptr<RuntimeDirGuard> guard;
  std::unique_ptr<SoupTransport> transport;
  std::unique_ptr<Updater> updater;
  std::unique_ptr<SecretServiceStore> session;
  std::unique_ptr<Shell> shell;
  bool failed = false;

  // Replaces this process with the (possibly just updated) executable. A just installed one
  // is watched while it starts: if it fails before its window shows, the previous executable
  // is put back and started in its place, and it tells the user.
  void relaunch() {
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app))) {
      // Give the unique name back before the new process asks for it.
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
    }
    guard.reset();
    if (auto installed = updater ? updater->installedVersion() : std::nullopt) {
      if (shell) gtk_widget_hide(GTK_WIDGET(shell->window()));
      gdk_display_flush(gdk_display_get_default());
      if (!startInstalled(planInstall(exe), args, *installed, kStartWindow)) {
        std::fflush(nullptr);
        ::_exit(0);  // the new version runs on
      }
      std::fprintf(stderr, "marvolt: version %s did not start; the previous version is back\n", installed->c_str());
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    throw Error("could not restart the application");
  }

  void start() {
    const UpdaterSettings us = updaterSettingsAsBuilt(exe);
    transport = std::make_unique<SoupTransport>(us.allowLoopbackHttp);
    updater = std::make_unique<Updater>(us, *transport);
    if (const auto& note = updater->rollbackNote())
      std::fprintf(stderr, "marvolt: version %s did not start (exit status %d); running %s again\n",
                   note->failedVersion.c_str(), note->exitStatus, mv::identity::kVersion);
    session = std::make_unique<SecretServiceStore>(appId);

    static const AssetTable table(embedded::assets());
    ShellOptions options;
    options.title = mv::identity::kProductName;
    options.version = mv::identity::kVersion;
    options.assets = &table;
    for (const auto& m : embedded::hostModules()) options.hostModules[m.name] = m.path;
    std::string dev = settings::kDevUrl;
    if (!dev.empty()) {
      options.appOrigin = originOf(dev);
      options.startUrl = dev;
      options.developerExtras = true;
      if (options.appOrigin.empty()) throw Error("development URL is not absolute: " + dev);
    }
    ShellServices services;
    services.openExternal = openInBrowser;
    services.session = session.get();
    services.updater = updater.get();
    services.relaunch = [this] { relaunch(); };
    // The window's class is the application identifier, as the launcher entry says
    // (StartupWMClass), so that the desktop groups the window under its icon. Set once the
    // display is open: opening it sets a class of its own.
    gdk_set_program_class(appId.c_str());
    shell = std::make_unique<Shell>(app, options, services);
    // A relaunch after an update waits for this to keep the new version.
    g_signal_connect(shell->window(), "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                       announceReady();
                       return FALSE;
                     }),
                     nullptr);
    if (gtk_widget_get_mapped(GTK_WIDGET(shell->window()))) announceReady();
    shell->load();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (auto answer = terminalAnswer(std::vector<std::string>(argv, argv + argc))) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  takeReadyChannel();
  keepGlOutOfTheWindowProcess();
  Host host;
  try {
    host.exe = executablePath();
    for (int i = 0; i < argc; ++i) host.args.emplace_back(argv[i]);
    bool unique = sessionBusReachable();
    if (!unique) {
      host.guard = std::make_unique<RuntimeDirGuard>(host.appId);
      bool first = host.guard->acquire([&host](const Handover&) {
        std::fprintf(stderr, "marvolt: raised by a second start\n");
        if (host.shell) host.shell->raise();
      });
      if (!first) {
        if (host.guard->handOver(currentHandover(argc, argv))) return 0;
        fatal("another instance holds " + host.guard->lockPath().string() + " but does not answer");
      }
    }
    host.app = makeApplication(host.appId, unique);
  } catch (const std::exception& e) {
    fatal(e.what());
  }

  onCommandLine(host.app, [&host](const Handover&, bool first) {
    if (!first || host.shell) {
      std::fprintf(stderr, "marvolt: raised by a second start\n");
      if (host.shell) host.shell->raise();
      return;
    }
    try {
      host.start();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "marvolt: fatal: %s\n", e.what());
      host.failed = true;
      g_application_quit(G_APPLICATION(host.app));
    }
  });
  int rc = g_application_run(G_APPLICATION(host.app), argc, argv);
  host.shell.reset();
  g_object_unref(host.app);
  if (host.failed) return 1;
  if (rc != 0) fatal("the event loop ended with status " + std::to_string(rc));
  return 0;
}
