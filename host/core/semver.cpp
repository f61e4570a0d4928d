/*
 * Parses version text into numbers and identifiers and orders two parsed versions. Parsing peels
 * the text from the right, first the build part, then the pre-release, and leaves three numbers.
 * The comparison relies on what parsing has refused, notably leading zeros, so a SemVer filled in
 * by hand must keep to the same rules.
 */
#include "semver.h"

#include <cctype>

namespace mv::host {

namespace {

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool validIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

// At most 18 digits are taken, so the value stays below 10^18 and cannot overflow 64 bits. A lone
// 0 is accepted, 01 is not.
std::optional<std::uint64_t> numeric(std::string_view s) {
  if (!allDigits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 18) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) v = v * 10 + static_cast<std::uint64_t>(c - '0');
  return v;
}

// Empty parts are kept, and empty input gives one empty part; that is how "a..b" and a bare
// trailing "-" or "+" come to be refused. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto pos = s.find(sep, start);
    // When no separator is left, the count is larger than what remains and substr stops at the
    // end.
    parts.push_back(s.substr(start, pos - start));
    if (pos == std::string_view::npos) return parts;
    start = pos + 1;
  }
}

}  // namespace

std::optional<SemVer> parseSemVer(std::string_view text) {
  SemVer v;
  // Cut off before looking for a dash, because build identifiers may contain one: in "1.0.0+a-b"
  // it does not start a pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = text.substr(plus + 1);
    for (auto id : split(build, '.'))
      if (!validIdentifier(id)) return std::nullopt;
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  // Only the first dash separates, so "1.2.3-x-y" has the single identifier "x-y". "-1.2.3" leaves
  // an empty core and is refused below.
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!validIdentifier(id)) return std::nullopt;
      if (allDigits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
      v.pre.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto ma = numeric(core[0]), mi = numeric(core[1]), pa = numeric(core[2]);
  if (!ma || !mi || !pa) return std::nullopt;
  v.major = *ma;
  v.minor = *mi;
  v.patch = *pa;
  return v;
}

int compareSemVer(const SemVer& a, const SemVer& b) {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A release outranks its pre-releases.
  if (a.pre.empty() || b.pre.empty()) return cmp(a.pre.empty(), b.pre.empty());
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool xn = allDigits(x), yn = allDigits(y);
    if (xn && yn) {
      // Comparing as text keeps identifiers of any length usable. For beta.2 and beta.11 the
      // lengths 1 and 2 decide, where a plain text comparison would put 11 first.
      if (int c = cmp(x.size(), y.size())) return c;  // no leading zeros: longer is larger
      if (int c = x.compare(y)) return c < 0 ? -1 : 1;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers sort before alphanumeric ones
    } else if (int c = x.compare(y)) {
      return c < 0 ? -1 : 1;
    }
  }
  // All shared identifiers are equal here, so the shorter list is older: alpha comes before
  // alpha.1.
  return cmp(a.pre.size(), b.pre.size());
}

}  // namespace mv::host
