// The real client in WebKitGTK: it starts in desktop mode and draws its root. Linked with the
// client's own embedded files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "marvolt/host_settings.h"
#include "updater_settings.h"
#include "marvolt/identity.h"
#include "soup_transport.h"
#include "updater.h"

namespace mv::host::gtk {
namespace {

using testing::runInPage;
using testing::TestHost;

// The sandbox service's fixed port, held through the lock the browser tests take: while held, no
// other test's service answers there.
class ServicePort {
 public:
  ServicePort() : fd_(open("/tmp/marvolt-e2e.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ServicePort() {
    if (fd_ >= 0) close(fd_);
  }
  ServicePort(const ServicePort&) = delete;
  ServicePort& operator=(const ServicePort&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

TEST(ClientInWebView, StartsInDesktopModeAndDrawsItsRoot) {
  auto& host = TestHost::get();
  host.reload();
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return runInPage(host.view(), "return !!document.querySelector('#root > .mv');") == true; }, 20000));
  auto look = runInPage(host.view(), R"JS(
    const mv = document.querySelector('#root > .mv');
    return [getComputedStyle(mv).backgroundColor, getComputedStyle(mv).fontSize,
            getComputedStyle(document.querySelector('.mv-refusal')).display,
            typeof window.__MARVOLT_HOST__, firstScreenDisplay()];
    // The page's copy of the web-mode question never shows in the host.
    function firstScreenDisplay() {
      const d = document.createElement('div');
      d.className = 'mv-first';
      document.body.append(d);
      const display = getComputedStyle(d).display;
      d.remove();
      return display;
    }
  )JS");
  EXPECT_EQ(look, (nlohmann::json{"rgb(13, 16, 20)", "13px", "none", "object", "none"}));
}

// The window draws without GL in its own process: what the web process paints reaches the
// screen, and no GL driver is loaded here (the web process keeps its own).
TEST(ClientInWebView, TheWindowShowsTheClientWithNoGlDriverInItsProcess) {
  // Without an update service the client stays on its update screen, with a "Try again" button:
  // no other test's service may be up meanwhile.
  ServicePort port;
  ASSERT_TRUE(port.held());
  auto& host = TestHost::get();
  host.reload();
  const std::string findButton =
      "const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === 'Try again');";
  ASSERT_TRUE(testing::pumpUntil([&] { return runInPage(host.view(), findButton + "return !!b;") == true; }, 20000))
      << runInPage(host.view(), "return document.body.innerText;").dump();
  // A point inside the button, clear of its label, and the colour the page gives it.
  auto probe = runInPage(host.view(), findButton + R"JS(
    const r = b.getBoundingClientRect();
    const rgb = getComputedStyle(b).backgroundColor.match(/\d+/g).map(Number);
    return [Math.round(r.x + 4), Math.round(r.y + r.height / 2), rgb];)JS");
  const int x = probe[0], y = probe[1];
  const std::vector<int> want = probe[2];
  auto onScreen = [&] {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(host.view()));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, x, y, 1, 1);
    if (!shot) return std::vector<int>{};
    const guchar* p = gdk_pixbuf_read_pixels(shot);
    std::vector<int> got{p[0], p[1], p[2]};
    g_object_unref(shot);
    return got;
  };
  EXPECT_TRUE(testing::pumpUntil([&] { return onScreen() == std::vector<int>(want.begin(), want.begin() + 3); }, 10000))
      << nlohmann::json(onScreen()).dump() << " where the page draws " << nlohmann::json(want).dump();

  std::ifstream maps("/proc/self/maps");
  std::string line, gl;
  while (std::getline(maps, line))
    if (line.find("_dri.so") != std::string::npos || line.find("libEGL_mesa") != std::string::npos ||
        line.find("libGLX_mesa") != std::string::npos)
      gl = line;
  EXPECT_EQ(gl, "");
}

