/*
 * Builds the moderation console's records from the service's answers: disputes, reported players,
 * users and two kinds of log entry. The list functions hand each entry to a small converter, and
 * entries that describe a player fill their RosterPlayer base from that same JSON object. Dates
 * take two forms: some are parsed into numbers, others stay the text that was sent, so the field's
 * type tells which one a caller holds.
 */
#include "core/moderation_records.h"

#include "core/json_read.h"

namespace mv {

namespace {

PlayerReport toPlayerReport(const Json& r) {
  PlayerReport out;
  out.id = json::text(r, "id").value_or("");
  out.reason = json::text(r, "reason").value_or("");
  const Json& reporter = json::field(r, "reporter");
  out.reporterName = json::text(reporter, "inGameName").value_or("");
  // Missing and empty in-game names have both become "" by now, so this one test covers the two
  // cases.
  if (out.reporterName.empty()) out.reporterName = json::text(reporter, "discordName").value_or("");
  out.updatedAt = json::text(r, "updatedAt").value_or("");
  out.status = json::text(r, "status").value_or("open");
  out.reviewNote = json::nonEmptyText(r, "reviewNote");
  return out;
}

// Folds two failures into one result: no text under the key, and text that does not parse as a
// date.
std::optional<int64_t> dateOf(const Json& j, const char* key) {
  auto text = json::text(j, key);
  return text ? parseDateTime(*text) : std::nullopt;
}

Dispute toDispute(const Json& d) {
  Dispute out;
  out.disputeId = json::text(d, "disputeId").value_or("");
  out.matchId = json::text(d, "matchId").value_or("");
  out.type = json::text(d, "type").value_or("");
  out.region = json::text(d, "region").value_or("");
  out.reason = json::text(d, "reason").value_or("");
  out.openedAt = dateOf(d, "openedAt");
  out.playedAt = dateOf(d, "playedAt");
  const Json& reports = json::field(d, "reports");
  if (reports.is_array())
    for (const Json& r : reports) {
      auto team = json::number(r, "reportingTeam");
      // Picks the slot this report belongs to. The number is compared as a floating-point value,
      // and an empty optional equals neither, so a team of 3, 1.5 or none at all gives a null
      // pointer and the report is passed over.
      std::optional<DisputeClaim>* claim = team == 1.0 ? &out.team1Claim : team == 2.0 ? &out.team2Claim : nullptr;
      // The first test is on the pointer, the second on the slot it points to, which must still be
      // empty. Reports for teams 2, 1 and 2 therefore fill both slots, and the third does not
      // replace the first.
      if (claim && !*claim) *claim = DisputeClaim{toRosterPlayer(r), json::text(r, "claimedWinner").value_or("")};
    }
  return out;
}

}  // namespace

std::vector<Dispute> toDisputes(const Json& answer) {
  return json::objectsOf(answer, toDispute);
}

std::vector<ReportedPlayer> toReportedPlayers(const Json& answer) {
  return json::objectsOf(json::field(answer, "players"), [](const Json& p) {
    ReportedPlayer out{toRosterPlayer(p)};
    out.openCount = json::integer(p, "openCount").value_or(0);
    out.reports = json::objectsOf(json::field(p, "reports"), toPlayerReport);
    return out;
  });
}

ModeratedUser toModeratedUser(const Json& u) {
  ModeratedUser out{toRosterPlayer(u)};
  out.discordId = json::text(u, "discordId").value_or("");
  out.role = json::text(u, "role").value_or("player");
  out.bannedUntil = json::text(u, "bannedUntil");
  out.banReason = json::text(u, "banReason");
  out.queueCooldownUntil = json::text(u, "queueCooldownUntil");
  out.recentMissedAccepts = json::integer(u, "recentMissedAccepts").value_or(0);
  return out;
}

std::vector<ModeratedUser> toModeratedUsers(const Json& answer) {
  return json::objectsOf(json::field(answer, "users"), toModeratedUser);
}

std::vector<ModerationEntry> toModerationEntries(const Json& answer) {
  return json::objectsOf(json::field(answer, "entries"), [](const Json& e) {
    ModerationEntry out;
    out.id = json::text(e, "id").value_or("");
    out.eventType = json::text(e, "eventType").value_or("");
    out.actorName = json::text(e, "actorName");
    if (auto at = json::text(e, "createdAt")) out.createdAt = parseDateTime(*at);
    const Json& payload = json::field(e, "payload");
    out.why = json::nonEmptyText(payload, "reason");
    // An empty reason reads as none, so it gives way to the note just as a missing one does.
    if (!out.why) out.why = json::nonEmptyText(payload, "note");
    return out;
  });
}

std::vector<AuditEntry> toAuditEntries(const Json& answer) {
  return json::objectsOf(json::field(answer, "entries"), [](const Json& e) {
    AuditEntry out;
    out.id = json::text(e, "id").value_or("");
    out.createdAt = json::text(e, "createdAt").value_or("");
    out.eventType = json::text(e, "eventType").value_or("");
    out.actorName = json::text(e, "actorName");
    const Json& payload = json::field(e, "payload");
    // The key itself is tested, not its value: an entry with a null payload gets the text "null",
    // while one without the key keeps an empty string.
    if (e.is_object() && e.contains("payload")) out.payload = payload.dump();
    return out;
  });
}

}  // namespace mv
