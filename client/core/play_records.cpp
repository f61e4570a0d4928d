#include "core/play_records.h"

#include "core/json_read.h"

namespace mv {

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

}  // namespace mv
