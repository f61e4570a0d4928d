// The match engine: forming matches from the queue, the accept window, the map veto, the lobby,
// result reports, disputes and ratings, plus what the simulated players do in each phase.
#include <algorithm>
#include <cmath>

#include "world.hpp"

namespace mv {

namespace {
// getMatch relies on this list: a match in one of these states is shown to its players and
// moderators only, while CANCELLED, COMPLETED and DISPUTED fall outside it. A new running state
// has to be added here or it becomes readable by everyone.
bool isParticipantState(const std::string& s) { return s == "ACCEPT" || s == "VETO" || s == "PARTY_UP" || s == "LIVE" || s == "REPORTED"; }
// An empty string also comes out as "TEAM1", so a caller has to check that there is a claim before
// flipping it.
std::string other(const std::string& winner) { return winner == "TEAM1" ? "TEAM2" : "TEAM1"; }
}  // namespace

// ---------------------------------------------------------------- records as the client reads them

json World::vetoJson(const Match& m) const {
  json j = {{"matchId", m.id}, {"history", m.vetoHistory}, {"votes", json::array()}, {"choices", json::array()}};
  // When closeStep sends the finished veto the state is still "VETO", so it is stepNo being -1
  // that selects this branch. The null fields tell the client that no step is running, and mapId
  // carries the outcome.
  if (m.state != "VETO" || m.stepNo < 0 || m.stepNo >= static_cast<int>(m.steps.size())) {
    j["stepNo"] = nullptr;
    j["team"] = nullptr;
    j["action"] = nullptr;
    j["deadline"] = nullptr;
    j["mapId"] = m.mapId.empty() ? json(nullptr) : json(m.mapId);
    return j;
  }
  auto& step = m.steps[m.stepNo];
  j["stepNo"] = m.stepNo;
  j["team"] = step.team;
  j["action"] = step.action;
  j["deadline"] = wallTime(m.stepDeadline);
  // This list is also the rule book: voteVeto checks a vote against it, the simulated players pick
  // from it, and closeStep draws from it when nobody voted.
  j["choices"] = step.action == "BAN" ? json(m.mapsLeft) : config_["sides"];
  for (auto& [u, v] : m.votes) j["votes"].push_back({{"userId", u}, {"value", v}});
  return j;
}

// The record depends on who reads it, so it has to be built once per recipient and not pushed to
// all as one message. Optional keys are left out rather than sent as null until their value
// exists.
json World::matchJson(const Match& m, const std::string& viewer) const {
  auto roster = [&](const std::vector<std::string>& ids) {
    json out = json::array();
    for (auto& id : ids) {
      auto p = player(id);
      if (!p) continue;
      json j = playerFields(*p, true);
      j["isCaptain"] = id == m.captain1 || id == m.captain2;
      j["accepted"] = m.accepted.count(id) > 0;
      out.push_back(j);
    }
    return out;
  };
  // 0 means the viewer does not play in this match, which is why it works as a condition below; 1
  // and 2 double as the index into report.
  int side = m.sideOf(viewer);
  json j = {{"id", m.id},
            {"type", m.type},
            {"region", m.region},
            {"state", m.state},
            {"captain1", m.captain1},
            {"captain2", m.captain2},
            {"team1Tier", optJson(avgTier(m.team1))},
            {"team2Tier", optJson(avgTier(m.team2))},
            {"team1", roster(m.team1)},
            {"team2", roster(m.team2)},
            {"createdAt", wallTime(m.createdAt)},
            {"resolvedAt", wallOrNull(m.resolvedAt)},
            {"accepted", m.accepted.size()}};
  if (m.state == "ACCEPT") j["acceptDeadline"] = wallTime(m.acceptDeadline);
  if (m.partyUpDeadline) j["partyUpDeadline"] = wallTime(m.partyUpDeadline);
  if (!m.lobbyHostId.empty()) j["lobbyHostId"] = m.lobbyHostId;
  // The invite code is for the ten players only.
  if (!m.lobbyCode.empty() && side) j["lobbyCode"] = m.lobbyCode;
  if (!m.mapId.empty()) j["mapId"] = m.mapId;
  if (!m.startingSide.empty()) j["startingSide"] = m.startingSide;
  // Only the viewer's own claim is included, so a side cannot read from this record what the other
  // side reported.
  if (side && !m.report[side].empty()) j["myReport"] = m.report[side];
  if (!m.result.empty()) j["result"] = m.result;
  return j;
}

void World::pushMatch(const Match& m, const json& ev) { pushAll(m.players(), ev); }

// ---------------------------------------------------------------- forming matches

void World::tryFormMatches() {
  // Each region is tried on its own. A ticket that lists several regions is a candidate in each of
  // them, and the first region in config order that can fill a match takes it.
  for (auto& region : config_["regions"]) {
    std::string r = region["id"];
    // These pointers lead into tickets_, so they hold only until a ticket is removed. The chosen
    // tickets are therefore copied before removal, and the search starts over after a match is
    // formed.
    std::vector<const Ticket*> cands;
    for (auto& [id, t] : tickets_)
      if (std::find(t.regions.begin(), t.regions.end(), r) != t.regions.end()) cands.push_back(&t);
    // The longest waiting come first, and the stable sort keeps the map's order for equal join
    // times, so the same queue gives the same candidates.
    std::stable_sort(cands.begin(), cands.end(), [](auto a, auto b) { return a->joinedAt < b->joinedAt; });
    int teamSize = config_["teamSize"];
    std::vector<const Ticket*> chosen;
    int total = 0;
    for (auto t : cands) {
      int n = static_cast<int>(t->users.size());
      // A ticket that does not fit is passed over and does not end the scan. With teams of 5 and 8
      // players chosen, a party of 3 is skipped, and a later pair can still complete the 10.
      if (total + n > 2 * teamSize) continue;
      chosen.push_back(t);
      total += n;
      if (total < 2 * teamSize) continue;
      // Split into two sides of equal size, parties kept whole, ratings as even as they can be.
      int k = static_cast<int>(chosen.size());
      // Bit i of the mask puts ticket i on team 1, and a clear bit puts it on team 2, so all
      // splits are tried. With 10 single players that is 1024 masks, and the count doubles with
      // each further ticket.
      int bestMask = -1, bestDiff = 1 << 30;
      for (int mask = 0; mask < (1 << k); ++mask) {
        int size = 0, r1 = 0, r2 = 0;
        for (int i = 0; i < k; ++i) {
          int rs = 0;
          for (auto& u : chosen[i]->users) rs += player(u)->rating;
          if (mask >> i & 1) {
            size += static_cast<int>(chosen[i]->users.size());
            r1 += rs;
          } else {
            r2 += rs;
          }
        }
        if (size != teamSize) continue;
        int diff = std::abs(r1 - r2);
        // Each split also appears mirrored with the same difference. The strict comparison keeps
        // the first one found.
        if (diff < bestDiff) {
          bestDiff = diff;
          bestMask = mask;
        }
      }
      if (bestMask < 0) {  // this ticket makes the sides unsplittable; try without it
        // Parties of 3, 3 and 4 add up to 10 but no subset makes 5. The last ticket is dropped,
        // the total returns to 6, and the scan goes on with the next candidate.
        total -= n;
        chosen.pop_back();
        continue;
      }
      std::vector<std::string> t1, t2;
      std::vector<Ticket> used;
      for (int i = 0; i < k; ++i) {
        used.push_back(*chosen[i]);
        auto& dst = (bestMask >> i & 1) ? t1 : t2;
        dst.insert(dst.end(), chosen[i]->users.begin(), chosen[i]->users.end());
      }
      for (auto& t : used) removeTicket(t.id, "");  // match.found tells the players
      auto id = formMatch(t1, t2, r, "PUG");
      // cancelMatch needs these copies to put blameless players back as they were queued. A match
      // that was not formed from the queue keeps the list empty.
      matches_.at(id).fromTickets = std::move(used);
      // Each round uses up at least one ticket, so the recursion ends once no region can fill two
      // sides.
      return tryFormMatches();  // the candidate list is stale now
    }
  }
}

std::string World::formMatch(const std::vector<std::string>& team1, const std::vector<std::string>& team2,
                             const std::string& region, const std::string& type, const std::string& scrimRequestId,
                             const std::pair<std::string, std::string>& captains) {
  Match m;
  m.id = newId("m");
  m.type = type;
  m.region = region;
  m.state = "ACCEPT";
  m.team1 = team1;
  m.team2 = team2;
  m.scrimRequestId = scrimRequestId;
  auto captainOf = [&](const std::vector<std::string>& ids) {
    // Equal ratings go to the player listed first. The result is dereferenced at once, so a team
    // may be empty only when its captain is passed in.
    return *std::max_element(ids.begin(), ids.end(), [&](auto& a, auto& b) { return player(a)->rating < player(b)->rating; });
  };
  // Given captains (a scrim's team captains) lead from the start: "match.found" names them.
  m.captain1 = captains.first.empty() ? captainOf(team1) : captains.first;
  m.captain2 = captains.second.empty() ? captainOf(team2) : captains.second;
  m.createdAt = now();
  m.acceptDeadline = now() + opts_.acceptSeconds * 1000LL;
  // Being in a match and being queued exclude each other, so a ticket that a player still holds is
  // withdrawn before matchId is set. The match goes to the front of the history, newest first.
  for (auto& uid : m.players()) {
    auto& p = need(uid);
    if (!p.ticketId.empty()) removeTicket(p.ticketId, "");
    p.matchId = m.id;
    p.history.insert(p.history.begin(), m.id);
  }
  // The id is copied because m is moved from on the next line. From there on, only the stored
  // match is used.
  auto id = m.id;
  matches_.emplace(id, std::move(m));
  auto& mm = matches_.at(id);
  for (auto& uid : mm.players()) push(uid, {{"type", "match.found"}, {"match", matchJson(mm, uid)}});
  // Timers are not cancelled; they are outdated. Each phase change raises gen, and a timer that
  // finds another gen than the one it captured does nothing. It also captures the id and not a
  // reference, and looks the match up again when it fires.
  int gen = mm.gen;
  at(mm.acceptDeadline, [this, id, gen] { onAcceptDeadline(id, gen); });
  for (auto& uid : mm.players()) {
    auto& p = need(uid);
    if (!p.bot || !opts_.bots) continue;
    if (p.botMode == "never-accept") continue;
    if (p.botMode == "decline") {
      after(rndInt(1, 3), [this, id, uid] { declineMatch(uid, id); });
      continue;
    }
    // A simulated player that skips here lets the window run out and is then treated by
    // onAcceptDeadline like a person who missed it, cooldown included.
    if (p.botMode == "normal" && rnd() < opts_.botMissRate) continue;
    // The upper bound keeps the accept inside the window: 30 seconds gives a delay of 1 to 8, 6
    // seconds gives 1 to 4, and a window of 3 or less gives exactly 1.
    after(rndInt(1, std::max(1, std::min(8, opts_.acceptSeconds - 2))), [this, id, uid] { acceptMatch(uid, id); });
  }
  botsChat(mm, {"glhf", "gl all", "hi"});
  return id;
}

Match& World::needMatch(const std::string& id) {
  auto it = matches_.find(id);
  if (it == matches_.end()) fail(404, "NOT_FOUND", "No such match");
  return it->second;
}

// Player actions such as accepting, voting and reporting start here, so past this call sideOf(uid)
// is known to be 1 or 2.
Match& World::myMatch(const std::string& uid, const std::string& matchId) {
  auto& m = needMatch(matchId);
  if (!m.sideOf(uid)) fail(403, "NOT_IN_MATCH", "You are not playing in this match");
  return m;
}

json World::getMatch(const std::string& uid, const std::string& matchId) const {
  auto it = matches_.find(matchId);
  if (it == matches_.end()) fail(404, "NOT_FOUND", "No such match");
  auto& m = it->second;
  auto viewer = player(uid);
  // Running matches are private to their players (and moderators); finished ones are public record.
  if (isParticipantState(m.state) && !m.sideOf(uid) && !(viewer && viewer->isGameMaster()))
    fail(403, "NOT_IN_MATCH", "You are not playing in this match");
  return matchJson(m, uid);
}

json World::getVeto(const std::string& uid, const std::string& matchId) const {
  auto it = matches_.find(matchId);
  if (it == matches_.end()) fail(404, "NOT_FOUND", "No such match");
  auto viewer = player(uid);
  // Unlike getMatch, this does not open up once the match has ended; the veto stays with its
  // players and moderators.
  if (!it->second.sideOf(uid) && !(viewer && viewer->isGameMaster())) fail(403, "NOT_IN_MATCH", "You are not playing in this match");
  return vetoJson(it->second);
}

// ---------------------------------------------------------------- accept window

void World::acceptMatch(const std::string& uid, const std::string& matchId) {
  auto& m = myMatch(uid, matchId);
  if (m.state != "ACCEPT") {
    if (m.accepted.count(uid)) return;  // a repeated accept after everyone accepted is harmless
    fail(409, "MATCH_NOT_ACCEPTING", "This match is no longer waiting for accepts");
  }
  // The set ignores a second accept from the same player, so progress is pushed only when the
  // count really changes.
  if (m.accepted.insert(uid).second) {
    pushMatch(m, {{"type", "match.accept.progress"}, {"matchId", m.id}, {"accepted", m.accepted.size()}, {"total", m.players().size()}});
  }
  if (m.accepted.size() == m.players().size()) {
    // With custom lobbies this state lasts only until startVeto replaces it, yet the clients do
    // receive both state events. Without them the match goes live directly, with no veto and so no
    // map.
    m.state = "PARTY_UP";
    ++m.gen;
    pushMatch(m, {{"type", "match.state"}, {"matchId", m.id}, {"state", "PARTY_UP"}});
    if (config_["customLobbies"].get<bool>()) startVeto(m);
    else goLive(m);
  }
}

void World::declineMatch(const std::string& uid, const std::string& matchId) {
  auto& m = myMatch(uid, matchId);
  if (m.state != "ACCEPT") fail(409, "MATCH_NOT_ACCEPTING", "This match is no longer waiting for accepts");
  // Only the player who declines is at fault. Others who had not answered yet are neither counted
  // nor locked out.
  cancelMatch(m, {uid});
}

void World::onAcceptDeadline(const std::string& matchId, int gen) {
  auto m = match(matchId);
  if (!m || m->state != "ACCEPT" || m->gen != gen) return;
  // At the deadline everyone who has not accepted is at fault, however many they are.
  std::set<std::string> missing;
  for (auto& uid : m->players())
    if (!m->accepted.count(uid)) missing.insert(uid);
  cancelMatch(*m, missing);
}

void World::cancelMatch(Match& m, const std::set<std::string>& atFault) {
  m.state = "CANCELLED";
  ++m.gen;
  static const int ladder[] = {120, 300, 900, 1800, 3600};  // escalating queue locks for repeated misses
  for (auto& uid : m.players()) {
    auto& p = need(uid);
    // The link has to be cleared before the tickets are looked at below, because a player who
    // still has a matchId is not put back in the queue.
    if (p.matchId == m.id) p.matchId.clear();
    json ev = {{"type", "match.cancelled"}, {"matchId", m.id}, {"atFault", atFault.count(uid) > 0}};
    if (atFault.count(uid)) {
      // The count restarts when more than 24 hours have passed since the previous miss, so each
      // new miss extends the period. missedAccepts is the running total and is not reset here.
      if (now() - p.lastMissAt > 24 * 3600000LL) p.recentMissedAccepts = 0;
      ++p.recentMissedAccepts;
      ++p.missedAccepts;
      p.lastMissAt = now();
      // The first miss costs 120 seconds, the second 300, and the fifth and later ones 3600. The
      // count is raised just before, so the index cannot fall below 0.
      int secs = ladder[std::min(p.recentMissedAccepts, 5) - 1];
      p.cooldownUntil = now() + secs * 1000LL;
      ev["cooldownSeconds"] = wallSeconds(secs);
    }
    push(uid, ev);
  }
  // Those who did accept go back to the queue as they were queued (parties together, the same
  // regions, their old join time, so at the front). A scrim was never queued for.
  for (auto& t : m.fromTickets) {
    // A ticket goes back whole or not at all. If one of a pair missed the accept, the partner gets
    // no cooldown but is not queued again either, since the party would be split.
    bool ok = true;
    for (auto& u : t.users) {
      auto p = player(u);
      ok = ok && !atFault.count(u) && p && p->matchId.empty() && p->ticketId.empty();
    }
    if (ok) joinQueueAs(t.users, t.regions, t.joinedAt);
  }
  // The scrim request is closed along with its match and does not return to an open state here.
  if (!m.scrimRequestId.empty()) {
    auto it = scrimRequests_.find(m.scrimRequestId);
    if (it != scrimRequests_.end()) it->second.status = "expired";
  }
}

// ---------------------------------------------------------------- veto

void World::startVeto(Match& m) {
  m.state = "VETO";
  m.steps.clear();
  for (auto& s : config_["veto"])
    for (int i = 0; i < s["bans"].get<int>(); ++i) m.steps.push_back({s["team"].get<int>(), "BAN"});
  // The side that struck last does not also choose the starting side.
  int last = m.steps.empty() ? 1 : m.steps.back().team;
  // If team 2 made the last ban, team 1 picks the side. With no bans configured, team 1 counts as
  // last and team 2 picks.
  m.steps.push_back({last == 1 ? 2 : 1, "SIDE"});
  m.mapsLeft.clear();
  for (auto& mp : config_["maps"]) m.mapsLeft.push_back(mp["id"]);
  m.vetoHistory = json::array();
  m.stepNo = 0;
  pushMatch(m, {{"type", "match.state"}, {"matchId", m.id}, {"state", "VETO"}});
  beginStep(m);
  botsChat(m, {"ban metro pls", "any map is fine", "I like provence"});
}

void World::beginStep(Match& m) {
  m.votes.clear();
  m.stepDeadline = now() + opts_.vetoStepSeconds * 1000LL;
  // The state stays "VETO" from step to step, so only the new gen keeps the timer of a step that
  // closed early from closing the next one. The simulated votes below are guarded in the same way.
  int gen = ++m.gen;
  auto id = m.id;
  pushMatch(m, {{"type", "match.veto"}, {"matchId", m.id}, {"veto", vetoJson(m)}});
  at(m.stepDeadline, [this, id, gen] {
    auto mm = match(id);
    if (mm && mm->state == "VETO" && mm->gen == gen) closeStep(*mm);
  });
  if (!opts_.bots) return;
  auto& acting = m.steps[m.stepNo].team == 1 ? m.team1 : m.team2;
  for (auto& uid : acting) {
    if (!need(uid).bot) continue;
    after(rndInt(1, std::max(1, std::min(6, opts_.vetoStepSeconds - 2))), [this, id, gen, uid] {
      auto mm = match(id);
      if (!mm || mm->state != "VETO" || mm->gen != gen) return;
      auto v = vetoJson(*mm);
      auto& choices = v["choices"];
      if (choices.empty()) return;
      std::string value = choices[rndInt(0, static_cast<int>(choices.size()) - 1)];
      // With 60 percent chance a later voter copies the earliest vote, so the simulated side tends
      // to agree instead of scattering its votes.
      if (!mm->votes.empty() && rnd() < 0.6) value = mm->votes.front().second;  // follow the first caller
      castVote(*mm, uid, value);
    });
  }
}

void World::voteVeto(const std::string& uid, const std::string& matchId, const json& body) {
  auto value = reqString(body, "value", 1, 64);
  auto& m = myMatch(uid, matchId);
  if (m.state != "VETO" || m.stepNo < 0) fail(409, "VETO_CLOSED", "There is no veto step running");
  // A player of the match on the waiting side is refused here; people outside the match were
  // already refused by myMatch.
  if (m.sideOf(uid) != m.steps[m.stepNo].team) fail(403, "NOT_YOUR_TURN", "The other team is choosing now");
  // The choices are read afresh, so a map banned in an earlier step is no longer accepted.
  auto v = vetoJson(m);
  bool ok = false;
  for (auto& c : v["choices"]) ok = ok || c == value;
  if (!ok) fail(400, "INVALID_CHOICE", "That is not one of the choices of this step");
  castVote(m, uid, value);
}

void World::castVote(Match& m, const std::string& uid, const std::string& value) {
  // A player has one vote. Changing it overwrites the value in place and keeps its position in the
  // list, which matters because closeStep settles ties by list order.
  auto it = std::find_if(m.votes.begin(), m.votes.end(), [&](auto& v) { return v.first == uid; });
  if (it != m.votes.end()) it->second = value;
  else m.votes.emplace_back(uid, value);
  auto& acting = m.steps[m.stepNo].team == 1 ? m.team1 : m.team2;
  // The step ends as soon as the whole acting team has voted, without waiting for the deadline. No
  // vote update is pushed in that case, since closeStep sends the next step or the finished veto.
  if (m.votes.size() >= acting.size()) {
    closeStep(m);
    return;
  }
  pushMatch(m, {{"type", "match.veto"}, {"matchId", m.id}, {"veto", vetoJson(m)}});
}

void World::closeStep(Match& m) {
  auto& step = m.steps[m.stepNo];
  auto v = vetoJson(m);
  std::vector<std::string> choices = v["choices"].get<std::vector<std::string>>();
  // Most votes wins; a tie goes to the value voted first; no votes at all is a random pick.
  std::string winner;
  int best = 0;
  for (auto& [u, val] : m.votes) {
    int n = static_cast<int>(std::count_if(m.votes.begin(), m.votes.end(), [&val = val](auto& x) { return x.second == val; }));
    // For the votes A, B, B, A, value A reaches 2 first, and B's equal 2 is not greater, so A
    // wins.
    if (n > best) {
      best = n;
      winner = val;
    }
  }
  // The draw needs at least one choice, so the configured bans must not outnumber the maps and the
  // list of sides must not be empty.
  if (winner.empty()) winner = choices[rndInt(0, static_cast<int>(choices.size()) - 1)];
  m.vetoHistory.push_back({{"action", step.action}, {"value", winner}, {"team", step.team}, {"stepNo", m.stepNo}});
  if (step.action == "BAN") m.mapsLeft.erase(std::remove(m.mapsLeft.begin(), m.mapsLeft.end(), winner), m.mapsLeft.end());
  else m.startingSide = winner;
  ++m.stepNo;
  if (m.stepNo < static_cast<int>(m.steps.size())) {
    beginStep(m);
    return;
  }
  // If the bans leave more than one map, the first in config order is played: 7 maps and 6 bans
  // leave one, while 7 maps and 4 bans leave three with the first taken.
  m.mapId = m.mapsLeft.empty() ? std::string() : m.mapsLeft.front();
  // This marks the veto as finished for vetoJson and voteVeto while the state is still "VETO".
  m.stepNo = -1;
  // The finished veto goes out before the lobby starts: a veto event after it would put the
  // room back into its veto face and hide the lobby host's code entry.
  pushMatch(m, {{"type", "match.veto"}, {"matchId", m.id}, {"veto", vetoJson(m)}});
  auto all = m.players();
  // The host is drawn from both teams, and a simulated player can be drawn too.
  startLobby(m, all[rndInt(0, static_cast<int>(all.size()) - 1)]);
}

// ---------------------------------------------------------------- lobby

void World::startLobby(Match& m, const std::string& host) {
  m.state = "PARTY_UP";
  // This function also runs again when the lobby passes to a new host. Raising gen each time
  // silences the timers of the previous host.
  int gen = ++m.gen;
  m.lobbyHostId = host;
  m.lobbyCode.clear();
  m.lobbyDeadline = now() + opts_.lobbySeconds * 1000LL;
  auto id = m.id;
  pushMatch(m, {{"type", "match.state"}, {"matchId", m.id}, {"state", "PARTY_UP"}});
  pushMatch(m, {{"type", "match.lobby"}, {"matchId", m.id}, {"hostId", host}, {"code", ""}});
  if (need(host).bot && opts_.bots && need(host).botMode != "silent") {
    after(rndInt(3, 10), [this, id, gen] {
      auto mm = match(id);
      // Posting a code changes neither the state nor gen, so the check for an empty code is what
      // stops this action when a code is already there.
      if (!mm || mm->state != "PARTY_UP" || mm->gen != gen || !mm->lobbyCode.empty()) return;
      postCode(*mm, "SAZ-" + std::to_string(rndInt(1000, 9999)));
    });
  }
  // A host who never posts a code hands the job on.
  at(m.lobbyDeadline, [this, id, gen] {
    auto mm = match(id);
    if (!mm || mm->state != "PARTY_UP" || mm->gen != gen || !mm->lobbyCode.empty()) return;
    std::vector<std::string> others;
    // The current host is left out, so the job really changes hands. This repeats every
    // lobbySeconds until somebody posts a code, and an earlier host can be drawn again.
    for (auto& u : mm->players())
      if (u != mm->lobbyHostId) others.push_back(u);
    startLobby(*mm, others[rndInt(0, static_cast<int>(others.size()) - 1)]);
  });
}

void World::setLobbyCode(const std::string& uid, const std::string& matchId, const json& body) {
  auto code = reqString(body, "code", 1, 32);
  // The bytes are read as unsigned so that those of a UTF-8 character, 0x80 and above, are not
  // taken for negative values and refused as control characters.
  for (unsigned char c : code)
    if (c < 0x20 || c == 0x7f) fail(400, "BAD_REQUEST", "The invite code holds characters that cannot be shown");
  auto& m = myMatch(uid, matchId);
  if (m.state != "PARTY_UP") fail(409, "LOBBY_CLOSED", "The lobby is not being set up now");
  if (m.lobbyHostId != uid) fail(403, "NOT_LOBBY_HOST", "Only the lobby host posts the invite code");
  postCode(m, code);
}

void World::postCode(Match& m, const std::string& code) {
  m.lobbyCode = code;
  // The time for joining starts with the first code. The host may post a corrected code later,
  // which is sent out but does not extend the deadline or start a second timer.
  bool first = m.partyUpDeadline == 0;
  if (first) m.partyUpDeadline = now() + opts_.partyUpSeconds * 1000LL;
  pushMatch(m, {{"type", "match.lobby"}, {"matchId", m.id}, {"hostId", m.lobbyHostId}, {"code", code}});
  if (!first) return;
  auto id = m.id;
  at(m.partyUpDeadline, [this, id] {
    // The state alone is enough here: once a code exists the lobby no longer changes hosts, and a
    // match that went live does not return to "PARTY_UP".
    auto mm = match(id);
    if (mm && mm->state == "PARTY_UP") goLive(*mm);
  });
  botsChat(m, {"joining", "in", "ty"});
}

// ---------------------------------------------------------------- play and reports

void World::goLive(Match& m) {
  m.state = "LIVE";
  ++m.gen;
  m.liveAt = now();
  // The "real" outcome the simulated players will report, by the rating odds.
  double r1 = 0, r2 = 0;
  for (auto& u : m.team1) r1 += need(u).rating;
  for (auto& u : m.team2) r2 += need(u).rating;
  // The divisor is at least 1, so an empty team gives an average of 0 and not a division by zero.
  r1 /= std::max<std::size_t>(1, m.team1.size());
  r2 /= std::max<std::size_t>(1, m.team2.size());
  // The usual Elo odds for team 1: equal averages give 0.5, and a lead of 400 points gives 1 / (1
  // + 0.1), about 0.91.
  double e1 = 1.0 / (1.0 + std::pow(10.0, (r2 - r1) / 400.0));
  // This value only guides what simulated players report. The result itself comes from the
  // reports.
  m.trueWinner = rnd() < e1 ? "TEAM1" : "TEAM2";
  pushMatch(m, {{"type", "match.state"}, {"matchId", m.id}, {"state", "LIVE"}});
  scheduleBotReports(m);
}

void World::scheduleBotReports(Match& m) {
  if (!opts_.bots) return;
  for (int side = 1; side <= 2; ++side) {
    auto& team = side == 1 ? m.team1 : m.team2;
    bool allBots = std::all_of(team.begin(), team.end(), [&](auto& u) { return need(u).bot; });
    if (!allBots) continue;  // a side with a person on it reports for itself
    std::string reporter = side == 1 ? m.captain1 : m.captain2;
    auto id = m.id;
    std::function<void()> act;
    act = [this, id, side, reporter]() {
      auto mm = match(id);
      // The same action can be scheduled more than once, from here and again when the other side
      // reports. Whichever run comes first files the report, and the later ones stop at this
      // check.
      if (!mm || (mm->state != "LIVE" && mm->state != "REPORTED") || !mm->report[side].empty()) return;
      auto& p = need(reporter);
      const std::string& theirs = mm->report[3 - side];
      // By default the simulated captain confirms what the other side claimed and falls back on
      // the drawn outcome only when it reports first.
      std::string claim = theirs.empty() ? mm->trueWinner : theirs;
      if (p.botMode == "disagree") {
        if (theirs.empty()) {  // wait for the other side so there is something to disagree with
          // The retry runs the stored action again, so it comes back here every 5 seconds until
          // the other side has reported or the match has left these states.
          after(5, [this, id, side, reporter] {
            auto m2 = match(id);
            if (m2) scheduleBotReportsOne(*m2, side, reporter, 0);
          });
          return;
        }
        claim = other(theirs);
      } else if (p.botMode == "normal" && rnd() < opts_.botDisputeRate) {
        // When the other side has already reported, a flipped claim contradicts it and leads to a
        // dispute.
        claim = other(claim);
      }
      fileReport(*mm, side, claim, reporter);
    };
    // The action is kept by match id and side so that fileReport can start it ahead of its planned
    // time. Only sides made up entirely of simulated players have an entry.
    botReportActions_[m.id + ":" + std::to_string(side)] = act;
    after(rndInt(opts_.botMatchMinSeconds, std::max(opts_.botMatchMinSeconds, opts_.botMatchMaxSeconds)), act);
  }
}

void World::scheduleBotReportsOne(Match& m, int side, const std::string& reporter, int delaySeconds) {
  auto it = botReportActions_.find(m.id + ":" + std::to_string(side));
  // A side with a person on it has no stored action, so nothing is scheduled. The action already
  // knows its reporter, which is why fileReport can pass an empty one.
  if (it == botReportActions_.end()) return;
  after(delaySeconds, it->second);
}

void World::reportResult(const std::string& uid, const std::string& matchId, const json& body) {
  auto winner = reqString(body, "winner", 1, 8);
  if (winner != "TEAM1" && winner != "TEAM2") fail(400, "BAD_REQUEST", "`winner` must be TEAM1 or TEAM2");
  auto& m = myMatch(uid, matchId);
  if (m.type == "SCRIM" && uid != m.captain1 && uid != m.captain2) fail(403, "NOT_CAPTAIN", "In a scrim only the captains report");
  // "REPORTED" is allowed so that the other side can answer, and so that the same side can replace
  // its own claim while it waits.
  if (m.state != "LIVE" && m.state != "REPORTED") fail(409, "MATCH_NOT_LIVE", "Results can be reported once the match is live");
  fileReport(m, m.sideOf(uid), winner, uid);
}

void World::fileReport(Match& m, int side, const std::string& winner, const std::string& uid) {
  m.report[side] = winner;
  m.reportBy[side] = uid;
  m.reportAt[side] = now();
  // Sides are numbered 1 and 2, so 3 - side is the opponent.
  const std::string& theirs = m.report[3 - side];
  if (theirs.empty()) {
    m.state = "REPORTED";
    // A side that reports again before the other answers gets a new gen, so the old timer lapses
    // and the full waiting time starts over.
    int gen = ++m.gen;
    pushMatch(m, {{"type", "match.state"}, {"matchId", m.id}, {"state", "REPORTED"}});
    auto id = m.id;
    // If the other side never reports, the one report stands.
    at(now() + opts_.reportSeconds * 1000LL, [this, id, gen, side] {
      auto mm = match(id);
      // A withdrawal or a newer report has raised gen by then, so only the latest unanswered
      // report can win by default.
      if (mm && mm->state == "REPORTED" && mm->gen == gen) completeMatch(*mm, mm->report[side]);
    });
    // Simulated opponents answer a person's report soon rather than at the end of their own match.
    int otherSide = 3 - side;
    if (botReportActions_.count(m.id + ":" + std::to_string(otherSide))) scheduleBotReportsOne(m, otherSide, "", rndInt(2, 6));
    return;
  }
  // Two equal claims settle the match at once; differing ones leave it without a result.
  if (theirs == winner) completeMatch(m, winner);
  else openDispute(m);
}

void World::withdrawReport(const std::string& uid, const std::string& matchId) {
  auto& m = myMatch(uid, matchId);
  int side = m.sideOf(uid);
  if (m.type == "SCRIM" && uid != m.captain1 && uid != m.captain2) fail(403, "NOT_CAPTAIN", "In a scrim only the captains report");
  // In "REPORTED" only one side has a claim, because a second one completes or disputes the match.
  // The side that has not reported is therefore refused here.
  if (m.state != "REPORTED" || m.report[side].empty()) fail(409, "NO_REPORT", "Your side has no report to withdraw");
  m.report[side].clear();
  m.reportBy[side].clear();
  m.state = "LIVE";
  // This outdates the timer that would have let the withdrawn report stand.
  ++m.gen;
  pushMatch(m, {{"type", "match.state"}, {"matchId", m.id}, {"state", "LIVE"}});
}

void World::completeMatch(Match& m, const std::string& winner) {
  m.state = "COMPLETED";
  m.result = winner;
  m.resolvedAt = now();
  ++m.gen;
  // A scrim gets a result and an outcome for each player, but ratings, placements, wins, losses
  // and streaks stay untouched.
  bool rated = m.type != "SCRIM";
  double r1 = 0, r2 = 0;
  for (auto& u : m.team1) r1 += need(u).rating;
  for (auto& u : m.team2) r2 += need(u).rating;
  r1 /= std::max<std::size_t>(1, m.team1.size());
  r2 /= std::max<std::size_t>(1, m.team2.size());
  // The odds are fixed before the loop because the loop changes ratings. Computed inside it, later
  // players would be scored against averages already shifted by earlier ones.
  double e1 = 1.0 / (1.0 + std::pow(10.0, (r2 - r1) / 400.0));
  for (auto& uid : m.players()) {
    auto& p = need(uid);
    int side = m.sideOf(uid);
    // Both comparisons are true for a winner on side 1 and both false for a winner on side 2, so
    // equality means this player won.
    bool won = (winner == "TEAM1") == (side == 1);
    auto before = tierOf(p);
    if (rated) {
      double expected = side == 1 ? e1 : 1.0 - e1;
      int k = p.placementsRemaining > 0 ? 48 : 24;
      // Between even teams a win gives 12 points, or 24 during placements. At odds of 0.91 the
      // favourite gains 2 for a win and loses 22 for a defeat. k is chosen before the placement
      // counter drops, so the last placement match still counts double.
      int delta = static_cast<int>(std::lround(k * ((won ? 1.0 : 0.0) - expected)));
      // For a strong favourite a win can round to 0, as 24 * 0.01 does, so every rated match moves
      // the rating by at least one point.
      if (delta == 0) delta = won ? 1 : -1;
      p.rating += delta;
      m.ratingDelta[uid] = delta;
      if (p.placementsRemaining > 0) --p.placementsRemaining;
      p.peakRating = std::max(p.peakRating, p.rating);
      if (won) {
        ++p.wins;
        p.streak = std::max(0, p.streak) + 1;
        p.longestWinStreak = std::max(p.longestWinStreak, p.streak);
      } else {
        ++p.losses;
        p.streak = 0;
      }
    }
    auto after = tierOf(p);
    m.outcome[uid] = {{"tierBefore", optJson(before)}, {"tierAfter", optJson(after)}, {"placementsRemaining", p.placementsRemaining}};
    // The link is cleared only if it still points at this match, since a player freed earlier may
    // be in another one by now.
    if (p.matchId == m.id) p.matchId.clear();
    json ev = {{"type", "match.resolved"},
               {"matchId", m.id},
               {"result", winner},
               {"tierBefore", optJson(before)},
               {"tierAfter", optJson(after)},
               {"placementsRemaining", p.placementsRemaining},
               {"ratingDelta", rated ? json(m.ratingDelta[uid]) : json(0)}};
    push(uid, {{"type", "match.state"}, {"matchId", m.id}, {"state", "COMPLETED"}});
    push(uid, ev);
  }
  if (!m.scrimRequestId.empty()) {
    auto it = scrimRequests_.find(m.scrimRequestId);
    if (it != scrimRequests_.end()) it->second.status = "played";
  }
  botsChat(m, {"gg", "ggwp", "close one"});
}

// Here only the players' dispute counts change; the result stays empty and no rating moves.
void World::openDispute(Match& m) {
  m.state = "DISPUTED";
  ++m.gen;
  m.disputeId = newId("d");
  m.disputeOpenedAt = now();
  for (auto& uid : m.players()) {
    auto& p = need(uid);
    ++p.disputesInvolved;
    if (p.matchId == m.id) p.matchId.clear();  // players are free to queue while moderators decide
  }
  pushMatch(m, {{"type", "match.state"}, {"matchId", m.id}, {"state", "DISPUTED"}});
}

// ---------------------------------------------------------------- chat

bool World::chatAllowed(const std::string& uid, const std::string& channel) const {
  auto p = player(uid);
  if (!p) return false;
  // The channel is split at each colon, so "match:m1:t2" gives three parts. Empty parts are kept,
  // so "party:" still has a second part, and the test for a non-empty partyId below keeps players
  // without a party out of it.
  auto parts = std::vector<std::string>();
  std::size_t start = 0;
  while (true) {
    auto c = channel.find(':', start);
    parts.push_back(channel.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  if (parts.size() >= 2 && parts[0] == "match") {
    auto it = matches_.find(parts[1]);
    if (it == matches_.end()) return false;
    int side = it->second.sideOf(uid);
    if (parts.size() == 2) return side != 0 || p->isGameMaster();
    // A moderator who does not play has side 0, which matches neither team, so moderators reach
    // the match channel but not the team channels.
    if (parts.size() == 3 && (parts[2] == "t1" || parts[2] == "t2")) return side == (parts[2] == "t1" ? 1 : 2);
    return false;
  }
  if (parts.size() == 2 && parts[0] == "party") return !p->partyId.empty() && p->partyId == parts[1];
  if (parts.size() == 2 && parts[0] == "team") return !p->teamId.empty() && p->teamId == parts[1];
  return false;
}

// This only lists recipients and checks no rights; callers go through chatAllowed first. After a
// match id, any suffix other than "t1" is taken as team 2.
std::vector<std::string> World::channelMembers(const std::string& channel) const {
  std::vector<std::string> out;
  if (channel.rfind("match:", 0) == 0) {
    auto rest = channel.substr(6);
    auto c = rest.find(':');
    auto it = matches_.find(rest.substr(0, c));
    if (it == matches_.end()) return out;
    if (c == std::string::npos) return it->second.players();
    return rest.substr(c + 1) == "t1" ? it->second.team1 : it->second.team2;
  }
  if (channel.rfind("party:", 0) == 0) {
    auto it = parties_.find(channel.substr(6));
    if (it != parties_.end()) out = it->second.members;
  }
  if (channel.rfind("team:", 0) == 0) {
    auto it = teams_.find(channel.substr(5));
    if (it != teams_.end())
      for (auto& m : it->second.members) out.push_back(m.userId);
  }
  return out;
}

json World::chatHistory(const std::string& uid, const std::string& channel) const {
  if (!chatAllowed(uid, channel)) fail(403, "NOT_IN_CHANNEL", "You cannot read this channel");
  auto it = chat_.find(channel);
  json msgs = json::array();
  if (it != chat_.end())
    for (auto& m : it->second) msgs.push_back(m);
  return {{"channel", channel}, {"messages", msgs}};
}

void World::addChat(const std::string& uid, const std::string& channel, const std::string& text) {
  auto& p = need(uid);
  // The sender's fields are copied into the message, so the history shows them as they were when
  // it was sent.
  json msg = playerFields(p);
  msg["id"] = newId("c");
  msg["ts"] = wallTime(now());
  msg["text"] = text;
  auto& log = chat_[channel];
  log.push_back(msg);
  // Only the newest 200 messages of a channel are kept, with the oldest dropped from the front.
  if (log.size() > 200) log.erase(log.begin(), log.begin() + (log.size() - 200));
  pushAll(channelMembers(channel), {{"type", "chat.message"}, {"channel", channel}, {"message", msg}});
}

void World::chatSend(const std::string& uid, const json& msg) {
  if (!msg.contains("channel") || !msg["channel"].is_string()) fail(400, "BAD_REQUEST", "`channel` must be text");
  std::string channel = msg["channel"];
  auto text = reqString(msg, "text", 1, 500);
  // A ban stops writing only; chatHistory has no such check.
  checkNotBanned(uid);
  if (!chatAllowed(uid, channel)) fail(403, "NOT_IN_CHANNEL", "You cannot write in this channel");
  addChat(uid, channel, text);
}

void World::botsChat(Match& m, const std::vector<const char*>& lines) {
  // About half of the calls stay silent, and of those that speak about half go to the speaker's
  // team channel instead of the match channel.
  if (!opts_.bots || rnd() > 0.5) return;
  std::vector<std::string> bots;
  for (auto& u : m.players())
    if (need(u).bot && need(u).botMode != "silent") bots.push_back(u);
  if (bots.empty()) return;
  auto who = bots[rndInt(0, static_cast<int>(bots.size()) - 1)];
  std::string line = lines[rndInt(0, static_cast<int>(lines.size()) - 1)];
  std::string channel = "match:" + m.id;
  if (rnd() < 0.5) channel += m.sideOf(who) == 1 ? ":t1" : ":t2";
  after(rndInt(1, 4), [this, who, line, channel] {
    if (chatAllowed(who, channel)) addChat(who, channel, line);
  });
}

// ---------------------------------------------------------------- simulated players

void World::botsFillQueues() {
  if (!opts_.bots) return;
  int matchSize = config_["matchSize"];
  for (auto& region : config_["regions"]) {
    std::string r = region["id"];
    int people = 0, queued = 0;
    for (auto& [id, t] : tickets_) {
      if (std::find(t.regions.begin(), t.regions.end(), r) == t.regions.end()) continue;
      queued += static_cast<int>(t.users.size());
      for (auto& u : t.users) people += need(u).bot ? 0 : 1;
    }
    // Simulated players join only where at least one person is waiting, and only until the region
    // holds enough players for a match. A ticket with several regions counts in each.
    if (!people || queued >= matchSize) continue;
    // One more simulated player per second finds this region's queue, from the region first.
    const Player* pick = nullptr;
    // The first pass takes only players from this region, the second takes any. One passed over by
    // chance in the first pass can still be picked in the second.
    for (int pass = 0; pass < 2 && !pick; ++pass)
      for (auto& [id, p] : players_) {
        if (!p.bot || !p.botOnline || !p.partyId.empty() || !p.ticketId.empty() || !p.matchId.empty()) continue;
        if (p.bannedUntil > now() || p.cooldownUntil > now() || p.botMode == "never-accept" || p.botMode == "decline") continue;
        if (pass == 0 && p.region != r) continue;
        if (rnd() < 0.2) continue;  // vary who shows up
        pick = &p;
        break;
      }
    if (pick) joinQueueAs({pick->id}, {r});
  }
}

void World::botsTick() {
  // Queues are filled before matches are formed, so a simulated player who completes a set is
  // matched in the same tick.
  botsFillQueues();
  tryFormMatches();
  scrimBotsTick();
}

}  // namespace mv
