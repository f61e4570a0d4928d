#pragma once
// The active match's id, kept in the web view's storage. The service's session answer names no
// active match, so a reload, a crashed page or a second window finds its room again from this.
#include <optional>
#include <string>

#include "core/records.h"
#include "platform/ports.h"

namespace mv::app {

inline constexpr const char* kKeptMatchKey = "mv.activeMatch";

// None when nothing is kept, the store is unreadable, or what it holds is no match id.
std::optional<std::string> keptMatchId(KeyValueStorage& storage);
void keepMatchId(KeyValueStorage& storage, const std::string& id);
void forgetMatchId(KeyValueStorage& storage);

// A match the user is still playing: accepted and not yet resolved or cancelled, with the user
// on one of its rosters.
bool stillPlaying(const MatchRecord& match, const std::string& userId);

}  // namespace mv::app
