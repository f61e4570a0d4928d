// Registered teams, applications, and the scrim board with its lineup confirmation.
#include <algorithm>

#include "world.hpp"

namespace mv {

namespace {
// Minimum roster to post or request a scrim, minimum number online to request or accept one, and
// exact length of a confirmed lineup. The error texts spell out 5 themselves, so a change here has
// to reach them too. The cap on starters is separate and comes from `teamSize` in the config.
constexpr int kScrimSize = 5;
// Expects a tag that is already upper case: "AB1" passes, "ab1" does not, which is why createTeam
// converts before it asks. The characters are read as unsigned because isupper and isdigit are
// undefined for negative values.
bool validTag(const std::string& t) {
  if (t.size() < 2 || t.size() > 4) return false;
  for (unsigned char c : t)
    if (!(std::isupper(c) || std::isdigit(c))) return false;
  return true;
}
}  // namespace

// Hands out a reference into teams_, so callers change the stored team directly and must not use
// it after the team is erased. fail has to leave by throwing, since the next line dereferences the
// iterator.
Team& World::needTeam(const std::string& id) {
  auto it = teams_.find(id);
  if (it == teams_.end()) fail(404, "NOT_FOUND", "No such team");
  return it->second;
}

// Two lookups, player then team. It proves membership only; callers that need a rank follow it
// with requireTeamRank.
Team& World::myTeamOrFail(const std::string& uid) {
  auto& p = need(uid);
  if (p.teamId.empty()) fail(409, "NO_TEAM", "You are not in a team");
  return needTeam(p.teamId);
}

// Throws unless the user is captain, or officer where officerOk is set. Someone missing from the
// roster runs off the end of the loop and gets the same 403 as a member of too low a rank.
void World::requireTeamRank(const std::string& uid, const Team& t, bool officerOk) const {
  for (auto& m : t.members)
    if (m.userId == uid) {
      // The captain passes whatever officerOk says, so true means "captain or officer", not
      // "officers only".
      if (m.role == "captain" || (officerOk && m.role == "officer")) return;
      break;
    }
  fail(403, officerOk ? "NOT_OFFICER" : "NOT_CAPTAIN", officerOk ? "Only the captain and officers can do that" : "Only the captain can do that");
}

// Reaches whoever is on the roster at the moment of the call, so its place before or after a
// roster change decides who hears the event. An unknown team is skipped silently, where needTeam
// would throw.
void World::pushTeam(const std::string& teamId, const json& ev) {
  auto it = teams_.find(teamId);
  if (it == teams_.end()) return;
  for (auto& m : it->second.members) push(m.userId, ev);
}

// Counts the whole roster, starters or not, because a lineup may draw on any member.
int World::teamOnline(const Team& t) const {
  int n = 0;
  for (auto& m : t.members) n += online(m.userId) ? 1 : 0;
  return n;
}

json World::listTeams(const std::string& region) const {
  json list = json::array();
  for (auto& [id, t] : teams_) {
    // An empty region means no filter.
    if (!region.empty() && t.region != region) continue;
    std::vector<std::string> ids;
    for (auto& m : t.members) ids.push_back(m.userId);
    list.push_back({{"id", id}, {"tag", t.tag}, {"name", t.name}, {"region", t.region}, {"memberCount", t.members.size()},
                    {"tier", optJson(avgTier(ids))}, {"applicationsOpen", t.applicationsOpen}});
  }
  return {{"teams", list}};
}

json World::team(const std::string& teamId) const {
  auto it = teams_.find(teamId);
  if (it == teams_.end()) fail(404, "NOT_FOUND", "No such team");
  auto& t = it->second;
  json members = json::array();
  std::vector<std::string> ids;
  for (auto& m : t.members) {
    // Dereferences the lookup directly, so every id on a roster has to belong to an existing
    // player.
    json j = playerFields(*player(m.userId));
    j["isStarter"] = m.isStarter;
    j["role"] = m.role;
    j["online"] = online(m.userId);
    members.push_back(j);
    ids.push_back(m.userId);
  }
  return {{"id", t.id}, {"tag", t.tag}, {"name", t.name}, {"region", t.region}, {"members", members},
          {"note", optJson(t.note)}, {"applicationsOpen", t.applicationsOpen}, {"tier", optJson(avgTier(ids))},
          {"createdAt", wallTime(t.createdAt)}};
}

// Answers with nulls and empty lists for a user without a team instead of failing. The user's own
// application is filled in before the early return, since it is the people without a team who have
// one.
json World::myTeam(const std::string& uid) const {
  auto p = player(uid);
  json out = {{"team", nullptr}, {"role", nullptr}, {"applications", json::array()}, {"myApplication", nullptr}};
  for (auto& [id, a] : applications_)
    if (a.userId == uid) {
      // at() holds because disbandTeam erases a team's applications together with the team.
      // applyToTeam allows one application per player, so myApplication is not overwritten by a
      // second match.
      auto& t = teams_.at(a.teamId);
      out["myApplication"] = {{"id", a.id}, {"teamId", a.teamId}, {"teamTag", t.tag}, {"teamName", t.name}, {"note", optJson(a.note)}, {"at", wallTime(a.at)}};
    }
  if (!p || p->teamId.empty()) return out;
  auto& t = teams_.at(p->teamId);
  out["team"] = team(t.id);
  for (auto& m : t.members)
    if (m.userId == uid) out["role"] = m.role;
  for (auto& [id, a] : applications_) {
    if (a.teamId != t.id) continue;
    json j = playerFields(*player(a.userId));
    j["id"] = a.id;
    j["note"] = optJson(a.note);
    j["at"] = wallTime(a.at);
    out["applications"].push_back(j);
  }
  return out;
}

// All checks come before the first change, so a refused request leaves the player, the
// applications and the team table as they were.
json World::createTeam(const std::string& uid, const json& body) {
  std::string tag = reqString(body, "tag", 2, 4);
  // Done before validTag and the comparison with existing tags, so "ab1" is stored as "AB1" and
  // collides with a team already using "AB1".
  for (auto& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!validTag(tag)) fail(400, "BAD_REQUEST", "A tag is 2 to 4 letters or digits");
  auto name = reqString(body, "name", 3, 24);
  if (!showableName(name)) fail(400, "BAD_REQUEST", "The name holds characters that cannot be shown");
  auto region = reqString(body, "region", 1, 16);
  bool known = false;
  for (auto& r : config_["regions"]) known = known || r["id"] == region;
  if (!known) fail(400, "UNKNOWN_REGION", "Unknown region: " + region);
  auto& p = need(uid);
  if (!p.teamId.empty()) fail(409, "ALREADY_IN_TEAM", "You are already in a team");
  for (auto& [id, t] : teams_) {
    if (t.tag == tag) fail(409, "TAG_TAKEN", "That tag is taken");
    // Both names go through nameKey, so two names with the same key count as one even when their
    // spelling differs.
    if (nameKey(t.name) == nameKey(name)) fail(409, "NAME_TAKEN", "That team name is taken");
  }
  Team t;
  t.id = newId("t");
  t.tag = tag;
  t.name = name;
  t.region = region;
  t.createdAt = now();
  // The founder starts as captain and as a starter, so a team has a captain from its first moment.
  // The role and removal methods below keep it that way.
  t.members.push_back({uid, "captain", true, now()});
  // Membership is recorded twice, in the player's teamId and in the team's members. Every join,
  // leave, removal and disbanding has to change both.
  p.teamId = t.id;
  // A pending application elsewhere ends with the new team.
  for (auto it = applications_.begin(); it != applications_.end();) {
    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
    if (it->second.userId == uid) it = applications_.erase(it);
    else ++it;
  }
  teams_[t.id] = t;
  return team(t.id);
}

void World::applyToTeam(const std::string& uid, const std::string& teamId, const json& body) {
  // A missing body counts as an empty object, which makes the note optional.
  auto note = optString(body.is_null() ? json::object() : body, "note", 240);
  auto& t = needTeam(teamId);
  auto& p = need(uid);
  if (!p.teamId.empty()) fail(409, "ALREADY_IN_TEAM", "You are already in a team");
  for (auto& [id, a] : applications_)
    if (a.userId == uid) fail(409, "APPLICATION_PENDING", "You already have an application waiting; withdraw it first");
  if (!t.applicationsOpen) fail(409, "APPLICATIONS_CLOSED", "This team is not taking applications");
  // Checked again in decideApplication, because the team can fill up while the application waits.
  if (static_cast<int>(t.members.size()) >= config_["maxTeamSize"].get<int>()) fail(409, "TEAM_FULL", "This team is full");
  Application a{newId("ap"), teamId, uid, note, now()};
  applications_[a.id] = a;
  pushTeam(teamId, {{"type", "team.application"}, {"teamId", teamId}});
}

void World::withdrawApplication(const std::string& uid) {
  for (auto it = applications_.begin(); it != applications_.end(); ++it)
    if (it->second.userId == uid) {
      // Copied out first: the erase on the next line destroys the application that holds it.
      auto teamId = it->second.teamId;
      applications_.erase(it);
      pushTeam(teamId, {{"type", "team.application"}, {"teamId", teamId}});
      return;
    }
  fail(404, "NO_APPLICATION", "You have no application waiting");
}

void World::decideApplication(const std::string& uid, const std::string& appId, const json& body) {
  bool accept = reqBool(body, "accept");
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  auto it = applications_.find(appId);
  // An application to another team gets the same answer as one that does not exist.
  if (it == applications_.end() || it->second.teamId != t.id) fail(404, "NOT_FOUND", "No such application for your team");
  // A copy, because the application is erased before the applicant's id is used for the roster and
  // the pushes.
  auto applicant = it->second.userId;
  auto& p = need(applicant);
  // A refused accept leaves the application waiting, so the team can still answer it.
  if (accept && static_cast<int>(t.members.size()) >= config_["maxTeamSize"].get<int>()) fail(409, "TEAM_FULL", "Your team is full");
  // Erased ahead of the membership check, so an accept that fails because the player already has a
  // team still clears the stale application.
  applications_.erase(it);
  if (accept) {
    if (!p.teamId.empty()) fail(409, "ALREADY_IN_TEAM", "That player joined another team");
    // New members join on the bench; setStarter moves them up.
    t.members.push_back({applicant, "member", false, now()});
    p.teamId = t.id;
  }
  // Sent to the applicant directly, since after a refusal they are not on the roster that pushTeam
  // walks.
  push(applicant, {{"type", "team.application.decided"}, {"teamId", t.id}, {"accepted", accept}});
  push(applicant, {{"type", "notification"}, {"text", accept ? "You joined " + t.name : t.name + " declined your application"}});
  // Comes after the roster change, so a player who was just accepted receives it too.
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
}

void World::setApplicationsOpen(const std::string& uid, const json& body) {
  bool open = reqBool(body, "open");
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, false);
  t.applicationsOpen = open;
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
}

