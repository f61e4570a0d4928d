/*
 * Encodes text into path segments and query values, detects dot segments, and reads or edits query
 * parameters by working on the text alone. Both encoders share one percent-encoding loop and
 * differ in the bytes they keep. The query functions cut an address into views, compare decoded
 * names, and for an edit join the remaining pairs as they were written. Nothing here keeps state,
 * and malformed escapes stay as literal text.
 */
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
  // Unsigned matters: a negative char would shift to a negative index into kHex. Byte 0xE9 gives
  // digits 14 and 9, so "%E9".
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
      // After lowercasing, "%2E." becomes "..", so mixed forms are caught; "%2ea" becomes ".a" and
      // passes.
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

namespace {

struct UrlParts {
  std::string_view base, query, fragment;  // query without "?", fragment with "#"
};

UrlParts splitUrl(std::string_view url) {
  UrlParts parts;
  // The fragment is cut first, so a "?" after "#" is not taken for a query. The parts are views
  // and need the caller's text to stay alive.
  size_t hash = url.find('#');
  if (hash != std::string_view::npos) {
    parts.fragment = url.substr(hash);
    url = url.substr(0, hash);
  }
  size_t q = url.find('?');
  parts.base = url.substr(0, q);
  if (q != std::string_view::npos) parts.query = url.substr(q + 1);
  return parts;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decodeComponent(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A "+" reads as a space, yet encodeComponent writes a space as %20 and a plus as %2B, so its
    // output decodes back unchanged.
    if (v[i] == '+') {
      out += ' ';
    } else if (v[i] == '%' && i + 2 < v.size() && hexValue(v[i + 1]) >= 0 &&
               hexValue(v[i + 2]) >= 0) {
      out += char(hexValue(v[i + 1]) * 16 + hexValue(v[i + 2]));
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

// Passes the raw pair, the decoded name and the still encoded value: "a=1&b" gives "a" with "1",
// then "b" with an empty value.
template <class F>
void eachParam(std::string_view query, F f) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    f(pair, decodeComponent(pair.substr(0, eq)), eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
}

// Drops pairs whose decoded name matches, then appends the new value last: setting a to 3 in
// "/p?a=1&b=2#x" gives "/p?b=2&a=3#x". Empty pairs vanish, and so does the "?" when no pair is
// left.
std::string rebuild(const UrlParts& parts, std::string_view name, const std::optional<std::string_view>& value) {
  std::string query;
  auto append = [&](std::string_view pair) {
    if (pair.empty()) return;
    if (!query.empty()) query += '&';
    query += pair;
  };
  eachParam(parts.query, [&](std::string_view pair, const std::string& key, std::string_view) {
    if (key != name) append(pair);
  });
  if (value) append(encodeComponent(name) + "=" + encodeComponent(*value));
  std::string out(parts.base);
  if (!query.empty()) out += "?" + query;
  out += parts.fragment;
  return out;
}

}  // namespace

std::optional<std::string> queryParam(std::string_view url, std::string_view name) {
  std::optional<std::string> found;
  eachParam(splitUrl(url).query, [&](std::string_view, const std::string& key, std::string_view value) {
    // The first occurrence wins; later duplicates are ignored.
    if (!found && key == name) found = decodeComponent(value);
  });
  return found;
}

std::string withoutQueryParam(std::string_view url, std::string_view name) {
  return rebuild(splitUrl(url), name, std::nullopt);
}

std::string withQueryParam(std::string_view url, std::string_view name, std::string_view value) {
  return rebuild(splitUrl(url), name, value);
}

}  // namespace mv
