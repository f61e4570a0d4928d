/*
 * Builds the window and its WebKitGTK view, serves the embedded files under the app's scheme and
 * answers the page's bridge calls. A message passes from onMessage to dispatch, which answers at
 * once or gives blocking work to offMain; the result returns through the main queue to
 * Call::finish. Navigations and window.open requests are judged by decideNavigation, and addresses
 * meant for outside end in openExternal. Queued jobs hold only a weak reference to self_, which
 * the destructor resets before it joins the workers. The constructor shows the window, and load
 * then starts the page.
 */
#include "shell.h"

#include <cstdio>
#include <thread>

#include "bridge_scripts.h"
#include "error.h"
#include "link_policy.h"
#include "permissions.h"

namespace mv::host::gtk {

// One page call in flight: its reply handle stays on the main thread.
struct Shell::Call {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  // Takes references of its own, because the call may outlive the signal handler that delivered it
  // while a worker is busy. The destructor gives each back once, hence no copying.
  Call(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  ~Call() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  // The page gets one JSON text whatever the outcome: finish(true, nullptr) sends
  // {"ok":true,"value":null}, and a failure carries "error" in place of "value".
  void finish(bool ok, const nlohmann::json& valueOrError) {
    nlohmann::json m = ok ? nlohmann::json{{"ok", true}, {"value", valueOrError}}
                          : nlohmann::json{{"ok", false}, {"error", valueOrError}};
    // Invalid UTF-8, say in an error message, is replaced; the default handler would throw here
    // and the answer would not be sent.
    std::string text = m.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSCValue* v = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  }
};

namespace {

// Runs fn on the main thread later, unless the shell is gone by then. The reference is taken
// on the main thread, where the shell drops it.
void onMain(const MainQueue& queue, std::weak_ptr<Shell*> shell, std::function<void(Shell&)> fn) {
  // The lock keeps only the pointer cell alive, not the Shell. That is enough because the shell is
  // destroyed on the same thread that runs this job, so it cannot go away halfway through fn.
  queue.post([shell = std::move(shell), fn = std::move(fn)] {
    if (auto s = shell.lock()) fn(**s);
  });
}

}  // namespace

// Call this on the main thread, since it copies self_, which the destructor resets there. The work
// runs on a thread of its own, so it must own what it captures and leave GTK and WebKit objects
// alone. A std::exception from it becomes the page's error text.
void Shell::offMain(std::shared_ptr<Call> call, std::function<nlohmann::json()> work) {
  std::lock_guard lock(workersMutex_);
  // Threads that are done are joined as new ones start, so the list stays short.
  for (auto it = workers_.begin(); it != workers_.end();) {
    // The flag is the last thing a worker sets, so this join does not hold up the main thread for
    // the length of the work.
    if (*it->done) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  // Shared by the thread and its list entry, so neither depends on how long the other lives.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([queue = main_, shell = std::weak_ptr<Shell*>(self_), call = std::move(call),
                       work = std::move(work), done]() mutable {
    bool ok = true;
    nlohmann::json result;
    try {
      result = work();
    } catch (const std::exception& e) {
      ok = false;
      result = e.what();
    }
    // The call moves on with the job: its WebKit handles are let go on the main thread only.
    onMain(*queue, shell, [call = std::move(call), ok, result = std::move(result)](Shell&) { call->finish(ok, result); });
    *done = true;
  });
  workers_.push_back({std::move(thread), done});
}

Shell::Shell(GtkApplication* app, ShellOptions options, ShellServices services)
    : options_(std::move(options)), services_(std::move(services)) {
  // rfind from position 0 can match only at the start, so this is a prefix test. A start address
  // on the app's scheme needs the asset table; a development server's address does not.
  if (!options_.assets && options_.startUrl.rfind(options_.scheme + ":", 0) == 0)
    throw Error("no embedded files to serve");

  WebKitWebContext* context = webkit_web_context_get_default();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_web_context_register_uri_scheme(context, options_.scheme.c_str(), &Shell::onScheme, this, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(security, options_.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, options_.scheme.c_str());

  content_ = webkit_user_content_manager_new();
  // Both scripts are injected only into pages under the app's own origin; another page loaded in
  // the view gets neither.
  std::string allow = options_.appOrigin + "/*";
  const char* allowList[] = {allow.c_str(), nullptr};
  nlohmann::json modules = options_.hostModules;
  std::string page = pageWorldScript(options_.appOrigin, modules.dump(), options_.title, options_.version);
  std::string bridge = bridgeWorldScript(options_.appOrigin);
  WebKitUserScript* pageScript = webkit_user_script_new(
      page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      allowList, nullptr);
  // This script runs in the isolated world in which the message handler is registered below. The
  // page's own code shares the document with it but not its globals, so it cannot reach the
  // handler directly.
  WebKitUserScript* bridgeScript = webkit_user_script_new_for_world(
      bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kBridgeWorld, allowList, nullptr);
  webkit_user_content_manager_add_script(content_, pageScript);
  webkit_user_content_manager_add_script(content_, bridgeScript);
  webkit_user_script_unref(pageScript);
  webkit_user_script_unref(bridgeScript);
  // Connected before the handler is registered, so that no message can arrive unheard. The signal
  // detail and the registration must use the same name.
  g_signal_connect(content_, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(&Shell::onMessage), this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName,
                                                                              kBridgeWorld))
    throw Error("the page bridge could not be registered");

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, options_.developerExtras);
  // window.open never makes a window: every new-window request goes through the policy below.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // Composited rendering through GL costs the web process about 90 MB (measured under Xvfb's
  // software GL) and buys this client nothing: it has no 3D transforms, canvas or video.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // The new view has a floating reference, which gtk_container_add takes over. The window then
  // owns the view, and so the destructor does not unref it.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                       "user-content-manager", content_, nullptr));
  g_object_unref(settings);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&Shell::onDecidePolicy), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(&Shell::onPermission), this);
  g_signal_connect(view_, "create", G_CALLBACK(&Shell::onCreate), this);
  // Fixed inner size: the web view asks for exactly the window's content area.
  gtk_widget_set_size_request(GTK_WIDGET(view_), options_.width, options_.height);

  // Without an application the window is a plain top-level one.
  window_ = app ? GTK_WINDOW(gtk_application_window_new(app)) : GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // GTK has its own reference to a top-level window and drops it on destroy; this one keeps
  // window_ valid until the destructor.
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, options_.title.c_str());
  gtk_window_set_role(window_, "main");
  gtk_window_set_resizable(window_, FALSE);  // also takes the maximize button away
  gtk_window_set_decorated(window_, TRUE);
  gtk_window_set_deletable(window_, TRUE);
  gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_NORMAL);
  gtk_window_set_focus_on_map(window_, TRUE);
  setIconFromAssets();
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&Shell::onFocusIn), this);
  // The window may be mapped before the constructor returns, so a caller that connects to
  // map-event afterwards must also ask whether it already is.
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

