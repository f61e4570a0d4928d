#pragma once
// The console's fixed tables and the small text rules its panels share.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mv::moderation {

// How a moderation event shows in a player's record: a label in a palette colour. A type that
// is not in the table shows its raw text in the muted colour.
struct EventLabel {
  std::string text;
  const char* color;
};
EventLabel moderationEventLabel(std::string_view eventType);

struct SuspensionDuration {
  const char* label;
  int hours;
};
inline constexpr std::array<SuspensionDuration, 6> SuspensionDurations = {{
    {"1 hour", 1}, {"24 hours", 24}, {"3 days", 72}, {"1 week", 168}, {"30 days", 720}, {"1 year", 8760}}};

// "5h left" under 48 hours, else "3d left" (both rounded, halves up); "expired" when the time
// has passed or cannot be read.
std::string formatTimeLeft(std::string_view dateTime, int64_t nowMs);
// Whether a date-time lies in the future; absent or unreadable ones do not.
bool inFuture(const std::optional<std::string>& dateTime, int64_t nowMs);

// A date-time as the local date and time ("2026-12-15 23:14"); unreadable text as it came.
std::string localDateTime(std::string_view dateTime);

// The first max characters (code points) of a UTF-8 text.
std::string cutToChars(std::string_view text, size_t max);

// A whole number other than 0 from what the rating field kept ("-25"); none otherwise.
std::optional<int> ratingDelta(std::string_view text);

}  // namespace mv::moderation
