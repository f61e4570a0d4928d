#pragma once
// The client's one global style sheet: keyframes, scrollbars, focus, reduced motion, and the
// classes of the base widgets (their hover, focus and disabled looks), scoped under the
// outermost element's class "mv". The build writes it into the web page's style sheet file
// (client/page_parts.cpp), which the page loads before the client starts.
#include <string>

namespace mv::widgets {

const std::string& globalStylesheet();

}  // namespace mv::widgets
