/*
 * Keeps one token on disk, sealed with DPAPI. set() seals it into a side file and renames that
 * over the real one; get() reads the file and unseals it. Both pass the same entropy_, so a file
 * opens only under the identifier it was sealed with. set() throws on failure, while get() answers
 * an unusable file with nullopt.
 */
#include "session_store.h"

#include <windows.h>
#include <dpapi.h>

#include <fstream>
#include <sstream>

#include "error.h"
#include "permissions.h"

namespace mv::host::win {

namespace {

DATA_BLOB blobOf(const std::string& s) {
  // The blob borrows the string's memory, so the string must outlive it; the cast is there because
  // pbData is not const.
  return {static_cast<DWORD>(s.size()), reinterpret_cast<BYTE*>(const_cast<char*>(s.data()))};
}

}  // namespace

DpapiSessionStore::DpapiSessionStore(std::filesystem::path file, std::string appId)
    : file_(std::move(file)), entropy_("marvolt.session:" + appId) {}

std::optional<std::string> DpapiSessionStore::get() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string sealed = bytes.str();
  if (sealed.empty() || sealed.size() > 64 * 1024) return std::nullopt;
  DATA_BLOB input = blobOf(sealed), entropy = blobOf(entropy_), output{};
  if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
    return std::nullopt;
  std::string token(reinterpret_cast<const char*>(output.pbData), output.cbData);
  // Freeing does not clear memory, so the plain token is wiped before the buffer goes back.
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return token;
}

void DpapiSessionStore::set(const std::string& token) {
  if (token.empty() || token.size() > kMaxTokenLength) throw Error("the session token has an impossible length");
  DATA_BLOB input = blobOf(token), entropy = blobOf(entropy_), output{};
  if (!CryptProtectData(&input, L"Marvolt session", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
    throw Error("the session token could not be protected (Windows error " + std::to_string(GetLastError()) + ")");
  std::string sealed(reinterpret_cast<const char*>(output.pbData), output.cbData);
  LocalFree(output.pbData);
  std::error_code ec;
  // The error is not read here: without the folder the stream below fails to open, and the flush()
  // check throws.
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Written beside, then swapped in: a crash never leaves half a file.
  auto temp = file_;
  temp += L".new";
  {
    // The inner block closes the stream before the move, which the open handle would block.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(sealed.data(), static_cast<std::streamsize>(sealed.size()));
    if (!out.flush()) throw Error("the session token could not be written");
  }
  if (!MoveFileExW(temp.c_str(), file_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    throw Error("the session token could not be stored (Windows error " + std::to_string(GetLastError()) + ")");
  }
}

void DpapiSessionStore::remove() {
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

}  // namespace mv::host::win
