// Sessions and sign-in: the token table (hashes only, kept in a state file so that sessions
// outlive a restart), the desktop hand-off and the accounts the sign-in page offers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
  // Written aside and renamed over the old file, so a crash never leaves half a table. The file
  // aside is made new (never one that is there already, nor through a link someone left in a
  // shared folder), for the owner alone, and on the disk before it takes the name.
  std::string tmp = opts_.sessionFile + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  bool ok = fd >= 0 && fchmod(fd, 0600) == 0;
  const std::string text = out.dump();
  for (std::size_t done = 0; ok && done < text.size();) {
    auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) ok = std::rename(tmp.c_str(), opts_.sessionFile.c_str()) == 0;
  if (!ok) {
    if (fd >= 0) ::unlink(tmp.c_str());
    std::cerr << "could not write the session file " << opts_.sessionFile << "; sessions will not survive a restart\n";
  }
}

void World::loadSessions() {
  if (opts_.sessionFile.empty()) return;
  int fd = ::open(opts_.sessionFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return;  // the first start
  // Sessions read from a file someone else could have written would sign anybody in.
  struct stat st {};
  std::string refusal;
  if (fd < 0) refusal = errno == ELOOP ? "it is a symbolic link" : std::string("it cannot be read: ") + std::strerror(errno);
  else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refusal = "it is not a plain file";
  else if (st.st_uid != geteuid()) refusal = "it belongs to another user";
  else if (st.st_mode & (S_IWGRP | S_IWOTH)) refusal = "others may write to it (make it chmod 600)";
  if (!refusal.empty()) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("refusing the session file " + opts_.sessionFile + ": " + refusal);
  }
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  json state = json::parse(text, nullptr, false);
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

json World::startHandoff(const std::string& pageBase, const std::string& peer) {
  // Old, finished hand-offs are dropped so the table cannot grow without bound; the ones still
  // open are counted per address, which may have only so many.
  std::size_t fromPeer = 0;
  for (auto it = handoffs_.begin(); it != handoffs_.end();) {
    auto& h = it->second;
    // Kept a while past their end only to say "expired", and only while there is room.
    const Millis keep = handoffs_.size() > 1000 || (!h.ready && !h.collected) ? 0 : 600000;
    if (h.expiresAt + keep <= now()) {
      it = handoffs_.erase(it);
      continue;
    }
    fromPeer += h.peer == peer && !h.collected && h.expiresAt > now();
    ++it;
  }
  if (fromPeer >= kSignInsPerAddress)
    fail(429, "TOO_MANY_SIGN_INS", "Too many sign-ins in progress from this address; finish one or wait a few minutes");
  if (handoffs_.size() > 10000) fail(503, "BUSY", "Too many sign-ins in progress; try again shortly");
  Handoff h;
  h.id = randomHex(16);
  h.pageId = randomHex(16);
  int seconds = 300;
  h.expiresAt = now() + seconds * 1000LL;
  h.peer = peer;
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
