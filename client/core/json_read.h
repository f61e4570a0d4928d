#pragma once
// Reading the service's JSON without trusting its shapes: a field of the wrong type reads as
// absent, and nothing here throws.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace mv::json {

using Json = nlohmann::json;

// The member, or null when j is not an object or has no such member.
inline const Json& field(const Json& j, const char* key) {
  static const Json kNull;
  if (!j.is_object()) return kNull;
  auto it = j.find(key);
  return it == j.end() ? kNull : *it;
}

inline std::optional<std::string> text(const Json& j, const char* key) {
  const Json& v = field(j, key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

inline std::optional<double> number(const Json& j, const char* key) {
  const Json& v = field(j, key);
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// A whole number; fractions and values beyond 64 bits read as absent.
inline std::optional<int64_t> integer(const Json& j, const char* key) {
  const Json& v = field(j, key);
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) return int64_t(d);
  }
  return std::nullopt;
}

inline std::optional<bool> boolean(const Json& j, const char* key) {
  const Json& v = field(j, key);
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

// JSON text of any value; invalid UTF-8 in strings is replaced instead of throwing.
inline std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Parses text, giving null for anything that is not JSON.
inline Json parseOrNull(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  return j.is_discarded() ? Json() : j;
}

}  // namespace mv::json
