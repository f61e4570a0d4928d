/*
 * Starts a program with fork and execve and learns over a pipe whether its window came up. The
 * parent side, startAndWatch, passes the number of the pipe's write end in an environment
 * variable; the started process picks it up with takeReadyChannel and later writes one byte with
 * announceReady. The two sides share nothing but that variable and the pipe, and readyFd has a
 * value only in the started process.
 */
#include "relaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error.h"

extern char** environ;

namespace mv::host {

namespace {

constexpr const char* kReadyVariable = "MARVOLT_READY_FD";
int readyFd = -1;

// A child killed by SIGSEGV, signal 11 on Linux, gives 128 + 11 = 139, so a death by signal counts
// as a failure.
int statusOf(int wait) { return WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait); }

// The child's exit status when it has ended by the deadline, without blocking past it.
std::optional<int> reapBy(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // The deadline is tested after waitpid, so even when it has already passed the child is checked
  // once.
  for (;;) {
    int wait = 0;
    pid_t r = ::waitpid(pid, &wait, WNOHANG);
    if (r == pid) return statusOf(wait);
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    ::usleep(20000);
  }
}

}  // namespace

StartResult startAndWatch(const std::filesystem::path& exe, const std::vector<std::string>& argv,
                          std::chrono::milliseconds within) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw Error(std::string("cannot start the program: ") + std::strerror(errno));
  // Everything the child needs is made before fork: after it only exec-safe calls are made.
  std::string variable = std::string(kReadyVariable) + "=" + std::to_string(fds[1]);
  // Holds pointers into environ and into variable rather than copies, so both must stay unchanged
  // until execve. An inherited channel variable is left out, so the child sees only the new one.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kReadyVariable, std::strlen(kReadyVariable)) != 0) env.push_back(*e);
  env.push_back(variable.data());
  env.push_back(nullptr);
  std::vector<std::string> args = argv.empty() ? std::vector<std::string>{exe.string()} : argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  auto deadline = std::chrono::steady_clock::now() + within;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw Error(std::string("cannot start the program: ") + std::strerror(errno));
  }
  // Close-on-exec is cleared in the child alone, so the write end survives execve there while the
  // read end does not. _exit is reached only when execve fails, and it skips the exit handlers and
  // stdio buffers copied from the parent.
  if (pid == 0) {
    ::fcntl(fds[1], F_SETFD, 0);
    ::execve(exe.c_str(), argp.data(), env.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  StartResult result;
  result.pid = pid;
  // The parent has closed its own write end by now; otherwise read could never report that the
  // child's side is gone. Each pass recomputes the time left, so interrupted calls do not extend
  // the wait.
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char byte;
    ssize_t got = ::read(fds[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got == 1) result.ready = true;
    break;  // a byte, or the channel closed: the child said so, or it is ending
  }
  ::close(fds[0]);
  // A closed channel alone does not tell success from failure, so the rest of the same deadline
  // goes to waiting for an exit status. A child that reported ready is not waited for here.
  if (!result.ready) result.exitStatus = reapBy(pid, deadline);
  return result;
}

void takeReadyChannel() {
  const char* value = std::getenv(kReadyVariable);
  if (!value) return;
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  ::unsetenv(kReadyVariable);
  // Refuses trailing characters, the standard streams 0 to 2 and numbers from 65536 up; fcntl then
  // fails for a descriptor that is not open. Setting close-on-exec again keeps the channel from
  // programs this process executes.
  if (end && *end == '\0' && fd > 2 && fd < 65536 && ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) == 0)
    readyFd = static_cast<int>(fd);
}

void announceReady() {
  if (readyFd < 0) return;
  ssize_t n;
  do n = ::write(readyFd, "r", 1);
  while (n < 0 && errno == EINTR);
  ::close(readyFd);
  // Makes a second call return at once instead of writing to a closed and perhaps reused
  // descriptor.
  readyFd = -1;
}

}  // namespace mv::host
