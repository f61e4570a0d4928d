// The Windows desktop host: single-instance guard, then the window "main" with a WebView2
// that serves the embedded client on a private origin and carries the page's bridge.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <marvolt/identity.h>
#include <marvolt/win_settings.h>

#include "WebView2.h"
#include "asset_table.h"
#include "bridge_script.h"
#include "com_handler.h"
#include "command_line.h"
#include "embedded_assets.h"
#include "error.h"
#include "link_policy.h"
#include "permissions.h"
#include "session_store.h"
#include "single_instance.h"
#include "install_plan.h"
#include "installer_launch.h"
#include "updater.h"
#include "winhttp_transport.h"
#include "win_text.h"

namespace {

using namespace mv::host;
using namespace mv::host::win;

// The private origin: a host under a name that never resolves, answered from the table.
constexpr const char* kAppOrigin = "https://marvolt.invalid";
// Logical pixels at 96 DPI, scaled to the monitor when the window is created.
constexpr int kInnerWidth = 1320, kInnerHeight = 940;
// A worker's answer for the page, handed to the window's thread (lParam: a heap json).
constexpr UINT kPostToPage = WM_APP + 1;

const wchar_t* const kNoRuntime =
    L"Marvolt needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer.\n\n"
    L"Get the Evergreen Runtime from Microsoft: https://developer.microsoft.com/microsoft-edge/webview2/ "
    L"(\"Download the WebView2 Runtime\"), install it, and start Marvolt again.";

// The console the program was started from, when it was: --help, --version and errors go there.
void toConsole(DWORD which, const std::string& text) {
  // A handle that is already there, such as a redirected output, wins; the parent's console is
  // attached only when there is none. Started without either, the text is dropped.
  HANDLE h = GetStdHandle(which);
  if (!h || h == INVALID_HANDLE_VALUE) {
    AttachConsole(ATTACH_PARENT_PROCESS);
    h = GetStdHandle(which);
  }
  if (!h || h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

[[noreturn]] void fatal(const std::string& what) {
  toConsole(STD_ERROR_HANDLE, "marvolt: fatal: " + what + "\n");
  // Ends the process without unwinding, so no destructor of Host runs and no worker thread is
  // waited for.
  ExitProcess(1);
}

std::filesystem::path executablePath() {
  // Room for the longest path Windows supports, so no retry with a larger buffer is needed. The
  // returned length excludes the terminator, and resize() cuts the string to it.
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return buf;
}

std::filesystem::path localAppData() {
  PWSTR path = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path)))
    throw Error("cannot find the local application data folder");
  // Copied before the shell's buffer is freed.
  std::filesystem::path p = path;
  CoTaskMemFree(path);
  return p;
}

using CreateEnvironmentFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using VersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

// The loader shipped beside the executable, and whether it finds an installed runtime.
std::optional<CreateEnvironmentFn> loadWebView2() {
  auto dll = executablePath().parent_path() / L"WebView2Loader.dll";
  // A full path keeps the search to the program's own folder, and the flag makes that folder the
  // starting point for the loader's dependencies too. The library is not unloaded once it is in
  // use, because the returned function lives in it.
  HMODULE loader = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!loader) return std::nullopt;
  auto version = reinterpret_cast<VersionFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  auto create = reinterpret_cast<CreateEnvironmentFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (!version || !create) return std::nullopt;
  LPWSTR found = nullptr;
  HRESULT hr = version(nullptr, &found);
  // Success alone is not enough: a runtime counts as present only when a non-empty version string
  // came back.
  bool present = SUCCEEDED(hr) && found && *found;
  if (found) CoTaskMemFree(found);
  if (!present) return std::nullopt;
  return create;
}

// The state of the one window and the link between page and system. Messages enter through
// onMessage(), are admitted and go to run(), which either answers at once or hands blocking
// updater work to a thread. COM objects and the window are used on the window's thread; workers
// send their results there through postFromWorker().
struct Host {
  HWND window = nullptr;
  Com<ICoreWebView2Environment> env;
  Com<ICoreWebView2Controller> controller;
  Com<ICoreWebView2> view;
  AssetTable assets{embedded::assets()};
  std::unique_ptr<DpapiSessionStore> session;
  std::unique_ptr<WinHttpTransport> transport;
  std::unique_ptr<Updater> updater;
  std::unique_ptr<SingleInstance> guard;
  std::filesystem::path exe = executablePath();
  // These threads stay joinable, and destroying a joinable std::thread calls std::terminate. The
  // normal end after the message loop therefore goes through ExitProcess, which does not run
  // Host's destructor.
  std::vector<std::thread> workers;

