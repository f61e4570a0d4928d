#pragma once
// Helpers shared by the core tests: scratch folders and the real minisign tool.
#ifdef _WIN32
#include <windows.h>

#include "win_text.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mv::host::testing {

class TempDir {
 public:
  TempDir() {
    // A random name, created only if new (as mkdtemp does, on every platform).
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "mvhost-%08x%08x", rd(), rd());
      auto p = std::filesystem::temp_directory_path() / name;
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) {
        path_ = p;
        return;
      }
    }
    throw std::runtime_error("cannot make a scratch folder");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& content) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

#ifdef _WIN32
// Under Wine the tools are the build machine's own programs: they are started by their Unix
// path and given Unix paths.
inline std::string hostPath(const std::filesystem::path& p) {
  using ToUnix = char*(__cdecl*)(const wchar_t*);
  static auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) throw std::runtime_error("the tests' tools run only under Wine");
  char* unix = toUnix(std::filesystem::absolute(p).wstring().c_str());
  if (!unix) throw std::runtime_error("no Unix path for " + p.string());
  std::string out = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

// Runs a tool with no input and its output dropped; its exit code. Its standard handles are a
// scratch file, not NUL: Wine hands a Linux program no descriptor for NUL, and a tool whose
// descriptors 0 to 2 are closed writes its messages into the first files it opens.
inline int runTool(const std::vector<std::string>& argv) {
  std::wstring line = commandLineOf(argv);
  std::wstring exe = L"Z:" + widen(argv[0]);
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  wchar_t dir[MAX_PATH], scratch[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, dir) || !GetTempFileNameW(dir, L"mvt", 0, scratch)) return -1;
  HANDLE nul = CreateFileW(scratch, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(nul);
  if (!ok) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}
#else
inline std::string hostPath(const std::filesystem::path& p) { return p.string(); }

inline int runTool(const std::vector<std::string>& argv) {
  std::string cmd;
  for (const auto& a : argv) cmd += (cmd.empty() ? "" : " ") + shellQuote(a);
  return std::system((cmd + " </dev/null >/dev/null 2>&1").c_str());
}
#endif

// Whether a tool did its work. Wine neither hands on the exit code of a Linux program it
// started nor waits for its end, so there the fresh output files are the proof: each must
// appear and stop growing (within ten seconds).
inline bool toolSucceeded(int exitCode, std::initializer_list<std::filesystem::path> outputs) {
#ifdef _WIN32
  (void)exitCode;
  for (const auto& p : outputs) {
    std::error_code ec;
    std::uintmax_t last = 0;
    bool settled = false;
    for (int tries = 0; tries < 200 && !settled; ++tries) {
      Sleep(50);
      auto size = std::filesystem::file_size(p, ec);
      settled = !ec && size > 0 && size == last;
      if (!ec) last = size;
    }
    if (!settled) return false;
  }
  return true;
#else
  (void)outputs;
  return exitCode == 0;
#endif
}

// A minisign key pair made by the real tool, without a password.
struct MinisignKey {
  std::filesystem::path pub, sec;
  std::string publicKeyBase64() const;  // the build setting's form
};

std::string base64OfFile(const std::filesystem::path& p);

inline MinisignKey makeMinisignKey(const std::filesystem::path& dir, const std::string& name) {
  MinisignKey k{dir / (name + ".pub"), dir / (name + ".sec")};
  std::filesystem::remove(k.pub);
  std::filesystem::remove(k.sec);
  int rc = runTool({MV_MINISIGN, "-G", "-W", "-f", "-p", hostPath(k.pub), "-s", hostPath(k.sec)});
  if (!toolSucceeded(rc, {k.pub, k.sec})) throw std::runtime_error("minisign -G failed");
  return k;
}

// Signs a file; returns the Base64 of the signature file, as the manifest carries it.
inline std::string minisignSign(const MinisignKey& key, const std::filesystem::path& file,
                                const std::string& trustedComment, bool legacy = false) {
  auto sig = file.string() + ".minisig";
  std::vector<std::string> args = {MV_MINISIGN, "-S"};
  if (legacy) args.push_back("-l");
  for (const auto& a : {std::string("-s"), hostPath(key.sec), std::string("-m"), hostPath(file), std::string("-x"),
                        hostPath(sig), std::string("-t"), trustedComment})
    args.push_back(a);
  std::filesystem::remove(sig);
  if (!toolSucceeded(runTool(args), {sig})) throw std::runtime_error("minisign -S failed");
  return base64OfFile(sig);
}

}  // namespace mv::host::testing

#include "crypto.h"

namespace mv::host::testing {
inline std::string base64OfFile(const std::filesystem::path& p) { return base64Encode(readFile(p)); }
inline std::string MinisignKey::publicKeyBase64() const { return base64OfFile(pub); }
}  // namespace mv::host::testing
