#pragma once
// Helpers shared by the core tests: scratch folders and the real minisign tool.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace mv::host::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvhost-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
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

// A minisign key pair made by the real tool, without a password.
struct MinisignKey {
  std::filesystem::path pub, sec;
  std::string publicKeyBase64() const;  // the build setting's form
};

std::string base64OfFile(const std::filesystem::path& p);

inline MinisignKey makeMinisignKey(const std::filesystem::path& dir, const std::string& name) {
  MinisignKey k{dir / (name + ".pub"), dir / (name + ".sec")};
  std::string cmd = std::string(MV_MINISIGN) + " -G -W -f -p " + shellQuote(k.pub) + " -s " +
                    shellQuote(k.sec) + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("minisign -G failed");
  return k;
}

// Signs a file; returns the Base64 of the signature file, as the manifest carries it.
inline std::string minisignSign(const MinisignKey& key, const std::filesystem::path& file,
                                const std::string& trustedComment, bool legacy = false) {
  auto sig = file.string() + ".minisig";
  std::string cmd = std::string(MV_MINISIGN) + " -S" + (legacy ? " -l" : "") + " -s " +
                    shellQuote(key.sec) + " -m " + shellQuote(file) + " -x " + shellQuote(sig) +
                    " -t " + shellQuote(trustedComment) + " </dev/null >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("minisign -S failed");
  return base64OfFile(sig);
}

}  // namespace mv::host::testing

#include "crypto.h"

namespace mv::host::testing {
inline std::string base64OfFile(const std::filesystem::path& p) { return base64Encode(readFile(p)); }
inline std::string MinisignKey::publicKeyBase64() const { return base64OfFile(pub); }
}  // namespace mv::host::testing
