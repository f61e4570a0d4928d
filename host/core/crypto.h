#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Thin wrappers over libsodium for the few primitives the host needs.
namespace mv::host {

void ensureSodium();
std::array<std::uint8_t, 32> sha256(std::string_view data);
std::string base64Encode(std::string_view bytes);
// Standard alphabet with padding; whitespace is ignored. Nullopt on anything malformed.
std::optional<std::string> base64Decode(std::string_view text);
// The form used in script policies: "sha256-" + Base64 of the digest.
std::string integrityOf(std::string_view data);
std::string hexOf(const std::uint8_t* data, std::size_t size);
std::string randomHex(std::size_t bytes);

}  // namespace mv::host
