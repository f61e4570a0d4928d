#pragma once
// The "MV_" settings fixed into the client when it is built. The build reads them from the
// environment at configure time; tests hand in their own values instead.
#include <map>
#include <string>

namespace mv {

struct BuildSettings {
  // Setting name to its value as supplied; a missing or blank value takes the default.
  std::map<std::string, std::string> values;

  // The value, trimmed; empty when not supplied.
  std::string get(const std::string& name) const;
};

// The settings this build was configured with.
const BuildSettings& builtSettings();

inline constexpr const char* kDefaultApiBaseUrl = "http://127.0.0.1:8787";
inline constexpr const char* kDefaultAvatarCdnUrl = "https://cdn.discordapp.com/avatars/";

// "MV_API_BASE_URL": the service's origin, without a trailing slash.
std::string apiBaseUrl(const BuildSettings& settings = builtSettings());
// "MV_AVATAR_CDN_URL": the prefix of avatar images that accept a size, ending with a slash.
std::string avatarCdnUrl(const BuildSettings& settings = builtSettings());

}  // namespace mv
