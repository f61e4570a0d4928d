/*
 * Checks JSON values from text to value and back: which texts parse, how deep they may nest, and
 * what compact text a value is written as. Other tests build, change, read, compare and copy
 * values in memory, often judging the result by its dump(). The last test covers turning floating
 * numbers into text and reading them back. The tests share no state, so they can run in any order.
 */
#include "platform/json.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/number_text.h"

namespace {

using mv::Json;
namespace json = mv::json;

TEST(Json, TextsReadAndWrittenBackInTheirCompactForm) {
  const struct {
    std::string text, written;
  } rows[] = {
      {R"({ "b" : 1, "a" : [true, false, null] })", R"({"a":[true,false,null],"b":1})"},
      {" [ 1 , -2 ,3.5, 1e2, 2.5E-3 ] ", "[1,-2,3.5,100,0.0025]"},
      {R"({"a":1,"a":2})", R"({"a":2})"},  // a repeated name keeps its last value
      {R"("\u00e9\ud83d\ude00 é")", "\"\u00e9\U0001F600 \u00e9\""},
      {R"("q\"b\\s\/b\bf\fn\nr\rt\t\u0001")", R"("q\"b\\s/b\bf\fn\nr\rt\t\u0001")"},
      {"\xEF\xBB\xBF[]", "[]"},  // a byte order mark is no content
      {"-0", "0"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551616", "18446744073709552000"},  // past 64 bits: a floating number
      {"-9223372036854775809", "-9223372036854776000"},
      {"1e400", "null"},  // infinite: no JSON number can say it
      {"{}", "{}"},
  };
  for (const auto& row : rows) {
    auto read = json::parse(row.text);
    ASSERT_TRUE(read) << row.text;
    EXPECT_EQ(read->dump(), row.written) << row.text;
  }
}

TEST(Json, WholeNumbersKeepTheirKindAndExactValue) {
  Json big = Json::parse("18446744073709551615");
  EXPECT_TRUE(big.is_number_unsigned());
  EXPECT_EQ(big.get<uint64_t>(), std::numeric_limits<uint64_t>::max());
  // The lowest int64_t has a magnitude one above the highest, so it can't be read as a positive
  // int64_t and then negated.
  Json low = Json::parse("-9223372036854775808");
  EXPECT_TRUE(low.is_number_integer());
  EXPECT_FALSE(low.is_number_unsigned());
  EXPECT_EQ(low.get<int64_t>(), std::numeric_limits<int64_t>::min());
  // One more than the largest uint64_t turns floating, and so does a whole value written with a
  // fraction, such as 1.0.
  EXPECT_TRUE(Json::parse("18446744073709551616").is_number_float());
  EXPECT_TRUE(Json::parse("1.0").is_number_float());
}

TEST(Json, MalformedTextsAreRefused) {
  const char* rows[] = {
      "", " ", "[1,]", "[,1]", R"({"a" 1})", R"({"a":1,})", "{a:1}", "[1", "[1]]", "[1] x",
      "01", "1.", ".5", "+1", "-", "1e", "1e+", "0x10", "nul", "tru", "NaN", "Infinity",
      R"("open)", R"("\x")", R"("\u12")", R"("\ud800")", R"("\udc00")", R"("\ud800\u0041")",
      "\"\x01\"",          // a control character unescaped
      "\"\xff\"",          // not UTF-8
      "\"\xc0\xaf\"",      // an overlong form
      "\"\xed\xa0\x80\"",  // a surrogate written as UTF-8
      "\"\xf4\x90\x80\x80\"",  // past U+10FFFF
  };
  // The four ways to read a text must agree on a refusal: an empty optional, false, an exception
  // and null. The null of parseOrNull alone can't tell a malformed text from the valid text null.
  for (const char* text : rows) {
    EXPECT_FALSE(json::parse(text)) << text;
    EXPECT_FALSE(Json::accept(text)) << text;
    EXPECT_THROW(Json::parse(text), std::invalid_argument) << text;
    EXPECT_TRUE(json::parseOrNull(text).is_null()) << text;
  }
}

TEST(Json, NestingIsBoundedWithoutRunningOutOfStack) {
  auto nested = [](int depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); };
  EXPECT_TRUE(json::parse(nested(json::kMaxDepth, '[', ']')));
  EXPECT_FALSE(json::parse(nested(json::kMaxDepth + 1, '[', ']')));
  // A million levels must be refused at the limit, not after descending through them.
  EXPECT_FALSE(json::parse(nested(1000000, '[', ']')));
  std::string objects;
  // Counts from 0 through kMaxDepth, so it opens 65 objects, one more than the default limit of
  // 64. The innermost 1 adds no level, which is why a limit of 65 accepts the same text.
  for (int k = 0; k <= json::kMaxDepth; ++k) objects += R"({"a":)";
  objects += "1" + std::string(json::kMaxDepth + 1, '}');
  EXPECT_FALSE(json::parse(objects));
  EXPECT_TRUE(json::parse(objects, json::kMaxDepth + 1));
}

