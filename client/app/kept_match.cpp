/*
 * Keeps one match id under a single key and judges whether a fetched match can be gone back to. A
 * failing store is never passed on: reading then gives none, and writing or removing has no
 * effect.
 */
#include "app/kept_match.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "widgets/roster.h"

namespace mv::app {

namespace {
// Anything else in the store was not written by us; it never reaches a request.
bool plausibleId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  // Taken as unsigned char because isalnum is undefined for negative values, which a plain char
  // may hold.
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}
}  // namespace

std::optional<std::string> keptMatchId(KeyValueStorage& storage) {
  std::optional<std::string> id;
  try {
    id = storage.get(kKeptMatchKey);
  } catch (...) {
    return std::nullopt;
  }
  if (!id || !plausibleId(*id)) return std::nullopt;
  return id;
}

void keepMatchId(KeyValueStorage& storage, const std::string& id) {
  // The same check as on reading, so nothing is stored that could not be read back.
  if (!plausibleId(id)) return;
  try {
    storage.set(kKeptMatchKey, id);
  } catch (...) {
  }
}

void forgetMatchId(KeyValueStorage& storage) {
  try {
    storage.remove(kKeptMatchKey);
  } catch (...) {
  }
}

bool stillPlaying(const MatchRecord& match, const std::string& userId) {
  static constexpr std::array<std::string_view, 5> kPlaying = {"PARTY_UP", "VETO", "LIVE", "REPORTED", "DISPUTED"};
  // The state is tested first: a "COMPLETED" match is refused even with the user on a roster.
  if (std::find(kPlaying.begin(), kPlaying.end(), match.state) == kPlaying.end()) return false;
  return widgets::inTeam(match.team1, userId) || widgets::inTeam(match.team2, userId);
}

}  // namespace mv::app
