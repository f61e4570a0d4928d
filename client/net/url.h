#pragma once
// Building service addresses from values that come from outside.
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

}  // namespace mv
