// Sessions and sign-in: the token table (hashes only, kept in a state file so that sessions
// outlive a restart), the desktop hand-off and the accounts the sign-in page offers.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "world.hpp"

namespace mv {

std::string World::sessionKey(const std::string& token) { return sha256Hex(token); }

std::string World::issueToken(const std::string& uid) {
  std::string token = randomHex(32);
  tokens_[sessionKey(token)] = {uid, now() + opts_.sessionSeconds * 1000LL};
  saveSessions();
  return token;
}

std::optional<std::string> World::userForToken(const std::string& token) const {
  if (token.empty() || token.size() > 256) return std::nullopt;
  auto it = tokens_.find(sessionKey(token));
  if (it == tokens_.end() || it->second.expiresAt <= now() || !player(it->second.userId)) return std::nullopt;
  return it->second.userId;
}

void World::revokeSessions(const std::string& uid) {
  for (auto it = tokens_.begin(); it != tokens_.end();) {
    if (it->second.userId == uid) it = tokens_.erase(it);
    else ++it;
  }
  saveSessions();
  revoke(uid);
}

void World::endSessionOf(const std::string& token) {
  auto key = sessionKey(token);
  if (!tokens_.erase(key)) return;
  saveSessions();
  endSession(key);
}

// ---------------------------------------------------------------- the state file

void World::saveSessions() const {
  if (opts_.sessionFile.empty()) return;
  json out = {{"sessions", json::array()}, {"accounts", json::array()}};
  for (auto& [key, s] : tokens_)
    if (s.expiresAt > now()) out["sessions"].push_back({{"key", key}, {"userId", s.userId}, {"expiresAt", s.expiresAt}});
  for (auto& id : createdAccounts_)
    if (auto p = player(id)) out["accounts"].push_back({{"userId", id}, {"discordName", p->discordName}, {"discordId", p->discordId}});
  // Written aside and renamed over the old file, so a crash never leaves half a table; only the owner reads it.
  std::string tmp = opts_.sessionFile + ".tmp";
  auto old = umask(077);
  bool ok = false;
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << out.dump();
    ok = static_cast<bool>(f.flush());
  }
  umask(old);
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, opts_.sessionFile, ec);
  if (!ok || ec) std::cerr << "could not write the session file " << opts_.sessionFile << "; sessions will not survive a restart\n";
}

void World::loadSessions() {
  if (opts_.sessionFile.empty()) return;
  std::ifstream in(opts_.sessionFile);
  if (!in) return;  // the first start
  json state = json::parse(in, nullptr, false);
  try {
    if (state.is_discarded() || !state.is_object()) throw std::runtime_error("not a JSON object");
    for (auto& a : state.value("accounts", json::array())) {
      std::string id = a.at("userId"), name = a.at("discordName");
      if (players_.count(id)) continue;
      Player p;
      p.id = id;
      p.discordName = name;
      p.discordId = a.at("discordId");
      p.region = "na";
      p.bot = false;
      p.createdAt = now();
      p.peakRating = p.rating;
      players_.emplace(id, std::move(p));
      createdAccounts_.push_back(id);
    }
    for (auto& s : state.value("sessions", json::array())) {
      Session session{s.at("userId"), s.at("expiresAt")};
      if (session.expiresAt > now() && player(session.userId)) tokens_[s.at("key").get<std::string>()] = session;
    }
  } catch (const std::exception& e) {
    // A damaged file costs the sessions, never the start.
    std::cerr << "ignoring the session file " << opts_.sessionFile << ": " << e.what() << "\n";
    tokens_.clear();
  }
}

// ---------------------------------------------------------------- desktop hand-off

