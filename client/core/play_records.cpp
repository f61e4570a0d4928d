/*
 * Converts pushed match events and chat lines into flat records, borrowing the veto and winner
 * readers of the match records. An event is always built, with defaults for whatever it lacks,
 * whereas a chat line that is no object yields none.
 */
#include "core/play_records.h"

#include "core/json_read.h"

namespace mv {

// No field is tied to the event's type: all are read for every event, so a caller must look at
// type to know which ones mean something.
MatchEvent toMatchEvent(const Json& e) {
  MatchEvent m;
  m.type = json::text(e, "type").value_or("");
  m.matchId = json::text(e, "matchId");
  m.accepted = json::integer(e, "accepted");
  m.state = json::text(e, "state").value_or("");
  m.veto = toVetoState(json::field(e, "veto"));
  m.code = json::text(e, "code").value_or("");
  m.hostId = json::text(e, "hostId");
  m.result = toWinner(json::text(e, "result"));
  m.tierBefore = json::text(e, "tierBefore");
  m.tierAfter = json::text(e, "tierAfter");
  m.placementsRemaining = json::integer(e, "placementsRemaining").value_or(0);
  return m;
}

std::optional<ChatMessage> toChatMessage(const Json& m) {
  if (!m.is_object()) return std::nullopt;
  ChatMessage c;
  c.id = json::text(m, "id").value_or("");
  c.userId = json::text(m, "userId").value_or("");
  c.discordName = json::text(m, "discordName").value_or("");
  c.inGameName = json::text(m, "inGameName");
  c.avatarUrl = json::text(m, "avatarUrl");
  c.isGameMaster = json::boolean(m, "isGameMaster").value_or(false);
  c.ts = json::text(m, "ts").value_or("");
  c.text = json::text(m, "text").value_or("");
  return c;
}

}  // namespace mv
