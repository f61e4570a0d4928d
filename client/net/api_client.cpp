/*
 * Maps each operation of the service to one HTTP request: a method, a path and, where needed, a
 * JSON body. The methods keep no state of their own and hand back the Answer from get, post, patch
 * or del for the caller to handle. Ids placed in a path and free text placed in a query are
 * encoded first, while values in a body go in as they are. Limits, lengths and empty texts are not
 * checked here, so callers trim and validate before calling.
 */
#include "net/api_client.h"

#include <cmath>

#include "net/url.h"

namespace mv {

namespace {

// Short form for encoding an id that becomes one part of a path; new methods should pass their ids
// through it too.
std::string seg(const std::string& value) { return encodePathSegment(value); }
std::string num(int n) { return std::to_string(n); }
// Whole numbers go out as JSON integers, not as 24.0.
Json numberJson(double d) {
  // The finite test comes first because infinity equals its own floor. The bound keeps the cast
  // within int64_t and below 2^53, where a double still holds each whole number exactly. So 24.0
  // becomes 24 and -25.0 becomes -25, while 1.5 stays a floating-point number.
  if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) return Json(int64_t(d));
  return Json(d);
}
// Treats an empty string like an absent one, unlike orNull() below, which sends "" as an empty
// string and turns only nullopt into null.
bool given(const std::optional<std::string>& s) { return s && !s->empty(); }
// Optional text goes out as null when absent, as the service's records hold it.
Json orNull(const std::optional<std::string>& s) { return s ? Json(*s) : Json(); }

}  // namespace

// Own player, party, queue and configuration.
ApiClient::Answer ApiClient::me() const { return get("/me"); }
// The limit is passed on unchecked, so zero or a negative number would reach the service as given.
ApiClient::Answer ApiClient::history(int limit) const { return get("/me/history?limit=" + num(limit)); }
ApiClient::Answer ApiClient::setInGameName(const std::string& name) const {
  return patch("/me/in-game-name", {{"name", name}});
}
ApiClient::Answer ApiClient::getParty() const { return get("/party"); }
ApiClient::Answer ApiClient::getInvites() const { return get("/party/invites"); }
ApiClient::Answer ApiClient::onlinePlayers() const { return get("/players/online"); }
// An invitation is sent to a user id but answered by its own invite id, so the two kinds of id
// must not be mixed up in the calls below.
ApiClient::Answer ApiClient::invite(const std::string& userId) const {
  return post("/party/invite", Json{{"userId", userId}});
}
ApiClient::Answer ApiClient::acceptInvite(const std::string& inviteId) const {
  return post("/party/invite/" + seg(inviteId) + "/accept");
}
ApiClient::Answer ApiClient::declineInvite(const std::string& inviteId) const {
  return post("/party/invite/" + seg(inviteId) + "/decline");
}
ApiClient::Answer ApiClient::leaveParty() const { return post("/party/leave"); }
ApiClient::Answer ApiClient::kick(const std::string& userId) const { return post("/party/kick", Json{{"userId", userId}}); }
// The regions go out as a JSON array in the order given; an empty vector is sent as an empty
// array.
ApiClient::Answer ApiClient::joinQueue(const std::vector<std::string>& regions) const {
  return post("/queue/join", Json{{"regions", regions}});
}
ApiClient::Answer ApiClient::leaveQueue() const { return post("/queue/leave"); }
// This call and queueStats() pass false as the second argument of get(); the other reads use its
// default.
ApiClient::Answer ApiClient::config() const { return get("/config", false); }
ApiClient::Answer ApiClient::queueStats() const { return get("/queue/stats", false); }

// Matches and chat.
ApiClient::Answer ApiClient::getMatch(const std::string& matchId) const { return get("/match/" + seg(matchId)); }
ApiClient::Answer ApiClient::getVeto(const std::string& matchId) const {
  return get("/match/" + seg(matchId) + "/veto");
}
// The value is ready-made JSON and is forwarded unchanged, so its type is the caller's choice.
ApiClient::Answer ApiClient::voteVeto(const std::string& matchId, const Json& value) const {
  return post("/match/" + seg(matchId) + "/veto/vote", Json{{"value", value}});
}
ApiClient::Answer ApiClient::setLobbyCode(const std::string& matchId, const std::string& code) const {
  return post("/match/" + seg(matchId) + "/lobby", Json{{"code", code}});
}
ApiClient::Answer ApiClient::accept(const std::string& matchId) const {
  return post("/match/" + seg(matchId) + "/accept");
}
ApiClient::Answer ApiClient::decline(const std::string& matchId) const {
  return post("/match/" + seg(matchId) + "/decline");
}
// Reporting and withdrawing share one path and differ by method, POST here and DELETE in
// withdrawReport().
ApiClient::Answer ApiClient::reportResult(const std::string& matchId, const std::string& winner) const {
  return post("/match/" + seg(matchId) + "/report", Json{{"winner", winner}});
}
ApiClient::Answer ApiClient::withdrawReport(const std::string& matchId) const {
  return del("/match/" + seg(matchId) + "/report");
}
// The channel name is encoded as a single path part, like an id.
ApiClient::Answer ApiClient::chatHistory(const std::string& channel) const { return get("/chat/" + seg(channel)); }

