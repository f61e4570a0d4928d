/*
 * Turns values into text and back (ISO times, hex, URL and HTML text, names) and reads fields out
 * of JSON request bodies. The field readers start with requireObject(), measure text after trim()
 * with utf16Length(), and refuse through fail(), which throws an ApiError rather than returning an
 * error value. showableName() and nameKey() share one strict UTF-8 walk, eachCodePoint(), and one
 * table of invisible characters.
 */
#include "util.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace mv {

void fail(int status, const std::string& code, const std::string& message) {
  throw ApiError(status, code, message);
}

std::string isoTime(Millis t) {
  std::time_t secs = static_cast<std::time_t>(t / 1000);
  // Division and remainder round toward zero, so times before 1970 need both corrections. For t =
  // -1 the remainder becomes 999 and secs goes from 0 to -1, which prints
  // 1969-12-31T23:59:59.999Z.
  int ms = static_cast<int>(((t % 1000) + 1000) % 1000);
  if (t < 0 && ms) --secs;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

std::optional<Millis> parseIsoTime(std::string_view s) {
  int Y, M, D, h, m, sec, ms = 0;
  std::string str(s);
  // Six converted fields are enough, so the milliseconds may be missing and then count as 0.
  if (std::sscanf(str.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &Y, &M, &D, &h, &m, &sec, &ms) < 6) return std::nullopt;
  std::tm tm{};
  tm.tm_year = Y - 1900;
  tm.tm_mon = M - 1;
  tm.tm_mday = D;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = sec;
  // timegm reads the fields as UTC; mktime would shift the result by the host's time zone.
  return static_cast<Millis>(timegm(&tm)) * 1000 + ms;
}

json isoOrNull(Millis t) { return t ? json(isoTime(t)) : json(nullptr); }

std::string randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  // RAND_bytes returns 1 on success. On failure raw would still hold zero bytes, so this throws
  // instead of handing out a predictable token.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no randomness available");
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char c : raw) {
    // High half first: byte 0xAF gives "af", so the text is twice as long as the byte count.
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string sha256Hex(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

int compareVersions(std::string_view a, std::string_view b) {
  // Reads one numeric part and removes it from s together with its dot, so repeated calls walk
  // through the version. An exhausted s gives 0, which makes "1.0" equal to "1.0.0". The bound on
  // v stops the sum from growing with a long run of digits; the rest of that part is skipped.
  auto next = [](std::string_view& s) -> long {
    long v = 0;
    std::size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 1000000000) v = v * 10 + (s[i++] - '0');
    while (i < s.size() && s[i] != '.') ++i;  // ignore pre-release tails like "-beta"
    s.remove_prefix(i < s.size() ? i + 1 : i);
    return v;
  };
  // Four parts are compared and a fifth has no effect. For "0.1.14" and "0.1.9" the first two
  // parts tie and 14 against 9 gives 1, where comparing as text would give the opposite.
  for (int part = 0; part < 4; ++part) {
    long x = next(a), y = next(b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

static int hexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string urlDecode(std::string_view s, bool plusIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text and be hex; otherwise the percent sign is copied as it
    // stands and the following characters are read normally.
    if (s[i] == '%' && i + 2 < s.size() && hexVal(s[i + 1]) >= 0 && hexVal(s[i + 2]) >= 0) {
      out += static_cast<char>(hexVal(s[i + 1]) * 16 + hexVal(s[i + 2]));
      i += 2;
    } else if (s[i] == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string urlEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, so a character of several bytes becomes several escapes: é is written as
  // %C3%A9. The unsigned type keeps the hex index between 0 and 15.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::map<std::string, std::string> parseQuery(std::string_view q) {
  std::map<std::string, std::string> out;
  while (!q.empty()) {
    auto amp = q.find('&');
    // Splitting on & and = comes before decoding, so an escaped %26 or %3D stays inside its key or
    // value. Without a further &, amp is npos and the part is all that is left.
    auto part = q.substr(0, amp);
    q.remove_prefix(amp == std::string_view::npos ? q.size() : amp + 1);
    // Skips the gap in "a=1&&b=2", which would otherwise add an empty key.
    if (part.empty()) continue;
    auto eq = part.find('=');
    auto key = urlDecode(part.substr(0, eq), true);
    auto val = eq == std::string_view::npos ? std::string() : urlDecode(part.substr(eq + 1), true);
    out.emplace(std::move(key), std::move(val));  // first occurrence wins
  }
  return out;
}

std::string htmlEscape(std::string_view s) {
  std::string out;
  // A single pass over the input, so the & of an entity just written is not escaped again.
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return std::string(s);
}

namespace {

// Unicode categories Cc and Cf.
bool controlOrFormat(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  static const std::pair<char32_t, char32_t> format[] = {
      {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},
      {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F}};
  for (auto [lo, hi] : format)
    if (c >= lo && c <= hi) return true;
  return false;
}

// The code points of UTF-8 text, each with its bytes; nothing when the text is not UTF-8.
template <class F>
bool eachCodePoint(std::string_view s, F&& f) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 110 means two bytes, 1110 three, 11110 four.
    // A continuation byte in this place gives 0 and ends the walk.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // The mask keeps the payload bits of the first byte. For C3 A9 that is 0xC3 & 0x1F = 3, and
    // the loop makes 3 << 6 | 0x29 = 0xE9, which is é.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = c << 6 | (t & 0x3F);
    }
    // Smallest code point allowed for each length. It refuses overlong forms such as C0 80, which
    // would decode to 0 in two bytes; surrogates and values above 0x10FFFF are refused too.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // Runs before the rest of the text is checked, so a caller must discard what it gathered when
    // the walk returns false.
    f(c, s.substr(i, n));
    i += n;
  }
  return true;
}

}  // namespace

bool showableName(std::string_view s) {
  bool clean = true;
  // The walk has to be the left operand, because it sets clean. An empty name passes; length is
  // for the caller to check.
  return eachCodePoint(s, [&](char32_t c, std::string_view) { clean = clean && !controlOrFormat(c); }) && clean;
}

std::string nameKey(std::string_view s) {
  std::string kept;
  if (!eachCodePoint(s, [&](char32_t c, std::string_view bytes) {
        if (!controlOrFormat(c)) kept += bytes;
      }))
    kept = s;
  return lower(kept);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::size_t utf16Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += (c >= 0xF0) ? 2 : 1;          // four-byte sequences are surrogate pairs
  }
  return n;
}

const json& requireObject(const json& body) {
  if (!body.is_object()) fail(400, "BAD_REQUEST", "The request body must be a JSON object");
  return body;
}

std::string reqString(const json& body, const char* field, std::size_t minLen, std::size_t maxLen) {
  requireObject(body);
  auto it = body.find(field);
  if (it == body.end() || !it->is_string()) fail(400, "BAD_REQUEST", std::string("`") + field + "` must be text");
  // Trimmed before it is measured, so "  ab  " has length 2 and spaces cannot fill up a minimum
  // length.
  std::string v = trim(it->get<std::string>());
  auto len = utf16Length(v);
  if (len < minLen) fail(400, "BAD_REQUEST", std::string("`") + field + "` is too short (at least " + std::to_string(minLen) + ")");
  if (len > maxLen) fail(400, "BAD_REQUEST", std::string("`") + field + "` is too long (at most " + std::to_string(maxLen) + ")");
  return v;
}

std::optional<std::string> optString(const json& body, const char* field, std::size_t maxLen) {
  requireObject(body);
  auto it = body.find(field);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) fail(400, "BAD_REQUEST", std::string("`") + field + "` must be text or null");
  std::string v = trim(it->get<std::string>());
  if (utf16Length(v) > maxLen) fail(400, "BAD_REQUEST", std::string("`") + field + "` is too long (at most " + std::to_string(maxLen) + ")");
  // Blank text means the same as null or a missing field, so callers have one "not given" case.
  if (v.empty()) return std::nullopt;
  return v;
}

bool reqBool(const json& body, const char* field) {
  requireObject(body);
  auto it = body.find(field);
  if (it == body.end() || !it->is_boolean()) fail(400, "BAD_REQUEST", std::string("`") + field + "` must be true or false");
  return it->get<bool>();
}

std::int64_t reqInt(const json& body, const char* field, std::int64_t lo, std::int64_t hi) {
  requireObject(body);
  auto it = body.find(field);
  // A number written with a fraction, such as 5.0, is stored as floating point and refused here.
  // Both bounds are inclusive.
  if (it == body.end() || !it->is_number_integer())
    fail(400, "BAD_REQUEST", std::string("`") + field + "` must be a whole number");
  auto v = it->get<std::int64_t>();
  if (v < lo || v > hi)
    fail(400, "BAD_REQUEST", std::string("`") + field + "` must be between " + std::to_string(lo) + " and " + std::to_string(hi));
  return v;
}

}  // namespace mv
