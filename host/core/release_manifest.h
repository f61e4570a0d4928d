#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "semver.h"

namespace mv::host {

// The manifest's key for the packages this host can install.
#ifdef _WIN32
inline constexpr const char* kPlatformKey = "windows-x86_64";
#else
inline constexpr const char* kPlatformKey = "linux-x86_64";
#endif

struct PlatformPackage {
  std::string url;
  std::string signature;  // Base64 of the whole minisign signature file
};

struct ReleaseManifest {
  std::string version;
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;
  std::map<std::string, PlatformPackage> platforms;
};

// Throws mv::host::Error naming the first thing wrong with the manifest.
ReleaseManifest parseReleaseManifest(std::string_view body);

// Updates travel over https only; plain http is allowed for a loopback host when the build
// says so (the local sandbox and tests).
void checkUpdateUrl(std::string_view url, bool allowLoopbackHttp);
// Last path segment of an address, without query or fragment.
std::string fileNameOf(std::string_view url);

}  // namespace mv::host
