#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// minisign public keys and signatures, verified with libsodium.
namespace mv::host {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  std::array<char, 2> algorithm{};  // "ED": prehashed with BLAKE2b-512; "Ed": legacy
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};
};

using Blake2b512 = std::array<std::uint8_t, 64>;

// Both take the Base64 of the whole file (the form the build setting and the manifest use)
// and throw mv::host::Error when it is malformed.
MinisignPublicKey parseMinisignPublicKey(std::string_view base64OfFile);
MinisignSignature parseMinisignSignature(std::string_view base64OfFile);

// Incremental BLAKE2b-512, so a package is hashed as it arrives.
class Blake2bHasher {
 public:
  Blake2bHasher();
  void update(std::string_view data);
  Blake2b512 finish();

 private:
  alignas(64) unsigned char state_[384];
};

// Throws mv::host::Error unless the signature is a prehashed one by this key over a file
// with this hash, and its trusted comment is signed too.
void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                    const Blake2b512& fileHash);

// "key:value" fields of a trusted comment. Fields are separated by tabs (as minisign writes
// them) and a value is everything after the key's colon, spaces included; a field without a
// key carries nothing. Throws mv::host::Error when a key appears more than once, so nothing
// in the comment can be read two ways.
std::map<std::string, std::string> trustedCommentFields(std::string_view comment);

}  // namespace mv::host
