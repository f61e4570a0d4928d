/*
 * Turns raw moderation data into the short texts and checks that the console's panels use: event
 * types into coloured labels, date-times into time left or local time, typed text into a cut
 * reason or a rating change. The functions keep no state between calls, and those that depend on
 * the current time take it as an argument. Input that cannot be read gives a fallback value
 * instead of an error.
 */
#include "moderation/moderation_rules.h"

#include <ctime>

#include "core/palette.h"
#include "core/records.h"
#include "core/text.h"

namespace mv::moderation {

EventLabel moderationEventLabel(std::string_view eventType) {
  struct Row {
    std::string_view type;
    const char* label;
    const char* color;
  };
  static const Row rows[] = {
      {"user.suspended", "suspended", palette::danger},
      {"user.reinstated", "reinstated", palette::ok},
      {"cooldown.cleared", "cooldown lifted", palette::captain},
      {"ingamename.cleared", "name cleared", palette::muted},
      {"rating.adjusted", "rating corrected", palette::accent},
      {"match.voided", "match voided", palette::captain},
      {"team.renamed", "team renamed", palette::muted},
      {"queue.removed", "queue ticket removed", palette::muted},
  };
  for (const Row& r : rows)
    if (r.type == eventType) return {localize(r.label), r.color};
  return {std::string(eventType), palette::muted};
}

namespace {
// a / b to the nearest integer, halves upwards (a >= 0, b > 0).
int64_t roundHalfUp(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }
}  // namespace

std::string formatTimeLeft(std::string_view dateTime, int64_t nowMs) {
  auto at = parseDateTime(dateTime);
  if (!at || *at <= nowMs) return "expired";
  // Days are rounded from the already rounded hours, not from the milliseconds: 59.5 hours become
  // 60, then (2 * 60 + 24) / 48 gives 3 days.
  int64_t hours = roundHalfUp(*at - nowMs, 3600000);
  if (hours < 48) return std::to_string(hours) + "h left";
  return std::to_string(roundHalfUp(hours, 24)) + "d left";
}

bool inFuture(const std::optional<std::string>& dateTime, int64_t nowMs) {
  if (!dateTime) return false;
  auto at = parseDateTime(*dateTime);
  return at && *at > nowMs;
}

std::string localDateTime(std::string_view dateTime) {
  auto at = parseDateTime(dateTime);
  if (!at) return std::string(dateTime);
  // Integer division truncates towards zero, so a time before 1970 with a part of a second needs
  // one more step down: -1500 ms gives -1 - 1 = -2, while -1000 ms stays at -1.
  std::time_t seconds = static_cast<std::time_t>(*at / 1000 - (*at % 1000 < 0 ? 1 : 0));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::string(dateTime);
  return zeroPadded(local.tm_year + 1900, 4) + "-" + zeroPadded(local.tm_mon + 1, 2) + "-" + zeroPadded(local.tm_mday, 2) +
         " " + zeroPadded(local.tm_hour, 2) + ":" + zeroPadded(local.tm_min, 2);
}

std::string cutToChars(std::string_view text, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == max) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

std::optional<int> ratingDelta(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so value never passes 10,000,009 and cannot overflow, however long
    // the text is.
    if (value > 1000000) return std::nullopt;
  }
  if (text[0] == '-') value = -value;
  if (value == 0) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace mv::moderation
