/*
 * Builds small nodes with the element functions and chained setters, then reads them back through
 * the accessors. No runtime or backend takes part, so the checks cover only what a node records
 * before anything is rendered.
 */
#include "ui/node.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

namespace {

TEST(Node, AConditionalBuilderLineKeepsWhatWasBuilt) {
  // The line authors write to add to a node only when something holds.
  auto b = button("Save").cls("btn").key("save");
  // Each result is assigned back to the object it was moved from, so the key, class and children
  // set earlier must survive that round trip.
  b = std::move(b).style("color", "red");
  b = std::move(b).attr("aria-pressed", "true");
  b = std::move(b)(span("!"));
  EXPECT_EQ(b.kind(), NodeKind::Element);
  EXPECT_EQ(b.tag().name(), "button");
  EXPECT_EQ(b.keyText(), "save");
  EXPECT_EQ(b.classes(), "btn");
  EXPECT_EQ(b.styles(), "color:red;");
  ASSERT_EQ(b.attrs().size(), 1u);
  // The label passed to button() is child 0 and the span added later is child 1; the assertion
  // guards the indexing below.
  ASSERT_EQ(b.children().size(), 2u);
  EXPECT_EQ(b.children()[0].textContent(), "Save");
}

TEST(Node, ALiteralAttributeValueIsTextAndABoolIsPresence) {
  auto n = span().attr("aria-hidden", "true").attr("hidden", true).attr("open", false);
  // Three calls leave two entries, because false adds no attribute, while true is stored with an
  // empty value.
  ASSERT_EQ(n.attrs().size(), 2u);
  EXPECT_EQ(n.attrs()[0].name.name(), "aria-hidden");
  EXPECT_EQ(n.attrs()[0].value, "true");
  EXPECT_EQ(n.attrs()[1].name.name(), "hidden");
  EXPECT_EQ(n.attrs()[1].value, "");
}

TEST(Node, AChildCanReplaceItsParent) {
  auto outer = div(p("inner"));
  // The source lives inside the target's own child list, so the assignment must take its contents
  // before the old children are destroyed.
  outer = std::move(outer.children()[0]);
  EXPECT_EQ(outer.tag().name(), "p");
  EXPECT_EQ(outer.textContent(), "inner");
}

TEST(Node, NumbersArePixelsExceptForUnitlessProperties) {
  struct Case {
    const char* property;
    double value;
    const char* written;
  };
  // Zero keeps its unit, and a custom property such as --gap gets none.
  const Case cases[] = {
      {"width", 12, "width:12px;"},
      {"margin", 0, "margin:0px;"},
      {"margin-top", -4, "margin-top:-4px;"},
      {"font-size", 13.5, "font-size:13.5px;"},
      {"z-index", 70, "z-index:70;"},
      {"opacity", 0.5, "opacity:0.5;"},
      {"flex", 1, "flex:1;"},
      {"flex-grow", 2, "flex-grow:2;"},
      {"font-weight", 700, "font-weight:700;"},
      {"line-height", 1.6, "line-height:1.6;"},
      {"order", -1, "order:-1;"},
      {"stroke-width", 2, "stroke-width:2;"},
      {"-webkit-line-clamp", 2, "-webkit-line-clamp:2;"},
      {"--gap", 3, "--gap:3;"},
  };
  // The table passes only doubles; this line covers int and int64_t arguments.
  EXPECT_EQ(div().style("margin", 0).style("z-index", int64_t{3}).styles(), "margin:0px;z-index:3;");
  for (const auto& c : cases) EXPECT_EQ(div().style(c.property, c.value).styles(), c.written) << c.property;
  // A value that is not a number adds no declaration rather than an invalid one.
  EXPECT_EQ(div().style("width", std::nan("")).style("opacity", 1.0 / 0.0).styles(), "");
}

}  // namespace
