/*
 * Drives the default main context by hand, so that a test on one thread can wait for asynchronous
 * work. Page scripts, page loads and child exits each set a flag from a callback, and those
 * callbacks are dispatched while pumpUntil() iterates the loop; a wait that does not pump would
 * not see them. One shell is built on first use and shared from then on, with reload() giving a
 * test a fresh page. Child processes write stderr to a temporary file that can be read while they
 * still run.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "embedded_assets.h"
#include "session_store.h"

namespace mv::host::gtk::testing {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration does not block, so the deadline is still checked when no event arrives; the
    // sleep keeps the wait from spinning.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

void pumpFor(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The extra second keeps pumpUntil()'s own deadline behind this condition: for 30 ms the
  // condition ends the wait at 30, not the limit at 1030.
  pumpUntil([&] { return std::chrono::steady_clock::now() > until; }, ms + 1000);
}

void clickAt(WebKitWebView* view, double x, double y, guint button, guint state) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(type);
    // gdk_event_free() drops a reference to the window, so each event needs one of its own.
    e->button.window = GDK_WINDOW(g_object_ref(window));
    e->button.send_event = TRUE;
    e->button.time = GDK_CURRENT_TIME;
    e->button.x = x;
    e->button.y = y;
    e->button.button = button;
    e->button.state = static_cast<GdkModifierType>(state);
    gdk_event_set_device(e, gdk_seat_get_pointer(seat));
    gtk_main_do_event(e);
    gdk_event_free(e);
    // Lets WebKit handle the press before the release is sent, and the release before the caller
    // looks at the page.
    pumpFor(30);
  }
}

nlohmann::json runInPage(WebKitWebView* view, const std::string& body) {
  struct Result {
    bool done = false;
    std::string json, error;
  } r;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer p) {
        auto* r = static_cast<Result*>(p);
        GError* error = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
        if (!v) {
          r->error = error ? error->message : "script failed";
          g_clear_error(&error);
        } else {
          // undefined has no JSON form. It becomes null here, so a script without a return value
          // still yields something that parses.
          char* j = jsc_value_is_undefined(v) ? nullptr : jsc_value_to_json(v, 0);
          r->json = j ? j : "null";
          g_free(j);
          g_object_unref(v);
        }
        r->done = true;
      },
      &r);
  if (!pumpUntil([&] { return r.done; }, 20000)) throw std::runtime_error("page script timed out");
  if (!r.error.empty()) throw std::runtime_error(r.error);
  return nlohmann::json::parse(r.json);
}

TestHost& TestHost::get() {
  static TestHost host;
  if (!host.shell) {
    // Static because the options carry only a pointer to the table, while the shell lives as long
    // as the process.
    static const AssetTable table(embedded::assets());
    ShellOptions options;
    options.version = "0.1.14";
    options.assets = &table;
    for (const auto& m : embedded::hostModules()) options.hostModules[m.name] = m.path;
    ShellServices services;
    services.openExternal = [](const std::string& url) { TestHost::get().opened.push_back(url); };
    static MemoryStore memory;
    static SecretServiceStore keyring("gg.marvolt.ClientTest");
    // Chosen once, when the shell is built; changing useKeyring afterwards has no effect.
    SessionStore* store = useKeyring ? static_cast<SessionStore*>(&keyring) : &memory;
    services.session = store;
    host.session = store;
    host.shell = std::make_unique<Shell>(nullptr, options, services);
  }
  return host;
}

void TestHost::reload() {
  opened.clear();
  bool finished = false;
  // Connected before load() so the finish cannot be missed, and disconnected before the throw
  // because the handler writes to a local variable.
  gulong id = g_signal_connect(view(), "load-changed",
                               G_CALLBACK((+[](WebKitWebView*, WebKitLoadEvent e, gpointer p) {
                                 if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(p) = true;
                               })),
                               &finished);
  shell->load();
  bool ok = pumpUntil([&] { return finished; }, 30000);
  g_signal_handler_disconnect(view(), id);
  if (!ok) throw std::runtime_error("start page did not load");
}

}  // namespace mv::host::gtk::testing

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace mv::host::gtk::testing {

std::string Child::stderrText() const {
  std::ifstream in(stderrPath);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Child::waitExit(int timeoutMs) { return pumpUntil([this] { return exited; }, timeoutMs); }

void Child::terminate() {
  // The pid test matters: kill() with pid 0 would signal the test's own process group.
  if (pid && !exited) {
    ::kill(pid, SIGTERM);
    if (!waitExit(5000)) {
      ::kill(pid, SIGKILL);
      waitExit(5000);
    }
  }
}

Child::~Child() {
  // Pumps until the child watch has run, since that watch writes through a raw pointer to this
  // object.
  terminate();
  if (!stderrPath.empty()) ::unlink(stderrPath.c_str());
}

std::unique_ptr<Child> spawn(const std::vector<std::string>& argv, const std::string& cwd) {
  auto child = std::make_unique<Child>();
  char tmpl[] = "/tmp/mvhost-child-XXXXXX";
  int err = ::mkstemp(tmpl);
  if (err < 0) throw std::runtime_error("mkstemp failed");
  child->stderrPath = tmpl;
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would reap the child itself, and the watch below could
  // not report its status.
  gboolean ok = g_spawn_async_with_fds(cwd.c_str(), args.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                       nullptr, &child->pid, -1, -1, err, &error);
  ::close(err);
  if (!ok) {
    std::string reason = error ? error->message : "spawn failed";
    g_clear_error(&error);
    throw std::runtime_error(reason);
  }
  Child* raw = child.get();
  g_child_watch_add(child->pid, [](GPid pid, gint status, gpointer p) {
    auto* c = static_cast<Child*>(p);
    c->exited = true;
    // Follows the shell's convention: exit code 3 stays 3, and death by SIGTERM (15) becomes 143.
    c->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    g_spawn_close_pid(pid);
  }, raw);
  return child;
}

void expectSecondStartRaises(Child& first, const std::string& exe) {
  auto second = spawn({exe}, "/");
  ASSERT_TRUE(second->waitExit(20000));
  EXPECT_EQ(second->status, 0) << second->stderrText();
  EXPECT_TRUE(pumpUntil([&] { return first.stderrText().find("raised by a second start") != std::string::npos; }, 5000))
      << first.stderrText();
  EXPECT_FALSE(first.exited);
  first.terminate();
}

}  // namespace mv::host::gtk::testing
