/*
 * Hashing, Base64 and random bytes go through libsodium, and the functions that call it run
 * ensureSodium first, so callers need no setup of their own. Binary data travels in strings with
 * explicit lengths and may contain NUL bytes.
 */
#include "crypto.h"

#include <sodium.h>

#include <stdexcept>

namespace mv::host {

void ensureSodium() {
  // Initialised once, even with several threads calling. A failure is remembered, so later calls
  // throw as well.
  static const int rc = sodium_init();
  if (rc < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::array<std::uint8_t, 32> sha256(std::string_view data) {
  ensureSodium();
  std::array<std::uint8_t, 32> out{};
  crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return out;
}

std::string base64Encode(std::string_view bytes) {
  ensureSodium();
  // The macro's length includes the terminating NUL: 3 bytes need 5 characters here, and 4 remain
  // after the resize.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // drop the terminator
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  ensureSodium();
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), " \t\r\n", &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // When given an end pointer, the decoder stops at the first foreign character and still reports
  // success, so the position has to be checked.
  if (end != text.data() + text.size()) return std::nullopt;  // trailing garbage
  out.resize(len);
  return out;
}

std::string integrityOf(std::string_view data) {
  auto d = sha256(data);
  return "sha256-" + base64Encode({reinterpret_cast<const char*>(d.data()), d.size()});
}

std::string hexOf(const std::uint8_t* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: 0xa3 becomes "a3".
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// The argument counts bytes, so 16 gives 32 characters.
std::string randomHex(std::size_t bytes) {
  ensureSodium();
  std::string buf(bytes, '\0');
  randombytes_buf(buf.data(), buf.size());
  return hexOf(reinterpret_cast<const std::uint8_t*>(buf.data()), buf.size());
}

}  // namespace mv::host
