/*
 * Turns JSON answers into plain record structs, field by field. Lists go through json::objectsOf
 * with a small converter, and members, applicants and lineup players all start from toRosterPlayer
 * before their own fields are added. Identifying texts such as id and name fall back to an empty
 * string, while optional ones stay unset, so a caller can tell absence from a value. The functions
 * share no state and may be called in any order.
 */
#include "core/team_records.h"

#include "core/json_read.h"
#include "core/records.h"

namespace mv {

namespace {

ScrimListing toScrimListing(const Json& l) {
  ScrimListing s;
  s.id = json::text(l, "id").value_or("");
  s.tag = json::text(l, "tag").value_or("");
  s.name = json::text(l, "name").value_or("");
  s.region = json::text(l, "region").value_or("");
  s.mapId = json::text(l, "mapId");
  s.postedAt = json::text(l, "postedAt");
  s.note = json::text(l, "note");
  s.tier = json::text(l, "tier");
  s.requested = json::boolean(l, "requested").value_or(false);
  return s;
}

}  // namespace

size_t Team::starters() const {
  size_t n = 0;
  // A bool adds as 0 or 1, so this counts the members marked as starters; an empty team gives 0.
  for (const TeamMember& m : members) n += m.isStarter;
  return n;
}

std::optional<Team> toTeam(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Team t;
  t.id = json::text(j, "id").value_or("");
  t.tag = json::text(j, "tag").value_or("");
  t.name = json::text(j, "name").value_or("");
  t.region = json::text(j, "region").value_or("");
  t.members = json::objectsOf(json::field(j, "members"), [](const Json& m) {
    // Fills the RosterPlayer base only; the derived fields keep their defaults until set below.
    TeamMember member{toRosterPlayer(m)};
    member.isStarter = json::boolean(m, "isStarter").value_or(false);
    member.role = json::text(m, "role").value_or("member");
    return member;
  });
  t.note = json::nonEmptyText(j, "note");
  t.applicationsOpen = json::boolean(j, "applicationsOpen").value_or(false);
  return t;
}

MyTeamState toMyTeamState(const Json& answer) {
  MyTeamState s;
  s.team = toTeam(json::field(answer, "team"));
  // Without a team the role stays empty, whatever the answer says, so captain() and manager() are
  // both false.
  if (s.team) s.role = json::text(answer, "role").value_or("");
  s.applications = json::objectsOf(json::field(answer, "applications"), [](const Json& a) {
    TeamApplication app{toRosterPlayer(a)};
    app.id = json::text(a, "id").value_or("");
    app.note = json::nonEmptyText(a, "note");
    return app;
  });
  const Json& mine = json::field(answer, "myApplication");
  // An application without a readable teamId gives an empty string rather than none, so it still
  // shows as pending.
  if (mine.is_object()) s.myApplicationTeamId = json::text(mine, "teamId").value_or("");
  return s;
}

std::vector<TeamListing> toTeamListings(const Json& answer) {
  return json::objectsOf(json::field(answer, "teams"), [](const Json& t) {
    TeamListing l;
    l.id = json::text(t, "id").value_or("");
    l.tag = json::text(t, "tag").value_or("");
    l.name = json::text(t, "name").value_or("");
    l.region = json::text(t, "region").value_or("");
    l.memberCount = json::integer(t, "memberCount").value_or(0);
    l.tier = json::text(t, "tier");
    l.applicationsOpen = json::boolean(t, "applicationsOpen").value_or(false);
    return l;
  });
}

ScrimBoardState toScrimBoardState(const Json& answer) {
  ScrimBoardState s;
  s.listings = json::objectsOf(json::field(answer, "listings"), toScrimListing);
  const Json& mine = json::field(answer, "myListing");
  if (mine.is_object()) s.myListing = toScrimListing(mine);
  s.incoming = json::objectsOf(json::field(answer, "incoming"), [](const Json& r) {
    // Filled by position, in the order ScrimRequest declares its fields; id, tag and name are all
    // strings, so swapping two would still compile.
    return ScrimRequest{json::text(r, "id").value_or(""), json::text(r, "tag").value_or(""),
                        json::text(r, "name").value_or(""), json::text(r, "tier")};
  });
  return s;
}

std::optional<PendingLineup> toPendingLineup(const Json& board) {
  const Json& l = json::field(board, "pendingLineup");
  if (!l.is_object()) return std::nullopt;
  PendingLineup p;
  p.requestId = json::text(l, "requestId").value_or("");
  p.opponentTag = json::text(l, "opponentTag").value_or("");
  p.roster = json::objectsOf(json::field(l, "roster"), [](const Json& m) {
    LineupPlayer player{toRosterPlayer(m)};
    player.isStarter = json::boolean(m, "isStarter").value_or(false);
    return player;
  });
  // Without a deadline text the field stays none, and the rest of the lineup is still returned.
  if (auto deadline = json::text(l, "confirmDeadline")) p.confirmDeadline = parseDateTime(*deadline);
  return p;
}

}  // namespace mv
