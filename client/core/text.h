#pragma once
// Localisation and the text helpers every screen uses: lookup with named placeholders,
// plurals, the line shown for a failure, and the clock and relative-time formats.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/function.h"
#include "platform/ports.h"

namespace mv {

// A placeholder's value, shown as text; numbers in plain decimal.
struct TextArg {
  std::string text;
  TextArg(std::string s) : text(std::move(s)) {}
  TextArg(const char* s) : text(s) {}
  TextArg(std::string_view s) : text(s) {}
  template <class N>
    requires(std::is_integral_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>)
  TextArg(N n) : text(std::to_string(n)) {}
  TextArg(double d);
};
using TextParams = std::map<std::string, TextArg>;

// English text, exactly as the screens write it, to its translation.
using LanguageTable = std::map<std::string, std::string>;
// Language code to its table, in table order.
using TranslationTable = std::vector<std::pair<std::string, LanguageTable>>;

// The translations of this build: none yet, so every lookup gives its English text.
inline const TranslationTable Translations{};

// "en" first, then the table's languages in table order.
std::vector<std::string> availableLanguages(const TranslationTable& table = Translations);

// The first candidate tag that names an available code, exactly or by its primary subtag;
// "en" when none does.
std::string chooseLanguage(const std::vector<std::string>& candidates, const std::vector<std::string>& available);

// Chooses the language once at start from the stored "mv.locale" and the page's preferred
// languages, and makes table the one lookups use. Tells the language listeners when the
// choice differs from the language before.
std::string startLanguage(KeyValueStorage& storage, const PageServices& page,
                          const TranslationTable& table = Translations);

std::string currentLanguage();
Unsubscribe onLanguageChange(mv::Function<void()> listener);

std::string fillPlaceholders(std::string_view text, const TextParams& params = {});
// A sentence with some parts set apart (a number in the monospace face, words in bold): the
// looked-up text cut at the placeholders that have no value here, the others filled in. A piece
// is text, or the name of such a placeholder.
struct SentencePiece {
  std::string text;
  bool placeholder = false;
  bool operator==(const SentencePiece&) const = default;
};
std::vector<SentencePiece> localizePieces(std::string_view text, const TextParams& params = {});
// Text that holds characters turning the direction (a player's name or words), wrapped in an
// isolate so that it cannot reorder what is shown around it; other text as it is.
std::string isolated(const std::string& text);
// Most calls have no parameters: that form spares each call site an empty parameter list.
std::string localize(std::string_view text) noexcept;
std::string localize(std::string_view text, const TextParams& params);
std::string pluralize(std::string_view singular, std::string_view plural, double count, TextParams params = {});

// What errorText needs to know of a failure.
struct FailureInfo {
  std::optional<std::string> code;
  std::string message;
  TextParams params;
};
inline constexpr std::string_view kDefaultFailureText = "That did not work";
std::string errorText(const std::optional<FailureInfo>& failure, std::string_view fallback = kDefaultFailureText);

// n in decimal with zeros in front up to width digits ("07"); a minus sign goes first.
std::string zeroPadded(int64_t n, int width);
// m:ss of whole seconds.
std::string formatClock(int64_t seconds);
// "just now", "5m ago", "3h ago", "2d ago" of a time in ms since the epoch, seen at nowMs.
std::string formatAgo(int64_t timeMs, int64_t nowMs);
inline std::string formatAgo(int64_t timeMs, const Clock& clock) { return formatAgo(timeMs, clock.nowMs()); }

}  // namespace mv
