// The host's reading of the release manifest the update check downloads: any body either gives
// a manifest or is refused with mv::host::Error, and so is every address and signature in it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "error.h"
#include "minisign.h"
#include "release_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  mv::host::ReleaseManifest manifest;
  try {
    manifest = mv::host::parseReleaseManifest(body);
  } catch (const mv::host::Error&) {
    return 0;
  }
  for (const auto& [target, package] : manifest.platforms) {
    mv::host::fileNameOf(package.url);
    for (bool loopback : {false, true}) {
      try {
        mv::host::checkUpdateUrl(package.url, loopback);
      } catch (const mv::host::Error&) {
      }
    }
    try {
      auto sig = mv::host::parseMinisignSignature(package.signature);
      mv::host::trustedCommentFields(sig.trustedComment);
    } catch (const mv::host::Error&) {
    }
  }
  return 0;
}