void World::setTeamNote(const std::string& uid, const json& body) {
  requireObject(body);
  // A body without the key is refused, so leaving it out by mistake cannot pass for an explicit
  // null.
  if (!body.contains("note")) fail(400, "BAD_REQUEST", "`note` must be text or null");
  auto note = optString(body, "note", 240);
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  t.note = note;
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
}

void World::setStarter(const std::string& uid, const std::string& target, const json& body) {
  bool starting = reqBool(body, "starting");
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  auto m = t.member(target);
  if (!m) fail(404, "NOT_IN_TEAM", "That player is not in your team");
  // The limit is tested only when a non-starter is promoted. With a teamSize of 5 and five
  // starters, a sixth is refused, while marking an existing starter again or benching one goes
  // through.
  if (starting && !m->isStarter) {
    int starters = static_cast<int>(std::count_if(t.members.begin(), t.members.end(), [](auto& x) { return x.isStarter; }));
    if (starters >= config_["teamSize"].get<int>()) fail(409, "STARTERS_FULL", "Your team already has a full starting five");
  }
  m->isStarter = starting;
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
}

void World::setTeamRole(const std::string& uid, const std::string& target, const json& body) {
  auto role = reqString(body, "role", 1, 16);
  // "captain" cannot be given here; transferCaptaincy is the way, as it changes both roles
  // together.
  if (role != "officer" && role != "member") fail(400, "BAD_REQUEST", "`role` must be officer or member");
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, false);
  auto m = t.member(target);
  if (!m) fail(404, "NOT_IN_TEAM", "That player is not in your team");
  // Changing the captain's role would leave the team with nobody who passes the captain-only
  // checks.
  if (m->role == "captain") fail(409, "IS_CAPTAIN", "Hand the captaincy over instead");
  m->role = role;
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
}

