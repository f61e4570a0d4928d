#pragma once
// Line symbols drawn on a 24 by 24 grid in the current text colour, from the table generated
// out of lucide-static at build time.
#include <string_view>

#include "marvolt/symbols_data.h"
#include "ui/component.h"
#include "ui/node.h"

namespace mv::widgets {

// An <svg> of the symbol at size pixels; decorative, so hidden from assistive technology.
ui::Node symbol(Symbol which, double size = 16) noexcept;
// The symbol's lucide name ("log-out").
std::string_view symbolName(Symbol which);

}  // namespace mv::widgets
