/*
 * Compresses and restores whole buffers in one call each. The original size is not returned with
 * the compressed bytes, so the caller has to keep it and hand it back for decompression. A failed
 * compression throws, a failed decompression gives nullopt.
 */
#include "brotli_codec.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <stdexcept>

namespace mv::host {

std::string brotliCompress(std::string_view data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  std::size_t outSize = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &outSize,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  // outSize went in as the capacity and came back as the bytes written.
  out.resize(outSize);
  return out;
}

std::optional<std::string> brotliDecompress(std::string_view compressed, std::size_t expectedSize) {
  std::string out(expectedSize, '\0');
  std::size_t outSize = expectedSize;
  // A buffer of exactly the recorded size: a stream that wants more is corrupt, not bigger.
  auto rc = BrotliDecoderDecompress(compressed.size(),
                                    reinterpret_cast<const uint8_t*>(compressed.data()), &outSize,
                                    reinterpret_cast<uint8_t*>(out.data()));
  // A stream that ends early still decodes successfully: 5 bytes where 8 were recorded is caught
  // by the size comparison.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || outSize != expectedSize) return std::nullopt;
  return out;
}

}  // namespace mv::host
