/*
 * Turns raw values into what the play screens show or pass on: short ids, whole seconds, a party
 * that is never empty, player records and translated sentences with elements inside. The functions
 * keep no state.
 */
#include "play/play_view.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"

namespace mv::play {

using namespace ui;


std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The length test guards the subtraction, which would wrap for a shorter id. "match-abcde" gives
// "abcde".
std::string shortId(const std::string& id) { return id.size() <= 5 ? id : id.substr(id.size() - 5); }

int64_t secondsUntil(int64_t deadlineMs, int64_t nowMs) {
  int64_t left = deadlineMs - nowMs;
  // Adding 999 rounds up: 1 ms left gives 1 and 1001 ms gives 2. Past the deadline it rounds
  // toward zero, so 999 ms late is still 0 and 1000 ms late is -1.
  return left > 0 ? (left + 999) / 1000 : -((-left) / 1000);
}

std::vector<PartyMember> partyOfAtLeastOne(const std::vector<PartyMember>& party, const SelfPlayer& me) {
  if (!party.empty()) return party;
  PartyMember self;
  self.id = me.id;
  self.discordName = me.discordName;
  self.avatarUrl = me.avatarUrl;
  self.inGameName = me.inGameName;
  self.avatarColor = me.avatarColor;
  self.isGameMaster = me.isGameMaster;
  self.isLeader = true;
  self.tier = me.tier;
  self.placementsRemaining = me.placementsRemaining.value_or(0);
  self.wins = me.wins.value_or(0);
  self.losses = me.losses.value_or(0);
  return {self};
}

int64_t partyCount(const std::vector<PartyMember>& party) { return std::max<int64_t>(1, static_cast<int64_t>(party.size())); }

Json playerJson(const PartyMember& m) {
  Json j{{"id", m.id},
          {"userId", m.id},
          {"discordName", m.discordName},
          {"avatarColor", m.avatarColor},
          {"isGameMaster", m.isGameMaster},
          {"placementsRemaining", m.placementsRemaining}};
  // A missing value is written as an explicit null, so the key is present either way.
  j["inGameName"] = m.inGameName ? Json(*m.inGameName) : Json();
  j["avatarUrl"] = m.avatarUrl ? Json(*m.avatarUrl) : Json();
  j["tier"] = m.tier ? Json(*m.tier) : Json();
  return j;
}

Node mono(std::string content) { return span(std::move(content)).cls("mv-mono"); }

std::vector<Node> sentence(std::string_view text, const SentenceParts& parts) {
  std::vector<Node> out;
  // Pieces come in the translation's order, and a part's function is called where its placeholder
  // stands.
  for (auto& piece : localizePieces(text)) {
    if (!piece.placeholder) {
      out.push_back(ui::text(std::move(piece.text)));
    } else if (auto part = parts.find(piece.text); part != parts.end()) {
      out.push_back(part->second());
    } else {
      out.push_back(ui::text("{" + piece.text + "}"));  // not a part: shown as written
    }
  }
  return out;
}

}  // namespace mv::play