  // From any thread: the message reaches the page on the window's thread.
  void postFromWorker(nlohmann::json message) {
    auto* heap = new nlohmann::json(std::move(message));
    // Ownership travels with the message: windowProc() takes the pointer back and frees it. If
    // posting fails nobody will receive it, so it is freed here.
    if (!PostMessageW(window, kPostToPage, 0, reinterpret_cast<LPARAM>(heap))) delete heap;
  }

  // Blocking updater work runs off the window's thread; its answer comes back as a message.
  void offMain(nlohmann::json id, std::function<nlohmann::json()> work) {
    // The closure owns its copies of id and work, as the call that started it has returned long
    // before the work ends. The id lets the page match the late answer to its call.
    workers.emplace_back([this, id = std::move(id), work = std::move(work)] {
      try {
        // work() runs while the message is being built, so if it throws, nothing has been posted
        // yet and the page gets just the error answer.
        postFromWorker({{"id", id}, {"ok", true}, {"value", work()}});
      } catch (const std::exception& e) {
        postFromWorker({{"id", id}, {"ok", false}, {"error", e.what()}});
      }
    });
  }

  // Starts the installer that the updater staged (passive, then it starts the new version),
  // or this program again, and ends this process. The lock is let go first, so the new
  // process is the first instance and the installer does not wait for us in vain.
  void relaunch() {
    bool installed = updater && updater->installedVersion();
    // Tells a transfer that may still be running on a worker to stop before the process goes away.
    if (updater) updater->cancel();
    guard.reset();
    if (installed) {
      // The staged path is worked out again from the executable's path. The handle is closed at
      // once because this process does not wait for the installer; it is the installer that waits
      // for this one.
      CloseHandle(startStagedInstaller(planInstall(exe).staged, true));
      ExitProcess(0);
    }
    // Only the program's path is passed on; the arguments this instance was started with are not
    // repeated.
    std::wstring line = commandLineOf({exe.string()});
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      throw Error("the program could not be started again (Windows error " + std::to_string(GetLastError()) + ")");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ExitProcess(0);
  }

  void bringForward() {
    // The instance guard is taken before the window is created, so a second start in between finds
    // no window and changes nothing here.
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
  }

  void requestAttention() {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    // Flashes both caption and taskbar button until the window comes to the foreground, which
    // covers the case where Windows declines the SetForegroundWindow() above.
    FLASHWINFO f{sizeof(f), window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&f);
  }

  void post(const nlohmann::json& message) {
    // Until the controller has arrived there is no view, and a message sent that early is dropped.
    if (view) view->PostWebMessageAsJson(widen(message.dump()).c_str());
  }