// Players, ladder and bans.
ApiClient::Answer ApiClient::ladder(int limit, int offset) const {
  // Pages by position: limit 50 with offset 100 asks for "/ladder?limit=50&offset=100".
  return get("/ladder?limit=" + num(limit) + "&offset=" + num(offset));
}
ApiClient::Answer ApiClient::playerProfile(const std::string& userId) const { return get("/players/" + seg(userId)); }
ApiClient::Answer ApiClient::playerHistory(const std::string& userId, int limit) const {
  return get("/players/" + seg(userId) + "/history?limit=" + num(limit));
}
// The next three methods use one path with GET, POST and DELETE. They are addressed by the
// reported player's id and not by a report id, which reviewReport() needs instead.
ApiClient::Answer ApiClient::myReportOf(const std::string& userId) const {
  return get("/players/" + seg(userId) + "/report");
}
ApiClient::Answer ApiClient::reportPlayer(const std::string& userId, const std::string& reason) const {
  return post("/players/" + seg(userId) + "/report", Json{{"reason", reason}});
}
ApiClient::Answer ApiClient::withdrawPlayerReport(const std::string& userId) const {
  return del("/players/" + seg(userId) + "/report");
}
ApiClient::Answer ApiClient::bans(int limit) const { return get("/bans?limit=" + num(limit)); }

// Teams and scrims.
ApiClient::Answer ApiClient::listTeams(const std::optional<std::string>& region) const {
  // An absent or empty region leaves the parameter out altogether; "eu" gives "/teams?region=eu".
  return get(given(region) ? "/teams?region=" + encodeComponent(*region) : "/teams");
}
// Sends the same request as getTeam(), so a change to the path has to be made in both.
ApiClient::Answer ApiClient::team(const std::string& teamId) const { return get("/teams/" + seg(teamId)); }
ApiClient::Answer ApiClient::getTeam(const std::string& teamId) const { return get("/teams/" + seg(teamId)); }
ApiClient::Answer ApiClient::myTeam() const { return get("/me/team"); }
// The caller builds the whole body; no field is added or checked here.
ApiClient::Answer ApiClient::createTeam(const Json& team) const { return post("/teams", team); }
// The note key is present even without a note, with null as its value.
ApiClient::Answer ApiClient::applyToTeam(const std::string& teamId, const std::optional<std::string>& note) const {
  return post("/teams/" + seg(teamId) + "/apply", Json{{"note", orNull(note)}});
}
ApiClient::Answer ApiClient::withdrawApplication() const { return post("/me/application/withdraw"); }
// One route serves both outcomes, and the flag in the body tells accepting from rejecting.
ApiClient::Answer ApiClient::decideApplication(const std::string& applicationId, bool accept) const {
  return post("/team/applications/" + seg(applicationId) + "/decide", Json{{"accept", accept}});
}
// The routes under "/team" carry no team id, unlike those under "/teams/", so the caller has no
// team to name.
ApiClient::Answer ApiClient::setApplicationsOpen(bool open) const {
  return patch("/team/applications-open", {{"open", open}});
}
// nullopt is sent as an explicit null and an empty string as "", so the service can tell the two
// apart.
ApiClient::Answer ApiClient::setTeamNote(const std::optional<std::string>& note) const {
  return patch("/team/note", {{"note", orNull(note)}});
}
// The same route sets and unsets a starter; the body carries the wanted state, not a toggle.
ApiClient::Answer ApiClient::setStarter(const std::string& userId, bool starting) const {
  return post("/team/members/" + seg(userId) + "/starter", Json{{"starting", starting}});
}
ApiClient::Answer ApiClient::setTeamRole(const std::string& userId, const std::string& role) const {
  return post("/team/members/" + seg(userId) + "/role", Json{{"role", role}});
}
ApiClient::Answer ApiClient::transferCaptaincy(const std::string& userId) const {
  return post("/team/captain", Json{{"userId", userId}});
}
// Takes the member's user id; leaveTeam() is the separate call without an id.
ApiClient::Answer ApiClient::removeTeamMember(const std::string& userId) const {
  return del("/team/members/" + seg(userId));
}
ApiClient::Answer ApiClient::leaveTeam() const { return post("/team/leave"); }
ApiClient::Answer ApiClient::disbandTeam() const { return del("/team"); }
// Follows the same rule for the region as listTeams(): empty means no filter.
ApiClient::Answer ApiClient::scrims(const std::optional<std::string>& region) const {
  return get(given(region) ? "/scrims?region=" + encodeComponent(*region) : "/scrims");
}
ApiClient::Answer ApiClient::postListing(const std::string& region, const std::optional<std::string>& note,
                                         const std::optional<std::string>& mapId) const {
  // The region is required, while note and mapId are sent as null when absent, so the body has the
  // same three keys each time.
  return post("/scrims", Json{{"region", region}, {"note", orNull(note)}, {"mapId", orNull(mapId)}});
}
// The path names no listing id, so unlike requestScrim() this needs no argument.
ApiClient::Answer ApiClient::removeListing() const { return del("/scrims/mine"); }
// Takes the id of a listing; the methods after it take the id of a scrim request, under
// "/scrims/requests/".
ApiClient::Answer ApiClient::requestScrim(const std::string& listingId) const {
  return post("/scrims/" + seg(listingId) + "/request");
}
ApiClient::Answer ApiClient::withdrawScrimRequest(const std::string& requestId) const {
  return post("/scrims/requests/" + seg(requestId) + "/withdraw");
}
ApiClient::Answer ApiClient::decideScrimRequest(const std::string& requestId, bool accept) const {
  return post("/scrims/requests/" + seg(requestId) + "/decide", Json{{"accept", accept}});
}
// The line-up is sent whole as an array of user ids, not as single additions or removals.
ApiClient::Answer ApiClient::confirmLineup(const std::string& requestId, const std::vector<std::string>& userIds) const {
  return post("/scrims/requests/" + seg(requestId) + "/lineup", Json{{"userIds", userIds}});
}

