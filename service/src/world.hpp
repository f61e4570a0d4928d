// The in-memory world: players, parties, queue, matches, chat, teams, scrims and moderation.
// Everything runs on one thread (the server's io_context), so nothing here locks.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "util.hpp"

namespace mv {

// The service's clock: wall time, optionally sped up, plus whatever tests have skipped ahead.
// A manual clock only moves when told to, so tests replay exactly.
class Clock {
 public:
  Clock(double scale = 1.0, bool manual = false);
  Millis now() const;
  // The wall-clock moment at which a moment of this clock passes at its speed, for everything
  // the client reads (it counts down on its own wall clock). Moments before the start stay as
  // they are; a clock at real speed, or a manual one, is taken as the wall clock.
  Millis toWall(Millis t) const;
  // A span of this clock in wall-clock seconds, rounded up.
  std::int64_t wallSeconds(std::int64_t seconds) const;
  void advance(Millis ms) { offset_ += ms; }
  double scale() const { return scale_; }
  bool manual() const { return manual_; }

 private:
  Millis base_;
  std::chrono::steady_clock::time_point start_;
  double scale_;
  bool manual_;
  Millis offset_ = 0;
};

struct Options {
  std::string dataFile;
  unsigned seed = 7;
  double botMissRate = 0.03;     // chance a simulated player lets an accept run out
  double botDisputeRate = 0.08;  // chance a simulated side reports the other winner
  bool bots = true;              // simulated players act on their own
  std::string minimumVersion = "0.1.0";
  // Windows of the match flow, in seconds of service time.
  int acceptSeconds = 20, vetoStepSeconds = 15, lobbySeconds = 180, partyUpSeconds = 120, reportSeconds = 900;
  int botMatchMinSeconds = 60, botMatchMaxSeconds = 150;
  int inviteSeconds = 60, inviteRepeatSeconds = 30, lineupSeconds = 90, disconnectGraceSeconds = 30;
  double inviteBurst = 10, invitesPerMinute = 20;  // per account, whoever is invited
  int sessionSeconds = 30 * 86400;  // a session ends this long after sign-in, like its cookie
  std::string sessionFile;  // where sessions outlive a restart; empty keeps them in memory only
};

struct Player {
  std::string id, discordName, discordId, avatarUrl, region;
  std::optional<std::string> inGameName;
  std::string role = "player";  // player | game_master | admin
  int rating = 1200, peakRating = 0, placementsRemaining = 5;
  int wins = 0, losses = 0, disputesInvolved = 0, missedAccepts = 0, recentMissedAccepts = 0;
  int longestWinStreak = 0, streak = 0;
  Millis bannedUntil = 0, cooldownUntil = 0, lastMissAt = 0, createdAt = 0, lastSeen = 0;
  std::string banReason;
  bool bot = true, botOnline = false;
  std::string botMode = "normal";  // normal | never-accept | decline | agree | disagree | silent
  std::string partyId, teamId, ticketId, matchId;
  std::vector<std::string> history;  // match ids, newest first
  bool isGameMaster() const { return role != "player"; }
};

struct Party {
  std::string id, leader;
  std::vector<std::string> members;
};

struct Invite {
  std::string id, from, to;
  Millis createdAt = 0, expiresAt = 0;
};

struct Ticket {
  std::string id;
  std::vector<std::string> users;
  std::vector<std::string> regions;
  Millis joinedAt = 0;
};

struct VetoStep {
  int team;
  std::string action;  // BAN | SIDE
};

struct Match {
  std::string id, type = "PUG", region, state;  // ACCEPT, VETO, PARTY_UP, LIVE, REPORTED, DISPUTED, COMPLETED, CANCELLED, VOIDED
  std::vector<std::string> team1, team2;
  std::string captain1, captain2;
  Millis createdAt = 0, acceptDeadline = 0, resolvedAt = 0, partyUpDeadline = 0, lobbyDeadline = 0, liveAt = 0;
  std::set<std::string> accepted;
  std::vector<VetoStep> steps;
  int stepNo = -1;
  Millis stepDeadline = 0;
  std::vector<std::pair<std::string, std::string>> votes;  // userId, value
  json vetoHistory = json::array();
  std::vector<std::string> mapsLeft;
  std::string mapId, startingSide, lobbyHostId, lobbyCode;
  std::string report[3];  // by side; "" when none
  std::string reportBy[3];
  Millis reportAt[3] = {0, 0, 0};
  std::string result, trueWinner;  // TEAM1 / TEAM2
  std::map<std::string, int> ratingDelta;
  std::map<std::string, json> outcome;  // per player: tierBefore, tierAfter, placementsRemaining
  std::string scrimRequestId, disputeId, resolutionNote;
  std::vector<Ticket> fromTickets;  // the queue tickets the match was made from, as they were
  Millis disputeOpenedAt = 0;
  int gen = 0;  // bumped on each phase change; scheduled actions of an older phase do nothing
  int sideOf(const std::string& uid) const;
  std::vector<std::string> players() const;
};

struct TeamMember {
  std::string userId, role;  // captain | officer | member
  bool isStarter = false;
  Millis joinedAt = 0;
};

struct Application {
  std::string id, teamId, userId;
  std::optional<std::string> note;
  Millis at = 0;
};

struct Team {
  std::string id, tag, name, region;
  std::vector<TeamMember> members;
  std::optional<std::string> note;
  bool applicationsOpen = true;
  Millis createdAt = 0;
  TeamMember* member(const std::string& uid);
  std::string captain() const;
};

struct Listing {
  std::string id, teamId, region;
  std::optional<std::string> mapId, note;
  Millis postedAt = 0;
};

struct ScrimRequest {
  std::string id, listingId, fromTeam, toTeam, status = "pending";  // pending | lineup | played | declined | withdrawn | expired
  Millis at = 0, confirmDeadline = 0;
  std::map<std::string, std::vector<std::string>> lineups;  // by team id
  std::map<std::string, std::string> lineupHolders;          // by team id: who was asked for the lineup
  std::string region;                                         // the listing's, kept once the listing is taken
};

struct PlayerReport {
  std::string id, reporter, reported, reason, status = "open";
  std::optional<std::string> reviewNote;
  Millis createdAt = 0, updatedAt = 0;
};

struct BanEntry {
  std::string id, userId, reason, byName;
  Millis at = 0;
  std::optional<int> hours;
  bool active = true;
};

struct ModEntry {
  std::string id;
  std::vector<std::string> subjects;  // the players whose record shows the entry
  std::string eventType, actorName;
  Millis createdAt = 0;
  json payload;
};

// Sign-ins started and not yet finished, per client address at most this many: no one address
// can fill the tables that everybody's sign-in needs.
inline constexpr std::size_t kSignInsPerAddress = 16;

struct Handoff {
  std::string id;      // the client polls with this; it never appears in a browser's address
  std::string pageId;  // names the hand-off on the sign-in page instead
  Millis expiresAt = 0;
  std::string userId, token;  // token held only until the one poll that collects it
  bool ready = false, collected = false;
  std::string peer;  // the address that started it
};

using Sink = std::function<void(const std::string& userId, const json& event)>;

class World {
 public:
  World(Options opts, Clock* clock);