// The host against the sandbox as ./dev run starts it (run.sh; no display here, so it starts no
// host of its own) and with the host's own update settings: the release channel names the
// running version, so the update check clears and the sign-in screen shows.
TEST(ClientInWebView, WhatDevRunStartsTakesTheHostPastItsUpdateCheckToSignIn) {
  ServicePort port;
  ASSERT_TRUE(port.held());
  auto run = testing::spawn({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "MV_BUILD=" MV_BUILD_ROOT, MV_RUN_SCRIPT},
                            MV_BUILD_ROOT);
  char dirTemplate[] = "/tmp/mv-host-exe-XXXXXX";
  const std::string scratch = mkdtemp(dirTemplate);
  // Never the build's own executable, whatever is offered.
  const UpdaterSettings us = updaterSettingsAsBuilt(scratch + "/marvolt");
  SoupTransport transport(us.allowLoopbackHttp);
  Updater updater(us, transport);
  auto& host = TestHost::get();
  host.shell->services().updater = &updater;
  struct Cleanup {
    TestHost& host;
    testing::Child& run;
    std::string dir;
    ~Cleanup() {
      host.shell->services().updater = nullptr;
      run.terminate();
      std::filesystem::remove_all(dir);
    }
  } cleanup{host, *run, scratch};
  host.session->remove();
  const std::string signIn =
      "return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Continue with Discord');";
  // Until the service answers the gate retries; each reload checks anew.
  const bool shown = testing::pumpUntil(
      [&] {
        if (run->exited) return false;
        host.reload();
        return testing::pumpUntil([&] { return runInPage(host.view(), signIn) == true; }, 5000);
      },
      60000);
  EXPECT_TRUE(shown) << runInPage(host.view(), "return document.body.innerText;").dump() << "\n" << run->stderrText();
}

TEST(ClientInWebView, TheWindowCarriesTheClientsIcon) {
  GdkPixbuf* icon = gtk_window_get_icon(TestHost::get().shell->window());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 128);
}

}  // namespace
}  // namespace mv::host::gtk

