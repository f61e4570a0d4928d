#pragma once
#include <filesystem>
#include <string_view>

namespace mv::host {

// Where a verified package goes: staged beside the running executable (same file system, so
// the final rename is atomic), then renamed over it; the old one stays as "<exe>.previous".
// After a rollback, a note for the restored executable says why.
struct InstallPlan {
  std::filesystem::path target;
  std::filesystem::path staged;
  std::filesystem::path previous;
  std::filesystem::path note;
};

InstallPlan planInstall(const std::filesystem::path& executable);

// Writes, fsyncs and swaps in the new executable; throws mv::host::Error and leaves the
// running executable in place on any failure. The package must be an ELF executable.
void installExecutable(const InstallPlan& plan, std::string_view package);
// Puts the kept previous executable back.
void rollBack(const InstallPlan& plan);

}  // namespace mv::host