  // --- wiring to the transport ---
  Sink push = [](const std::string&, const json&) {};
  std::function<void(const std::string&)> revoke = [](const std::string&) {};  // close that user's sockets with 4401
  std::function<void(const std::string&)> endSession = [](const std::string&) {};  // close the sockets of one session (its key)
  // Test control: drop that user's sockets as a network would and refuse new ones for a while.
  std::function<void(const std::string&, int64_t)> dropSockets = [](const std::string&, int64_t) {};
  void connected(const std::string& uid);
  void disconnected(const std::string& uid);
  void tick();   // runs every due scheduled action; call often
  void flush();  // pushes what changed in aggregate (queue counts); call after each request
  Millis now() const { return clock_->now(); }
  // Date-time text of a moment as the client reads it: on the wall clock.
  std::string wallTime(Millis t) const { return isoTime(clock_->toWall(t)); }
  json wallOrNull(Millis t) const { return t ? json(wallTime(t)) : json(nullptr); }
  std::int64_t wallSeconds(std::int64_t seconds) const { return clock_->wallSeconds(seconds); }
  const Options& options() const { return opts_; }
  void reset();  // back to the seeded world

  // --- sessions (sessions.cpp) ---
  std::string issueToken(const std::string& uid);
  std::optional<std::string> userForToken(const std::string& token) const;
  static std::string sessionKey(const std::string& token);  // what the table keeps instead of the token
  void revokeSessions(const std::string& uid);
  void endSessionOf(const std::string& token);  // sign-out: that one session only
  json startHandoff(const std::string& pageBase, const std::string& peer = "");
  json pollHandoff(const std::string& id);
  // The sign-in page's own id: checked before the page's choice creates or claims an account.
  void checkHandoffPage(const std::string& pageId) const;
  void confirmHandoff(const std::string& pageId, const std::string& uid);
  std::string signInAccount(const std::string& uidOrEmpty, const std::string& newName);  // page choice -> user id
  json featuredAccounts() const;
  bool isBanned(const std::string& uid) const;
  void checkNotBanned(const std::string& uid) const;