void World::transferCaptaincy(const std::string& uid, const json& body) {
  auto target = reqString(body, "userId", 1, 64);
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, false);
  // Without this check the two assignments below would hit the same member, captain first and
  // officer second, and the team would end up without a captain.
  if (target == uid) fail(400, "BAD_REQUEST", "You are the captain already");
  auto m = t.member(target);
  if (!m) fail(404, "NOT_IN_TEAM", "That player is not in your team");
  m->role = "captain";
  t.member(uid)->role = "officer";
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
}

// Officers may remove plain members, the captain may also remove officers, and nobody removes the
// captain.
void World::removeTeamMember(const std::string& uid, const std::string& target) {
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  if (target == uid) fail(400, "BAD_REQUEST", "Leave the team instead");
  auto m = t.member(target);
  if (!m) fail(404, "NOT_IN_TEAM", "That player is not in your team");
  if (m->role == "captain") fail(403, "IS_CAPTAIN", "The captain cannot be removed");
  if (m->role == "officer" && t.member(uid)->role != "captain") fail(403, "NOT_CAPTAIN", "Only the captain can remove an officer");
  // Sent before the erase so that the removed player, still on the roster, gets it as well.
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
  // The erase shifts the members behind the gap, so the pointer m must not be used from here on.
  t.members.erase(std::remove_if(t.members.begin(), t.members.end(), [&](auto& x) { return x.userId == target; }), t.members.end());
  need(target).teamId.clear();
  push(target, {{"type", "notification"}, {"text", "You were removed from " + t.name}});
}