Shell::~Shell() {
  // Nothing queued for the main loop reaches this shell any more; the workers are stopped
  // (an update transfer is cancelled) and waited for.
  self_.reset();
  // Must come before the joins, which would otherwise last as long as a running transfer.
  if (services_.updater) services_.updater->cancel();
  std::list<Worker> workers;
  {
    std::lock_guard lock(workersMutex_);
    // The list is taken out under the lock so that the joins can run without holding it.
    workers.swap(workers_);
  }
  for (auto& w : workers) w.thread.join();
  // The handlers carry a bare this pointer. They go before the window is destroyed, so signals
  // sent during its teardown do not reach a shell that is half gone.
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
  g_object_unref(content_);
}

// The window's icon is the client's own, from the embedded files.
void Shell::setIconFromAssets() {
  // A missing table, a missing file or a PNG that does not decode just leaves the window without
  // this icon; none of them stops the start.
  if (!options_.assets) return;
  const auto* entry = options_.assets->find("/icon.png");
  if (!entry) return;
  auto icon = options_.assets->serve("/icon.png");
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return;
  // The image is used only after a successful close, since closing is what ends the decoding and
  // reports a truncated file.
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon.body.data()), icon.body.size(),
                                    nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr);
  // The pixbuf belongs to the loader; the window takes its own reference before the loader is
  // released.
  if (ok)
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window_, pixbuf);
  if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
}

void Shell::load() { webkit_web_view_load_uri(view_, options_.startUrl.c_str()); }

// One call each for a window that is minimized, hidden or behind others.
void Shell::raise() {
  gtk_window_deiconify(window_);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

// Main thread only; workers get here through onMain. No callback is given, so a script that fails
// goes unnoticed.
void Shell::emit(const std::string& event, const nlohmann::json& payload) {
  std::string script = eventScript(event, payload.dump());
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, kBridgeWorld, nullptr, nullptr, nullptr, nullptr);
}

void Shell::openExternal(const std::string& url) {
  // A refused address is dropped silently, so the page's open call is answered with success either
  // way.
  if (!isExternallyOpenable(url)) return;
  if (services_.openExternal) services_.openExternal(externalForm(url));
}

void Shell::onScheme(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<Shell*>(self)->serve(request);
}

