#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mv::host::gtk {

// What a second start hands to the first.
struct Handover {
  std::vector<std::string> argv;
  std::string cwd;
};

// Whether a D-Bus session bus answers; without one GApplication cannot be unique.
bool sessionBusReachable();

// GApplication path: a unique application whose command line (argv and working directory)
// travels to the running instance. onCommandLine(handover, first) runs in the primary for its
// own start (first) and for every later start.
GtkApplication* makeApplication(const std::string& appId, bool unique);
void onCommandLine(GtkApplication* app, std::function<void(const Handover&, bool first)> handler);

// Fallback path without a session bus: a lock file and a Unix socket in the user's runtime
// directory, both named after the application identifier.
class RuntimeDirGuard {
 public:
  explicit RuntimeDirGuard(const std::string& appId, std::filesystem::path dir = {});
  ~RuntimeDirGuard();
  RuntimeDirGuard(const RuntimeDirGuard&) = delete;
  RuntimeDirGuard& operator=(const RuntimeDirGuard&) = delete;

  // True when this process is the first; it then listens for hand-overs, delivered on the
  // main thread.
  bool acquire(std::function<void(const Handover&)> onHandover);
  // From a second start: hands over to the first. False when nobody answered in time.
  bool handOver(const Handover& handover, int timeoutMs = 5000) const;

  const std::filesystem::path& lockPath() const { return lock_; }
  const std::filesystem::path& socketPath() const { return socket_; }

 private:
  std::filesystem::path lock_, socket_;
  int lockFd_ = -1;
  GSocketService* service_ = nullptr;
  std::function<void(const Handover&)> onHandover_;
};

Handover currentHandover(int argc, char** argv);

}  // namespace mv::host::gtk