void World::leaveTeam(const std::string& uid) {
  auto& t = myTeamOrFail(uid);
  // Makes the captain choose between transferCaptaincy and disbandTeam, so no team is left without
  // one.
  if (t.member(uid)->role == "captain") fail(409, "CAPTAIN_CANNOT_LEAVE", "Hand the captaincy to someone else or disband the team");
  t.members.erase(std::remove_if(t.members.begin(), t.members.end(), [&](auto& x) { return x.userId == uid; }), t.members.end());
  need(uid).teamId.clear();
  pushTeam(t.id, {{"type", "team.updated"}, {"teamId", t.id}});
  // The roster no longer holds the leaver, so pushTeam misses them and they are told separately.
  push(uid, {{"type", "team.updated"}, {"teamId", t.id}});
}

// Clears what refers to the team before the team itself goes. Other methods look up the team of a
// listing, an application or an open request with teams_.at, which would throw on a leftover.
void World::disbandTeam(const std::string& uid) {
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, false);
  // A copy, because t and its id are gone after the final erase.
  auto id = t.id;
  // Has to run while the team is still in the table, as pushTeam takes its recipients from there.
  pushTeam(id, {{"type", "team.disbanded"}, {"teamId", id}});
  for (auto& m : t.members) need(m.userId).teamId.clear();
  for (auto it = applications_.begin(); it != applications_.end();)
    it = it->second.teamId == id ? applications_.erase(it) : std::next(it);
  for (auto it = listings_.begin(); it != listings_.end();) it = it->second.teamId == id ? listings_.erase(it) : std::next(it);
  // Requests are closed, not erased. Timers set for them still find the entry, see a status other
  // than the one they wait for and do nothing.
  for (auto& [rid, r] : scrimRequests_)
    if ((r.fromTeam == id || r.toTeam == id) && (r.status == "pending" || r.status == "lineup")) r.status = "withdrawn";
  teams_.erase(id);
}

// ---------------------------------------------------------------- scrims

