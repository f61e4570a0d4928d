/*
 * Checks the time, text and rating rules against a fixed clock, with cases placed at the edges
 * where rounding or refusal changes the result. The local time test changes the TZ variable of the
 * whole process, so it puts the old value back at its end.
 */
#include "moderation/moderation_rules.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>


namespace mv::moderation {
namespace {

constexpr int64_t kNow = 1'800'000'000'000;  // 2027-01-15T08:00:00Z

TEST(ModerationRules, TimeLeft) {
  struct Case {
    const char* at;
    const char* text;
  };
  const Case cases[] = {
      {"2027-01-15T08:20:00Z", "0h left"},    // 20 minutes
      {"2027-01-15T08:30:00Z", "1h left"},    // half an hour rounds up
      {"2027-01-17T07:00:00Z", "47h left"},   // 47 hours
      {"2027-01-17T07:30:00Z", "2d left"},    // 47.5 hours round to 48
      {"2027-01-17T09:00:00Z", "2d left"},    // 49 hours
      {"2027-01-18T20:00:00Z", "4d left"},    // 84 hours: 3.5 days, halves up
      {"2027-01-15T08:00:00Z", "expired"},    // now
      {"2027-01-14T08:00:00Z", "expired"},    // yesterday
      {"soon", "expired"},                    // unreadable
  };
  for (const Case& c : cases) EXPECT_EQ(formatTimeLeft(c.at, kNow), c.text) << c.at;
  EXPECT_TRUE(inFuture(std::string("2027-01-15T08:00:01Z"), kNow));
  EXPECT_FALSE(inFuture(std::string("2027-01-15T08:00:00Z"), kNow));
  EXPECT_FALSE(inFuture(std::nullopt, kNow));
  EXPECT_FALSE(inFuture(std::string("never"), kNow));
}

TEST(ModerationRules, RatingTextAndCuts) {
  EXPECT_EQ(ratingDelta("-25"), -25);
  EXPECT_EQ(ratingDelta("40"), 40);
  // Refused are a sign without digits, zero in several spellings, and a minus anywhere but in
  // front.
  for (const char* bad : {"", "-", "0", "-0", "00", "1-2", "--3"}) EXPECT_EQ(ratingDelta(bad), std::nullopt) << bad;
  EXPECT_EQ(cutToChars("abcdef", 4), "abcd");
  EXPECT_EQ(cutToChars("ab", 4), "ab");
  // Each é takes two bytes in UTF-8, so the first two characters are the first four bytes.
  EXPECT_EQ(cutToChars("ééé", 2), "éé");  // whole characters, never half of one
}

TEST(ModerationRules, LocalDateTime) {
  const char* before = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  std::string saved = before ? before : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(localDateTime("2027-01-15T08:05:00Z"), "2027-01-15 08:05");
  // POSIX zone strings count offsets westwards, so -5:30 means 5:30 ahead of UTC, and 08:05
  // becomes 13:35.
  setenv("TZ", "IST-5:30", 1);
  tzset();
  EXPECT_EQ(localDateTime("2027-01-15T08:05:00Z"), "2027-01-15 13:35");
  EXPECT_EQ(localDateTime("not a date"), "not a date");
  if (before) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace mv::moderation
