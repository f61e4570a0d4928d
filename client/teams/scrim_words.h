#pragma once
// Scrim texts follow the configured team size: a size of 1 to 10 reads as a word ("five"),
// anything larger as digits.
#include <string>

namespace mv::teams {

std::string sizeWord(int n);
// The same with its first letter in upper case ("Five").
std::string sizeWordCapital(int n);

}  // namespace mv::teams