json World::scrims(const std::string& uid, const std::string& region) const {
  auto p = player(uid);
  std::string myTeamId = p ? p->teamId : "";
  json out = {{"listings", json::array()}, {"myListing", nullptr}, {"incoming", json::array()}, {"pendingLineup", nullptr}};
  std::vector<const Listing*> ls;
  for (auto& [id, l] : listings_) ls.push_back(&l);
  // Newest listing first.
  std::sort(ls.begin(), ls.end(), [](auto a, auto b) { return a->postedAt > b->postedAt; });
  for (auto l : ls) {
    auto& t = teams_.at(l->teamId);
    // Tested before the region filter, so a team sees its own listing whichever region is being
    // browsed.
    if (l->teamId == myTeamId) {
      out["myListing"] = {{"id", l->id}, {"region", l->region}, {"mapId", optJson(l->mapId)}, {"note", optJson(l->note)}, {"postedAt", wallTime(l->postedAt)}};
      continue;
    }
    if (!region.empty() && l->region != region) continue;
    bool requested = false;
    for (auto& [rid, r] : scrimRequests_)
      requested = requested || (r.listingId == l->id && r.fromTeam == myTeamId && !myTeamId.empty() && r.status == "pending");
    std::vector<std::string> ids;
    for (auto& m : t.members) ids.push_back(m.userId);
    out["listings"].push_back({{"id", l->id}, {"teamId", t.id}, {"tag", t.tag}, {"name", t.name}, {"region", l->region},
                               {"mapId", optJson(l->mapId)}, {"postedAt", wallTime(l->postedAt)}, {"note", optJson(l->note)},
                               {"tier", optJson(avgTier(ids))}, {"requested", requested}});
  }
  // Users without a team get the public listings only; the rest concerns requests to or from their
  // own team.
  if (myTeamId.empty()) return out;
  auto& mine = teams_.at(myTeamId);
  std::string myRole;
  for (auto& m : mine.members)
    if (m.userId == uid) myRole = m.role;
  for (auto& [rid, r] : scrimRequests_) {
    if (r.toTeam == myTeamId && r.status == "pending") {
      auto& from = teams_.at(r.fromTeam);
      std::vector<std::string> ids;
      for (auto& m : from.members) ids.push_back(m.userId);
      out["incoming"].push_back({{"id", r.id}, {"teamId", from.id}, {"tag", from.tag}, {"name", from.name}, {"tier", optJson(avgTier(ids))}, {"at", wallTime(r.at)}});
    }
    bool involved = r.toTeam == myTeamId || r.fromTeam == myTeamId;
    // Shown only to the captain, only until their team has confirmed, and only before the
    // deadline, which matches what confirmLineup accepts. If several requests qualify, the last
    // one visited is shown.
    if (involved && r.status == "lineup" && !r.lineups.count(myTeamId) && myRole == "captain" && r.confirmDeadline > now()) {
      auto& opp = teams_.at(r.toTeam == myTeamId ? r.fromTeam : r.toTeam);
      json roster = json::array();
      // The whole roster goes out, benched and offline members included, with the flags the
      // captain needs to pick five.
      for (auto& m : mine.members) {
        json j = playerFields(*player(m.userId));
        j["isStarter"] = m.isStarter;
        j["online"] = online(m.userId);
        roster.push_back(j);
      }
      out["pendingLineup"] = {{"requestId", r.id}, {"opponentTag", opp.tag}, {"opponentName", opp.name}, {"roster", roster},
                              {"confirmDeadline", wallTime(r.confirmDeadline)}};
    }
  }
  return out;
}

void World::postListing(const std::string& uid, const json& body) {
  auto region = reqString(body, "region", 1, 16);
  bool known = false;
  for (auto& r : config_["regions"]) known = known || r["id"] == region;
  if (!known) fail(400, "UNKNOWN_REGION", "Unknown region: " + region);
  auto note = optString(body, "note", 200);
  auto mapId = optString(body, "mapId", 64);
  // The map is optional; only a named one has to exist in the config.
  if (mapId) {
    bool ok = false;
    for (auto& m : config_["maps"]) ok = ok || m["id"] == *mapId;
    if (!ok) fail(400, "UNKNOWN_MAP", "Unknown map: " + *mapId);
  }
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  if (static_cast<int>(t.members.size()) < kScrimSize) fail(409, "TEAM_TOO_SMALL", "A team needs at least 5 members to post a listing");
  // One listing per team. removeListing relies on this when it stops at the first match.
  for (auto& [id, l] : listings_)
    if (l.teamId == t.id) fail(409, "ALREADY_LISTED", "Your team already has a listing; remove it first");
  Listing l{newId("sl"), t.id, region, mapId, note, now()};
  listings_[l.id] = l;
  pushTeam(t.id, {{"type", "scrim.listing.posted"}, {"listingId", l.id}});
}

void World::removeListing(const std::string& uid) {
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  for (auto it = listings_.begin(); it != listings_.end(); ++it)
    if (it->second.teamId == t.id) {
      // The key is copied because erase destroys it, and the requests below are matched against
      // it.
      auto lid = it->first;
      listings_.erase(it);
      // Requests still waiting on this listing lose their subject, so they are withdrawn and the
      // asking teams told. Those already in the lineup stage are not affected.
      for (auto& [rid, r] : scrimRequests_)
        if (r.listingId == lid && r.status == "pending") {
          r.status = "withdrawn";
          pushTeam(r.fromTeam, {{"type", "scrim.request.withdrawn"}, {"requestId", rid}});
        }
      pushTeam(t.id, {{"type", "scrim.listing.removed"}, {"listingId", lid}});
      return;
    }
  fail(404, "NO_LISTING", "Your team has no listing");
}

