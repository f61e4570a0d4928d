#pragma once
// Small pieces the play screens share: upper-cased ids, short match ids, the player record
// handed to the profile and the countdown in whole seconds.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "platform/function.h"
#include "platform/json.h"
#include "ui/node.h"

namespace mv::play {

inline constexpr int64_t kDangerSeconds = 5;

std::string upper(std::string text);
// The last five characters of a match id.
std::string shortId(const std::string& matchId);
// Whole seconds to a deadline, rounded up; below zero once it has passed.
int64_t secondsUntil(int64_t deadlineMs, int64_t nowMs);
// The party as the panel shows it: a user the service reports in no party is a party of one,
// its leader.
std::vector<PartyMember> partyOfAtLeastOne(const std::vector<PartyMember>& party, const SelfPlayer& me);
// How many are in the user's party: never fewer than the user.
int64_t partyCount(const std::vector<PartyMember>& party);
// What the profile is opened with for a party member.
Json playerJson(const PartyMember& member);
// Text in the monospace face.
ui::Node mono(std::string text);
// A looked-up sentence as children, with its named parts as elements of their own, where the
// translation puts them: sentence("Search radius {radius}", {{"radius", [&] { return mono(r); }}}).
using SentenceParts = std::map<std::string, mv::Function<ui::Node()>>;
std::vector<ui::Node> sentence(std::string_view text, const SentenceParts& parts);

}  // namespace mv::play
