/*
 * Checks that both addresses fall back to their defaults, and that supplied ones are trimmed and
 * get their slash removed or added.
 */
#include "core/build_settings.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(BuildSettings, ServiceAndAvatarAddressesHaveDefaultsAndOneShape) {
  BuildSettings none;
  EXPECT_EQ(apiBaseUrl(none), "http://127.0.0.1:8787");
  EXPECT_EQ(avatarCdnUrl(none), "https://cdn.discordapp.com/avatars/");
  BuildSettings set{{{"MV_API_BASE_URL", " https://api.example/ "}, {"MV_AVATAR_CDN_URL", "https://img.example/a"}}};
  EXPECT_EQ(apiBaseUrl(set), "https://api.example");
  EXPECT_EQ(avatarCdnUrl(set), "https://img.example/a/");
  // A name that was not supplied reads as empty.
  EXPECT_EQ(set.get("MV_TEAM_SIZE"), "");
}
