#include <windows.h>

#include <algorithm>
#include <string>

#include "error.h"
#include "install_plan.h"

namespace fs = std::filesystem;

namespace mv::host {

namespace {

[[noreturn]] void fail(const std::string& what, DWORD code = GetLastError()) {
  throw Error("update could not be installed: " + what + " (Windows error " + std::to_string(code) + ")");
}

}  // namespace

void installExecutable(const InstallPlan& plan, std::string_view package) {
  if (!isPlatformExecutable(package))
    throw Error("update could not be installed: the package is not a Windows executable");
  const std::wstring path = plan.staged.wstring();
  // A fresh file of our own: a leftover is removed, and the create fails if anything took
  // the name in between (a reparse point there is not followed: CREATE_NEW refuses it).
  if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    fail("cannot remove the old " + plan.staged.string());
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (f == INVALID_HANDLE_VALUE) fail("cannot create " + plan.staged.string());
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < package.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(package.size() - done, 1u << 20)), wrote = 0;
    ok = WriteFile(f, package.data() + done, chunk, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  ok = ok && FlushFileBuffers(f);
  DWORD code = GetLastError();
  CloseHandle(f);
  if (!ok) {
    DeleteFileW(path.c_str());
    fail("cannot write " + plan.staged.string(), code);
  }
}

void rollBack(const InstallPlan& plan) {
  // The installer replaces the executable after this process is gone; there is no copy of
  // ours to put back, and a staged installer that never ran is simply dropped.
  std::error_code ec;
  fs::remove(plan.staged, ec);
  throw Error("no previous executable to roll back to");
}

}  // namespace mv::host
