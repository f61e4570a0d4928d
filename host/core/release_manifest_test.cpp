/*
 * Checks manifest parsing, the address rule and the file name helper with literal inputs and no
 * network. The failure table compares fragments of the Error text, so it also fixes which problem
 * is reported for each body.
 */
#include "release_manifest.h"

#include <gtest/gtest.h>

#include "error.h"

namespace mv::host {
namespace {

// The second manifest shows that a null field and an absent one read alike, and that a manifest
// without a single package is still valid.
TEST(ReleaseManifest, ReadsEveryField) {
  auto m = parseReleaseManifest(R"({
    "version": "0.1.15", "notes": "Faster queue", "pub_date": "2026-12-01T10:00:00Z",
    "platforms": {
      "linux-x86_64": {"url": "https://r.example/marvolt-0.1.15", "signature": "c2ln"},
      "windows-x86_64": {"url": "https://r.example/setup.exe", "signature": "c2ln"}
    }})");
  EXPECT_EQ(m.version, "0.1.15");
  EXPECT_EQ(m.notes, "Faster queue");
  EXPECT_EQ(m.pubDate, "2026-12-01T10:00:00Z");
  ASSERT_EQ(m.platforms.size(), 2u);
  EXPECT_EQ(m.platforms.at("linux-x86_64").url, "https://r.example/marvolt-0.1.15");

  auto bare = parseReleaseManifest(R"({"version":"1.0.0","notes":null,"platforms":{}})");
  EXPECT_FALSE(bare.notes);
  EXPECT_FALSE(bare.pubDate);
}

// Each body breaks one rule, so the order of the checks does not affect the expected reason. The
// HTML row is the kind of page a failing server may return in place of the manifest.
TEST(ReleaseManifest, NamesWhatIsWrong) {
  struct Case {
    const char* body;
    const char* reason;
  } cases[] = {
      {"", "not valid JSON"},
      {"<html>502</html>", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"platforms":{}})", "has no version"},
      {R"({"version":15,"platforms":{}})", "version must be text"},
      {R"({"version":"latest","platforms":{}})", "not a semantic version"},
      {R"({"version":"1.0.0"})", "has no platforms"},
      {R"({"version":"1.0.0","platforms":[]})", "has no platforms"},
      {R"({"version":"1.0.0","notes":5,"platforms":{}})", "notes must be text"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":"x"}})", "is not an object"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})", "has no url"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x/y"}}})", "has no signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      parseReleaseManifest(c.body);
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(ReleaseManifest, UpdateAddressesAreHttpsUnlessLoopbackIsAllowed) {
  struct Case {
    const char* url;
    bool strict, loopbackAllowed;
  } cases[] = {
      {"https://release.example/download/latest.json", true, true},
      {"http://127.0.0.1:8787/download/latest.json", false, true},
      {"http://localhost:8787/x", false, true},
      {"http://[::1]:8787/x", false, true},
      {"http://127.0.0.1/x", false, true},
      {"http://release.example/x", false, false},
      {"http://127.0.0.1.evil.example/x", false, false},
      {"http://localhost.evil.example:80/x", false, false},
      {"ftp://127.0.0.1/x", false, false},
      {"file:///tmp/latest.json", false, false},
      {"/download/latest.json", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Both settings are tried for each address, so a change that lets loopback http through in
    // strict mode shows up here.
    if (c.strict) EXPECT_NO_THROW(checkUpdateUrl(c.url, false));
    else EXPECT_THROW(checkUpdateUrl(c.url, false), Error);
    if (c.loopbackAllowed) EXPECT_NO_THROW(checkUpdateUrl(c.url, true));
    else EXPECT_THROW(checkUpdateUrl(c.url, true), Error);
  }
}

// An address ending in a slash has an empty last segment, so callers must be ready for an empty
// name.
TEST(ReleaseManifest, FileNameOfAddress) {
  EXPECT_EQ(fileNameOf("https://r.example/dl/marvolt-0.1.15?token=x#y"), "marvolt-0.1.15");
  EXPECT_EQ(fileNameOf("https://r.example/"), "");
}

}  // namespace
}  // namespace mv::host
