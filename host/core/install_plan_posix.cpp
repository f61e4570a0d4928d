#include "install_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "error.h"

namespace fs = std::filesystem;

namespace mv::host {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw Error("update could not be installed: " + what + " (" + std::strerror(errno) + ")");
}

void syncDirectory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("cannot open " + dir.string());
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) fail("cannot sync " + dir.string());
}

void writeDurably(const fs::path& path, std::string_view bytes) {
  // A fresh file of our own: whatever has the name already (a leftover, or a link someone put
  // there to have the package written elsewhere) is removed, and the open follows no link and
  // fails if anything took the name in between.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("cannot remove the old " + path.string());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0755);
  if (fd < 0) fail("cannot create " + path.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int saved = errno;
      ::close(fd);
      ::unlink(path.c_str());
      errno = saved;
      fail("cannot write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = saved;
    fail("cannot sync " + path.string());
  }
  ::close(fd);
}

}  // namespace

void installExecutable(const InstallPlan& plan, std::string_view package) {
  if (!isPlatformExecutable(package))
    throw Error("update could not be installed: the package is not a Linux executable");
  fs::path dir = plan.target.parent_path();
  writeDurably(plan.staged, package);

  // Keep the running executable as the rollback copy: a hard link, so the target path never
  // goes missing; replace an older copy through a temporary name.
  fs::path link = plan.previous;
  link += ".tmp";
  ::unlink(link.c_str());
  if (::link(plan.target.c_str(), link.c_str()) != 0 ||
      ::rename(link.c_str(), plan.previous.c_str()) != 0) {
    int saved = errno;
    ::unlink(link.c_str());
    ::unlink(plan.staged.c_str());
    errno = saved;
    fail("cannot keep the previous executable");
  }
  if (::rename(plan.staged.c_str(), plan.target.c_str()) != 0) {
    int saved = errno;
    ::unlink(plan.staged.c_str());
    errno = saved;
    fail("cannot replace " + plan.target.string());
  }
  syncDirectory(dir);
}

void rollBack(const InstallPlan& plan) {
  if (!fs::exists(plan.previous)) throw Error("no previous executable to roll back to");
  if (::rename(plan.previous.c_str(), plan.target.c_str()) != 0) fail("cannot roll back");
  syncDirectory(plan.target.parent_path());
}

}  // namespace mv::host