namespace mv::host::gtk {
namespace {

using testing::runInPage;
using testing::TestHost;

// The token of the hand-off goes to the real keyring of the test's private session.
[[maybe_unused]] const bool kKeyring = (TestHost::useKeyring = true);

std::string run(const std::vector<std::string>& argv) {
  std::string joined;
  for (const auto& a : argv) joined += "'" + a + "' ";
  std::string out;
  if (FILE* p = popen(joined.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool pageHas(const std::string& script) { return runInPage(TestHost::get().view(), script) == true; }

// Clicks a button of the page by its text where it is drawn, as the user would.
void clickButton(const std::string& text) {
  auto box = runInPage(TestHost::get().view(),
                       "const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === " +
                           nlohmann::json(text).dump() +
                           "); const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];");
  testing::clickAt(TestHost::get().view(), box[0].get<double>(), box[1].get<double>());
}

// The desktop client against the sandbox service: the hand-off through the system browser
// stores the token in the keyring, and a found match raises the window, asks for attention and
// is accepted there.
TEST(ClientInWebView, DesktopHandoffSignsInAndAFoundMatchAsksForAttention) {
  // The service's release channel announces the running version: the update gate lets it by.
  char dirTemplate[] = "/tmp/mv-host-release-XXXXXX";
  const std::string releases = mkdtemp(dirTemplate);
  const std::string api = "http://127.0.0.1:8787";
  {
    std::ofstream manifest(releases + "/latest.json");
    manifest << nlohmann::json{{"version", "0.1.14"},
                               {"platforms",
                                {{"linux-x86_64", {{"url", api + "/download/marvolt"}, {"signature", "none"}}}}}}
                    .dump();
  }
  // The client is built for the sandbox's fixed port: wait for any other checkout's browser tests
  // to let it go, as those take the same lock.
  ServicePort port;
  ASSERT_TRUE(port.held());
  auto service = testing::spawn(
      {MV_SERVICE_EXE, "--port", "8787", "--test-mode", "--quiet", "--release-dir", releases, "--manual-clock",
       "--bot-miss-rate", "0"}, ".");
  // Our service, not another one on the port: it serves this release channel.
  ASSERT_TRUE(testing::pumpUntil([&] { return run({"curl", "-sf", api + "/download/latest.json"}).size() > 2; }, 20000))
      << "the sandbox service did not start on port 8787: " << service->stderrText();
  UpdaterSettings us;
  us.manifestUrl = api + "/download/latest.json";
  us.publicKey = settings::kPublicKey;
  us.currentVersion = "0.1.14";
  us.allowLoopbackHttp = true;
  SoupTransport transport(true);
  Updater updater(us, transport);
  auto& host = TestHost::get();
  host.shell->services().updater = &updater;
  // Whatever fails below, the shell keeps no pointer to this test's updater or its token.
  struct Cleanup {
    TestHost& host;
    std::string dir;
    ~Cleanup() {
      host.shell->services().updater = nullptr;
      host.session->remove();
      std::filesystem::remove_all(dir);
    }
  } cleanup{host, releases};
  host.session->remove();
  host.reload();
  const bool shown = testing::pumpUntil(
      [] {
        return pageHas(
            "return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Continue with Discord');");
      },
      20000);
  ASSERT_TRUE(shown) << runInPage(host.view(), "return document.body.innerText;").dump();
  clickButton("Continue with Discord");
  ASSERT_TRUE(testing::pumpUntil([&] { return !host.opened.empty(); }, 20000))
      << runInPage(host.view(), "return document.body.innerText;").dump();
  // The user picks a new account on the service's page in the system browser.
  const std::string page = host.opened[0];
  const auto q = page.find('?');
  ASSERT_NE(q, std::string::npos) << page;
  const auto eq = page.find('=', q);
  const std::string field = page.substr(q + 1, eq - q - 1), id = page.substr(eq + 1);
  run({"curl", "-s", "-o", "/dev/null", "--data-urlencode", field + "=" + id, "--data-urlencode", "newName=hostplayer",
       api + "/auth/page"});
  ASSERT_TRUE(testing::pumpUntil([] { return pageHas("return !!document.querySelector('[title=\"Sign out\"]');"); },
                                 20000))
      << runInPage(host.view(), "return document.body.innerText;").dump();
  auto token = host.session->get();
  ASSERT_TRUE(token && !token->empty());

  GtkWindow* window = host.shell->window();
  bool urgent = false;
  g_signal_connect(window, "notify::urgency-hint", G_CALLBACK((+[](GObject* w, GParamSpec*, gpointer flag) {
                     if (gtk_window_get_urgency_hint(GTK_WINDOW(w))) *static_cast<bool*>(flag) = true;
                   })),
                   &urgent);
  gtk_window_iconify(window);
  testing::pumpFor(200);
  // Queued in a region, the sandbox's simulated players fill the match: a real "match.found".
  const std::vector<std::string> authed = {"-H", "Authorization: Bearer " + *token, "-H", "X-Client-Version: 0.1.14",
                                           "-H", "content-type: application/json"};
  auto call = [&](const std::string& path, const std::string& body) {
    std::vector<std::string> argv = {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}"};
    argv.insert(argv.end(), authed.begin(), authed.end());
    argv.insert(argv.end(), {"-d", body, api + path});
    return run(argv);
  };
  ASSERT_EQ(call("/queue/join", R"({"regions":["na"]})"), "200");
  // The service's clock moves only when told (and its simulated players never miss an accept),
  // and only until the match is formed, so the accept's deadline stays ahead.
  const std::string userId = nlohmann::json::parse(run({"curl", "-s", "-H", "Authorization: Bearer " + *token, "-H",
                                                         "X-Client-Version: 0.1.14", api + "/me"}))["userId"];
  const bool formed = testing::pumpUntil(
      [&] {
        auto state = nlohmann::json::parse(run({"curl", "-s", api + "/test/state"}), nullptr, false);
        if (state.is_object() && state["matches"].dump().find(userId) != std::string::npos) return true;
        call("/test/advance", R"({"seconds":2})");
        testing::pumpFor(100);
        return false;
      },
      30000);
  ASSERT_TRUE(formed);
  const bool found = testing::pumpUntil([&] { return urgent; }, 20000);
  ASSERT_TRUE(found) << runInPage(host.view(), "return document.body.innerText;").dump();
  auto state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window)));
  EXPECT_FALSE(state & GDK_WINDOW_STATE_ICONIFIED);

  // The raised window takes the accept from a real click; every simulated player accepts too,
  // so the match room opens (its header names the match).
  ASSERT_TRUE(testing::pumpUntil(
      [] { return pageHas("return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Accept');"); },
      10000))
      << runInPage(host.view(), "return document.body.innerText;").dump();
  clickButton("Accept");
  EXPECT_TRUE(testing::pumpUntil([] { return pageHas("return document.body.innerText.includes('Waiting for others');"); },
                                 10000))
      << runInPage(host.view(), "return document.body.innerText;").dump();
  EXPECT_TRUE(testing::pumpUntil(
      [&] {
        call("/test/advance", R"({"seconds":1})");
        testing::pumpFor(100);
        return pageHas("return /PUG · NA · MATCH/i.test(document.body.innerText);");
      },
      30000))
      << runInPage(host.view(), "return document.body.innerText;").dump();
  g_signal_handlers_disconnect_by_data(window, &urgent);
  service->terminate();
}

}  // namespace
}  // namespace mv::host::gtk
