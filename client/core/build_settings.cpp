/*
 * Looks build settings up by name and brings the two service addresses to one shape, so callers
 * can append a path without checking for a slash.
 */
#include "core/build_settings.h"

#include "core/strings.h"
#include "marvolt/build_settings.h"

namespace mv {

std::string BuildSettings::get(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? std::string() : trim(it->second);
}

const BuildSettings& builtSettings() {
  // Filled on the first call and kept until the program ends, so the returned reference stays
  // good.
  static const BuildSettings settings = [] {
    BuildSettings s;
    for (auto& [name, value] : generated::kBuildSettings)
      if (value[0] != '\0') s.values[name] = value;
    return s;
  }();
  return settings;
}

std::string apiBaseUrl(const BuildSettings& settings) {
  // get() has already trimmed the text, so a slash followed by spaces is still found at the end.
  std::string url = settings.get("MV_API_BASE_URL");
  if (url.empty()) return kDefaultApiBaseUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string avatarCdnUrl(const BuildSettings& settings) {
  std::string url = settings.get("MV_AVATAR_CDN_URL");
  if (url.empty()) return kDefaultAvatarCdnUrl;
  if (url.back() != '/') url += '/';
  return url;
}

}  // namespace mv
