// Small helpers shared by the whole service: errors, time text, ids, tokens, versions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mv {

using json = nlohmann::json;
using Millis = std::int64_t;  // milliseconds since the Unix epoch, on the service's clock

// Every refusal travels as one of these and becomes {error, message} with `status`.
struct ApiError : std::runtime_error {
  int status;
  std::string code;
  json extra;  // merged into the error body (e.g. `minimum` on 426)
  ApiError(int s, std::string c, std::string msg, json x = json::object())
      : std::runtime_error(std::move(msg)), status(s), code(std::move(c)), extra(std::move(x)) {}
};

[[noreturn]] void fail(int status, const std::string& code, const std::string& message);

std::string isoTime(Millis t);                  // 2026-01-02T03:04:05.678Z
std::optional<Millis> parseIsoTime(std::string_view s);
json isoOrNull(Millis t);                       // null for 0
inline json optJson(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }

// Cryptographically random hex text; 32 bytes give a 256-bit session token.
std::string randomHex(std::size_t bytes);
std::string sha256Hex(std::string_view data);

// -1, 0, 1; parts missing count as 0, anything non-numeric compares as 0.
int compareVersions(std::string_view a, std::string_view b);

std::string urlDecode(std::string_view s, bool plusIsSpace);
std::string urlEncode(std::string_view s);
std::map<std::string, std::string> parseQuery(std::string_view q);  // also used for form bodies
std::string htmlEscape(std::string_view s);
std::string trim(std::string_view s);
std::string lower(std::string_view s);
std::size_t utf16Length(std::string_view utf8);  // lengths as the browser counts them
// Names people pick (in-game names, team names): refused when they hold control or format
// characters (invisible, or turning the text's direction) or are not UTF-8 at all; compared
// by nameKey, so names that differ only by such characters or by case are one name.
bool showableName(std::string_view utf8);
std::string nameKey(std::string_view utf8);

// A budget of actions that refills at perSecond up to burst, counted on whichever clock the
// caller reads (in seconds); take() spends one when one is left.
struct Allowance {
  double tokens;
  double at;
  bool take(double now, double burst, double perSecond) {
    tokens = std::min(burst, tokens + (now - at) * perSecond);
    at = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

// Field readers for request bodies: a wrong type is a 400 naming the field.
const json& requireObject(const json& body);
std::string reqString(const json& body, const char* field, std::size_t minLen, std::size_t maxLen);
std::optional<std::string> optString(const json& body, const char* field, std::size_t maxLen);
bool reqBool(const json& body, const char* field);
std::int64_t reqInt(const json& body, const char* field, std::int64_t lo, std::int64_t hi);

}  // namespace mv