json World::startHandoff(const std::string& pageBase) {
  // Old, finished hand-offs are dropped so the table cannot grow without bound.
  for (auto it = handoffs_.begin(); it != handoffs_.end();) {
    if (it->second.expiresAt + 600000 < now()) it = handoffs_.erase(it);
    else ++it;
  }
  if (handoffs_.size() > 10000) fail(503, "BUSY", "Too many sign-ins in progress; try again shortly");
  Handoff h;
  h.id = randomHex(16);
  h.pageId = randomHex(16);
  int seconds = 300;
  h.expiresAt = now() + seconds * 1000LL;
  handoffs_[h.id] = h;
  return {{"url", pageBase + "/auth/page?page=" + h.pageId}, {"expiresInSeconds", wallSeconds(seconds)}, {"handoffId", h.id}};
}

json World::pollHandoff(const std::string& id) {
  auto it = handoffs_.find(id);
  if (it == handoffs_.end()) fail(410, "HANDOFF_GONE", "This sign-in is unknown or already finished");
  auto& h = it->second;
  if (h.collected || h.expiresAt <= now()) fail(410, "HANDOFF_EXPIRED", "This sign-in has expired; start again");
  if (!h.ready) return {{"status", "pending"}};
  if (isBanned(h.userId)) {
    h.collected = true;
    fail(401, "BANNED", "This account is suspended.");
  }
  h.collected = true;
  std::string token = std::move(h.token);
  h.token.clear();
  return {{"status", "ready"}, {"token", token}};
}

namespace {
template <class Map>
auto findByPage(Map& handoffs, const std::string& pageId) {
  auto it = handoffs.begin();
  while (it != handoffs.end() && (pageId.empty() || it->second.pageId != pageId)) ++it;
  return it;
}
}  // namespace

void World::checkHandoffPage(const std::string& pageId) const {
  auto it = findByPage(handoffs_, pageId);
  if (it == handoffs_.end() || it->second.expiresAt <= now() || it->second.collected)
    fail(410, "HANDOFF_EXPIRED", "This sign-in has expired; start again from the app");
  if (it->second.ready) fail(409, "HANDOFF_USED", "This sign-in was already confirmed");
}

void World::confirmHandoff(const std::string& pageId, const std::string& uid) {
  checkHandoffPage(pageId);
  auto& h = findByPage(handoffs_, pageId)->second;
  h.ready = true;
  h.userId = uid;
  h.token = isBanned(uid) ? std::string() : issueToken(uid);
}

// ---------------------------------------------------------------- accounts of the sign-in page

std::string World::signInAccount(const std::string& uid, const std::string& newName) {
  if (!uid.empty()) {
    auto& p = need(uid);
    p.bot = false;  // a person now plays this account; the simulation keeps its hands off
    return p.id;
  }
  std::string name = trim(newName);
  if (name.size() < 2 || name.size() > 32) fail(400, "BAD_REQUEST", "A new account name needs 2 to 32 characters");
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) fail(400, "BAD_REQUEST", "Use letters, digits, dots, dashes and underscores only");
  for (auto& [id, p] : players_)
    if (lower(p.discordName) == lower(name)) {
      p.bot = false;
      return id;
    }
  Player p;
  p.id = "u" + std::to_string(1000 + players_.size());
  while (players_.count(p.id)) p.id += "x";
  p.discordName = name;
  p.discordId = std::to_string(190000000000000000ULL + players_.size());
  p.region = "na";
  p.bot = false;
  p.createdAt = now();
  p.peakRating = p.rating;
  auto id = p.id;
  players_.emplace(id, std::move(p));
  createdAccounts_.push_back(id);
  saveSessions();
  return id;
}

json World::featuredAccounts() const {
  json out = json::array();
  for (auto& f : seedData_.at("featured"))
    for (auto& [id, p] : players_)
      if (p.discordName == f.at("discordName").get<std::string>()) {
        json j = playerFields(p);
        j["role"] = p.role;
        j["region"] = p.region;
        j["suspended"] = p.bannedUntil > now();
        out.push_back(j);
      }
  return out;
}

}  // namespace mv
