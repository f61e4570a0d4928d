#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mv {

// The browser build asks the page (platform/browser/number_text.cpp).
#ifndef __EMSCRIPTEN__
std::string numberText(double d, int digits) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  // Scientific digits first ("d.ddde±x"), then laid out as JavaScript's Number#toString does.
  char sci[64];
  auto r = digits > 0 ? std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific, digits - 1)
                      : std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
  std::string_view all(sci, r.ptr - sci);
  std::string out;
  if (all.front() == '-') {
    out += '-';
    all.remove_prefix(1);
  }
  size_t e = all.find('e');
  std::string mantissa;
  for (char c : all.substr(0, e))
    if (c != '.') mantissa += c;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  if (mantissa == "0") return "0";
  int exponent = std::atoi(std::string(all.substr(e + 1)).c_str());
  int k = int(mantissa.size()), n = exponent + 1;  // digits, and where the point goes
  if (k <= n && n <= 21) {
    out += mantissa + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    out += mantissa.substr(0, n) + "." + mantissa.substr(n);
  } else if (-6 < n && n <= 0) {
    out += "0." + std::string(-n, '0') + mantissa;
  } else {
    out += mantissa.substr(0, 1);
    if (k > 1) out += "." + mantissa.substr(1);
    out += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
  }
  return out;
}

double numberValue(std::string_view decimal) {
  // The program never changes the C locale, so the point is always ".".
  return std::strtod(std::string(decimal).c_str(), nullptr);
}
#endif

}  // namespace mv
