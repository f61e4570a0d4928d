/*
 * Lets one instance per application identifier run and passes a later start's command line to it,
 * by one of two routes. With a session bus, GApplication carries the arguments and a signal
 * handler turns them into a Handover. Without one, acquire takes a file lock that decides who is
 * first; the holder listens on a Unix socket, while another process calls handOver, which sends
 * one JSON line and waits for an "ok" line. Connections are served on worker threads, so a
 * received Handover is queued to the main loop before the callback sees it.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "error.h"

namespace mv::host::gtk {

namespace {
constexpr gsize kMaxHandover = 64 * 1024;
// How long the first instance gives a connection to deliver its hand-over: a silent or slow
// peer must not hold one of its few handler threads.
constexpr auto kReadWindow = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

// A deadline already passed gives 0 and not a negative number, which GIO's timed wait would take
// as no timeout at all.
gint64 microsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  return left > 0 ? left : 0;
}

// Waits for `condition` on the socket until the deadline; false when it passed or failed.
bool waitFor(GSocket* socket, GIOCondition condition, Clock::time_point deadline) {
  gint64 left = microsUntil(deadline);
  if (left == 0) return false;
  GError* error = nullptr;
  bool ok = g_socket_condition_timed_wait(socket, condition, left, nullptr, &error);
  g_clear_error(&error);
  return ok;
}

// Reads one line (without its newline) before the deadline, stopping as soon as more than
// `max` bytes arrived without one. Nullopt on timeout, overflow, a closed or failed connection.
std::optional<std::string> readLine(GSocket* socket, Clock::time_point deadline, std::size_t max) {
  std::string line;
  char buffer[4096];
  for (;;) {
    if (!waitFor(socket, G_IO_IN, deadline)) return std::nullopt;
    GError* error = nullptr;
    // Non-blocking, so that only waitFor and its deadline decide how long to wait. Readiness can
    // prove false, hence the retry on WOULD_BLOCK.
    gssize n = g_socket_receive_with_blocking(socket, buffer, sizeof buffer, FALSE, nullptr, &error);
    if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      g_clear_error(&error);
      continue;
    }
    g_clear_error(&error);
    if (n <= 0) return std::nullopt;
    std::string_view got(buffer, static_cast<std::size_t>(n));
    auto newline = got.find('\n');
    // Without a newline find gives npos and substr takes the whole chunk. Bytes after a newline
    // are dropped, so a connection carries one line.
    line.append(got.substr(0, newline));
    // Tested before the newline, so a line that arrives whole is held to the limit too: with max
    // 16, 16 bytes pass and 17 are refused.
    if (line.size() > max) return std::nullopt;
    if (newline != std::string_view::npos) return line;
  }
}

// One send may take only part of the data, so the rest is sent in further rounds under the same
// deadline. After false, the peer may already have received a part.
bool writeAll(GSocket* socket, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    if (!waitFor(socket, G_IO_OUT, deadline)) return false;
    GError* error = nullptr;
    gssize n = g_socket_send_with_blocking(socket, data.data(), data.size(), FALSE, nullptr, &error);
    if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      g_clear_error(&error);
      continue;
    }
    g_clear_error(&error);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// State of one "command-line" connection: allocated by onCommandLine and deleted by GLib when the
// signal is disconnected or the application is finalized.
struct Listener {
  std::function<void(const Handover&, bool)> handler;
  bool seenFirst = false;
};

gint commandLine(GApplication*, GApplicationCommandLine* cmd, gpointer data) {
  auto* l = static_cast<Listener*>(data);
  Handover h;
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(cmd, &argc);
  for (gint i = 0; i < argc; ++i) h.argv.emplace_back(argv[i]);
  g_strfreev(argv);
  const gchar* cwd = g_application_command_line_get_cwd(cmd);
  h.cwd = cwd ? cwd : "";
  // Only the first command line seen can count as first, and only if it is local. If a remote one
  // came first, a later local one would be reported as false too.
  bool first = !l->seenFirst && !g_application_command_line_get_is_remote(cmd);
  l->seenFirst = true;
  l->handler(h, first);
  return 0;  // the second start's exit code
}
}  // namespace

bool sessionBusReachable() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  g_object_unref(bus);
  return true;
}

GtkApplication* makeApplication(const std::string& appId, bool unique) {
  // GTK answers an invalid identifier with just a critical warning and a null pointer, so it is
  // turned into an exception here.
  if (!g_application_id_is_valid(appId.c_str())) throw Error("invalid application identifier: " + appId);
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                              (unique ? 0 : G_APPLICATION_NON_UNIQUE));
  return gtk_application_new(appId.c_str(), flags);
}

void onCommandLine(GtkApplication* app, std::function<void(const Handover&, bool)> handler) {
  auto* l = new Listener{std::move(handler)};
  g_signal_connect_data(app, "command-line", G_CALLBACK(commandLine), l,
                        [](gpointer p, GClosure*) { delete static_cast<Listener*>(p); }, GConnectFlags(0));
}

Handover currentHandover(int argc, char** argv) {
  Handover h;
  for (int i = 0; i < argc; ++i) h.argv.emplace_back(argv[i]);
  gchar* cwd = g_get_current_dir();
  h.cwd = cwd;
  g_free(cwd);
  return h;
}

RuntimeDirGuard::RuntimeDirGuard(const std::string& appId, std::filesystem::path dir) {
  // The constructor only works out the two paths and creates nothing, so a guard used just for
  // handOver leaves no files behind.
  if (dir.empty()) dir = g_get_user_runtime_dir();
  lock_ = dir / (appId + ".lock");
  socket_ = dir / (appId + ".sock");
}

RuntimeDirGuard::~RuntimeDirGuard() {
  // service_ is set only after the lock was won, so a guard that lost never removes the holder's
  // socket.
  if (service_) {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
    ::unlink(socket_.c_str());
  }
  // The lock goes last: released earlier, a new holder could create its socket just before the
  // unlink above deleted it. The lock file itself stays, since the flock counts and not the file.
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool RuntimeDirGuard::acquire(std::function<void(const Handover&)> onHandover) {
  std::error_code ec;
  std::filesystem::create_directories(lock_.parent_path(), ec);
  // Close-on-exec keeps a spawned program from inheriting the descriptor and holding the lock
  // after this process has ended.
  lockFd_ = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) throw Error("cannot open the single-instance lock " + lock_.string());
  // The lock belongs to this open of the file, so a second guard in the same process is refused as
  // well. The kernel drops it when the process dies.
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
  }
  // We hold the lock, so any socket file left here is stale.
  ::unlink(socket_.c_str());
  onHandover_ = std::move(onHandover);
  // At most two connections are served at once. With three silent ones, two time out after 2
  // seconds, and the third and a real hand-over then get the threads, within handOver's default 5
  // seconds.
  service_ = g_threaded_socket_service_new(2);
  GSocketAddress* address = g_unix_socket_address_new(socket_.c_str());
  GError* error = nullptr;
  gboolean ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                              G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
  g_object_unref(address);
  if (!ok) {
    std::string reason = error ? error->message : "unknown";
    g_clear_error(&error);
    throw Error("cannot listen on " + socket_.string() + ": " + reason);
  }
  ::chmod(socket_.c_str(), 0600);
  g_signal_connect(service_, "run",
                   G_CALLBACK((+[](GThreadedSocketService*, GSocketConnection* conn, GObject*, gpointer self) -> gboolean {
                     auto* guard = static_cast<RuntimeDirGuard*>(self);
                     GSocket* socket = g_socket_connection_get_socket(conn);
                     auto deadline = Clock::now() + kReadWindow;
                     auto line = readLine(socket, deadline, kMaxHandover);
                     if (!line) return TRUE;
                     // With exceptions off, malformed text yields a value that is not an object,
                     // and h stays empty.
                     auto j = nlohmann::json::parse(*line, nullptr, false);
                     Handover h;
                     if (j.is_object()) {
                       if (auto a = j.find("argv"); a != j.end() && a->is_array())
                         for (auto& s : *a)
                           if (s.is_string()) h.argv.push_back(s.get<std::string>());
                       if (auto c = j.find("cwd"); c != j.end() && c->is_string()) h.cwd = c->get<std::string>();
                     }
                     auto* boxed = new std::pair<RuntimeDirGuard*, Handover>(guard, std::move(h));
                     g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer p) -> gboolean {
                       auto* b = static_cast<std::pair<RuntimeDirGuard*, Handover>*>(p);
                       if (b->first->onHandover_) b->first->onHandover_(b->second);
                       return G_SOURCE_REMOVE;
                     }, boxed, [](gpointer p) { delete static_cast<std::pair<RuntimeDirGuard*, Handover>*>(p); });
                     // The acknowledgement means the hand-over is queued, not that the callback
                     // has run.
                     writeAll(socket, "ok\n", deadline);
                     return TRUE;
                   })),
                   this);
  g_socket_service_start(service_);
  return true;
}

bool RuntimeDirGuard::handOver(const Handover& handover, int timeoutMs) const {
  // Compact JSON escapes newlines inside strings, so the one appended is the only one and ends the
  // message. Arguments that are not UTF-8 get replacement characters; by default dump would throw.
  std::string message = nlohmann::json{{"argv", handover.argv}, {"cwd", handover.cwd}}.dump(
                            -1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The first instance may hold the lock a moment before its socket is up.
  while (std::chrono::steady_clock::now() < deadline) {
    GSocketClient* client = g_socket_client_new();
    // The timeout is in whole seconds and 0 would mean none, so it is rounded up: with 300 ms
    // left, 0 + 1 gives 1.
    g_socket_client_set_timeout(client, static_cast<guint>(microsUntil(deadline) / 1000000 + 1));
    GSocketAddress* address = g_unix_socket_address_new(socket_.c_str());
    GSocketConnection* conn = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
    g_object_unref(address);
    g_object_unref(client);
    if (conn) {
      // The first instance gets until the deadline to take the message and acknowledge it.
      GSocket* socket = g_socket_connection_get_socket(conn);
      bool ok = writeAll(socket, message, deadline) && readLine(socket, deadline, 16) == "ok";
      g_object_unref(conn);
      if (ok) return true;
    }
    // Reached after a failed connect and after a failed exchange alike; the next round connects
    // anew and sends the whole message again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace mv::host::gtk
