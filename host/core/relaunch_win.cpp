/*
 * Starts a program with CreateProcessW and waits on two things at once: an event the child sets
 * when its window is up, and the child's end. The event's handle value travels in an environment
 * variable, which works because an inherited handle keeps its value in the child. There
 * takeReadyChannel turns the text back into a handle and announceReady sets the event, once.
 */
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "error.h"
#include "relaunch.h"
#include "win_text.h"

namespace mv::host {

namespace {

// The child gets an inheritable event and its handle value in this variable; it sets the
// event once its window is up.
constexpr const wchar_t* kReadyVariable = L"MARVOLT_READY_HANDLE";
HANDLE readyEvent = nullptr;

}  // namespace

StartResult startAndWatch(const std::filesystem::path& exe, const std::vector<std::string>& argv,
                          std::chrono::milliseconds within) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  // Manual reset and initially unset: once set it stays set, so a child that reports before the
  // parent starts waiting is still noticed.
  HANDLE ready = CreateEventW(&inherit, TRUE, FALSE, nullptr);
  if (!ready) throw Error("cannot start the program (Windows error " + std::to_string(GetLastError()) + ")");
  std::vector<std::string> args = argv.empty() ? std::vector<std::string>{exe.string()} : argv;
  std::wstring command = commandLineOf(args);
  // Only the event is handed down, through an attribute list, never every inheritable handle.
  SIZE_T size = 0;
  // This first call only asks for the size the list needs; the storage is then allocated and
  // initialised by the second call.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  // The list keeps a pointer to ready, not a copy of the handle, so the variable must outlive the
  // CreateProcessW call.
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &ready, sizeof(ready), nullptr,
                            nullptr);
  std::wstring value = std::to_wstring(reinterpret_cast<std::uintptr_t>(ready));
  // CreateProcessW gets no environment block, so the child copies this process's own. The variable
  // is therefore set just before the call and removed right after it, whether or not the start
  // worked.
  SetEnvironmentVariableW(kReadyVariable, value.c_str());
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  si.lpAttributeList = attributes;
  PROCESS_INFORMATION pi{};
  // The command line is passed as a writable buffer because CreateProcessW may modify it. Handle
  // inheritance must be TRUE for the handle list to take effect.
  BOOL ok = CreateProcessW(exe.wstring().c_str(), command.data(), nullptr, nullptr, TRUE,
                           EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                           &si.StartupInfo, &pi);
  DWORD code = GetLastError();
  SetEnvironmentVariableW(kReadyVariable, nullptr);
  DeleteProcThreadAttributeList(attributes);
  StartResult result;
  if (!ok) {
    CloseHandle(ready);
    // As a failed exec does on Linux.
    result.exitStatus = 127;
    (void)code;
    return result;
  }
  CloseHandle(pi.hThread);
  result.pid = static_cast<pid_t>(pi.dwProcessId);
  HANDLE both[2] = {ready, pi.hProcess};
  DWORD ms = within.count() > 0 ? static_cast<DWORD>(within.count()) : 0;
  // If both are signalled, the lower index is returned, so a child that reported ready and then
  // ended counts as ready.
  DWORD w = WaitForMultipleObjects(2, both, FALSE, ms);
  if (w == WAIT_OBJECT_0) {
    result.ready = true;
  } else if (w == WAIT_OBJECT_0 + 1) {
    DWORD status = 0;
    // Crash codes have the high bit set and turn negative: 0xC0000005 becomes -1073741819, still
    // non-zero and so still a failure.
    if (GetExitCodeProcess(pi.hProcess, &status)) result.exitStatus = static_cast<int>(status);
  }
  CloseHandle(ready);
  CloseHandle(pi.hProcess);
  return result;
}

void takeReadyChannel() {
  wchar_t value[32];
  DWORD n = GetEnvironmentVariableW(kReadyVariable, value, 32);
  SetEnvironmentVariableW(kReadyVariable, nullptr);
  // 0 means absent or empty; 32 or more means the value did not fit, and the number returned is
  // the size needed. A 64-bit value has at most 20 decimal digits.
  if (n == 0 || n >= 32) return;
  wchar_t* end = nullptr;
  unsigned long long h = std::wcstoull(value, &end, 10);
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(h));
  DWORD flags = 0;
  // Only a live handle is taken, and nothing this process starts inherits it.
  if (end && *end == L'\0' && h != 0 && GetHandleInformation(handle, &flags) &&
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0))
    readyEvent = handle;
}

void announceReady() {
  if (!readyEvent) return;
  SetEvent(readyEvent);
  CloseHandle(readyEvent);
  readyEvent = nullptr;
}

}  // namespace mv::host
