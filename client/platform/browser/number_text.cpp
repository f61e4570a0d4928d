/*
 * Formats and parses numbers through the page's own conversions, using a stack buffer for the
 * text.
 */
#include "platform/number_text.h"

extern "C" int mv_page_number_text(double d, int digits, char* out, int capacity);
extern "C" double mv_page_number_value(const char* text, int length);

namespace mv {

std::string numberText(double d, int digits) {
  char buf[32];  // the longest is "-1.2345678901234567e-308"
  // The returned count sets the length, so no terminating NUL is needed.
  int n = mv_page_number_text(d, digits, buf, sizeof buf);
  return std::string(buf, n);
}

double numberValue(std::string_view decimal) { return mv_page_number_value(decimal.data(), int(decimal.size())); }

}  // namespace mv
