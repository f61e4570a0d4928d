#pragma once
// Reading the service's JSON without trusting its shapes: a field of the wrong type reads as
// absent, and nothing here throws.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace mv::json {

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

// Text that is present and not empty; an empty note is no note.
inline std::optional<std::string> nonEmptyText(const Json& j, const char* key) {
  auto t = text(j, key);
  if (t && t->empty()) return std::nullopt;
  return t;
}

// read(item) for each object of a list, in order; anything else in it, or a value that is no
// list, gives nothing.
template <class F>
auto objectsOf(const Json& list, F read) {
  std::vector<decltype(read(list))> out;
  if (list.is_array())
    for (const Json& item : list)
      if (item.is_object()) out.push_back(read(item));
  return out;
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

}  // namespace mv::json
