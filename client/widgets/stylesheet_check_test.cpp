#include "widgets/stylesheet_check.h"

#include <gtest/gtest.h>

#include "widgets/stylesheet.h"

namespace mv::widgets {
namespace {

struct Case {
  const char* what;
  const char* css;
  std::vector<std::string> problems;
};

TEST(StyleSheetCheck, FindsEachSelectorWrittenTwiceInOneContext) {
  const Case cases[] = {
      {"distinct selectors", ".a { x: 1; } .b { x: 2; }", {}},
      {"the same selector twice", ".a { x: 1; }\n.b { y: 1; }\n.a { x: 2; }",
       {"\".a\" is written in 2 rule blocks at the top level"}},
      {"inside a selector list", ".a, .b { x: 1; } .b { y: 2; }", {"\".b\" is written in 2 rule blocks at the top level"}},
      {"spelt with other spacing", ".mv  .a>.b { x: 1; } .mv .a > .b { y: 2; }",
       {"\".mv .a>.b\" is written in 2 rule blocks at the top level"}},
      {"once at the top and once in a media query", ".a { x: 1; } @media (min-width: 9px) { .a { x: 2; } }", {}},
      {"twice in one media query", "@media (min-width: 9px) { .a { x: 1; } .a { y: 1; } }",
       {"\".a\" is written in 2 rule blocks within @media (min-width: 9px)"}},
      {"in two different media queries", "@media print { .a { x: 1; } } @media screen { .a { y: 1; } }", {}},
      {"keyframe steps of two animations", "@keyframes p { from { o: 0; } to { o: 1; } } @keyframes q { from { o: 1; } }",
       {}},
      {"commented out", "/* .a { x: 1; } */ .a { x: 2; }", {}},
      {"braces and commas in strings", ".a::before { content: \"} .a {\"; } .b[title=\"x,y\"] { x: 1; }", {}},
      {"a comma inside brackets", ".a:is(.b, .c) { x: 1; } .c { x: 2; }", {}},
      {"three times", ".a { } .a { } .a { }", {"\".a\" is written in 3 rule blocks at the top level"}},
      {"an unclosed block", ".a { x: 1;", {"a block is never closed"}},
      {"a stray closing brace", ".a { x: 1; } }", {"a '}' closes no block"}},
      {"an unclosed comment", ".a { x: 1; } /* no end", {"a comment is never closed"}},
      {"an unclosed media query", "@media print { .a { x: 1; }", {"@media print is never closed"}},
      {"a rule without a block", ".a { x: 1; } .b", {"the sheet ends inside a rule"}},
      {"an empty sheet", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(styleSheetProblems(c.css), c.problems) << c.what;
}

// The sheet the build writes into the page: every area's rules live side by side in it.
TEST(StyleSheetCheck, TheClientsSheetWritesEachSelectorOncePerContext) {
  EXPECT_EQ(styleSheetProblems(globalStylesheet()), std::vector<std::string>{});
}

}  // namespace
}  // namespace mv::widgets
