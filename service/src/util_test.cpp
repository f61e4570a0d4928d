/*
 * Checks the text, time, version and field helpers with fixed inputs and exact results, mostly at
 * the edges where a simpler implementation would differ.
 */
#include "util.hpp"

#include <gtest/gtest.h>

namespace mv {

TEST(Versions, CompareNumericallyPartByPart) {
  // Covers numeric against textual order (14 after 9, 10 after 2), missing parts, an ignored tail
  // and text without digits.
  struct Case {
    const char *a, *b;
    int want;
  } cases[] = {{"0.1.14", "0.1.14", 0}, {"0.1.14", "0.1.9", 1},  {"0.1.9", "0.1.14", -1}, {"1.0", "1.0.0", 0},
               {"0.2.0", "0.10.0", -1}, {"0.1.14-beta", "0.1.14", 0}, {"", "0.0.1", -1},  {"garbage", "0.0.0", 0}};
  for (auto& c : cases) EXPECT_EQ(compareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(Query, DecodesPercentAndPlusAndKeepsFirstOccurrence) {
  // The %26 must end up as an & inside the value of q, which holds only if the split comes before
  // decoding. The trailing %4 lacks its second digit.
  auto q = parseQuery("q=a%20b%26c&x=1+2&x=3&flag&bad=%zz%4");
  EXPECT_EQ(q["q"], "a b&c");
  EXPECT_EQ(q["x"], "1 2");
  EXPECT_EQ(q["flag"], "");
  EXPECT_EQ(q["bad"], "%zz%4");  // broken escapes stay as they are
}

TEST(Time, IsoTextRoundTripsToTheMillisecond) {
  Millis t = 1767225600123;  // 2026-01-01T00:00:00.123Z
  EXPECT_EQ(isoTime(t), "2026-01-01T00:00:00.123Z");
  EXPECT_EQ(parseIsoTime(isoTime(t)), t);
  EXPECT_FALSE(parseIsoTime("yesterday"));
}

TEST(Text, LengthsCountUtf16UnitsAsTheBrowserDoes) {
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("\xC3\xA9"), 1u);          // é
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);  // an emoji is a surrogate pair
}

TEST(Fields, WrongTypesAndLengthsAreRefusedWithTheFieldNamed) {
  // The spaces around "ab" matter: the length is 2 after trimming, so a minimum of 2 passes and 3
  // fails.
  json body = {{"name", "  ab  "}, {"n", 5}, {"flag", "yes"}};
  EXPECT_EQ(reqString(body, "name", 2, 16), "ab");
  try {
    reqBool(body, "flag");
    FAIL() << "a text is not a boolean";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.status, 400);
    EXPECT_NE(std::string(e.what()).find("flag"), std::string::npos);
  }
  EXPECT_THROW(reqString(body, "name", 3, 16), ApiError);
  EXPECT_THROW(reqInt(body, "n", 6, 10), ApiError);
  EXPECT_THROW(reqString(json::array(), "name", 0, 5), ApiError);
  // 32 bytes make 64 hex digits.
  EXPECT_EQ(randomHex(32).size(), 64u);
  EXPECT_NE(randomHex(32), randomHex(32));
}

}  // namespace mv
