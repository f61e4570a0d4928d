#pragma once
// Building service addresses from values that come from outside.
#include <optional>
#include <string>
#include <string_view>

namespace mv {

// One RFC 3986 path segment: every byte outside the segment's own characters is
// percent-encoded, so "/", "?", "#" and "%" cannot leave the segment, while ordinary ids and
// a chat channel's colons stay byte-for-byte.
std::string encodePathSegment(std::string_view value);

// The web's encodeURIComponent: everything but letters, digits and -_.!~*'() is encoded.
std::string encodeComponent(std::string_view value);

// True when a path (before its query) holds a "." or ".." segment, plain or percent-encoded,
// which a URL parser would resolve into another path.
bool hasDotSegment(std::string_view path);

// The value of a query parameter of an address, decoded; none when absent.
std::optional<std::string> queryParam(std::string_view url, std::string_view name);
// The address without that parameter (every occurrence); the fragment stays.
std::string withoutQueryParam(std::string_view url, std::string_view name);
// The address with the parameter set to value (replacing any occurrence).
std::string withQueryParam(std::string_view url, std::string_view name, std::string_view value);

}  // namespace mv
