#pragma once
// The records the moderation console reads: reported players with their reports, players as
// the console finds them, their moderation record, and the audit log. Building one never
// throws; a field of the wrong shape reads as absent and takes its default.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/json.h"

namespace mv {

// A captain's report in a dispute: the side, the winner it claims, and who sent it.
struct DisputeClaim : RosterPlayer {
  std::string claimedWinner;
  bool operator==(const DisputeClaim&) const = default;
};

struct Dispute {
  std::string disputeId, matchId, type, region, reason;
  std::optional<int64_t> openedAt, playedAt;  // none when they cannot be read
  std::optional<DisputeClaim> team1Claim, team2Claim;  // the first report of each side
  bool operator==(const Dispute&) const = default;
};

// The answer of `disputes`, itself the list.
std::vector<Dispute> toDisputes(const Json& answer);

struct PlayerReport {
  std::string id, reason;
  std::string reporterName;  // the reporter's in-game name, else Discord name; may be empty
  std::string updatedAt;     // date-time text as sent
  std::string status = "open";
  std::optional<std::string> reviewNote;  // none also for an empty note
  bool operator==(const PlayerReport&) const = default;
};

struct ReportedPlayer : RosterPlayer {
  int64_t openCount = 0;
  std::vector<PlayerReport> reports;
  bool operator==(const ReportedPlayer&) const = default;
};

// The `players` list of the answer of `reports`.
std::vector<ReportedPlayer> toReportedPlayers(const Json& answer);

struct ModeratedUser : RosterPlayer {
  std::string discordId;
  std::string role = "player";
  std::optional<std::string> bannedUntil, banReason, queueCooldownUntil;
  int64_t recentMissedAccepts = 0;
  bool operator==(const ModeratedUser&) const = default;
};

ModeratedUser toModeratedUser(const Json& user);
// The `users` list of the answer of `findPlayers`.
std::vector<ModeratedUser> toModeratedUsers(const Json& answer);

struct ModerationEntry {
  std::string id, eventType;
  std::optional<std::string> actorName;
  std::optional<int64_t> createdAt;  // none when it cannot be read
  std::optional<std::string> why;    // the payload's reason, else its note; none when empty
  bool operator==(const ModerationEntry&) const = default;
};

// The `entries` list of the answer of `moderationHistory`.
std::vector<ModerationEntry> toModerationEntries(const Json& answer);

struct AuditEntry {
  std::string id, createdAt, eventType;
  std::optional<std::string> actorName;
  std::string payload;  // the details as JSON text, whole; empty when there are none
  bool operator==(const AuditEntry&) const = default;
};

// The `entries` list of the answer of `auditLog`.
std::vector<AuditEntry> toAuditEntries(const Json& answer);

}  // namespace mv
