// The host's reading of minisign keys and signatures (the Base64 of the whole file each) and
// their verification: the first line is the key, the rest the signature; anything malformed
// or not matching is refused with mv::host::Error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "error.h"
#include "minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto cut = input.find('\n');
  std::string_view keyText = input.substr(0, cut);
  std::string_view sigText = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  std::optional<mv::host::MinisignPublicKey> key;
  std::optional<mv::host::MinisignSignature> sig;
  try {
    key = mv::host::parseMinisignPublicKey(keyText);
  } catch (const mv::host::Error&) {
  }
  try {
    sig = mv::host::parseMinisignSignature(sigText);
    mv::host::trustedCommentFields(sig->trustedComment);
  } catch (const mv::host::Error&) {
  }
  if (key && sig) {
    mv::host::Blake2bHasher hasher;
    hasher.update("package\n");  // the signed file of the seeds
    try {
      mv::host::verifyMinisign(*key, *sig, hasher.finish());
    } catch (const mv::host::Error&) {
    }
  }
  return 0;
}
