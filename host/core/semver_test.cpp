/*
 * Checks ordering, build metadata and strictness of the version code.
 */
#include "semver.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv::host {
namespace {

// Only neighbours are compared, in both directions, so each step shows one rule: 0.2.0 before
// 0.10.0 needs numeric comparison, and alpha.1 before alpha.beta puts numbers ahead of words.
TEST(SemVer, PrecedenceChain) {
  // Each is older than the next.
  std::vector<const char*> chain = {
      "0.1.13", "0.1.14-alpha", "0.1.14-alpha.1", "0.1.14-alpha.beta", "0.1.14-beta",
      "0.1.14-beta.2", "0.1.14-beta.11", "0.1.14-rc.1", "0.1.14", "0.1.15", "0.2.0",
      "0.10.0", "1.0.0", "2.0.0", "10.0.0"};
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    auto a = parseSemVer(chain[i]), b = parseSemVer(chain[i + 1]);
    ASSERT_TRUE(a && b) << chain[i] << " / " << chain[i + 1];
    EXPECT_LT(compareSemVer(*a, *b), 0) << chain[i] << " < " << chain[i + 1];
    EXPECT_GT(compareSemVer(*b, *a), 0) << chain[i + 1] << " > " << chain[i];
  }
}

TEST(SemVer, BuildMetadataDoesNotOrder) {
  auto a = parseSemVer("0.1.15+linux.1"), b = parseSemVer("0.1.15+2");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(compareSemVer(*a, *b), 0);
  EXPECT_EQ(a->build, "linux.1");
  // With both parts present, the dots are split only within the pre-release, while build stays one
  // string.
  auto c = parseSemVer("1.0.0-rc.1+build.5");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->pre, (std::vector<std::string>{"rc", "1"}));
}

TEST(SemVer, RefusesMalformedVersions) {
  // "1.2.3-01" fails for its leading zero, whereas "1.2.3-0a" below passes because it is not all
  // digits. The 20-digit major number exceeds the 18 digits allowed.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.03",
                          "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3-a_b", " 1.2.3",
                          "1.2.3 ", "-1.2.3", "1.2.x", "99999999999999999999.0.0", "1.2.3-beta!"})
    EXPECT_FALSE(parseSemVer(bad)) << bad;
  for (const char* good : {"0.0.0", "1.2.3-0", "1.2.3-0a", "1.2.3-x-y", "1.2.3--", "0.1.14"})
    EXPECT_TRUE(parseSemVer(good)) << good;
}

}  // namespace
}  // namespace mv::host