TEST(Json, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xff
  // escape. The trailing \xc3 starts a two-byte character that never ends, and is replaced too.
  Json v = {{"name", std::string("a\xff" "b\xc3")}, {std::string("k\x80"), 1}};
  std::string text = v.dump();
  EXPECT_EQ(text, "{\"k\xEF\xBF\xBD\":1,\"name\":\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"}");
  EXPECT_TRUE(json::parse(text)) << "what is written can always be read back";
}

TEST(Json, BuildingObjectsAndLists) {
  // The inner {1, 2} stays a list because its first item is no text, while both outer items are
  // pairs led by a text and so make an object.
  Json pairs = {{"z", 1}, {"a", {1, 2}}};
  EXPECT_TRUE(pairs.is_object());
  EXPECT_EQ(pairs.dump(), R"({"a":[1,2],"z":1})");
  EXPECT_TRUE(Json({1, "a"}).is_array());
  EXPECT_TRUE(Json({{"a", 1}, 2}).is_array()) << "not every item is a pair";
  // array() keeps a list even where plain braces would make an object of the same pair.
  EXPECT_EQ(Json::array({{"a", 1}}).dump(), R"([["a",1]])");
  EXPECT_THROW(Json::object({1}), std::domain_error);

  Json grown;
  grown["b"] = "x";
  // Reading the absent member through a non-const value adds it as null, and the second index then
  // turns that null into an object.
  grown["a"]["deep"] = true;
  EXPECT_EQ(grown.dump(), R"({"a":{"deep":true},"b":"x"})");
  Json list;
  list.push_back(1);
  list.emplace_back("two");
  // The list holds two items here, so writing at index 3 fills index 2 with null.
  list[3] = 4;
  EXPECT_EQ(list.dump(), R"([1,"two",null,4])");
  list.erase(size_t(0));
  EXPECT_EQ(list.front(), "two");
  EXPECT_EQ(list.back(), 4);

  // A null in the update is stored as a member's value; it doesn't remove the member.
  grown.update({{"b", 2}, {"c", nullptr}});
  EXPECT_EQ(grown.dump(), R"({"a":{"deep":true},"b":2,"c":null})");
  EXPECT_EQ(grown.erase("a"), 1u);
  EXPECT_EQ(grown.erase("a"), 0u);
  std::string keys;
  for (auto it = grown.begin(); it != grown.end(); ++it) keys += it.key();
  EXPECT_EQ(keys, "bc");
}

