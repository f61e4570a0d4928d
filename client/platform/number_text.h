#pragma once
// Numbers as decimal text, written and read the way JavaScript does: the shortest text that
// reads back as the same number ("0.1", "-2.5", "1e+21", "1.5e-7"), and the nearest number to a
// decimal text. The browser build asks the page, whose conversions are exact and loaded anyway;
// the native build, which runs the tests, gets the same from std::to_chars and std::strtod.
#include <string>
#include <string_view>

namespace mv {

// The shortest text that reads back as d, or with digits > 0, the shortest text of d rounded to
// that many significant digits first ("NaN", "Infinity" and "-Infinity" for the others).
std::string numberText(double d, int digits = 0);

// The number nearest to decimal, a number's text as people and JSON write it ("-12.5e3", ".5");
// infinite beyond the largest one.
double numberValue(std::string_view decimal);

}  // namespace mv