  // --- own player, party, queue ---
  json config() const;
  json me(const std::string& uid);
  json myHistory(const std::string& uid, int limit) const;
  void setInGameName(const std::string& uid, const json& body);
  json partyOf(const std::string& uid) const;
  json invitesOf(const std::string& uid) const;
  json onlinePlayers(const std::string& uid) const;
  void invite(const std::string& uid, const json& body);
  void acceptInvite(const std::string& uid, const std::string& inviteId);
  void declineInvite(const std::string& uid, const std::string& inviteId);
  void leaveParty(const std::string& uid);
  void kick(const std::string& uid, const json& body);
  void joinQueue(const std::string& uid, const json& body);
  void leaveQueue(const std::string& uid, const std::string& reason = "LEFT");
  json queueStats() const;

  // --- matches and chat (engine.cpp) ---
  json getMatch(const std::string& uid, const std::string& matchId) const;
  json getVeto(const std::string& uid, const std::string& matchId) const;
  void voteVeto(const std::string& uid, const std::string& matchId, const json& body);
  void setLobbyCode(const std::string& uid, const std::string& matchId, const json& body);
  void acceptMatch(const std::string& uid, const std::string& matchId);
  void declineMatch(const std::string& uid, const std::string& matchId);
  void reportResult(const std::string& uid, const std::string& matchId, const json& body);
  void withdrawReport(const std::string& uid, const std::string& matchId);
  json chatHistory(const std::string& uid, const std::string& channel) const;
  void chatSend(const std::string& uid, const json& msg);
  std::string formMatch(const std::vector<std::string>& team1, const std::vector<std::string>& team2,
                        const std::string& region, const std::string& type, const std::string& scrimRequestId = "",
                        const std::pair<std::string, std::string>& captains = {});
  void tryFormMatches();

  // --- players, ladder, bans ---
  json ladder(const std::string& uid, int limit, int offset) const;
  json playerProfile(const std::string& uid, const std::string& target) const;
  json playerHistory(const std::string& target, int limit) const;
  json myReportOf(const std::string& uid, const std::string& target) const;
  json reportPlayer(const std::string& uid, const std::string& target, const json& body);
  void withdrawPlayerReport(const std::string& uid, const std::string& target);
  json bans(int limit) const;