TEST(Json, ReadingValuesOfTheWrongKind) {
  const Json v = Json::parse(R"({"n":2.5,"s":"x","l":[1,2],"bad":[1,"x"]})");
  // The fallback's type picks the type read: 0 is an int, so 2.5 is cut to 2.
  EXPECT_EQ(v.value("n", 0), 2);
  EXPECT_EQ(v.value("s", 7), 7) << "a text is no number";
  EXPECT_EQ(v.value("missing", std::string("none")), "none");
  EXPECT_EQ(v.value("l", std::vector<int>{9}), (std::vector<int>{1, 2}));
  // The first item converts before "x" fails, yet the half-filled list is dropped and the whole
  // fallback returned.
  EXPECT_EQ(v.value("bad", std::vector<int>{9}), (std::vector<int>{9}));
  EXPECT_EQ(Json("x").value("n", 3), 3) << "a text has no members";
  EXPECT_THROW(v["s"].get<int>(), std::domain_error);
  EXPECT_THROW(v.get<std::string>(), std::domain_error);
  EXPECT_THROW(v.at("missing"), std::out_of_range);
  EXPECT_THROW(v["l"].at(2), std::out_of_range);
  EXPECT_TRUE(v["missing"].is_null());
  EXPECT_TRUE(v["l"][5].is_null());
  EXPECT_EQ(v.find("missing"), v.end());
  EXPECT_EQ(v.find("s").value(), "x");
}

TEST(Json, EqualityIsDeepAndNumbersCompareByValue) {
  // The rows with uint64_t(-1) and with the top bit set hold identical 64 bits on both sides, so
  // comparing bits without regard to sign would wrongly call them equal.
  const struct {
    Json a, b;
    bool equal;
  } rows[] = {
      {Json(1), Json(1u), true},
      {Json(1), Json(1.0), true},
      {Json(-1), Json(uint64_t(-1)), false},
      {Json(uint64_t(1) << 63), Json(int64_t(-1) << 63), false},
      {Json(0.5), Json(0), false},
      {Json("1"), Json(1), false},
      {Json(nullptr), Json::object(), false},
      {Json::array(), Json::object(), false},
      {Json::parse(R"({"a":[1,{"b":null}]})"), Json({{"a", {1, {{"b", nullptr}}}}}), true},
      {Json::parse(R"({"a":[1,{"b":null}]})"), Json({{"a", {1, {{"b", false}}}}}), false},
      {Json::parse(R"({"a":1})"), Json::parse(R"({"a":1,"b":1})"), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.a == row.b, row.equal) << row.a << " vs " << row.b;
    EXPECT_EQ(row.b == row.a, row.equal) << row.b << " vs " << row.a;
  }
}

TEST(Json, CopiesAreIndependent) {
  Json a = Json::parse(R"({"l":[1,2],"s":"x"})");
  Json b = a;
  // A copy that shared its list or text with the source would show these writes in a as well.
  b["l"].push_back(3);
  b["s"] = "y";
  EXPECT_EQ(a.dump(), R"({"l":[1,2],"s":"x"})");
  Json moved = std::move(b);
  EXPECT_TRUE(b.is_null());
  EXPECT_EQ(moved.dump(), R"({"l":[1,2,3],"s":"y"})");
}

TEST(NumberText, NumbersAreWrittenAsJavaScriptWritesThem) {
  // With digits 0 the text is the shortest that reads back as the same number; otherwise digits
  // counts significant digits. So 1234567 at 6 becomes 1234570, and the leading zeros of 0.0000123
  // don't count towards its 3.
  const struct {
    double d;
    int digits;
    std::string text;
  } rows[] = {
      {0.1, 0, "0.1"},
      {-2.5, 0, "-2.5"},
      {100, 0, "100"},
      {-0.0, 0, "0"},
      {1e21, 0, "1e+21"},
      {123456789012345680000.0, 0, "123456789012345680000"},
      {1.5e-7, 0, "1.5e-7"},
      {0.000001, 0, "0.000001"},
      {0.1 + 0.2, 0, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), 0, "1.7976931348623157e+308"},
      {5e-324, 0, "5e-324"},
      {2.0 / 3, 6, "0.666667"},
      {1234567.0, 6, "1234570"},
      {1.5, 6, "1.5"},
      {0.00001234567, 3, "0.0000123"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mv::numberText(row.d, row.digits), row.text) << row.text;
    // Rounded rows are left out since they may lose value: 0.666667 is not 2.0 / 3. The -0.0 row
    // passes because zeros of either sign compare equal.
    if (row.digits == 0) {
      EXPECT_EQ(mv::numberValue(row.text), row.d) << row.text;
    }
  }
  EXPECT_TRUE(std::isinf(mv::numberValue("1e400")));
}

}  // namespace
