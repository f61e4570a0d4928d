#pragma once
// Small text utilities shared by the client's records, settings and text helpers.
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// Removes white space at both ends, the Unicode spaces included (as the web's trim does).
std::string trim(std::string_view text);
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
// Splits at every occurrence of sep; empty pieces are kept.
std::vector<std::string> split(std::string_view text, char sep);
// The text as UTF-16 code units; malformed UTF-8 becomes U+FFFD, as a browser decodes it.
std::u16string toUtf16(std::string_view utf8);
// The longest start of the text that is at most max UTF-16 code units, as a web text field
// counts its length; never ends inside a character.
std::string cutToUtf16Units(std::string_view utf8, size_t max);

}  // namespace mv