  // --- teams and scrims (teams.cpp) ---
  json listTeams(const std::string& region) const;
  json team(const std::string& teamId) const;
  json myTeam(const std::string& uid) const;
  json createTeam(const std::string& uid, const json& body);
  void applyToTeam(const std::string& uid, const std::string& teamId, const json& body);
  void withdrawApplication(const std::string& uid);
  void decideApplication(const std::string& uid, const std::string& appId, const json& body);
  void setApplicationsOpen(const std::string& uid, const json& body);
  void setTeamNote(const std::string& uid, const json& body);
  void setStarter(const std::string& uid, const std::string& target, const json& body);
  void setTeamRole(const std::string& uid, const std::string& target, const json& body);
  void transferCaptaincy(const std::string& uid, const json& body);
  void removeTeamMember(const std::string& uid, const std::string& target);
  void leaveTeam(const std::string& uid);
  void disbandTeam(const std::string& uid);
  json scrims(const std::string& uid, const std::string& region) const;
  void postListing(const std::string& uid, const json& body);
  void removeListing(const std::string& uid);
  void requestScrim(const std::string& uid, const std::string& listingId);
  void withdrawScrimRequest(const std::string& uid, const std::string& requestId);
  void decideScrimRequest(const std::string& uid, const std::string& requestId, const json& body);
  void confirmLineup(const std::string& uid, const std::string& requestId, const json& body);

  // --- moderation (moderation.cpp) ---
  void requireGameMaster(const std::string& uid) const;
  json disputes() const;
  void resolveDispute(const std::string& uid, const std::string& matchId, const json& body);
  json findPlayers(const std::string& q) const;
  json suspensions() const;
  json moderationHistory(const std::string& target) const;
  json suspend(const std::string& uid, const std::string& target, const json& body);
  void reinstate(const std::string& uid, const std::string& target, const json& body);
  void clearCooldown(const std::string& uid, const std::string& target);
  void clearInGameName(const std::string& uid, const std::string& target);
  void adjustRating(const std::string& uid, const std::string& target, const json& body);
  void removeFromQueue(const std::string& uid, const std::string& target);
  void renameTeam(const std::string& uid, const std::string& teamId, const json& body);
  json voidMatch(const std::string& uid, const std::string& matchId, const json& body);
  json reports(bool all) const;
  void reviewReport(const std::string& uid, const std::string& reportId, const json& body);
  json auditLog(int limit) const;

  // --- test controls ---
  void testSetUser(const std::string& target, const json& body);
  void testAdvance(Millis ms);

  // --- read access for tests and the server ---
  Player* player(const std::string& id);
  const Player* player(const std::string& id) const;
  Match* match(const std::string& id);
  const std::map<std::string, Match>& matches() const { return matches_; }
  const std::map<std::string, Ticket>& tickets() const { return tickets_; }
  bool isConnected(const std::string& uid) const;

  // shared helpers
  std::optional<std::string> tierOf(const Player& p) const;
  json playerFields(const Player& p, bool idAsId = false) const;

