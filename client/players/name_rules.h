#pragma once
// The limits of what a player types on the profile: the in-game name and the report text.
// Lengths count UTF-16 code units, as the web view counts text.
#include <cstddef>
#include <string>
#include <string_view>

namespace mv::players {

inline constexpr size_t kNameMin = 2, kNameMax = 16;
inline constexpr size_t kReportMin = 3, kReportMax = 500;

// Length in UTF-16 code units.
size_t unitLength(std::string_view text);
// The longest start of text that fits in max units, never splitting a character.
std::string cutToUnits(std::string_view text, size_t max);
// After trimming, 2 to 16 units; nothing else is checked.
bool validInGameName(std::string_view draft);
// "2–16 characters": the limits, for hints.
std::string nameLimitsText();

}  // namespace mv::players

#include "platform/function.h"

#include "session/action.h"
#include "ui/node.h"

namespace mv::session {
struct RootContext;
}

namespace mv::players {

// The in-game name field of the editor and the prompt: focused when it appears, cut to 16
// units as typed or pasted; Enter and Escape go to the handlers (Escape only when given).
ui::Node inGameNameField(const std::string& draft, const std::string& gameName,
                         mv::Function<void(std::string)> onDraft, mv::Function<void()> onEnter,
                         mv::Function<void()> onEscape = nullptr);

// Saves the trimmed draft as the signed-in player's in-game name through the root's services,
// as the action given; a failure is toasted. onSaved runs after a success, once no longer busy.
void sendInGameName(session::Action& action, ui::Scope& scope, session::RootContext* root, const std::string& draft,
                    mv::Function<void()> onSaved);

}  // namespace mv::players