// Each path has to finish the request, with a response or an error, or the page would go on
// waiting for it.
void Shell::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only the app's own host is served; nothing is ever read from the file system.
  if (!options_.assets || originOf(uri ? uri : "") != options_.appOrigin) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
    return;
  }
  try {
    auto asset = options_.assets->serve(webkit_uri_scheme_request_get_path(request));
    // WebKit reads the stream after this function has returned, so the body lives in a heap string
    // that the GBytes deletes with its last reference.
    auto* body = new std::string(std::move(asset.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    std::string type(asset.contentType);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    soup_message_headers_replace(headers, "Content-Length", std::to_string(g_bytes_get_size(bytes)).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request holds the response, which holds the stream, which holds the bytes; only the
    // local references are dropped here.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marvolt: %s\n", e.what());
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
  }
}

// TRUE tells WebKit that the message is taken care of, even when the answer follows later from a
// worker. Refusals are answered before the message reaches dispatch.
gboolean Shell::onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                          gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  auto call = std::make_shared<Call>(reply, jsc_value_get_context(value));
  // WebKitGTK does not say which frame sent a message: the view's own address must be the
  // app's origin, and the handler only exists in the isolated world of the top frame.
  const char* current = webkit_web_view_get_uri(shell->view_);
  if (originOf(current ? current : "") != shell->options_.appOrigin) {
    std::fprintf(stderr, "marvolt: refused a bridge message from %s\n", current ? current : "(no page)");
    call->finish(false, "refused: the page is not the app's own");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    call->finish(false, "bridge message is not text");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  shell->dispatch(message, call);
  return TRUE;
}

void Shell::dispatch(const std::string& text, const std::shared_ptr<Call>& call) {
  AdmittedCall admitted;
  try {
    // The cases below read arguments by name without checking them. args is const, so a missing
    // key is not created on access: a new operation needs its arguments checked in admitCall.
    admitted = admitCall(std::string_view(text));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marvolt: refused: %s\n", e.what());
    call->finish(false, e.what());
    return;
  }
  // For answers given at once. The offMain cases pass on the call itself, and finish then runs
  // when their work is done.
  auto reply = [call](bool ok, const nlohmann::json& v) { call->finish(ok, v); };
  const auto& args = admitted.args;
  switch (admitted.op) {
    case Operation::OpenerOpen:
      openExternal(args["url"].get<std::string>());
      reply(true, nullptr);
      return;
    case Operation::WindowUnminimize:
      gtk_window_deiconify(window_);
      reply(true, nullptr);
      return;
    case Operation::WindowSetFocus:
      gtk_widget_show(GTK_WIDGET(window_));
      gtk_window_present(window_);
      reply(true, nullptr);
      return;
    case Operation::WindowRequestUserAttention:
      // Cleared again when the window gets the focus.
      gtk_window_set_urgency_hint(window_, TRUE);
      reply(true, nullptr);
      return;
    // The callback runs right here, inside the message handler, with this shell still alive. In
    // main.cpp success replaces or ends the process, so the page hears back only about a failure.
    case Operation::ProcessRelaunch:
      if (!services_.relaunch) {
        reply(false, "relaunch is not available");
        return;
      }
      try {
        services_.relaunch();  // only returns on failure
        reply(false, "relaunch failed");
      } catch (const std::exception& e) {
        reply(false, e.what());
      }
      return;
    case Operation::UpdaterCheck: {
      if (!services_.updater) return reply(false, "updates are not available in this build");
      // The worker gets the bare pointer, so the updater has to outlive this shell, whose
      // destructor joins the workers.
      Updater* updater = services_.updater;
      offMain(call, [updater]() -> nlohmann::json {
        auto offer = updater->check();
        // No offer is answered with null, which the page can tell from a failed check, as that
        // arrives as an error.
        return offer ? offer->toJson() : nlohmann::json(nullptr);
      });
      return;
    }
    case Operation::UpdaterDownloadAndInstall: {
      if (!services_.updater) return reply(false, "updates are not available in this build");
      Updater* updater = services_.updater;
      std::string rid = args["rid"].get<std::string>();
      // Progress is posted through the same queue as the final answer and jobs run in posting
      // order, so events posted during the install are emitted before the call finishes. The inner
      // callback refers to the queue copy held by the outer lambda, so it is valid only while
      // downloadAndInstall runs.
      offMain(call, [queue = main_, shell = std::weak_ptr<Shell*>(self_), updater, rid]() -> nlohmann::json {
        updater->downloadAndInstall(rid, [&queue, shell](const nlohmann::json& e) {
          onMain(*queue, shell, [e](Shell& s) { s.emit("updater.progress", e); });
        });
        return nullptr;
      });
      return;
    }
    // Keyring calls block, so all three go to a worker. Each call has its own thread, so a page
    // that needs a set to take effect before a get must await the set.
    case Operation::SessionGet:
    case Operation::SessionSet:
    case Operation::SessionRemove: {
      if (!services_.session) return reply(false, "no session store in this build");
      SessionStore* store = services_.session;
      Operation op = admitted.op;
      // Read here on the main thread; it stays empty for get and remove, which do not use it.
      std::string token = op == Operation::SessionSet ? args["token"].get<std::string>() : std::string();
      offMain(call, [store, op, token]() -> nlohmann::json {
        if (op == Operation::SessionGet) {
          auto t = store->get();
          return t ? nlohmann::json(*t) : nlohmann::json(nullptr);
        }
        if (op == Operation::SessionSet) store->set(token);
        else store->remove();
        return nullptr;
      });
      return;
    }
  }
  // Reached only by an admitted operation without a case above, since each case returns.
  reply(false, "operation not permitted");
}

namespace {

// True when the page's focus is inside a frame, so that a click there is the frame's.
constexpr const char* kFocusInFrame = R"JS((() => {
  let e = document.activeElement;
  while (e && e.shadowRoot && e.shadowRoot.activeElement) e = e.shadowRoot.activeElement;
  return !!e && ['IFRAME', 'FRAME', 'OBJECT', 'EMBED'].includes(e.tagName);
})())JS";

