/*
 * Runs the duplicate check and the cut on small hand-written sheets, then on the sheet bundled
 * from the area files under MV_CLIENT_SOURCE_DIR. Those later tests read the real .css files, so
 * an edit to a style file alone can make them fail.
 */
#include "widgets/stylesheet_check.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

#include "widgets/stylesheet.h"

namespace mv::widgets {
namespace {

// One sheet and the exact lines expected for it; what only labels a failure.
struct Case {
  const char* what;
  const char* css;
  std::vector<std::string> problems;
};

// Lines are compared whole, so their wording and the normalised selector count: ".mv  .a>.b" and
// ".mv .a > .b" both become ".mv .a>.b" and are reported once, with the count 2. A structural
// error comes back alone, because the scan stops there before duplicates are gathered.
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

// The expected text shows how the cut is written: normalised selectors, trimmed bodies and nothing
// between rules. A list stays whole when one of its selectors applies, and a media query is taken
// back out when none of its rules was kept, as with "@media print" here.
TEST(StyleSheetCheck, TheCutKeepsTheRulesThatCanApplyToTheGivenClasses) {
  // Names used in the rows but not listed here, such as mv-other and mv-ghost, play the absent
  // classes.
  const ClassNames classes = {"mv", "mv-btn", "mv-primary"};
  const struct {
    const char* what;
    const char* css;
    const char* cut;
  } rows[] = {
      {"rules naming only present classes", ".mv .mv-btn { x: 1; } .mv-other { x: 2; }", ".mv .mv-btn{x: 1;}"},
      {"a list with one selector that applies", ".mv-other, .mv-primary:hover { x: 1; }",
       ".mv-other,.mv-primary:hover{x: 1;}"},
      {"no class at all, or one in :not()", ":root { --a: 1; } html, body { m: 0; } .mv-btn:not(.mv-off) { y: 2; }",
       ":root{--a: 1;}html,body{m: 0;}.mv-btn:not(.mv-off){y: 2;}"},
      {"a compound of a present and an absent class", ".mv-btn.mv-ghost { x: 1; }", ""},
      {"a dot inside an attribute's value", "a[href=\"x.y\"] { x: 1; }", "a[href=\"x.y\"]{x: 1;}"},
      {"media queries keep what applies in them, or go", "@media (min-width: 9px) { .mv { x: 1; } .mv-x { y: 1; } } "
       "@media print { .mv-x { z: 1; } }", "@media (min-width: 9px){.mv{x: 1;}}"},
      {"keyframes kept whole", "@keyframes spin { from { r: 0; } to { r: 1; } }", "@keyframes spin{from { r: 0; } to { r: 1; }}"},
      {"comments dropped", "/* .mv { x: 0; } */ .mv { x: 1; }", ".mv{x: 1;}"},
  };
  for (const auto& row : rows) EXPECT_EQ(rulesForClasses(row.css, classes), row.cut) << row.what;
  // The unclosed block must raise an error, not yield a partial cut.
  EXPECT_THROW(rulesForClasses(".mv { x: 1;", classes), std::runtime_error);
}

// The sheet the build writes into the page: every area's rules live side by side in it.
TEST(StyleSheetCheck, TheClientsSheetWritesEachSelectorOncePerContext) {
  // Comparing with an empty list, rather than testing for emptiness, prints the offending
  // selectors on failure.
  EXPECT_EQ(styleSheetProblems(bundledStylesheet(MV_CLIENT_SOURCE_DIR)), std::vector<std::string>{});
}

// A custom property nobody defines makes its declaration silently invalid: every one the areas'
// files read must be one of the palette's.
TEST(StyleSheetCheck, EveryPropertyTheAreasReadIsThePalettes) {
  std::string sheet = bundledStylesheet(MV_CLIENT_SOURCE_DIR);
  std::string defined = paletteProperties();
  // Matches a use with the closing bracket right after the name, that is, one without a fallback
  // value; group 1 is the property's name.
  std::regex use(R"(var\((--mv-[a-z0-9-]+)\))");
  int uses = 0;
  // The name is looked up with a space before it and ": " after it, the way paletteProperties
  // writes it, so a name that is merely the start of a longer one does not count as defined.
  for (std::sregex_iterator it(sheet.begin(), sheet.end(), use), end; it != end; ++it, ++uses)
    EXPECT_NE(defined.find(" " + (*it)[1].str() + ": "), std::string::npos) << (*it)[1].str() << " is not defined";
  // Without a lower bound the loop would pass unnoticed if the pattern stopped matching anything.
  EXPECT_GT(uses, 100);
  // Two known entries pin the format the lookup above relies on; the font's value is checked only
  // by its beginning.
  EXPECT_NE(defined.find(" --mv-accent: #2FC8BF;"), std::string::npos) << defined;
  EXPECT_NE(defined.find(" --mv-font-mono: 'Cascadia Mono', Consolas"), std::string::npos) << defined;
}

TEST(StyleSheetCheck, AMissingStyleFileIsNamed) {
  try {
    // No file exists under this directory, so the first entry of styleFiles is the one named.
    bundledStylesheet("/nonexistent-client");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-client/widgets/widgets.css"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace mv::widgets