void World::requestScrim(const std::string& uid, const std::string& listingId) {
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  auto it = listings_.find(listingId);
  if (it == listings_.end()) fail(404, "NOT_FOUND", "That listing is gone");
  if (it->second.teamId == t.id) fail(400, "OWN_LISTING", "That is your own listing");
  if (static_cast<int>(t.members.size()) < kScrimSize) fail(409, "TEAM_TOO_SMALL", "A team needs at least 5 members to ask for a scrim");
  // Only the captain can confirm the lineup later, so a request without them online could not be
  // completed.
  if (!online(t.captain())) fail(409, "CAPTAIN_OFFLINE", "Your captain has to be online to ask for a scrim");
  if (teamOnline(t) < kScrimSize) fail(409, "NOT_ENOUGH_ONLINE", "At least 5 of your team have to be online to ask for a scrim");
  // Only open requests block a new one; after a declined, withdrawn or expired request the team
  // may ask again.
  for (auto& [rid, r] : scrimRequests_)
    if (r.listingId == listingId && r.fromTeam == t.id && (r.status == "pending" || r.status == "lineup"))
      fail(409, "ALREADY_REQUESTED", "Your team already asked this team");
  ScrimRequest r;
  r.id = newId("sr");
  r.listingId = listingId;
  r.fromTeam = t.id;
  r.toTeam = it->second.teamId;
  r.at = now();
  scrimRequests_[r.id] = r;
  pushTeam(r.toTeam, {{"type", "scrim.request.received"}, {"requestId", r.id}});
  pushTeam(r.fromTeam, {{"type", "scrim.request.sent"}, {"requestId", r.id}});
  auto& target = teams_.at(r.toTeam);
  if (opts_.bots && player(target.captain()) && player(target.captain())->bot) {
    // A simulated team accepts after a short look at the request.
    after(rndInt(4, 10), [this, id = r.id, cap = target.captain()] {
      // Looked up afresh by id, since the request may have been withdrawn or answered during the
      // wait.
      auto it2 = scrimRequests_.find(id);
      if (it2 != scrimRequests_.end() && it2->second.status == "pending") decideScrimRequest(cap, id, {{"accept", true}});
    });
  }
}

void World::withdrawScrimRequest(const std::string& uid, const std::string& requestId) {
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  auto it = scrimRequests_.find(requestId);
  if (it == scrimRequests_.end() || it->second.fromTeam != t.id) fail(404, "NOT_FOUND", "No such request from your team");
  // Once accepted, a request can no longer be withdrawn here.
  if (it->second.status != "pending") fail(409, "REQUEST_CLOSED", "That request has already been answered");
  it->second.status = "withdrawn";
  pushTeam(it->second.toTeam, {{"type", "scrim.request.withdrawn"}, {"requestId", requestId}});
  pushTeam(t.id, {{"type", "scrim.request.withdrawn"}, {"requestId", requestId}});
}

void World::decideScrimRequest(const std::string& uid, const std::string& requestId, const json& body) {
  bool accept = reqBool(body, "accept");
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, true);
  auto it = scrimRequests_.find(requestId);
  if (it == scrimRequests_.end() || it->second.toTeam != t.id) fail(404, "NOT_FOUND", "No such request to your team");
  auto& r = it->second;
  if (r.status != "pending") fail(409, "REQUEST_CLOSED", "That request has already been answered");
  // Declining needs nobody online, so it is settled before the presence checks.
  if (!accept) {
    r.status = "declined";
    pushTeam(r.fromTeam, {{"type", "scrim.request.declined"}, {"requestId", r.id}});
    pushTeam(t.id, {{"type", "scrim.request.declined"}, {"requestId", r.id}});
    return;
  }
  if (!online(t.captain())) fail(409, "CAPTAIN_OFFLINE", "Your captain has to be online to accept a scrim");
  if (teamOnline(t) < kScrimSize) fail(409, "NOT_ENOUGH_ONLINE", "At least 5 of your team have to be online to accept a scrim");
  auto& from = needTeam(r.fromTeam);
  // The asking team was counted when it sent the request, but people may have left since.
  if (teamOnline(from) < kScrimSize) fail(409, "OPPONENT_UNAVAILABLE", "Not enough of the other team is online any more");
  startLineup(r);
}

