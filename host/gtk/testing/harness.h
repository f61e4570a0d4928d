#pragma once
// Helpers for the GTK tests: pumping the main loop, running page scripts, one shared shell.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell.h"

namespace mv::host::gtk::testing {

// Iterates the main loop until done() or the timeout; returns done().
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
void pumpFor(int ms);

// Clicks at a point of the web view, as a user would (the primary button unless told, with
// the modifier keys of `state` held): WebKit sees real input, so what it starts counts as a
// user gesture and its events are trusted.
void clickAt(WebKitWebView* view, double x, double y, guint button = 1, guint state = 0);

// Runs an async function body in the page's main world and returns its JSON result;
// throws std::runtime_error with the page's exception message.
nlohmann::json runInPage(WebKitWebView* view, const std::string& body);

class MemoryStore : public SessionStore {
 public:
  std::optional<std::string> value;
  std::optional<std::string> get() override { return value; }
  void set(const std::string& t) override { value = t; }
  void remove() override { value.reset(); }
};

// One shell per test process (the private scheme is registered once), with a recording opener.
struct TestHost {
  // Set before the first get(): the token goes to the user's keyring, not to memory.
  static inline bool useKeyring = false;
  std::vector<std::string> opened;
  SessionStore* session = nullptr;
  std::unique_ptr<Shell> shell;

  static TestHost& get();
  // Loads the start page afresh and waits until it has finished loading.
  void reload();
  WebKitWebView* view() { return shell->view(); }
};

}  // namespace mv::host::gtk::testing

namespace mv::host::gtk::testing {

// A process started by a test, its stderr captured to a file.
struct Child {
  GPid pid = 0;
  bool exited = false;
  int status = -1;
  std::string stderrPath;
  std::string stderrText() const;
  bool waitExit(int timeoutMs);
  void terminate();  // SIGTERM to this child only, then wait
  ~Child();
};
std::unique_ptr<Child> spawn(const std::vector<std::string>& argv, const std::string& cwd);

// With the host `first` running: a second start of exe exits 0 and the first raises itself.
void expectSecondStartRaises(Child& first, const std::string& exe);

}  // namespace mv::host::gtk::testing
