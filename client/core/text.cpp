#include "core/text.h"

#include <algorithm>
#include <memory>

#include "core/strings.h"
#include "platform/number_text.h"

namespace mv {

TextArg::TextArg(double d) : text(numberText(d)) {}

namespace {

struct LanguageState {
  TranslationTable table;
  std::string current = "en";
  std::vector<std::shared_ptr<mv::Function<void()>>> listeners;
};

LanguageState& state() {
  static LanguageState s;
  return s;
}

std::string primarySubtag(std::string_view tag) { return toLowerAscii(tag.substr(0, tag.find('-'))); }

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// a / b rounded to the nearest integer, halves upwards (b > 0).
int64_t roundedQuotient(int64_t a, int64_t b) {
  int64_t n = 2 * a + b, d = 2 * b;
  int64_t q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
  return q;
}

}  // namespace

std::vector<std::string> availableLanguages(const TranslationTable& table) {
  std::vector<std::string> out{"en"};
  for (auto& [code, _] : table)
    if (toLowerAscii(code) != "en") out.push_back(code);
  return out;
}

std::string chooseLanguage(const std::vector<std::string>& candidates, const std::vector<std::string>& available) {
  for (auto& raw : candidates) {
    if (raw.empty()) continue;
    std::string tag = toLowerAscii(raw);
    for (auto& code : available)
      if (toLowerAscii(code) == tag) return code;
    std::string primary = primarySubtag(tag);
    for (auto& code : available)
      if (primarySubtag(code) == primary) return code;
  }
  return "en";
}

std::string startLanguage(KeyValueStorage& storage, const PageServices& page, const TranslationTable& table) {
  std::vector<std::string> candidates;
  if (auto stored = storage.get("mv.locale"); stored && !stored->empty()) candidates.push_back(*stored);
  for (auto& tag : page.preferredLanguages())
    if (!tag.empty()) candidates.push_back(tag);
  auto& s = state();
  s.table = table;
  std::string chosen = chooseLanguage(candidates, availableLanguages(table));
  if (chosen != s.current) {
    s.current = chosen;
    auto listeners = s.listeners;
    for (auto& l : listeners) (*l)();
  }
  return chosen;
}

std::string currentLanguage() { return state().current; }

Unsubscribe onLanguageChange(mv::Function<void()> listener) {
  auto entry = std::make_shared<mv::Function<void()>>(std::move(listener));
  state().listeners.push_back(entry);
  return [weak = std::weak_ptr(entry)] {
    if (auto e = weak.lock()) std::erase(state().listeners, e);
  };
}

namespace {

// The characters that change the direction of what follows them (marks, embeddings,
// overrides, isolates), counted in UTF-8 text.
struct DirectionMarks {
  int any = 0, isolateStarts = 0, isolateEnds = 0;
};

DirectionMarks directionMarks(std::string_view text) {
  DirectionMarks m;
  auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned a = at(i), b = at(i + 1), c = at(i + 2);
    if (a == 0xD8 && b == 0x9C) ++m.any;  // U+061C
    if (a != 0xE2) continue;
    if (b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE))) ++m.any;  // U+200E/F, U+202A-E
    if (b == 0x81 && c >= 0xA6 && c <= 0xA9) {                                      // U+2066-9
      ++m.any;
      ++(c == 0xA9 ? m.isolateEnds : m.isolateStarts);
    }
  }
  return m;
}

}  // namespace

// Inside an isolate that the text's own isolate ends cannot close early, closed after it
// whatever it left open (an unmatched end does nothing).
std::string isolated(const std::string& text) {
  const auto m = directionMarks(text);
  if (!m.any) return text;
  std::string out;
  for (int i = 0; i <= m.isolateEnds; ++i) out += "\u2068";
  out += text;
  for (int i = 0; i <= m.isolateEnds + m.isolateStarts; ++i) out += "\u2069";
  return out;
}

namespace {

// Writes text to out with the placeholders that have values filled in. At one without a value,
// hole(name) says whether it took it (out then holds what came before); if not, it stays as
// written. The values are not read again, so a value cannot bring in a placeholder.
template <class Hole>
void fillInto(std::string_view text, const TextParams& params, std::string& out, Hole&& hole) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      size_t j = i + 1;
      while (j < text.size() && isNameChar(text[j])) ++j;
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        const std::string name(text.substr(i + 1, j - i - 1));
        if (auto it = params.find(name); it != params.end()) {
          // A value that turns the direction (a player's name or words, most often) is kept
          // to itself, so the rest of the sentence reads as written.
          out += isolated(it->second.text);
          i = j + 1;
          continue;
        }
        if (hole(name)) {
          i = j + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
}

// The translation of text in the current language, or text itself.
std::string_view lookUp(std::string_view text) {
  auto& s = state();
  for (auto& [code, entries] : s.table) {
    if (code != s.current) continue;
    if (auto it = entries.find(std::string(text)); it != entries.end()) return it->second;
    break;
  }
  return text;
}

}  // namespace

std::string fillPlaceholders(std::string_view text, const TextParams& params) {
  if (params.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  fillInto(text, params, out, [](const std::string&) { return false; });
  return out;
}

std::string localize(std::string_view text) noexcept { return std::string(lookUp(text)); }
std::string localize(std::string_view text, const TextParams& params) { return fillPlaceholders(lookUp(text), params); }

std::vector<SentencePiece> localizePieces(std::string_view text, const TextParams& params) {
  std::vector<SentencePiece> pieces;
  std::string run;
  fillInto(lookUp(text), params, run, [&](const std::string& name) {
    if (!run.empty()) pieces.push_back({std::exchange(run, {})});
    pieces.push_back({name, true});
    return true;
  });
  if (!run.empty()) pieces.push_back({std::move(run)});
  return pieces;
}

std::string pluralize(std::string_view singular, std::string_view plural, double count, TextParams params) {
  params.insert_or_assign("count", TextArg(count));
  return localize(count == 1 ? singular : plural, params);
}

std::string errorText(const std::optional<FailureInfo>& failure, std::string_view fallback) {
  if (failure) {
    if (failure->code) {
      std::string key = "error." + *failure->code;
      std::string text = localize(key, failure->params);
      if (text != key) return text;
    }
    if (!failure->message.empty()) return localize(failure->message);
  }
  return localize(fallback);
}

std::string zeroPadded(int64_t n, int width) {
  std::string digits = std::to_string(n < 0 ? 0 - uint64_t(n) : uint64_t(n));
  if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

std::string formatClock(int64_t seconds) {
  int64_t minutes = seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
  int64_t rest = std::max<int64_t>(0, seconds - minutes * 60);
  return std::to_string(minutes) + ":" + zeroPadded(rest, 2);
}

std::string formatAgo(int64_t timeMs, int64_t nowMs) {
  int64_t minutes = roundedQuotient(nowMs - timeMs, 60000);
  if (minutes < 1) return "just now";
  if (minutes < 60) return std::to_string(minutes) + "m ago";
  int64_t hours = roundedQuotient(minutes, 60);
  if (hours < 24) return std::to_string(hours) + "h ago";
  return std::to_string(roundedQuotient(hours, 24)) + "d ago";
}

}  // namespace mv
