/*
 * Measures, cuts and checks in-game names, builds the text field for them and sends the result to
 * the service. The field cuts raw input to the maximum before the caller's draft handler sees it.
 * Trimming and the minimum wait until sending, which checks the draft again and quietly does
 * nothing when it fails.
 */
#include "players/name_rules.h"

#include <algorithm>

#include "core/strings.h"
#include "core/text.h"

namespace mv::players {

namespace {
// Bytes of the UTF-8 sequence that starts with c (1 for a stray byte, as a decoder replaces it).
size_t sequenceLength(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  // Bytes from 0xF8 up also land here and count as one stray byte.
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}
}  // namespace

size_t unitLength(std::string_view text) { return toUtf16(text).size(); }

std::string cutToUnits(std::string_view text, size_t max) {
  size_t units = 0, i = 0;
  while (i < text.size()) {
    // A sequence cut short by the end of text is clamped, so i cannot run past the end.
    size_t len = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    size_t need = toUtf16(text.substr(i, len)).size();
    // With max 2, an "a" followed by a two-unit emoji stops here, as 1 + 2 > 2, and only "a" is
    // returned.
    if (units + need > max) break;
    units += need;
    i += len;
  }
  return std::string(text.substr(0, i));
}

bool validInGameName(std::string_view draft) {
  size_t n = unitLength(trim(draft));
  return n >= kNameMin && n <= kNameMax;
}

std::string nameLimitsText() {
  return localize("{min}–{max} characters", {{"min", kNameMin}, {"max", kNameMax}});
}

}  // namespace mv::players

#include "net/api_error.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::players {

ui::Node inGameNameField(const std::string& draft, const std::string& gameName,
                         mv::Function<void(std::string)> onDraft, mv::Function<void()> onEnter,
                         mv::Function<void()> onEscape) {
  return widgets::TextInput()
      .value(draft)
      .autofocus()
      .label(localize("In-game name"))
      .placeholder(localize("Your name in {game}", {{"game", gameName}}))
      .attr("maxlength", std::to_string(kNameMax))
      .onInput([onDraft](const std::string& v) { onDraft(cutToUnits(v, kNameMax)); })
      .onKeyDown([onEnter, onEscape](ui::Event& e) {
        if (e.key == "Enter") {
          e.preventDefault();
          onEnter();
        } else if (e.key == "Escape" && onEscape) {
          // Without a handler Escape travels on to whatever encloses the field; with one it must
          // not act there too.
          e.stopPropagation();
          onEscape();
        }
      });
}

void sendInGameName(session::Action& action, ui::Scope& scope, session::RootContext* ctx, const std::string& draft,
                    mv::Function<void()> onSaved) {
  if (!ctx || !ctx->services || !validInGameName(draft)) return;
  // The trimmed name is captured by value, so the call does not lean on the caller's draft.
  action.runIfIdle(scope, [ctx, name = trim(draft)] { return ctx->services->api.setInGameName(name); },
                   {.failure = "Could not save that name", .after = std::move(onSaved)});
}

}  // namespace mv::players
