#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "asset_table.h"
#include "main_queue.h"
#include "session_store.h"
#include "updater.h"

namespace mv::host::gtk {

struct ShellOptions {
  std::string title = "Marvolt";
  int width = 1320, height = 940;
  std::string scheme = "marvolt";
  std::string appOrigin = "marvolt://app";
  std::string startUrl = "marvolt://app/index.html";
  std::string version;
  const AssetTable* assets = nullptr;
  std::map<std::string, std::string> hostModules;  // name → served path
  bool developerExtras = false;
};

// What the page's operations act on, beyond the window itself.
struct ShellServices {
  std::function<void(const std::string& url)> openExternal;
  SessionStore* session = nullptr;
  // Null: update operations fail with a clear error. Its transfers are cancelled when the
  // shell goes, so it must outlive the shell.
  Updater* updater = nullptr;
  std::function<void()> relaunch;
};

// The one window: a web view on the private scheme, the bridge, and the web view's hardening.
class Shell {
 public:
  // Registers the private scheme on the default web context; call once per process.
  Shell(GtkApplication* app, ShellOptions options, ShellServices services);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  void load();
  // Unminimize, show, focus: what a second start asks for. Failures are ignored.
  void raise();
  // Delivers an event to the page's listeners (window.__MARVOLT_HOST__.listen).
  void emit(const std::string& event, const nlohmann::json& payload);

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  const ShellOptions& options() const { return options_; }
  ShellServices& services() { return services_; }

 private:
  void setIconFromAssets();
  struct Call;
  static void onScheme(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean onPermission(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer self);

  void serve(WebKitURISchemeRequest* request);
  void dispatch(const std::string& text, const std::shared_ptr<Call>& call);
  void openExternal(const std::string& url);
  // Runs work on a worker thread and finishes the call with its answer on the main thread.
  void offMain(std::shared_ptr<Call> call, std::function<nlohmann::json()> work);

  // Blocking page calls run on threads of their own; the shell waits for them when it goes.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex workersMutex_;
  std::list<Worker> workers_;
  // Main-loop callbacks hold a weak reference: once the shell is gone they do nothing.
  std::shared_ptr<Shell*> self_ = std::make_shared<Shell*>(this);
  // Workers hand their answers and events to the thread that made the shell, in order.
  std::shared_ptr<const MainQueue> main_ = std::make_shared<const MainQueue>();

  ShellOptions options_;
  ShellServices services_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
};

}  // namespace mv::host::gtk
