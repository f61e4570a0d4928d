/*
 * Builds an svg node from a symbol's entry in the generated table: fixed attributes first, then
 * one child element per shape parsed from the entry's compact text.
 */
#include "widgets/symbol.h"

#include <string>

namespace mv::widgets {

// The enumerator's value is the table index, so the enum and kAll must keep the same order.
std::string_view symbolName(Symbol which) { return symbols_data::kAll[static_cast<int>(which)].name; }

ui::Node symbol(Symbol which, double size) noexcept {
  // The cast drops any fraction, so 11.5 gives "11".
  const std::string px = std::to_string(static_cast<int>(size));
  ui::Node svg = ui::svg()
                     .attr("width", px)
                     .attr("height", px)
                     .attr("viewBox", "0 0 24 24")
                     .attr("fill", "none")
                     .attr("stroke", "currentColor")
                     .attr("stroke-width", "2")
                     .attr("stroke-linecap", "round")
                     .attr("stroke-linejoin", "round")
                     .attr("aria-hidden", "true")
                     .attr("focusable", "false")
                     .attr("data-symbol", std::string(symbolName(which)))
                     .cls("mv-symbol");
  // Shapes: "tag&name=value&…|tag&…".
  std::string_view rest = symbols_data::kAll[static_cast<int>(which)].shapes;
  std::vector<ui::Node> shapes;
  while (!rest.empty()) {
    // For "circle&cx=12&cy=12|path&d=M4" the first pass takes the circle and leaves "path&d=M4";
    // with no bar left, the shape is all that remains and rest becomes empty, ending the loop.
    size_t bar = rest.find('|');
    std::string_view shape = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    size_t amp = shape.find('&');
    ui::Node node = ui::el(shape.substr(0, amp));
    // Each pass drops the text up to the last found '&' and reads one pair; a shape with only a
    // tag skips the loop.
    while (amp != std::string_view::npos) {
      shape = shape.substr(amp + 1);
      amp = shape.find('&');
      std::string_view pair = shape.substr(0, amp);
      // Splits at the first '=', so a value may contain more of them.
      size_t eq = pair.find('=');
      ui::Node withAttr = std::move(node).attr(pair.substr(0, eq), std::string(pair.substr(eq + 1)));
      node = std::move(withAttr);
    }
    shapes.push_back(std::move(node));
  }
  return std::move(svg)(std::move(shapes));
}

}  // namespace mv::widgets