// OpenExternally is ignored in the view just as Drop is; handing the address to the browser is
// left to the caller.
void apply(WebKitPolicyDecision* decision, NavigationVerdict verdict) {
  if (verdict == NavigationVerdict::Allow) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
}

}  // namespace

gboolean Shell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  // Other decisions, such as those about responses, are left to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string url = uri ? uri : "";
  bool gesture = webkit_navigation_action_is_user_gesture(action);
  // A navigation inside a frame is also called TopLevel at this point; the focus question below
  // sorts out the ones that matter.
  auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationKind::NewWindow : NavigationKind::TopLevel;
  auto verdict = decideNavigation(url, shell->options_.appOrigin, kind, gesture);
  // Only a same-window navigation about to leave the app needs the focus question. A link with
  // target _blank counts as NewWindow, so it is settled at once: ignored in the view and, if the
  // verdict says so, opened outside.
  if (verdict != NavigationVerdict::OpenExternally || kind == NavigationKind::NewWindow) {
    apply(decision, verdict);
    if (verdict == NavigationVerdict::OpenExternally) shell->openExternal(url);
    return TRUE;
  }
  // WebKitGTK does not say which frame navigates, and a click in a frame looks like one in the
  // window. The page knows: a click inside a frame moves its focus there. Ask before handing
  // the address on; the navigation waits for the answer.
  struct Pending {
    std::weak_ptr<Shell*> shell;
    WebKitPolicyDecision* decision;
    std::string url;
  };
  // The extra reference keeps the decision open after this handler returns. The shell is held
  // weakly because it may be gone when the script answers.
  auto* pending = new Pending{shell->self_, WEBKIT_POLICY_DECISION(g_object_ref(decision)), url};
  webkit_web_view_evaluate_javascript(
      shell->view_, kFocusInFrame, -1, kBridgeWorld, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer p) {
        // Takes the raw pointer back, so Pending is freed however the callback ends.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(p));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        // No answer counts as a frame: nothing leaves on a guess.
        bool inFrame = !value || !jsc_value_is_boolean(value) || jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        g_clear_error(&error);
        auto shell = pending->shell.lock();
        // Judges the address again, now knowing whether a frame has the focus. With the shell gone
        // the verdict is Drop, so the decision is still made and released, and shell is not
        // dereferenced below.
        auto verdict = shell ? decideNavigation(pending->url, (*shell)->options_.appOrigin,
                                                inFrame ? NavigationKind::SubFrame : NavigationKind::TopLevel, true)
                             : NavigationVerdict::Drop;
        apply(pending->decision, verdict);
        if (verdict == NavigationVerdict::OpenExternally) (*shell)->openExternal(pending->url);
        g_object_unref(pending->decision);
      },
      pending);
  return TRUE;
}

GtkWidget* Shell::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  // window.open: never a second window; the address may go to the system browser.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto* shell = static_cast<Shell*>(self);
  // Applies the same new-window policy as onDecidePolicy, with the action's real gesture flag; a
  // null address opens nothing.
  if (uri && decideNavigation(uri, shell->options_.appOrigin, NavigationKind::NewWindow,
                              webkit_navigation_action_is_user_gesture(action)) == NavigationVerdict::OpenExternally)
    shell->openExternal(uri);
  // Null tells WebKit that no view was made for the request.
  return nullptr;
}

gboolean Shell::onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Refused whatever is asked for, without a question to the user.
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean Shell::onFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  // Takes back the hint set by WindowRequestUserAttention. FALSE lets GTK go on with its own focus
  // handling, which passes the keyboard focus to the view.
  gtk_window_set_urgency_hint(static_cast<Shell*>(self)->window_, FALSE);
  return FALSE;
}

}  // namespace mv::host::gtk
