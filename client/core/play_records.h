#pragma once
// The match events the service pushes to the accept dialog and the match room, and chat lines,
// read once as they arrive. Building one never throws; a field of the wrong shape reads as absent.
#include <cstdint>
#include <optional>
#include <string>

#include "core/match_records.h"
#include "platform/json.h"

namespace mv {

struct MatchEvent {
  std::string type;
  std::optional<std::string> matchId;  // none: the event names no match
  std::optional<int64_t> accepted;     // "match.accept.progress": how many have accepted
  std::string state;                   // "match.state"
  std::optional<VetoState> veto;       // "match.veto"
  std::string code;                    // "match.lobby": the invite code, empty until posted
  std::optional<std::string> hostId;   // "match.lobby"
  Winner result = Winner::None;        // "match.resolved", with the user's tiers
  std::optional<std::string> tierBefore, tierAfter;
  int64_t placementsRemaining = 0;
  bool operator==(const MatchEvent&) const = default;
};

MatchEvent toMatchEvent(const Json& event);

// One chat line, as a channel's history lists it and "chat.message" carries it.
struct ChatMessage {
  std::string id, userId, discordName;
  std::optional<std::string> inGameName, avatarUrl;
  bool isGameMaster = false;
  std::string ts;
  std::string text;
  bool operator==(const ChatMessage&) const = default;
};

// None when the entry is not an object.
std::optional<ChatMessage> toChatMessage(const Json& message);

}  // namespace mv
