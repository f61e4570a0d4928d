// The Game Masters' console: disputes, accounts, reports, voided matches, team renames, audit log.
#include <algorithm>

#include "world.hpp"

namespace mv {

// Carries out the Game Masters' decisions on matches, accounts, teams and player reports, and
// builds the lists they decide from. The methods that change something read and check their input,
// find the target, refuse a conflicting state through fail, make the change and then write an
// audit entry. fail does not return, so nothing after a refused check runs. requireGameMaster is
// the role check; the methods below do not call it, so it has to come before them. Stored times
// are on the service clock and go out through wallTime.
void World::requireGameMaster(const std::string& uid) const {
  auto p = player(uid);
  if (!p || !p->isGameMaster()) fail(403, "FORBIDDEN", "Only Game Masters can do that");
}

// The in-game name is optional; the Discord name stands in when it is not set.
static std::string shownName(const Player& p) { return p.inGameName.value_or(p.discordName); }

json World::disputes() const {
  // Pointers avoid copying whole matches and stay valid because nothing here changes matches_.
  std::vector<const Match*> open;
  for (auto& [id, m] : matches_)
    if (m.state == "DISPUTED") open.push_back(&m);
  // The longest-open dispute comes first.
  std::sort(open.begin(), open.end(), [](auto a, auto b) { return a->disputeOpenedAt < b->disputeOpenedAt; });
  json out = json::array();
  for (auto m : open) {
    json reports = json::array();
    // Reports are stored under the side number, so the index runs from 1 to 2. A side that has not
    // reported is left out.
    for (int side = 1; side <= 2; ++side) {
      if (m->report[side].empty()) continue;
      auto p = player(m->reportBy[side]);
      // If the reporter can no longer be found, the claim is still listed, only without the
      // player's fields.
      json r = p ? playerFields(*p) : json::object();
      r["reportingTeam"] = side;
      r["claimedWinner"] = m->report[side];
      r["at"] = wallTime(m->reportAt[side]);
      reports.push_back(r);
    }
    // playedAt falls back to the creation time when liveAt is 0, which is the case for a match
    // that never went live.
    out.push_back({{"disputeId", m->disputeId},
                   {"matchId", m->id},
                   {"type", m->type},
                   {"region", m->region},
                   {"openedAt", wallTime(m->disputeOpenedAt)},
                   {"playedAt", wallTime(m->liveAt ? m->liveAt : m->createdAt)},
                   {"reason", "Team 1 reported " + m->report[1] + ", team 2 reported " + m->report[2] + "."},
                   {"reports", reports}});
  }
  return out;
}

// The body is checked before the match is looked up, so a bad winner gives 400 even when the match
// does not exist.
void World::resolveDispute(const std::string& uid, const std::string& matchId, const json& body) {
  auto winner = reqString(body, "winner", 1, 8);
  if (winner != "TEAM1" && winner != "TEAM2") fail(400, "BAD_REQUEST", "`winner` must be TEAM1 or TEAM2");
  auto note = reqString(body, "note", 1, 500);
  auto& m = needMatch(matchId);
  if (m.state != "DISPUTED") fail(409, "NOT_DISPUTED", "This match is not in dispute");
  // The note is stored first, so it is already on the match while completeMatch runs.
  m.resolutionNote = note;
  completeMatch(m, winner);
  // The subject list is empty, so the entry names no player; voidMatch, by contrast, lists
  // everyone in the match.
  audit(uid, {}, "dispute.resolved", {{"matchId", m.id}, {"winner", winner}, {"note", note}});
}

// An empty or blank query lists every player. Otherwise names match on any part, while the user id
// and Discord id must match whole; " U1000 " is trimmed and lowered to "u1000" and finds that id.
json World::findPlayers(const std::string& q) const {
  auto needle = lower(trim(q));
  json users = json::array();
  for (auto& [id, p] : players_) {
    if (!needle.empty()) {
      bool hit = lower(p.discordName).find(needle) != std::string::npos || id == needle || p.discordId == needle ||
                 (p.inGameName && lower(*p.inGameName).find(needle) != std::string::npos);
      if (!hit) continue;
    }
    // A ban or cooldown that has run out may still have its old time stored, so each is compared
    // with now() and shown as null once past.
    users.push_back({{"userId", id},
                     {"discordName", p.discordName},
                     {"discordId", p.discordId},
                     {"inGameName", optJson(p.inGameName)},
                     {"avatarUrl", p.avatarUrl.empty() ? json(nullptr) : json(p.avatarUrl)},
                     {"role", p.role},
                     {"tier", optJson(tierOf(p))},
                     {"rating", p.rating},
                     {"bannedUntil", p.bannedUntil > now() ? json(wallTime(p.bannedUntil)) : json(nullptr)},
                     {"banReason", p.bannedUntil > now() && !p.banReason.empty() ? json(p.banReason) : json(nullptr)},
                     {"queueCooldownUntil", p.cooldownUntil > now() ? json(wallTime(p.cooldownUntil)) : json(nullptr)},
                     {"recentMissedAccepts", p.recentMissedAccepts}});
  }
  return {{"users", users}};
}

// A suspension lapses by itself once its end passes; nothing has to clear bannedUntil for the
// player to leave this list.
json World::suspensions() const {
  json list = json::array();
  for (auto& [id, p] : players_)
    if (p.bannedUntil > now())
      list.push_back({{"userId", id}, {"discordName", p.discordName}, {"inGameName", optJson(p.inGameName)},
                      {"bannedUntil", wallTime(p.bannedUntil)}, {"banReason", p.banReason.empty() ? json(nullptr) : json(p.banReason)}});
  return {{"suspensions", list}};
}

json World::moderationHistory(const std::string& target) const {
  // An unknown player gives 404, so an empty list means a known player with no entries.
  if (!player(target)) fail(404, "NOT_FOUND", "No such player");
  json entries = json::array();
  for (auto& e : modLog_)
    if (std::find(e.subjects.begin(), e.subjects.end(), target) != e.subjects.end())
      entries.push_back({{"id", e.id}, {"eventType", e.eventType}, {"actorName", e.actorName.empty() ? json(nullptr) : json(e.actorName)},
                         {"createdAt", wallTime(e.createdAt)}, {"payload", e.payload}});
  return {{"entries", entries}};
}

json World::suspend(const std::string& uid, const std::string& target, const json& body) {
  // At most 43800 hours, which is five years of 365 days.
  auto hours = reqInt(body, "hours", 1, 24 * 365 * 5);
  auto reason = reqString(body, "reason", 1, 500);
  auto& me = need(uid);
  auto& p = need(target);
  if (target == uid) fail(400, "BAD_REQUEST", "You cannot suspend yourself");
  // Admins cannot be suspended by anyone, and a Game Master only by an admin.
  if (p.role == "admin") fail(403, "FORBIDDEN", "An admin cannot be suspended");
  if (p.role == "game_master" && me.role != "admin") fail(403, "FORBIDDEN", "Only an admin can suspend a Game Master");
  // The end is counted from now and replaces any earlier one, so suspensions do not add up. 24
  // hours are 86400000 ms.
  p.bannedUntil = now() + hours * 3600000;
  p.banReason = reason;
  // Out of everything at once: queue, party, sessions.
  if (!p.ticketId.empty()) removeTicket(p.ticketId, "SUSPENDED");
  if (!p.partyId.empty()) dropFromParty(target);
  // Older entries are switched off before the new one goes in, so a player has at most one active
  // ban. The new entry goes to the front, keeping the latest first.
  for (auto& b : bans_)
    if (b.userId == target) b.active = false;
  bans_.insert(bans_.begin(), BanEntry{newId("ban"), target, reason, shownName(me), now(), static_cast<int>(hours), true});
  audit(uid, {target}, "user.suspended", {{"hours", hours}, {"reason", reason}, {"userId", target}});
  revokeSessions(target);
  // Reuses the console's player fields for the answer. The search may also return others whose
  // names contain this id, so the exact id is picked out below.
  json out = findPlayers(target)["users"];
  for (auto& u : out)
    if (u["userId"] == target) return u;
  return json::object();
}

void World::reinstate(const std::string& uid, const std::string& target, const json& body) {
  auto note = optString(body, "note", 500);
  auto& p = need(target);
  auto& me = need(uid);
  if (p.role == "game_master" && me.role != "admin") fail(403, "FORBIDDEN", "Only an admin can reinstate a Game Master");
  // A suspension that has already run out counts as none and gives 409.
  if (p.bannedUntil <= now()) fail(409, "NOT_SUSPENDED", "That player is not suspended");
  // banReason may stay as it is, because findPlayers shows it only while bannedUntil lies ahead.
  p.bannedUntil = 0;
  for (auto& b : bans_)
    if (b.userId == target) b.active = false;
  audit(uid, {target}, "user.reinstated", {{"note", note ? json(*note) : json("")}, {"userId", target}});
}

void World::clearCooldown(const std::string& uid, const std::string& target) {
  auto& p = need(target);
  // Both are reset: the wait itself and the count of recent misses. The missedAccepts total is
  // left alone.
  p.cooldownUntil = 0;
  p.recentMissedAccepts = 0;
  audit(uid, {target}, "cooldown.cleared", {{"userId", target}});
}

void World::clearInGameName(const std::string& uid, const std::string& target) {
  auto& p = need(target);
  // Copied before the reset, because the audit entry records the name that was removed.
  auto old = p.inGameName;
  p.inGameName.reset();
  audit(uid, {target}, "ingamename.cleared", {{"previous", optJson(old)}, {"userId", target}});
  push(target, {{"type", "notification"}, {"text", "A Game Master cleared your in-game name; please set a new one"}});
}

void World::adjustRating(const std::string& uid, const std::string& target, const json& body) {
  auto delta = reqInt(body, "delta", -1000, 1000);
  if (delta == 0) fail(400, "BAD_REQUEST", "`delta` must not be 0");
  auto reason = reqString(body, "reason", 1, 500);
  auto& p = need(target);
  // The rating stops at 0: 300 with a delta of -500 becomes 0. The audit entry keeps the requested
  // -500 next to the resulting rating.
  p.rating = std::max(0, p.rating + static_cast<int>(delta));
  // The peak can only rise here; lowering a rating leaves it untouched.
  p.peakRating = std::max(p.peakRating, p.rating);
  audit(uid, {target}, "rating.adjusted", {{"delta", delta}, {"reason", reason}, {"rating", p.rating}, {"userId", target}});
}

void World::removeFromQueue(const std::string& uid, const std::string& target) {
  auto& p = need(target);
  // Refusing here keeps the audit log free of removals that changed nothing.
  if (p.ticketId.empty()) fail(409, "NOT_QUEUED", "That player is not in the queue");
  removeTicket(p.ticketId, "REMOVED");
  audit(uid, {target}, "queue.removed", {{"userId", target}});
}

void World::renameTeam(const std::string& uid, const std::string& teamId, const json& body) {
  auto name = reqString(body, "name", 3, 24);
  if (!showableName(name)) fail(400, "BAD_REQUEST", "The name holds characters that cannot be shown");
  auto tag = reqString(body, "tag", 2, 4);
  // Raised to upper case before the check and the comparison, so "ab1" is stored as "AB1". The
  // cast matters because std::toupper is undefined for negative char values.
  for (auto& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (unsigned char c : tag)
    if (!(std::isupper(c) || std::isdigit(c))) fail(400, "BAD_REQUEST", "A tag is 2 to 4 letters or digits");
  auto& t = needTeam(teamId);
  for (auto& [id, other] : teams_) {
    // The team itself is skipped, so it can change its name and keep its tag, or the other way
    // round.
    if (id == teamId) continue;
    if (other.tag == tag) fail(409, "TAG_TAKEN", "That tag is taken");
    if (nameKey(other.name) == nameKey(name)) fail(409, "NAME_TAKEN", "That team name is taken");
  }
  // Built before the assignments below, which overwrite the old name and tag it records.
  json payload = {{"teamId", teamId}, {"from", {{"name", t.name}, {"tag", t.tag}}}, {"to", {{"name", name}, {"tag", tag}}}};
  t.name = name;
  t.tag = tag;
  // All members become subjects of the entry, since the rename concerns each of them.
  std::vector<std::string> members;
  for (auto& m : t.members) members.push_back(m.userId);
  audit(uid, members, "team.renamed", payload);
  pushTeam(teamId, {{"type", "team.updated"}, {"teamId", teamId}});
}

// Works in any state but VOIDED and CANCELLED, so a match can also be voided while it is still
// being accepted or played. Only a completed one has ratings and records to undo.
json World::voidMatch(const std::string& uid, const std::string& matchId, const json& body) {
  auto reason = reqString(body, "reason", 1, 200);
  auto& m = needMatch(matchId);
  if (m.state == "VOIDED") fail(409, "ALREADY_VOID", "This match is already void");
  if (m.state == "CANCELLED") fail(409, "NOT_PLAYED", "This match was never played");
  int reversed = 0;
  if (m.state == "COMPLETED") {
    // Undo exactly what the result did to each player.
    for (auto& [u, d] : m.ratingDelta) {
      auto p = player(u);
      if (!p) continue;
      // Takes back this match's change only, so later changes stay: a player who gained 25 here
      // loses 25 from the present rating.
      p->rating -= d;
      // True when both comparisons agree: with TEAM2 as the result, a side 2 player gives false ==
      // false and so counts as a winner.
      bool won = (m.result == "TEAM1") == (m.sideOf(u) == 1);
      if (won) p->wins = std::max(0, p->wins - 1);
      else p->losses = std::max(0, p->losses - 1);
      // Changes of zero are not counted, so the number returned can be lower than the number of
      // players.
      if (d != 0) ++reversed;
    }
    m.ratingDelta.clear();
  }
  // Kept because the state is overwritten next, and the old one decides which event the players
  // get below.
  auto before = m.state;
  m.state = "VOIDED";
  m.result.clear();
  ++m.gen;
  // Players still in it are let go: one waiting to accept by the event that closes the accept
  // prompt; one in the room by the state the room reads as over (it then offers "Back to lobby"
  // and unlocks the tabs). The notice says why, so nobody takes it for a no-show or a dispute.
  std::string notice = "A Game Master voided match " + m.id.substr(m.id.size() > 5 ? m.id.size() - 5 : 0) + " (" + reason +
                       "). It does not count.";
  for (auto& u : m.players()) {
    auto p = player(u);
    // Players no longer tied to this match, as after it completed, are passed over and get neither
    // event nor notice. This also protects someone who is already in another match.
    if (!p || p->matchId != m.id) continue;
    p->matchId.clear();
    if (before == "ACCEPT") push(u, {{"type", "match.cancelled"}, {"matchId", m.id}, {"atFault", false}});
    else push(u, {{"type", "match.state"}, {"matchId", m.id}, {"state", "DISPUTED"}});
    push(u, {{"type", "notification"}, {"text", notice}});
  }
  audit(uid, m.players(), "match.voided", {{"matchId", m.id}, {"reason", reason}, {"reversed", reversed}});
  return {{"matchId", m.id}, {"reversed", reversed}};
}

json World::reports(bool all) const {
  // The map finds a player's group quickly but sorts by id, so order separately keeps the sequence
  // in which players first appear.
  std::map<std::string, json> byPlayer;
  std::vector<std::string> order;
  std::vector<const PlayerReport*> rs;
  for (auto& [id, r] : reports_) rs.push_back(&r);
  // Newest first. As order follows the same pass, the player with the most recently updated listed
  // report heads the list.
  std::sort(rs.begin(), rs.end(), [](auto a, auto b) { return a->updatedAt > b->updatedAt; });
  for (auto r : rs) {
    if (!all && r->status != "open") continue;
    auto target = player(r->reported);
    auto reporter = player(r->reporter);
    // Reports about a player who no longer exists are left out, while a missing reporter only
    // leaves the names null.
    if (!target) continue;
    if (!byPlayer.count(r->reported)) {
      order.push_back(r->reported);
      json j = {{"userId", target->id}, {"inGameName", optJson(target->inGameName)}, {"discordName", target->discordName},
                {"isGameMaster", target->isGameMaster()}, {"openCount", 0}, {"reports", json::array()}};
      byPlayer[r->reported] = j;
    }
    auto& j = byPlayer[r->reported];
    // Counts open reports even when all are listed: three reports with one still open give an
    // openCount of 1.
    if (r->status == "open") j["openCount"] = j["openCount"].get<int>() + 1;
    j["reports"].push_back({{"id", r->id},
                            {"reason", r->reason},
                            {"reporter", reporter ? json{{"userId", reporter->id}, {"inGameName", optJson(reporter->inGameName)}, {"discordName", reporter->discordName}}
                                                  : json{{"inGameName", nullptr}, {"discordName", nullptr}}},
                            {"updatedAt", wallTime(r->updatedAt)},
                            {"status", r->status},
                            {"reviewNote", optJson(r->reviewNote)}});
  }
  json players = json::array();
  for (auto& id : order) players.push_back(byPlayer[id]);
  return {{"players", players}};
}

// A report that was already reviewed can be reviewed again. The new status replaces the old one,
// and leaving out the note clears the earlier note.
void World::reviewReport(const std::string& uid, const std::string& reportId, const json& body) {
  auto status = reqString(body, "status", 1, 16);
  if (status != "actioned" && status != "dismissed") fail(400, "BAD_REQUEST", "`status` must be actioned or dismissed");
  auto note = optString(body, "note", 500);
  auto it = reports_.find(reportId);
  if (it == reports_.end()) fail(404, "NOT_FOUND", "No such report");
  it->second.status = status;
  it->second.reviewNote = note;
  // The new time also moves the report to the top of its player's list in reports(true).
  it->second.updatedAt = now();
  audit(uid, {it->second.reported}, "report.reviewed", {{"reportId", reportId}, {"status", status}, {"note", note ? json(*note) : json(nullptr)}});
}

json World::auditLog(int limit) const {
  // Out-of-range limits are pulled in rather than refused: 0 becomes 1 and 900 becomes 500.
  limit = std::clamp(limit, 1, 500);
  json entries = json::array();
  for (auto& e : modLog_) {
    // Stops at the limit, so the answer holds the first entries of modLog_ in the log's own order.
    if (static_cast<int>(entries.size()) >= limit) break;
    entries.push_back({{"id", e.id}, {"createdAt", wallTime(e.createdAt)}, {"eventType", e.eventType},
                       {"actorName", e.actorName.empty() ? json(nullptr) : json(e.actorName)}, {"payload", e.payload}});
  }
  return {{"entries", entries}};
}

}  // namespace mv
