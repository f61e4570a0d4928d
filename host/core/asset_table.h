#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace mv::host {

// One embedded file: its absolute path and its Brotli-compressed bytes.
struct AssetEntry {
  const char* path;
  const unsigned char* data;
  std::size_t size;
  std::size_t originalSize;
};

// 'sha256-…' digest of one embedded script module, kept for a script policy.
struct ScriptDigest {
  const char* path;
  const char* integrity;
};

// A page-side host module and the content-hashed path it is served under.
struct HostModule {
  const char* name;
  const char* path;
};

struct Asset {
  std::string path;  // the entry actually served
  std::string_view contentType;
  std::string body;
};

// Reduces a request URI's path to a table key: query and fragment dropped, "/" is the index.
std::string assetKeyOf(std::string_view uriPath);

class AssetTable {
 public:
  static constexpr std::string_view kIndex = "/index.html";

  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  const AssetEntry* find(std::string_view key) const;
  // Serves a request path; a path with no entry is answered with the index page.
  // Throws mv::host::Error when the table has no index or an entry does not decompress.
  Asset serve(std::string_view uriPath) const;
  std::size_t size() const { return entries_.size(); }
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

}  // namespace mv::host
