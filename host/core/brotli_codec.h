#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mv::host {

std::string brotliCompress(std::string_view data);
// Nullopt when the stream is corrupt or does not decode to exactly expectedSize bytes.
std::optional<std::string> brotliDecompress(std::string_view compressed, std::size_t expectedSize);

}  // namespace mv::host
