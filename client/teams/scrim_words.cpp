/*
 * Looks each word up in the text table, with a capitalizing wrapper over the plain form.
 */
#include "teams/scrim_words.h"

#include <cctype>

#include "core/text.h"

namespace mv::teams {

std::string sizeWord(int n) {
  static const char* words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  if (n >= 1 && n <= 10) return localize(words[n - 1]);
  return std::to_string(n);
}

std::string sizeWordCapital(int n) {
  std::string w = sizeWord(n);
  // The cast keeps toupper defined for bytes above 127.
  if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  return w;
}

}  // namespace mv::teams
