/*
 * Gives calls to the service named methods that return a future of Json or ApiError. The private
 * verb helpers fill RequestOptions with method, body and auth flag and pass them to request, which
 * adds the stored ServiceAccess and calls the free mv::request. That access is the only data
 * member and the calls are const, so the client itself asks for no order of calls.
 */
#pragma once
// ApiClient: every call of the service by name, each through request. Path arguments travel as
// one path segment each; answers are the decoded JSON bodies.
#include <optional>
#include <string>
#include <vector>

#include "net/bus.h"
#include "net/request.h"

namespace mv {

class ApiClient {
 public:
  using Answer = Future<Json, ApiError>;

  // Takes a ready-made access, so the caller picks the event callback; the tests pass nullptr for
  // none.
  explicit ApiClient(ServiceAccess access) : access_(std::move(access)) {}
  // The usual wiring: "client.tooOld" goes out on the bus.
  ApiClient(HttpTransport& http, std::string baseUrl, const SessionStore& session, RealtimeBus& bus)
      : access_{http, std::move(baseUrl), session, [&bus](const Json& e) { bus.emit(e); }} {}

  // The mv:: is needed: inside the class a bare request would find this member, which hides the
  // free function.
  Answer request(const std::string& path, const RequestOptions& options = {}) const {
    return mv::request(access_, path, options);
  }
  // A reference into access_; copy it if it has to outlive the client.
  const std::string& baseUrl() const { return access_.baseUrl; }

  // Own player, party, queue and configuration.
  Answer me() const;
  Answer history(int limit = 25) const;
  Answer setInGameName(const std::string& name) const;
  Answer getParty() const;
  Answer getInvites() const;
  Answer onlinePlayers() const;
  Answer invite(const std::string& userId) const;
  Answer acceptInvite(const std::string& inviteId) const;
  Answer declineInvite(const std::string& inviteId) const;
  Answer leaveParty() const;
  Answer kick(const std::string& userId) const;
  Answer joinQueue(const std::vector<std::string>& regions) const;
  Answer leaveQueue() const;
  // Goes out without the Authorization header even when a token is stored, as does queueStats; the
  // other named calls send it.
  Answer config() const;
  Answer queueStats() const;

  // Matches and chat.
  Answer getMatch(const std::string& matchId) const;
  Answer getVeto(const std::string& matchId) const;
  // value goes into the body as it is: "metro" sends {"value":"metro"}.
  Answer voteVeto(const std::string& matchId, const Json& value) const;
  Answer setLobbyCode(const std::string& matchId, const std::string& code) const;
  Answer accept(const std::string& matchId) const;
  Answer decline(const std::string& matchId) const;
  Answer reportResult(const std::string& matchId, const std::string& winner) const;
  // Same path as reportResult, /match/{id}/report, with DELETE in place of POST.
  Answer withdrawReport(const std::string& matchId) const;
  Answer chatHistory(const std::string& channel) const;

  // Players, ladder and bans.
  Answer ladder(int limit, int offset) const;
  Answer playerProfile(const std::string& userId) const;
  Answer playerHistory(const std::string& userId, int limit = 25) const;
  Answer myReportOf(const std::string& userId) const;
  Answer reportPlayer(const std::string& userId, const std::string& reason) const;
  Answer withdrawPlayerReport(const std::string& userId) const;
  Answer bans(int limit = 100) const;

  // Teams and scrims. An absent or empty region lists every region.
  Answer listTeams(const std::optional<std::string>& region = std::nullopt) const;
  Answer team(const std::string& teamId) const;
  // Sends the same request as team: GET /teams/{id}.
  Answer getTeam(const std::string& teamId) const;
  Answer myTeam() const;
  // team is the whole body, so the caller chooses its keys.
  Answer createTeam(const Json& team) const;
  // Notes the service keeps as "text or null": no value sends null.
  Answer applyToTeam(const std::string& teamId, const std::optional<std::string>& note) const;
  Answer withdrawApplication() const;
  Answer decideApplication(const std::string& applicationId, bool accept) const;
  Answer setApplicationsOpen(bool open) const;
  Answer setTeamNote(const std::optional<std::string>& note) const;
  Answer setStarter(const std::string& userId, bool starting) const;
  Answer setTeamRole(const std::string& userId, const std::string& role) const;
  Answer transferCaptaincy(const std::string& userId) const;
  Answer removeTeamMember(const std::string& userId) const;
  Answer leaveTeam() const;
  Answer disbandTeam() const;
  Answer scrims(const std::optional<std::string>& region = std::nullopt) const;
  // All three keys are sent each time: ("eu", nullopt) gives region "eu" with note and mapId null.
  Answer postListing(const std::string& region, const std::optional<std::string>& note,
                     const std::optional<std::string>& mapId = std::nullopt) const;
  Answer removeListing() const;
  Answer requestScrim(const std::string& listingId) const;
  // Takes the id of a request, as do decideScrimRequest and confirmLineup; requestScrim takes the
  // id of a listing.
  Answer withdrawScrimRequest(const std::string& requestId) const;
  Answer decideScrimRequest(const std::string& requestId, bool accept) const;
  Answer confirmLineup(const std::string& requestId, const std::vector<std::string>& userIds) const;

  // Moderation; the service decides who may call these.
  Answer disputes() const;
  Answer resolveDispute(const std::string& matchId, const std::string& winner, const std::string& note) const;
  // query is percent-encoded: "a b&c" goes out as q=a%20b%26c.
  Answer findPlayers(const std::string& query) const;
  Answer suspensions() const;
  Answer moderationHistory(const std::string& userId) const;
  Answer suspend(const std::string& userId, double hours, const std::string& reason) const;
  Answer reinstate(const std::string& userId, const std::string& note) const;
  Answer clearCooldown(const std::string& userId) const;
  Answer clearInGameName(const std::string& userId) const;
  Answer adjustRating(const std::string& userId, double delta, const std::string& reason) const;
  Answer removeFromQueue(const std::string& userId) const;
  Answer renameTeam(const std::string& teamId, const Json& change) const;
  Answer voidMatch(const std::string& matchId, const std::string& reason) const;
  // false adds no parameter at all; true appends ?all=true.
  Answer reports(bool all = false) const;
  Answer reviewReport(const std::string& reportId, const std::string& status, const std::optional<std::string>& note) const;
  Answer auditLog(int limit = 100) const;

 private:
  // The braces fill RequestOptions by position: method, body, auth. nullopt means no body.
  Answer get(const std::string& path, bool auth = true) const { return request(path, {"GET", std::nullopt, auth}); }
  // Without a body argument the request carries none, which differs from a body holding null.
  Answer post(const std::string& path, std::optional<Json> body = std::nullopt) const {
    return request(path, {"POST", std::move(body), true});
  }
  Answer patch(const std::string& path, Json body) const { return request(path, {"PATCH", std::move(body), true}); }
  Answer del(const std::string& path) const { return request(path, {"DELETE", std::nullopt, true}); }

  // With the bus constructor the callback in here refers to the bus, so the bus must outlive the
  // client.
  ServiceAccess access_;
};

}  // namespace mv