 private:
  friend struct WorldPeek;
  // seed
  void seed();
  void seedHistory(std::mt19937& rng, int count);
  // time
  void at(Millis when, std::function<void()> fn);
  void after(double seconds, std::function<void()> fn) { at(now() + static_cast<Millis>(seconds * 1000), std::move(fn)); }
  // helpers
  Player& need(const std::string& id);
  Match& needMatch(const std::string& id);
  Match& myMatch(const std::string& uid, const std::string& matchId);
  Team& needTeam(const std::string& id);
  Team& myTeamOrFail(const std::string& uid);
  void requireTeamRank(const std::string& uid, const Team& t, bool officerOk) const;
  bool online(const std::string& uid) const;
  std::string newId(const char* prefix);
  json partyJson(const std::string& partyId) const;
  void pushParty(const std::string& partyId);
  void pushAll(const std::vector<std::string>& users, const json& ev);
  void pushTeam(const std::string& teamId, const json& ev);
  void audit(const std::string& actor, std::vector<std::string> subjects, const std::string& type, json payload);
  void dropFromParty(const std::string& uid);
  void removeTicket(const std::string& ticketId, const std::string& reason);
  void joinQueueAs(const std::vector<std::string>& users, const std::vector<std::string>& regions, std::optional<Millis> joinedAt = {});
  bool heldByMatch(const Player& p) const;  // in a match that still needs something from them
  std::vector<std::string> partyOrSelf(const std::string& uid) const;
  json vetoJson(const Match& m) const;
  json matchJson(const Match& m, const std::string& viewer) const;
  std::optional<std::string> avgTier(const std::vector<std::string>& ids) const;
  std::optional<std::string> tierForRating(int rating) const;
  json historyEntry(const Match& m, const std::string& uid) const;
  int ladderPosition(const std::string& uid) const;
  std::vector<const Player*> ladderOrder() const;
  bool chatAllowed(const std::string& uid, const std::string& channel) const;
  std::vector<std::string> channelMembers(const std::string& channel) const;
  void addChat(const std::string& uid, const std::string& channel, const std::string& text);
  // engine steps
  void onAcceptDeadline(const std::string& matchId, int gen);
  void cancelMatch(Match& m, const std::set<std::string>& atFault);
  void startVeto(Match& m);
  void beginStep(Match& m);
  void castVote(Match& m, const std::string& uid, const std::string& value);
  void closeStep(Match& m);
  void startLobby(Match& m, const std::string& host);
  void postCode(Match& m, const std::string& code);
  void goLive(Match& m);
  void fileReport(Match& m, int side, const std::string& winner, const std::string& uid);
  void completeMatch(Match& m, const std::string& winner);
  void openDispute(Match& m);
  void scheduleBotReports(Match& m);
  void scheduleBotReportsOne(Match& m, int side, const std::string& reporter, int delaySeconds);
  void scrimBotsTick();
  void pushMatch(const Match& m, const json& ev);
  void botsFillQueues();
  void botsChat(Match& m, const std::vector<const char*>& lines);
  void botsTick();
  int teamOnline(const Team& t) const;
  void startLineup(ScrimRequest& r);
  void maybeStartScrim(ScrimRequest& r);
  std::vector<std::string> botLineup(const Team& t) const;

  Options opts_;
  Clock* clock_;
  std::mt19937 rng_;
  double rnd();  // [0,1)
  int rndInt(int lo, int hi);

  json seedData_;
  json config_;
  std::map<std::string, Player> players_;
  struct Session {
    std::string userId;
    Millis expiresAt = 0;
  };
  std::map<std::string, Session> tokens_;  // sha256(token) -> session; the token itself is never kept
  std::vector<std::string> createdAccounts_;  // made on the sign-in page; kept with the sessions
  void loadSessions();
  void saveSessions() const;
  std::map<std::string, Handoff> handoffs_;
  std::map<std::string, int> connections_;
  std::map<std::string, Party> parties_;
  std::map<std::string, Invite> invites_;
  std::map<std::pair<std::string, std::string>, Millis> lastInvite_;
  std::map<std::string, Allowance> inviteAllowance_;  // by inviter
  std::map<std::string, Ticket> tickets_;
  std::map<std::string, Match> matches_;
  std::map<std::string, std::vector<json>> chat_;
  std::map<std::string, Team> teams_;
  std::map<std::string, Application> applications_;
  std::map<std::string, Listing> listings_;
  std::map<std::string, ScrimRequest> scrimRequests_;
  std::map<std::string, PlayerReport> reports_;
  std::vector<BanEntry> bans_;     // newest first
  std::vector<ModEntry> modLog_;   // newest first
  struct Scheduled {
    Millis when;
    std::uint64_t seq;
    std::function<void()> fn;
    bool operator>(const Scheduled& o) const { return when != o.when ? when > o.when : seq > o.seq; }
  };
  std::priority_queue<Scheduled, std::vector<Scheduled>, std::greater<>> schedule_;
  std::uint64_t seq_ = 0, idCounter_ = 0;
  json lastCounts_;
  std::map<std::string, std::function<void()>> botReportActions_;  // "matchId:side" -> that side's simulated report
  Millis nextBotTick_ = 0;
};

}  // namespace mv
