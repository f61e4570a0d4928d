/*
 * Launches the staged installer as a separate process and hands its process handle to the caller.
 */
#include "installer_launch.h"

#include <string>
#include <vector>

#include "error.h"
#include "install_plan.h"
#include "win_text.h"

namespace mv::host::win {

HANDLE startStagedInstaller(const std::filesystem::path& installer, bool relaunch) {
  std::vector<std::string> argv = {installer.string()};
  if (relaunch) argv.push_back("/relaunch");
  // CreateProcessW may write into its command line, so it gets this mutable local string. The
  // first argument repeats the program's path, as argv[0].
  std::wstring line = commandLineOf(argv);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(installer.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    throw Error("the installer could not be started (Windows error " + std::to_string(GetLastError()) + ")");
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

}  // namespace mv::host::win
