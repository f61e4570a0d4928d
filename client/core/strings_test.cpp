#include "core/strings.h"

#include <gtest/gtest.h>

using namespace mv;

// A text field's limit counts UTF-16 units: a character beyond the basic plane takes two, and a
// cut never splits one; malformed bytes count as the one replacement character each becomes.
TEST(Strings, CutToUtf16UnitsCountsAsTheWebFieldDoes) {
  struct Case {
    std::string text;
    size_t max;
    std::string kept;
  };
  const Case cases[] = {
      {"abcde", 4, "abcd"},
      {"abc", 4, "abc"},
      {"", 3, ""},
      {"abc", 0, ""},
      {"h\xC3\xA9llo", 2, "h\xC3\xA9"},                       // é: two bytes, one unit
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"},  // three bytes, one unit
      {"a\xF0\x9F\x98\x80" "b", 2, "a"},                       // the emoji's pair does not fit
      {"a\xF0\x9F\x98\x80" "b", 3, "a\xF0\x9F\x98\x80"},
      {"\xF0\x9F" "ab", 2, "\xF0\x9F"},                        // a broken sequence: one unit a byte
  };
  for (const Case& c : cases) {
    std::string kept = cutToUtf16Units(c.text, c.max);
    EXPECT_EQ(kept, c.kept) << c.text << " to " << c.max;
    EXPECT_LE(toUtf16(kept).size(), c.max) << c.text;
  }
}
