/*
 * Turns loosely typed JSON into the session's queue and invite records, where a field of the wrong
 * type falls back to a default or to none, and builds the services that screens share.
 */
#include "session/root_state.h"

#include "core/json_read.h"

namespace mv::session {

std::string_view tabKey(Tab tab) {
  // Indexed by the enumerator's value, so the order must match Tab: Tab::Teams is 2 and gives
  // "teams".
  static constexpr std::string_view keys[] = {"play", "scrims", "teams", "ladder", "bans", "profile", "manage"};
  return keys[static_cast<int>(tab)];
}

namespace {
std::optional<std::string> str(const Json& j, const char* key) {
  const Json& v = json::field(j, key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}
std::optional<int64_t> time(const Json& v) {
  if (v.is_string()) return parseDateTime(v.get<std::string>());
  if (v.is_number()) return static_cast<int64_t>(v.get<double>());
  return std::nullopt;
}
}  // namespace

QueueState queuedFrom(const Json& queued, int64_t nowMs) {
  // A joinedAt that is neither text nor a number counts as nowMs, so waiting time starts from
  // zero.
  QueueState q{.state = "queued", .since = time(json::field(queued, "joinedAt")).value_or(nowMs)};
  const Json& regions = json::field(queued, "regions");
  if (regions.is_array())
    for (const auto& r : regions)
      if (r.is_string()) q.regions.push_back(r.get<std::string>());
  return q;
}

std::optional<PartyInvite> toPartyInvite(const Json& j) {
  auto id = str(j, "inviteId");
  if (!id || id->empty()) return std::nullopt;
  PartyInvite inv;
  inv.inviteId = *id;
  inv.fromUserId = str(j, "fromUserId").value_or("");
  inv.fromName = str(j, "fromName").value_or("");
  inv.fromAvatarUrl = str(j, "fromAvatarUrl");
  inv.fromTier = str(j, "fromTier");
  const Json& gm = json::field(j, "fromIsGameMaster");
  inv.fromIsGameMaster = gm.is_boolean() && gm.get<bool>();
  inv.expiresAt = time(json::field(j, "expiresAt"));
  return inv;
}

// Members are built in the order the class declares them: bus takes session and api takes both, so
// api must stay declared after them.
Services::Services(Platform p, std::string baseUrl)
    : platform(p), session(p), bus(p, baseUrl, session), api(p.http, baseUrl, session, bus) {}

}  // namespace mv::session