// Moves an accepted request into the lineup stage. It ends in one of three ways: both teams
// confirm and maybeStartScrim plays it, the timer set at the end expires it, or disbandTeam
// withdraws it.
void World::startLineup(ScrimRequest& r) {
  r.status = "lineup";
  // Seconds to milliseconds: 60 becomes 60000. The LL suffix makes the multiplication 64 bits
  // wide.
  r.confirmDeadline = now() + opts_.lineupSeconds * 1000LL;
  // The listing is taken once a scrim is agreed; the scrim is still played in its region.
  auto listing = listings_.find(r.listingId);
  // Must be read before the listing is erased on the next line. If the listing is already gone,
  // the region of the team that was asked stands in.
  r.region = listing != listings_.end() ? listing->second.region : teams_.at(r.toTeam).region;
  listings_.erase(r.listingId);
  for (auto& tid : {r.fromTeam, r.toTeam}) {
    pushTeam(tid, {{"type", "scrim.request.accepted"}, {"requestId", r.id}});
    // Each team's captain confirms its lineup; nobody else is asked.
    auto cap = teams_.at(tid).captain();
    // Remembers who was asked, so the expiry message reaches that person even if the captaincy
    // changes hands meanwhile.
    r.lineupHolders[tid] = cap;
    push(cap, {{"type", "scrim.lineup.required"}, {"requestId", r.id}});
    if (opts_.bots && player(cap) && player(cap)->bot) {
      after(rndInt(3, 8), [this, id = r.id, tid, cap] {
        auto it = scrimRequests_.find(id);
        auto tt = teams_.find(tid);
        // The request may have ended or the team been disbanded during the wait, so both are
        // checked before use.
        if (it == scrimRequests_.end() || it->second.status != "lineup" || tt == teams_.end()) return;
        auto ids = botLineup(tt->second);
        // With fewer than five online nothing is sent, and the request runs into its deadline
        // unless it ends sooner.
        if (static_cast<int>(ids.size()) == kScrimSize) confirmLineup(cap, id, {{"userIds", ids}});
      });
    }
  }
  // The timer captures the id and not r, because it runs long after this call and has to find the
  // request again.
  auto id = r.id;
  at(r.confirmDeadline, [this, id] {
    auto it = scrimRequests_.find(id);
    // A request that was played or withdrawn in time needs no expiry.
    if (it == scrimRequests_.end() || it->second.status != "lineup") return;
    auto& req = it->second;
    req.status = "expired";
    for (auto& tid : {req.fromTeam, req.toTeam}) {
      auto other = tid == req.fromTeam ? req.toTeam : req.fromTeam;
      auto holder = req.lineupHolders[tid];
      // At least one side is missing here, as two lineups would have set "played". If team A
      // confirmed and B did not, B's holder gets the expiry and A's holder the notice naming B.
      if (!req.lineups.count(tid)) {
        push(holder, {{"type", "scrim.lineup.expired"}, {"requestId", id}});  // closes their lineup dialog
      } else if (teams_.count(other)) {
        push(holder, {{"type", "notification"}, {"text", "The scrim with " + teams_.at(other).tag + " was dropped — they did not confirm a lineup in time"}});
      }
      pushTeam(tid, {{"type", "scrim.request.expired"}, {"requestId", id}});  // the boards reload
    }
  });
}

// Takes online starters on the first pass and fills up from the online bench on the second: four
// starters and two reserves online give the four plus the first reserve. The result can be shorter
// than five, so the caller checks its size.
std::vector<std::string> World::botLineup(const Team& t) const {
  std::vector<std::string> ids;
  for (int pass = 0; pass < 2; ++pass)
    for (auto& m : t.members)
      if (static_cast<int>(ids.size()) < kScrimSize && m.isStarter == (pass == 0) && online(m.userId)) ids.push_back(m.userId);
  return ids;
}

