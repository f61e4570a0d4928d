/*
 * Mounts small components on a Screen and compares what outerHtml writes for the first element
 * under the container. One test checks the whole string, the other expects an exception instead of
 * a result.
 */
#include "ui/testing/memory_dom.h"

#include <gtest/gtest.h>

#include "ui/testing/screen.h"

using namespace ui;
using namespace ui::testing;

namespace {

// Gathers the cases that are written differently: quotes and angle brackets in attributes and
// texts, values that become an attribute or a textarea's content, an empty alt, nested SVG, and a
// style text that must come out unescaped.
struct Form : Component {
  Node render() override {
    return div().cls("mv-form").attr("data-note", "a \"quoted\" <b> & more").style("color", "#E5484D")(
        p("Fish & chips <cheap> \"now\""), input().type("text").value("Ada & <Grace>"),
        input().type("checkbox").checked(true), textarea().value("line <1>"), img().attr("alt", ""),
        button("Yes").disabled(true), svg().attr("viewBox", "0 0 24 24")(path().attr("d", "M0 0h24")),
        style(".a > .b { color: red; }"));
  }
};

// An HTML parser ends a style element at the first closing tag, even inside a CSS string.
struct Closing : Component {
  Node render() override { return style("p::after { content: '</style>'; }"); }
};

TEST(OuterHtml, WritesADocumentThatParsesBackToTheSame) {
  Screen screen;
  screen.mount<Form>();
  EXPECT_EQ(outerHtml(*screen.dom.container().children.at(0)),
            "<div class=\"mv-form\" data-note=\"a &quot;quoted&quot; &lt;b&gt; &amp; more\" style=\"color:#E5484D;\">"
            "<p>Fish &amp; chips &lt;cheap&gt; &quot;now&quot;</p>"
            "<input type=\"text\" value=\"Ada &amp; &lt;Grace&gt;\">"
            "<input type=\"checkbox\" checked>"
            "<textarea>line &lt;1&gt;</textarea>"
            "<img alt>"
            "<button disabled>Yes</button>"
            "<svg viewBox=\"0 0 24 24\"><path d=\"M0 0h24\"></path></svg>"
            "<style>.a > .b { color: red; }</style>"
            "</div>");
}

TEST(OuterHtml, RefusesAStyleTextThatWouldEndItsElement) {
  Screen screen;
  screen.mount<Closing>();
  EXPECT_THROW(outerHtml(*screen.dom.container().children.at(0)), std::invalid_argument);
}

}  // namespace
