#pragma once
// The client's one global style sheet: keyframes, scrollbars, focus, reduced motion, and the
// classes of the base widgets (their hover, focus and disabled looks). Inserted once with the
// outermost element and scoped under its class "mv".
#include <string>

#include "ui/component.h"
#include "ui/node.h"

namespace mv::widgets {

const std::string& globalStylesheet();
// The <style> element that carries it.
ui::Node GlobalStyle();

}  // namespace mv::widgets
