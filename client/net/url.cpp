#include "net/url.h"

#include "core/strings.h"

namespace mv {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

template <class Keep>
std::string encodeWith(std::string_view value, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (keep(c)) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string encodePathSegment(std::string_view value) {
  return encodeWith(value, [](unsigned char c) {
    if (isUnreserved(c)) return true;
    switch (c) {
      // sub-delims, ":" and "@": the rest of a segment's own characters
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
      case '=': case ':': case '@':
        return true;
      default:
        return false;
    }
  });
}

std::string encodeComponent(std::string_view value) {
  return encodeWith(value, [](unsigned char c) {
    if (isUnreserved(c)) return true;
    switch (c) {
      case '!': case '\'': case '(': case ')': case '*':
        return true;
      default:
        return false;
    }
  });
}

bool hasDotSegment(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  for (auto& segment : split(path, '/')) {
    // Decode only the dots; anything else in the segment makes it an ordinary one.
    std::string s = toLowerAscii(segment), dots;
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, 3, "%2e") == 0) {
        dots += '.';
        i += 3;
      } else {
        dots += s[i++];
      }
    }
    if (dots == "." || dots == "..") return true;
  }
  return false;
}

}  // namespace mv