  void openExternal(const std::string& url) {
    // Both the page's opener call and the navigation handler come through here, so this check
    // applies to each of them.
    if (!isExternallyOpenable(url)) throw Error("refused to open this address");
    auto w = widen(externalForm(url));
    auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(window, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a number dressed as a handle: values above 32 mean success, anything
    // else is an error code.
    if (rc <= 32) throw Error("the system browser could not be started");
  }

  // Answers a call; nullopt when a worker answers it later.
  std::optional<nlohmann::json> run(const nlohmann::json& id, const AdmittedCall& call) {
    switch (call.op) {
      case Operation::UpdaterCheck:
        offMain(id, [this] {
          auto offer = updater->check();
          // No offer is a normal result and reaches the page as null, while a failed check throws
          // and becomes an error answer.
          return offer ? offer->toJson() : nlohmann::json(nullptr);
        });
        return std::nullopt;
      case Operation::UpdaterDownloadAndInstall: {
        // Read before the worker starts, so a missing or non-string rid throws into onMessage()
        // and is answered at once.
        std::string rid = call.args.at("rid").get<std::string>();
        offMain(id, [this, rid] {
          updater->downloadAndInstall(rid, [this](const nlohmann::json& e) {
            // Progress messages carry an event name and no id. The bridge script uses the string
            // event to tell them from the answer that settles the call.
            postFromWorker({{"event", "updater.progress"}, {"payload", e}});
          });
          return nlohmann::json(nullptr);
        });
        return std::nullopt;
      }
      case Operation::ProcessRelaunch:
        // Either ends the process or throws, so the page hears back only when the restart failed.
        relaunch();
        return nullptr;
      case Operation::OpenerOpen:
        openExternal(call.args.at("url").get<std::string>());
        // nullptr becomes an optional that holds JSON null, which is sent as the answer. Returning
        // nullopt instead would send nothing and leave the page's call waiting.
        return nullptr;
      case Operation::WindowUnminimize:
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        return nullptr;
      case Operation::WindowSetFocus:
        SetForegroundWindow(window);
        SetFocus(window);
        return nullptr;
      case Operation::WindowRequestUserAttention:
        requestAttention();
        return nullptr;
      case Operation::SessionGet: {
        auto token = session->get();
        return token ? nlohmann::json(*token) : nlohmann::json(nullptr);
      }
      case Operation::SessionSet:
        session->set(call.args.at("token").get<std::string>());
        return nullptr;
      case Operation::SessionRemove:
        session->remove();
        return nullptr;
      default:
        // An operation can pass admission and still have no case above; the throw turns it into an
        // error answer naming the operation.
        throw Error(std::string(nameOf(call.op)) + " is not available in this build of the Windows host");
    }
  }

  // Every message: from the main frame's document on our origin, and on the permission list.
  void onMessage(ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR source = nullptr, text = nullptr;
    if (FAILED(args->get_Source(&source))) return;
    std::string from = narrow(source ? source : L"");
    CoTaskMemFree(source);
    // Messages from a document of another origin are dropped without an answer.
    if (originOf(from) != kAppOrigin) return;
    if (FAILED(args->TryGetWebMessageAsString(&text))) return;
    std::string body = narrow(text ? text : L"");
    CoTaskMemFree(text);
    // With exceptions switched off, malformed text gives a discarded value. That is not an object,
    // so the next line drops it along with arrays, plain values and calls without an id.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("id")) return;
    nlohmann::json id = j["id"];
    // The id belongs to the messaging layer, so admission sees the call without it.
    j.erase("id");
    try {
      // Admission and execution share this try block, so a refused call and a failed one both
      // return to the page as an error under the same id. An empty optional posts nothing, because
      // a worker will answer.
      if (auto value = run(id, admitCall(j))) post({{"id", id}, {"ok", true}, {"value", *value}});
    } catch (const std::exception& e) {
      post({{"id", id}, {"ok", false}, {"error", e.what()}});
    }
  }

  void serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    Com<ICoreWebView2WebResourceRequest> request;
    LPWSTR uri = nullptr;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(&uri))) return;
    std::string url = narrow(uri ? uri : L"");
    CoTaskMemFree(uri);
    if (originOf(url) != kAppOrigin) return;
    std::string path = url.substr(std::string(kAppOrigin).size());
    int status = 200;
    std::string body, type = "text/plain; charset=utf-8";
    try {
      auto asset = assets.serve(path.empty() ? "/" : path);
      body = std::move(asset.body);
      type = std::string(asset.contentType);
    } catch (const std::exception& e) {
      // A failure to serve still gets a response, with the message as plain text, so the request
      // is not left to go out to the network under a name that does not resolve.
      status = 500;
      body = e.what();
    }
    // The stream takes its own copy of the bytes, so body may go out of scope while WebView2 is
    // still reading.
    Com<IStream> stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
    Com<ICoreWebView2WebResourceResponse> response;
    std::wstring headers = L"Content-Type: " + widen(type) + L"\r\nCache-Control: no-cache";
    if (SUCCEEDED(env->CreateWebResourceResponse(stream.get(), status, status == 200 ? L"OK" : L"Error",
                                                 headers.c_str(), response.put())))
      args->put_Response(response.get());
  }

  // Core's link policy decides; true when the web view may go there itself.
  template <class Args>
  bool navigate(Args* a, NavigationKind kind) {
    LPWSTR uri = nullptr;
    BOOL gesture = FALSE;
    a->get_Uri(&uri);
    a->get_IsUserInitiated(&gesture);
    std::string url = narrow(uri ? uri : L"");
    CoTaskMemFree(uri);
    auto verdict = decideNavigation(url, kAppOrigin, kind, gesture);
    // The browser is opened from here as a side effect, and the result is still false, so the web
    // view itself stays where it is. A failure to open is swallowed because a navigation has no
    // caller to report it to.
    if (verdict == NavigationVerdict::OpenExternally) {
      try {
        openExternal(url);
      } catch (const std::exception&) {
      }
    }
    return verdict == NavigationVerdict::Allow;
  }

  HRESULT onController(HRESULT result, ICoreWebView2Controller* created) {
    if (FAILED(result) || !created) fatal("the web view could not be created");
    // The callback only lends the pointer. Com releases one reference when it is reset, so one has
    // to be added first; startWebView() does the same for the environment.
    created->AddRef();
    controller.reset(created);
    controller->get_CoreWebView2(view.put());
    Com<ICoreWebView2Settings> settings;
    view->get_Settings(settings.put());
#ifdef NDEBUG
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
#endif
    settings->put_IsStatusBarEnabled(FALSE);
    // Each registration overwrites the same token; the tokens serve only to remove handlers, and
    // none is removed.
    EventRegistrationToken token;
    std::wstring filter = widen(std::string(kAppOrigin) + "/*");
    // WebResourceRequested fires only for addresses that match a filter, so without this line the
    // private origin would go unanswered.
    view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    view->add_WebResourceRequested(
        callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>(
            IID_ICoreWebView2WebResourceRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) { serve(a); return S_OK; }),
        &token);
    view->add_WebMessageReceived(
        callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) { onMessage(a); return S_OK; }),
        &token);
    view->add_NavigationStarting(
        callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            IID_ICoreWebView2NavigationStartingEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
              // Covers redirects and script navigation as well as clicks; when the policy does not
              // allow the address, the current page stays.
              if (!navigate(a, NavigationKind::TopLevel)) a->put_Cancel(TRUE);
              return S_OK;
            }),
        &token);
    view->add_NewWindowRequested(
        callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>(
            IID_ICoreWebView2NewWindowRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) {
              a->put_Handled(TRUE);  // never a second web view window
              // The result is not needed, since no second window opens in either case; the call is
              // made for its side effect of opening an external address in the browser.
              navigate(a, NavigationKind::NewWindow);
              return S_OK;
            }),
        &token);
    view->add_PermissionRequested(
        callback<ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*>(
            IID_ICoreWebView2PermissionRequestedEventHandler,
            [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* a) {
              // Denies whatever the page asks for, such as camera, microphone or location, without
              // showing a prompt.
              a->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
              return S_OK;
            }),
        &token);
    nlohmann::json modules = nlohmann::json::object();
    for (const auto& m : embedded::hostModules()) modules[m.name] = m.path;
    std::wstring script = widen(bridgeScript(kAppOrigin, modules.dump(), mv::identity::kProductName,
                                             mv::identity::kVersion));
    // Registered before Navigate() because the script applies to documents created afterwards.
    view->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr);
    // The size messages sent while the window was being created found no controller, so its bounds
    // have to be set once here.
    resize();
    controller->put_IsVisible(TRUE);
    std::wstring start = widen(std::string(kAppOrigin) + "/index.html");
    view->Navigate(start.c_str());
    return S_OK;
  }

  void resize() {
    if (!controller) return;
    RECT r;
    GetClientRect(window, &r);
    controller->put_Bounds(r);
  }

  void startWebView(CreateEnvironmentFn create) {
    auto data = localAppData() / widen(mv::host::settings::kAppId);
    std::filesystem::create_directories(data);
    // Returns at once; the environment and then the controller arrive through callbacks that need
    // the message loop running. A failure to start shows in hr, a later one in the callback's
    // result.
    HRESULT hr = create(nullptr, data.c_str(), nullptr,
        callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [this](HRESULT result, ICoreWebView2Environment* e) {
              if (FAILED(result) || !e) fatal("the WebView2 environment could not be created");
              e->AddRef();
              env.reset(e);
              env->CreateCoreWebView2Controller(window,
                  callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                      [this](HRESULT r, ICoreWebView2Controller* c) { return onController(r, c); }));
              return S_OK;
            }));
    if (FAILED(hr)) fatal("the WebView2 environment could not be started");
  }
};

