#pragma once
#include <windows.h>

#include <filesystem>

namespace mv::host::win {

// Starts the installer the updater staged, in passive mode (progress only, nothing asked, it
// closes itself); with `relaunch` it starts the installed program when done. The installer
// waits for this instance to end before it replaces anything. Returns the installer's process
// handle (the caller closes it); throws mv::host::Error when it cannot be started.
HANDLE startStagedInstaller(const std::filesystem::path& installer, bool relaunch);

}  // namespace mv::host::win