// Moderation.
ApiClient::Answer ApiClient::disputes() const { return get("/mod/disputes"); }
// Winner and note both go out as given, so an empty note is sent as "" and not as null.
ApiClient::Answer ApiClient::resolveDispute(const std::string& matchId, const std::string& winner,
                                            const std::string& note) const {
  return post("/mod/disputes/" + seg(matchId) + "/resolve", Json{{"winner", winner}, {"note", note}});
}
// The search text is free input, so it is encoded to keep characters such as "&" from starting
// another parameter.
ApiClient::Answer ApiClient::findPlayers(const std::string& query) const {
  return get("/mod/users?q=" + encodeComponent(query));
}
ApiClient::Answer ApiClient::suspensions() const { return get("/mod/suspensions"); }
ApiClient::Answer ApiClient::moderationHistory(const std::string& userId) const {
  return get("/mod/users/" + seg(userId) + "/history");
}
// Hours may be fractional: 24.0 is sent as 24 and 1.5 as 1.5.
ApiClient::Answer ApiClient::suspend(const std::string& userId, double hours, const std::string& reason) const {
  return post("/mod/users/" + seg(userId) + "/suspend", Json{{"hours", numberJson(hours)}, {"reason", reason}});
}
ApiClient::Answer ApiClient::reinstate(const std::string& userId, const std::string& note) const {
  return post("/mod/users/" + seg(userId) + "/reinstate", Json{{"note", note}});
}
ApiClient::Answer ApiClient::clearCooldown(const std::string& userId) const {
  return post("/mod/users/" + seg(userId) + "/clear-cooldown");
}
ApiClient::Answer ApiClient::clearInGameName(const std::string& userId) const {
  return post("/mod/users/" + seg(userId) + "/clear-name");
}
// The delta is signed and is sent as a change, not as the new rating; whole values go out as
// integers.
ApiClient::Answer ApiClient::adjustRating(const std::string& userId, double delta, const std::string& reason) const {
  return post("/mod/users/" + seg(userId) + "/rating", Json{{"delta", numberJson(delta)}, {"reason", reason}});
}
ApiClient::Answer ApiClient::removeFromQueue(const std::string& userId) const {
  return del("/mod/queue/" + seg(userId));
}
// The change is forwarded as built by the caller; the rename panel puts both name and tag in it.
ApiClient::Answer ApiClient::renameTeam(const std::string& teamId, const Json& change) const {
  return patch("/mod/teams/" + seg(teamId), change);
}
ApiClient::Answer ApiClient::voidMatch(const std::string& matchId, const std::string& reason) const {
  // This id is typed by hand in the void panel and may hold any character; "m 1/2" becomes
  // "m%201%2F2" and so stays one path segment.
  return post("/mod/matches/" + encodeComponent(matchId) + "/void", Json{{"reason", reason}});
}
// false leaves the parameter out instead of sending all=false.
ApiClient::Answer ApiClient::reports(bool all) const { return get(all ? "/mod/reports?all=true" : "/mod/reports"); }
// Expects an absent note as nullopt. The reports panel turns blank text into nullopt before
// calling, since an empty string would be sent as "".
ApiClient::Answer ApiClient::reviewReport(const std::string& reportId, const std::string& status,
                                          const std::optional<std::string>& note) const {
  return post("/mod/reports/" + seg(reportId) + "/review", Json{{"status", status}, {"note", orNull(note)}});
}
// Takes a limit but no offset, so unlike ladder() it cannot page further back.
ApiClient::Answer ApiClient::auditLog(int limit) const { return get("/mod/audit?limit=" + num(limit)); }

}  // namespace mv