void World::confirmLineup(const std::string& uid, const std::string& requestId, const json& body) {
  requireObject(body);
  auto it = body.find("userIds");
  if (it == body.end() || !it->is_array()) fail(400, "BAD_REQUEST", "`userIds` must be a list of user ids");
  std::vector<std::string> ids;
  for (auto& v : *it) {
    if (!v.is_string()) fail(400, "BAD_REQUEST", "`userIds` must be a list of user ids");
    // Without this, naming one player twice could reach the required count of five with only four
    // people.
    if (std::find(ids.begin(), ids.end(), v.get<std::string>()) != ids.end()) fail(400, "BAD_REQUEST", "A player is listed twice");
    ids.push_back(v);
  }
  if (static_cast<int>(ids.size()) != kScrimSize) fail(400, "BAD_LINEUP", "A lineup has exactly 5 players");
  auto& t = myTeamOrFail(uid);
  requireTeamRank(uid, t, false);
  auto rit = scrimRequests_.find(requestId);
  if (rit == scrimRequests_.end() || (rit->second.fromTeam != t.id && rit->second.toTeam != t.id)) fail(404, "NOT_FOUND", "No such scrim for your team");
  auto& r = rit->second;
  // The time is compared as well as the status, so a late lineup is refused even if the expiry
  // timer has not run yet.
  if (r.status != "lineup" || r.confirmDeadline <= now()) fail(409, "LINEUP_CLOSED", "This scrim is not waiting for a lineup");
  if (r.lineups.count(t.id)) fail(409, "LINEUP_CONFIRMED", "Your lineup is already confirmed");
  // Every player is checked before anything is stored, so a refused lineup leaves the request
  // unchanged and the captain can send another.
  for (auto& id : ids) {
    if (!t.member(id)) fail(400, "BAD_LINEUP", "Everyone in the lineup must be in your team");
    auto& p = need(id);
    if (!online(id)) fail(409, "NOT_ENOUGH_ONLINE", "Everyone in the lineup has to be online");
    if (!p.matchId.empty() || p.bannedUntil > now()) fail(409, "PLAYER_UNAVAILABLE", "A player in the lineup cannot play now");
  }
  r.lineups[t.id] = ids;
  pushTeam(t.id, {{"type", "scrim.lineup.confirmed"}, {"requestId", r.id}});
  // Called after each confirmation; the first finds the other lineup missing and does nothing, the
  // second starts the match.
  maybeStartScrim(r);
}

void World::maybeStartScrim(ScrimRequest& r) {
  if (!r.lineups.count(r.fromTeam) || !r.lineups.count(r.toTeam)) return;
  // Set before the match is formed, which turns the pending deadline timer into a no-op.
  r.status = "played";
  auto& host = teams_.at(r.toTeam);
  auto& a = r.lineups[r.toTeam];
  auto& b = r.lineups[r.fromTeam];
  // Players may still be queueing for a match, so their tickets are removed before they are placed
  // in this one.
  for (auto& u : a) {
    auto& p = need(u);
    if (!p.ticketId.empty()) removeTicket(p.ticketId, "MATCH_STARTING");
  }
  for (auto& u : b) {
    auto& p = need(u);
    if (!p.ticketId.empty()) removeTicket(p.ticketId, "MATCH_STARTING");
  }
  // In a scrim the team captains (or the first named) lead and report.
  auto capOf = [&](const Team& t, const std::vector<std::string>& ids) {
    auto c = t.captain();
    // front() is valid because confirmLineup stores only lineups of exactly five.
    return std::find(ids.begin(), ids.end(), c) != ids.end() ? c : ids.front();
  };
  // The team that posted the listing is the first side, and the two captains are passed in the
  // same order as the lineups.
  formMatch(a, b, r.region.empty() ? host.region : r.region, "SCRIM", r.id, {capOf(host, a), capOf(teams_.at(r.fromTeam), b)});
}

// Makes at most one attempt per call, for the first listing that qualifies and the first simulated
// team able to ask.
void World::scrimBotsTick() {
  // Now and then a simulated team asks for a scrim with a listing posted by people.
  if (!opts_.bots || rnd() > 0.02) return;
  for (auto& [lid, l] : listings_) {
    auto& owner = teams_.at(l.teamId);
    auto cap = player(owner.captain());
    // Leaves out listings whose captain is simulated, so that simulated teams do not ask each
    // other.
    if (!cap || cap->bot) continue;
    bool asked = false;
    // A pending request from any team is enough to pass over the listing, so simulated teams do
    // not pile onto it.
    for (auto& [rid, r] : scrimRequests_) asked = asked || (r.listingId == lid && r.status == "pending");
    if (asked) continue;
    for (auto& [tid, t] : teams_) {
      auto c = player(t.captain());
      if (tid == l.teamId || !c || !c->bot || static_cast<int>(t.members.size()) < kScrimSize || teamOnline(t) < kScrimSize) continue;
      // requestScrim applies checks this loop does not, such as the captain being online. A
      // refusal is an ordinary outcome here and must not escape into the caller.
      try {
        requestScrim(c->id, lid);
      } catch (const ApiError&) {
      }
      return;
    }
  }
}

}  // namespace mv
