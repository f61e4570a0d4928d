#include "link_policy.h"

#include <algorithm>
#include <cctype>

namespace mv::host {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool hasUnsafeChar(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    int hi = -1, lo = -1;
    if (s[i] == '%' && i + 2 < s.size() && (hi = hexValue(s[i + 1])) >= 0 && (lo = hexValue(s[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}


// Decoded until nothing decodes any more, so that no reader, however often it decodes, finds
// more in it. Every round shortens the text, so this ends.
std::string fullyDecoded(std::string_view s) {
  std::string text(s);
  for (;;) {
    std::string next = percentDecoded(text);
    if (next == text) return text;
    text = std::move(next);
  }
}

// Encodes what would otherwise be read as a separator, an escape or not be an address at all;
// '?' and '=' inside a field's value mean nothing to a reader that splits at the first of each.
std::string mailEncoded(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    bool plain = std::isalnum(c) || std::string_view("-._~@!$'()*+,;:/?=").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
}  // namespace

std::optional<std::string> schemeOf(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = url[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return lower(url.substr(0, colon));
}

std::string originOf(std::string_view url) {
  auto scheme = schemeOf(url);
  if (!scheme) return {};
  auto rest = url.substr(scheme->size() + 1);
  if (!rest.starts_with("//")) return {};
  rest.remove_prefix(2);
  auto end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.empty()) return {};
  return *scheme + "://" + lower(authority);
}

bool isExternallyOpenable(std::string_view url) {
  if (url.empty() || url.size() > 8192 || hasUnsafeChar(url)) return false;
  auto scheme = schemeOf(url);
  if (!scheme) return false;
  if (*scheme == "http" || *scheme == "https") return !originOf(url).empty();
  if (*scheme == "mailto" || *scheme == "tel") return url.size() > scheme->size() + 1;
  return false;
}

std::string externalForm(std::string_view url) {
  auto scheme = schemeOf(url);
  if (!scheme || *scheme != "mailto") return std::string(url);
  std::string out(url.substr(0, scheme->size() + 1));
  url = url.substr(out.size());
  url = url.substr(0, url.find('#'));
  // Mail clients differ in when, and how often, they decode: some do so before they split the
  // address at '?' and '&'. Judged fully decoded, an encoded '?' or '&' cannot start a field
  // the filter did not see.
  std::string text = fullyDecoded(url);
  auto question = text.find('?');
  out += mailEncoded(std::string_view(text).substr(0, question));
  if (question == std::string::npos) return out;
  char separator = '?';
  std::string_view query = std::string_view(text).substr(question + 1);
  while (!query.empty()) {
    auto amp = query.find('&');
    auto field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    auto eq = field.find('=');
    if (eq == std::string_view::npos) continue;  // not a field
    std::string name = lower(field.substr(0, eq));
    if (name != "to" && name != "cc" && name != "bcc" && name != "subject" && name != "body") continue;
    out += separator;
    out += name;
    out += '=';
    out += mailEncoded(field.substr(eq + 1));
    separator = '&';
  }
  return out;
}

NavigationVerdict decideNavigation(std::string_view url, std::string_view appOrigin,
                                   NavigationKind kind, bool userGesture) {
  bool ownOrigin = !appOrigin.empty() && originOf(url) == lower(appOrigin);
  switch (kind) {
    case NavigationKind::TopLevel:
      if (ownOrigin) return NavigationVerdict::Allow;
      break;
    case NavigationKind::SubFrame:
      // The client makes no frames; a frame of its own origin or an empty one is harmless,
      // anything else is never shown and never handed on.
      if (ownOrigin || url == "about:blank" || url == "about:srcdoc") return NavigationVerdict::Allow;
      return NavigationVerdict::Drop;
    case NavigationKind::NewWindow:
      break;
  }
  // Scripts and frames do not get to start the system browser on their own.
  return userGesture && isExternallyOpenable(url) ? NavigationVerdict::OpenExternally : NavigationVerdict::Drop;
}

}  // namespace mv::host
