/*
 * Reduces a request path to a table key, scans the entries for it in order and decompresses the
 * match anew on each call, keeping no cache.
 */
#include "asset_table.h"

#include "brotli_codec.h"
#include "content_type.h"
#include "error.h"

namespace mv::host {

std::string assetKeyOf(std::string_view uriPath) {
  auto cut = uriPath.find_first_of("?#");
  if (cut != std::string_view::npos) uriPath = uriPath.substr(0, cut);
  // Tested after the cut, so "/?a=1" has become "/" and gives the index.
  if (uriPath.empty() || uriPath == "/") return std::string(AssetTable::kIndex);
  std::string key(uriPath);
  if (key.front() != '/') key.insert(key.begin(), '/');
  return key;
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  for (const auto& e : entries_)
    if (key == e.path) return &e;
  return nullptr;
}

Asset AssetTable::serve(std::string_view uriPath) const {
  const AssetEntry* entry = find(assetKeyOf(uriPath));
  if (!entry) entry = find(kIndex);
  if (!entry) throw Error("the embedded files have no index page");
  auto body = brotliDecompress({reinterpret_cast<const char*>(entry->data), entry->size},
                               entry->originalSize);
  if (!body) throw Error(std::string("embedded file is corrupt: ") + entry->path);
  // Path and type come from the entry found: an unknown "/x.js" is answered as "/index.html" with
  // that page's type.
  return Asset{entry->path, contentTypeFor(entry->path), std::move(*body)};
}

}  // namespace mv::host
