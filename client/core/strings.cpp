/*
 * Works on UTF-8 text without consulting any locale. Trimming, conversion to UTF-16 and cutting
 * step through the text with one shared decoder, which moves the index past what it read, so their
 * loops always advance and agree on where characters begin. Case changes and splitting compare
 * single bytes instead. Nothing is kept between calls, and the strings and lists returned own
 * their text.
 */
#include "core/strings.h"

namespace mv {

namespace {

// Decodes one code point at i, advancing i; malformed input yields U+FFFD and one byte.
char32_t decodeAt(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Drops the length bits of the lead byte: for E6 the length is 3, so the mask is 0x0F and 6
  // remains.
  char32_t cp = b0 & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
      // possible start.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

bool isSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  // Leading spaces.
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    if (!isSpace(decodeAt(text, i))) {
      begin = at;
      break;
    }
    // Text of nothing but spaces leaves begin at its end, so the result is empty.
    begin = i;
  }
  // Trailing spaces: walk forward remembering where the last non-space ended.
  end = begin;
  for (size_t i = begin; i < text.size();) {
    if (!isSpace(decodeAt(text, i))) end = i;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, at - start));
    // start may now equal the size, where substr still gives an empty piece: "a," split at the
    // comma gives "a" and "".
    start = at + 1;
  }
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = decodeAt(utf8, i);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten, 0x200, give
      // DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string cutToUtf16Units(std::string_view utf8, size_t max) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t at = i;
    units += decodeAt(utf8, i) >= 0x10000 ? 2 : 1;  // beyond the basic plane: a surrogate pair
    if (units > max) return std::string(utf8.substr(0, at));
  }
  return std::string(utf8);
}

}  // namespace mv
