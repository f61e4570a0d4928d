#pragma once
#include <filesystem>
#include <string_view>

namespace mv::host {

// Where a verified package goes: staged beside the running executable (same file system, so
// the final rename is atomic), then renamed over it; the old one stays as "<exe>.previous".
// After a rollback, a note for the restored executable says why. On Windows the package is
// the installer: it is staged beside the executable and run from there, and it replaces the
// executable itself once this process has ended.
struct InstallPlan {
  std::filesystem::path target;
  std::filesystem::path staged;
  std::filesystem::path previous;
  std::filesystem::path note;
};

InstallPlan planInstall(const std::filesystem::path& executable);

// Whether the bytes are an executable of the platform this host is built for (ELF on Linux,
// a PE image on Windows).
bool isPlatformExecutable(std::string_view package);

// Writes, fsyncs and swaps in the new executable; throws mv::host::Error and leaves the
// running executable in place on any failure. The package must be a platform executable.
// On Windows it is only written, durably, to plan.staged: the installer does the swap.
void installExecutable(const InstallPlan& plan, std::string_view package);
// Puts the kept previous executable back.
void rollBack(const InstallPlan& plan);

}  // namespace mv::host
