/*
 * Reads minisign key and signature files, hashes a package as it arrives, and checks the
 * signatures with Ed25519 through libsodium. Parsing a signature checks only its layout; its
 * algorithm, key id and both signatures are judged in verifyMinisign, so nothing in it, the
 * trusted comment included, counts before that returns. The caller feeds a Blake2bHasher, finishes
 * it once, verifies the hash and only then reads the comment's fields. Refusals are thrown as
 * Error.
 */
#include "minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "crypto.h"
#include "error.h"

namespace mv::host {

namespace {

// Accepts both kinds of line ending and drops blank lines at the end, but keeps those in between,
// so the callers' line counts still catch them: "a\r\n\nb\n\n" gives "a", "" and "b".
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    // Needed for a last line without a line break: npos + 1 wraps to 0, and the loop would start
    // over without end.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string decodeOrThrow(std::string_view text, const char* what) {
  auto d = base64Decode(text);
  if (!d) throw Error(std::string(what) + " is not valid Base64");
  return *d;
}

}  // namespace

// There are two layers of Base64: one around the whole file, and one for the key on its second
// line.
MinisignPublicKey parseMinisignPublicKey(std::string_view base64OfFile) {
  auto file = decodeOrThrow(base64OfFile, "update public key");
  auto ls = lines(file);
  if (ls.size() != 2 || !ls[0].starts_with("untrusted comment:"))
    throw Error("update public key is not a minisign public key file");
  auto raw = decodeOrThrow(ls[1], "update public key");
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key. The copies below use fixed offsets and
  // rely on this check.
  if (raw.size() != 42 || raw.compare(0, 2, "Ed") != 0)
    throw Error("update public key is not an Ed25519 minisign key");
  MinisignPublicKey k;
  std::memcpy(k.keyId.data(), raw.data() + 2, 8);
  std::memcpy(k.key.data(), raw.data() + 10, 32);
  return k;
}

MinisignSignature parseMinisignSignature(std::string_view base64OfFile) {
  auto file = decodeOrThrow(base64OfFile, "update signature");
  auto ls = lines(file);
  static constexpr std::string_view kTrusted = "trusted comment: ";
  // The line count is tested first, so ls[0] and ls[2] exist when they are read.
  if (ls.size() != 4 || !ls[0].starts_with("untrusted comment:") || !ls[2].starts_with(kTrusted))
    throw Error("update signature is not a minisign signature file");
  auto raw = decodeOrThrow(ls[1], "update signature");
  auto global = decodeOrThrow(ls[3], "update signature");
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature. The global signature is a bare
  // 64 bytes.
  if (raw.size() != 74 || global.size() != 64) throw Error("update signature has the wrong length");
  MinisignSignature s;
  std::memcpy(s.algorithm.data(), raw.data(), 2);
  std::memcpy(s.keyId.data(), raw.data() + 2, 8);
  std::memcpy(s.signature.data(), raw.data() + 10, 64);
  // Kept exactly as written after the prefix, because the global signature covers these bytes.
  s.trustedComment = ls[2].substr(kTrusted.size());
  std::memcpy(s.globalSignature.data(), global.data(), 64);
  return s;
}

Blake2bHasher::Blake2bHasher() {
  // state_ is a plain buffer, so the header needs no libsodium. If the library's state outgrows
  // it, the build stops here instead of memory being overwritten.
  static_assert(sizeof(state_) >= sizeof(crypto_generichash_state));
  ensureSodium();
  crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(state_), nullptr, 0,
                          crypto_generichash_BYTES_MAX);
}

void Blake2bHasher::update(std::string_view data) {
  crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(state_),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// To be called once per hasher: libsodium doesn't allow the state to be used after final. The
// output length must equal the 64 bytes given to init.
Blake2b512 Blake2bHasher::finish() {
  Blake2b512 out{};
  crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(state_), out.data(), out.size());
  return out;
}

void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                    const Blake2b512& fileHash) {
  ensureSodium();
  // "Ed" is right in a key file but marks the legacy form in a signature, which signs the file
  // itself and not its hash.
  if (sig.algorithm[0] == 'E' && sig.algorithm[1] == 'd')
    throw Error("update signature uses the legacy (not prehashed) algorithm, which is refused");
  if (sig.algorithm[0] != 'E' || sig.algorithm[1] != 'D')
    throw Error("update signature uses an unknown algorithm");
  // The id only picks a clearer message for a wrong key. It proves nothing; the check with the key
  // itself does.
  if (sig.keyId != key.keyId)
    throw Error("update signature was made by another key (key id " +
                hexOf(sig.keyId.data(), sig.keyId.size()) + ")");
  if (crypto_sign_verify_detached(sig.signature.data(), fileHash.data(), fileHash.size(),
                                  key.key.data()) != 0)
    throw Error("update signature does not match the downloaded package");
  // The global signature covers the 64 signature bytes followed by the comment, which ties the
  // comment to this one signature. Moved to another, it no longer verifies.
  std::string global(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global += sig.trustedComment;
  if (crypto_sign_verify_detached(sig.globalSignature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0)
    throw Error("update signature's trusted comment is not signed by the key");
}

std::map<std::string, std::string> trustedCommentFields(std::string_view comment) {
  std::map<std::string, std::string> fields;
  while (!comment.empty()) {
    auto tab = comment.find('\t');
    auto field = comment.substr(0, tab);
    comment = tab == std::string_view::npos ? std::string_view() : comment.substr(tab + 1);
    auto colon = field.find(':');
    // Only the first colon splits, so "note:a:b" gives "note" and "a:b".
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string key(field.substr(0, colon));
    // emplace leaves an existing entry alone and reports false, which is how a repeated key is
    // noticed.
    if (!fields.emplace(key, std::string(field.substr(colon + 1))).second)
      throw Error("update signature's trusted comment names " + key.substr(0, 40) + " more than once");
  }
  return fields;
}

}  // namespace mv::host