// windowProc() is a plain function without a context argument, so it reaches the host through this
// pointer, which is null until wWinMain sets it.
Host* theHost = nullptr;

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (theHost) theHost->resize();
      return 0;
    case WM_DPICHANGED: {
      // The inner size stays 1320 by 940 logical pixels: take the system's suggested frame.
      auto* r = reinterpret_cast<RECT*>(lp);
      SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case kPostToPage: {
      // Takes back ownership of the heap message from postFromWorker(), so it is freed even when
      // there is no host to pass it to.
      std::unique_ptr<nlohmann::json> message(reinterpret_cast<nlohmann::json*>(lp));
      if (theHost) theHost->post(*message);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND createMainWindow(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(0x0d, 0x10, 0x14));
  wc.lpszClassName = L"Marvolt.main";
  RegisterClassExW(&wc);
  // Fixed size, no maximize box; minimizable and closable; placed by the system.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // This size is provisional: the DPI is known only once the window exists on a monitor, and the
  // right size is set below.
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, widen(mv::identity::kProductName).c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, kInnerWidth, kInnerHeight, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return nullptr;
  UINT dpi = GetDpiForWindow(hwnd);
  // At 144 DPI the inner size becomes 1980 by 1410 pixels. The next call widens the rectangle by
  // the frame, which can make left and top negative, hence the subtraction when the size is set.
  RECT r{0, 0, MulDiv(kInnerWidth, dpi, 96), MulDiv(kInnerHeight, dpi, 96)};
  AdjustWindowRectExForDpi(&r, style, FALSE, 0, dpi);
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  return hwnd;
}

std::vector<std::string> arguments() {
  int argc = 0;
  // The list includes the program's own name as its first element. It is one allocation, so a
  // single LocalFree() releases it, after the strings have been converted.
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> out;
  for (int i = 0; i < argc; ++i) out.push_back(narrow(argv[i]));
  LocalFree(argv);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  auto args = arguments();
  // Answered before the instance guard, so asking for help or the version neither raises a running
  // window nor opens a new one.
  if (auto answer = terminalAnswer(args)) {
    toConsole(STD_OUTPUT_HANDLE, *answer);
    return 0;
  }
  try {
    Host host;
    // Set before the window is created, because window messages arrive during creation.
    theHost = &host;
    // 1. the single-instance guard with its hand-over.
    wchar_t cwd[MAX_PATH * 4];
    GetCurrentDirectoryW(MAX_PATH * 4, cwd);
    host.guard = SingleInstance::acquire(mv::host::settings::kAppId, {args, narrow(cwd)},
                                         [&](const HandOver&) { host.bringForward(); });
    // An empty guard means another instance holds the lock and has been handed this start, which
    // counts as success.
    if (!host.guard) return 0;
    // 2. the updater; 3 and 4 (process control, link opener) answer through the bridge.
    host.transport = std::make_unique<WinHttpTransport>(mv::host::settings::kAllowLoopbackHttp);
    UpdaterSettings updates;
    updates.manifestUrl = mv::host::settings::kManifestUrl;
    updates.publicKey = mv::host::settings::kPublicKey;
    updates.currentVersion = mv::identity::kVersion;
    updates.allowLoopbackHttp = mv::host::settings::kAllowLoopbackHttp;
    updates.executable = host.exe;
    // Built before the web view starts, since run() uses the updater without testing it for null.
    host.updater = std::make_unique<Updater>(updates, *host.transport);
    auto create = loadWebView2();
    if (!create) {
      toConsole(STD_ERROR_HANDLE, "marvolt: " + narrow(kNoRuntime) + "\n");
      MessageBoxW(nullptr, kNoRuntime, widen(mv::identity::kProductName).c_str(), MB_OK | MB_ICONERROR);
      // Its own exit code, distinct from the 1 that fatal() uses, for a missing runtime.
      return 3;
    }
    // WebView2 needs a single-threaded apartment with a message loop on the thread that creates
    // it.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) fatal("COM could not be started");
    host.session = std::make_unique<DpapiSessionStore>(
        localAppData() / widen(mv::host::settings::kAppId) / L"session.bin", mv::host::settings::kAppId);
    host.window = createMainWindow(instance);
    if (!host.window) fatal("the window could not be created");
    ShowWindow(host.window, SW_SHOWDEFAULT);
    UpdateWindow(host.window);
    host.startWebView(*create);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop on
    // both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // A worker may still wait on the network (until its transfer's deadline): the process
    // ends without waiting for it; nothing of ours is left unwritten.
    host.updater->cancel();
    // Released by hand because ExitProcess skips the destructors that would otherwise do it.
    host.controller.reset();
    host.view.reset();
    host.env.reset();
    ExitProcess(0);
  } catch (const std::exception& e) {
    fatal(e.what());
  }
}
