/*
 * Holds the service's state in memory and changes it on request: players, parties, invites, queue
 * tickets, matches, teams, reports and bans. Request methods refuse by throwing ApiError through
 * fail() and push events to the users a change concerns. Delayed work goes into schedule_ and runs
 * from tick(), on a clock that can run at another speed than real time or be moved by hand.
 * Players refer to their party, ticket, match and team by id, so those ids must change together
 * with the records they name. The constructor builds config_ from constants and seeds the world
 * from the data file, and reset() seeds it again.
 */
#include "world.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace mv {

namespace {
// Lowest tier first. The position in this list is the index given to tierFloor(), so the order and
// kTierCount must stay in step with it.
const char* kTierNames[] = {"F-", "F", "F+", "D-", "D", "D+", "C-", "C", "C+", "B-", "B", "B+",
                            "A-", "A", "A+", "G-", "G", "G+", "S-", "S", "S+"};
constexpr int kTierCount = 21;
// Lowest rating of tier i: 620 for F- (0), 1170 for B (10) and 1720 for S+ (20).
int tierFloor(int i) { return 620 + 55 * i; }

}  // namespace

// ---------------------------------------------------------------- clock

Clock::Clock(double scale, bool manual)
    : base_(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()),
      start_(std::chrono::steady_clock::now()),
      scale_(scale),
      manual_(manual) {}

// A manual clock stands still until offset_ changes. Otherwise real time since the start is
// stretched: at scale 10, two real seconds move this clock by 20. The steady clock keeps a change
// of the host's time from making it jump.
Millis Clock::now() const {
  if (manual_) return base_ + offset_;
  auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  return base_ + static_cast<Millis>(static_cast<double>(real) * scale_) + offset_;
}

Millis Clock::toWall(Millis t) const {
  // Times up to the start, such as seeded history, are already wall times and stay as they are.
  if (manual_ || scale_ == 1.0 || t <= base_) return t;
  // This clock reads base + real * scale + offset; the wall clock reads base + real.
  auto real = static_cast<double>(t - base_ - offset_) / scale_;
  // At scale 10 without offset, base + 20000 becomes base + 2000. With an offset larger than t -
  // base_ the quotient is negative, and the max holds the result at the start time.
  return std::max(base_, base_ + static_cast<Millis>(std::llround(real)));
}

std::int64_t Clock::wallSeconds(std::int64_t seconds) const {
  if (manual_ || scale_ == 1.0 || seconds <= 0) return seconds;
  // Rounded up so that a countdown shown to a user does not end early: 10 seconds at scale 4 are
  // 2.5 and become 3.
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(seconds) / scale_));
}

// ---------------------------------------------------------------- small record helpers

int Match::sideOf(const std::string& uid) const {
  if (std::find(team1.begin(), team1.end(), uid) != team1.end()) return 1;
  if (std::find(team2.begin(), team2.end(), uid) != team2.end()) return 2;
  return 0;
}

std::vector<std::string> Match::players() const {
  std::vector<std::string> all = team1;
  all.insert(all.end(), team2.begin(), team2.end());
  return all;
}

// The pointer leads into the members vector, so adding or removing a member can make it invalid.
// Null when the user is not in the team.
TeamMember* Team::member(const std::string& uid) {
  for (auto& m : members)
    if (m.userId == uid) return &m;
  return nullptr;
}

// Empty text when no member holds the captain role.
std::string Team::captain() const {
  for (auto& m : members)
    if (m.role == "captain") return m.userId;
  return {};
}

// ---------------------------------------------------------------- world basics

World::World(Options opts, Clock* clock) : opts_(std::move(opts)), clock_(clock), rng_(opts_.seed) {
  std::string file = opts_.dataFile.empty() ? std::string(MV_SERVICE_DATA_DIR) + "/world.json" : opts_.dataFile;
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the world data file " + file);
  // Kept for the life of the world, so that reset() can seed again without reading the file.
  seedData_ = json::parse(in);
  json regions = json::array(), maps = json::array(), floors = json::array(), tiers = json::array();
  for (auto [id, label, name] : {std::tuple{"na", "NA", "North America"}, {"sa", "SA", "South America"},
                                 {"eu", "EU", "Europe"}, {"asia", "ASIA", "Asia"}})
    regions.push_back({{"id", id}, {"label", label}, {"name", name}});
  for (auto [id, name] : {std::pair{"3rd-supply-base", "3rd Supply Base"}, {"city-cat", "City Cat"}, {"cross-port", "Cross Port"},
                          {"metro", "Metro"}, {"provence", "Provence"}, {"dragon-road", "Dragon Road"}})
    maps.push_back({{"id", id}, {"name", name}});
  for (int i = 0; i < kTierCount; ++i) {
    tiers.push_back(kTierNames[i]);
    // Pushed in the same loop as the names, so tiers[i] and tierFloors[i] describe the same tier.
    floors.push_back(tierFloor(i));
  }
  // maps and veto belong together: there are six maps and the bans 1 + 3 + 1 remove five, leaving
  // one to play. A new map needs a new ban count, and seedHistory() picks its maps with i % 6.
  config_ = {{"appName", "Marvolt"},
             {"gameName", "Sudden Attack Zero Point"},
             {"teamSize", 5},
             {"matchSize", 10},
             {"maxPartySize", 5},
             {"maxTeamSize", 10},
             {"regions", regions},
             {"customLobbies", true},
             {"maps", maps},
             {"veto", json::array({{{"team", 1}, {"bans", 1}}, {{"team", 2}, {"bans", 3}}, {{"team", 1}, {"bans", 1}}})},
             {"sides", json::array({"attack", "defence"})},
             {"tiers", tiers},
             {"tierFloors", floors},
             {"defaultRating", 1200},
             {"placementGames", 5}};
  // Needs config_ filled, because seedHistory() reads the maps from it.
  seed();
  loadSessions();
}

double World::rnd() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
int World::rndInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

std::string World::newId(const char* prefix) {
  // Readable, unique and not guessable in order: a counter plus random tail.
  ++idCounter_;
  // 32 characters, matching the inclusive range 0 to 31 below; l, o, 0 and 1 are left out as easy
  // to confuse.
  static const char* abc = "abcdefghijkmnpqrstuvwxyz23456789";
  std::string tail;
  for (int i = 0; i < 6; ++i) tail += abc[rndInt(0, 31)];
  // Two ids with the same prefix cannot be equal: counters with the same number of digits differ
  // in a digit, and counters with more digits give a longer text, since the tail has a fixed
  // length of six.
  return std::string(prefix) + std::to_string(idCounter_) + tail;
}

// The action runs from tick(), not from here, so a time already past means the next tick. The
// rising seq_ tells apart actions set for the same moment.
void World::at(Millis when, std::function<void()> fn) { schedule_.push({when, ++seq_, std::move(fn)}); }

// Runs due actions first, then the simulated players, then removes lapsed invites, and finally
// sends the counts that result from all of it.
void World::tick() {
  Millis t = now();
  int guard = 0;
  // An action may schedule another that is already due, and that one runs in this same tick. The
  // guard ends a chain that would go on for ever; what is left stays queued for the next tick.
  while (!schedule_.empty() && schedule_.top().when <= t && ++guard < 100000) {
    // Copied and popped before it runs, because the action may add to schedule_ and so move the
    // top entry.
    auto fn = schedule_.top().fn;
    schedule_.pop();
    try {
      fn();
    } catch (const ApiError&) {
      // A simulated action that became invalid (a left party, a cancelled match) simply lapses.
    }
  }
  if (t >= nextBotTick_) {
    // Counted from t and not from the missed time, so after a long pause the bots act once rather
    // than catching up.
    nextBotTick_ = t + 1000;
    botsTick();
  }
  // Invites lapse on their own.
  for (auto it = invites_.begin(); it != invites_.end();) {
    if (it->second.expiresAt <= t) it = invites_.erase(it);
    else ++it;
  }
  flush();
}

// A jump of 1100 ms becomes four steps of 250 and one of 100, with a tick() after each. Zero or a
// negative value does nothing, not even a tick.
void World::testAdvance(Millis ms) {
  // Step through so that actions scheduled inside the jump fire in order, at their own time.
  while (ms > 0) {
    Millis step = std::min<Millis>(ms, 250);
    clock_->advance(step);
    ms -= step;
    tick();
  }
}

// Pushes the totals only when they differ from the last ones sent, so an idle world stays quiet.
// reset() sets lastCounts_ to null, which differs from every set of counts and forces a push.
void World::flush() {
  json counts = queueStats();
  if (counts != lastCounts_) {
    lastCounts_ = counts;
    json ev = counts;
    ev["type"] = "queue.counts";
    for (auto& [uid, n] : connections_)
      if (n > 0) push(uid, ev);
  }
}

// For callers that cannot go on without the player: an unknown id ends the request with a 404.
// player() returns null instead and leaves the decision to the caller.
Player& World::need(const std::string& id) {
  auto it = players_.find(id);
  if (it == players_.end()) fail(404, "NOT_FOUND", "No such player");
  return it->second;
}
Player* World::player(const std::string& id) {
  auto it = players_.find(id);
  return it == players_.end() ? nullptr : &it->second;
}
const Player* World::player(const std::string& id) const {
  auto it = players_.find(id);
  return it == players_.end() ? nullptr : &it->second;
}
Match* World::match(const std::string& id) {
  auto it = matches_.find(id);
  return it == matches_.end() ? nullptr : &it->second;
}

// connections_ counts sockets, so a user with two tabs stays connected when one closes.
bool World::isConnected(const std::string& uid) const {
  auto it = connections_.find(uid);
  return it != connections_.end() && it->second > 0;
}

bool World::online(const std::string& uid) const {
  auto p = player(uid);
  if (!p) return false;
  // Simulated players have no socket; their flag stands in for one.
  return p->bot ? p->botOnline : isConnected(uid);
}

void World::pushAll(const std::vector<std::string>& users, const json& ev) {
  for (auto& u : users) push(u, ev);
}

void World::audit(const std::string& actor, std::vector<std::string> subjects, const std::string& type, json payload) {
  auto a = player(actor);
  // Inserted at the front, so the log reads newest first. The actor's name is stored as text and
  // does not follow a later rename; an unknown or empty actor is logged as "system".
  modLog_.insert(modLog_.begin(), ModEntry{newId("ev"), std::move(subjects), type, a ? a->inGameName.value_or(a->discordName) : "system",
                                           now(), std::move(payload)});
}

// ---------------------------------------------------------------- tiers and player fields

std::optional<std::string> World::tierForRating(int rating) const {
  int idx = 0;
  for (int i = 0; i < kTierCount; ++i)
    if (rating >= tierFloor(i)) idx = i;
  return std::string(kTierNames[idx]);
}

std::optional<std::string> World::tierOf(const Player& p) const {
  // A rating is hidden until the placement games are over, and callers show null for it.
  if (p.placementsRemaining > 0) return std::nullopt;
  return tierForRating(p.rating);
}

// Unknown ids are left out of both sum and count, and the mean is cut to a whole number. Players
// still in placements count with their rating, although tierOf() hides their own tier.
std::optional<std::string> World::avgTier(const std::vector<std::string>& ids) const {
  int sum = 0, n = 0;
  for (auto& id : ids)
    if (auto p = player(id)) {
      sum += p->rating;
      ++n;
    }
  if (!n) return std::nullopt;
  return tierForRating(sum / n);
}


json World::playerFields(const Player& p, bool idAsId) const {
  // The same fields serve two shapes: player lists such as onlinePlayers() call the key `id`,
  // other replies `userId`.
  json j = {{idAsId ? "id" : "userId", p.id},
            {"discordName", p.discordName},
            {"inGameName", optJson(p.inGameName)},
            {"avatarUrl", p.avatarUrl.empty() ? json(nullptr) : json(p.avatarUrl)},
            {"tier", optJson(tierOf(p))},
            {"placementsRemaining", p.placementsRemaining},
            {"isGameMaster", p.isGameMaster()}};
  return j;
}

bool World::isBanned(const std::string& uid) const {
  auto p = player(uid);
  // A suspension ends by itself at the moment bannedUntil is reached, without a job to clear it; 0
  // means not suspended.
  return p && p->bannedUntil > now();
}

void World::checkNotBanned(const std::string& uid) const {
  if (isBanned(uid)) fail(403, "BANNED", "This account is suspended until " + wallTime(player(uid)->bannedUntil) + ".");
}

// ---------------------------------------------------------------- seed

void World::reset() {
  players_.clear();
  tokens_.clear();
  createdAccounts_.clear();
  handoffs_.clear();
  parties_.clear();
  invites_.clear();
  lastInvite_.clear();
  inviteAllowance_.clear();
  tickets_.clear();
  matches_.clear();
  chat_.clear();
  teams_.clear();
  applications_.clear();
  listings_.clear();
  scrimRequests_.clear();
  reports_.clear();
  bans_.clear();
  modLog_.clear();
  schedule_ = {};
  botReportActions_.clear();
  idCounter_ = 0;
  rng_.seed(opts_.seed);
  lastCounts_ = nullptr;
  seed();
  saveSessions();
  // Sockets of the old world belong to users that no longer exist.
  for (auto& [uid, n] : connections_)
    if (n > 0) revoke(uid);
}

void World::seed() {
  const json& d = seedData_;
  // A generator of its own for the seeded values, apart from rng_, which newId() draws from. The
  // draws form one sequence, so adding or removing one changes everything generated after it.
  std::mt19937 rng(opts_.seed);
  // The list must not be empty, since size() - 1 would wrap around.
  auto pick = [&](const json& arr) { return arr[std::uniform_int_distribution<std::size_t>(0, arr.size() - 1)(rng)].get<std::string>(); };
  Millis t = now();
  std::vector<std::string> regionIds;
  std::vector<double> regionW;
  for (auto& [k, v] : d.at("regionShare").items()) {
    regionIds.push_back(k);
    regionW.push_back(v.get<double>());
  }
  std::discrete_distribution<int> regionDist(regionW.begin(), regionW.end());
  std::normal_distribution<double> ratingDist(1180, 190);
  double onlineShare = d.value("onlineShare", 0.6);

  auto add = [&](Player p) {
    // The number comes from the current size, so ids run u1000, u1001 and so on without gaps. The
    // test fixture's idleBots() relies on this numbering.
    p.id = "u" + std::to_string(1000 + players_.size());
    p.discordId = std::to_string(180000000000000000ULL + players_.size() * 7919ULL);
    p.createdAt = t - static_cast<Millis>(86400000) * std::uniform_int_distribution<int>(30, 400)(rng);
    p.peakRating = p.rating;
    // Copied before the move empties p, as the caller still needs it.
    std::string id = p.id;
    players_.emplace(id, std::move(p));
    return id;
  };

  // The accounts offered first on the sign-in page: they are people, not simulated players.
  std::map<std::string, std::string> captainOf;
  for (auto& f : d.at("featured")) {
    Player p;
    p.discordName = f.at("discordName");
    if (!f.at("inGameName").is_null()) p.inGameName = f.at("inGameName").get<std::string>();
    p.region = f.at("region");
    p.rating = f.at("rating");
    p.placementsRemaining = f.at("placementsRemaining");
    p.role = f.value("role", "player");
    p.bot = false;
    // Wins and losses stay 0 for a player who has placement games left.
    p.wins = p.placementsRemaining ? 0 : std::uniform_int_distribution<int>(10, 60)(rng);
    p.losses = p.placementsRemaining ? 0 : std::uniform_int_distribution<int>(10, 60)(rng);
    if (f.contains("suspendedHours")) {
      p.bannedUntil = t + f.at("suspendedHours").get<Millis>() * 3600000;
      p.banReason = f.value("banReason", "");
    }
    auto id = add(std::move(p));
    // Remembered by team tag until the teams are built further down, since their ids do not exist
    // yet.
    if (f.contains("captainOf")) captainOf[f.at("captainOf")] = id;
  }

  int total = d.value("players", 300);
  std::set<std::string> used;
  // The featured accounts are already in players_ and count toward the total.
  while (static_cast<int>(players_.size()) < total) {
    Player p;
    std::string name = pick(d.at("nameStart")) + pick(d.at("nameEnd"));
    // A repeated name gets a number; if that is taken as well, the loop draws a new name.
    if (used.count(name)) name += std::to_string(used.size() % 97);
    if (used.count(name)) continue;
    used.insert(name);
    p.discordName = name;
    if (std::uniform_real_distribution<double>(0, 1)(rng) < 0.85) {
      std::string ig = name;
      ig[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(ig[0])));
      p.inGameName = ig;
    }
    p.region = regionIds[regionDist(rng)];
    // The normal distribution has long tails, so extreme draws are held between 650 and 1850.
    p.rating = std::clamp(static_cast<int>(ratingDist(rng)), 650, 1850);
    p.placementsRemaining = std::uniform_real_distribution<double>(0, 1)(rng) < 0.12 ? std::uniform_int_distribution<int>(1, 5)(rng) : 0;
    p.botOnline = std::uniform_real_distribution<double>(0, 1)(rng) < onlineShare;
    add(std::move(p));
  }
  // A couple of simulated Game Masters beside the featured ones.
  int gms = 0;
  for (auto& [id, p] : players_)
    if (p.bot && p.placementsRemaining == 0 && gms < 2 && p.rating > 1300) {
      p.role = "game_master";
      ++gms;
    }

  std::vector<std::string> botIds;
  for (auto& [id, p] : players_)
    if (p.bot) botIds.push_back(id);
  // From here on botIds is a shuffled deck. nextBot deals distinct players to the current and the
  // past suspensions, and the reports further down use fixed positions from 40 and 60, so the seed
  // data needs at least that many simulated players.
  std::shuffle(botIds.begin(), botIds.end(), rng);
  std::size_t nextBot = 0;

  // Suspensions currently running, and older bans already over.
  auto adminName = std::string("Kai");
  for (auto& s : d.at("suspended")) {
    auto& p = players_.at(botIds[nextBot++]);
    p.bannedUntil = t + s.at("hours").get<Millis>() * 3600000;
    p.banReason = s.at("reason");
    p.botOnline = false;
    bans_.push_back({newId("ban"), p.id, p.banReason, adminName, t - 3600000, s.at("hours").get<int>(), true});
  }
  for (auto& [id, p] : players_)
    if (!p.bot && p.bannedUntil > t)
      bans_.push_back({newId("ban"), p.id, p.banReason, adminName, t - 7200000, 72, true});
  // These leave bannedUntil alone: the player is free, and the entry exists just for the ban list.
  // A null in `hours` stays an empty optional.
  for (auto& b : d.at("pastBans")) {
    auto& p = players_.at(botIds[nextBot++]);
    BanEntry e{newId("ban"), p.id, b.at("reason").is_null() ? "" : b.at("reason").get<std::string>(), "Mira",
               t - b.at("daysAgo").get<Millis>() * 86400000, std::nullopt, false};
    if (!b.at("hours").is_null()) e.hours = b.at("hours").get<int>();
    bans_.push_back(e);
  }
  // Newest first, the order in which bans() cuts the list off at its limit.
  std::sort(bans_.begin(), bans_.end(), [](auto& a, auto& b) { return a.at > b.at; });

  // Teams: members drawn from the team's region.
  for (auto& td : d.at("teams")) {
    Team team;
    team.id = newId("t");
    team.tag = td.at("tag");
    team.name = td.at("name");
    team.region = td.at("region");
    team.note = td.at("note").is_null() ? std::nullopt : std::optional<std::string>(td.at("note").get<std::string>());
    team.applicationsOpen = td.at("open");
    team.createdAt = t - 86400000LL * 60;
    int size = td.at("size");
    // A featured captain goes in first, so the loop below finds the team non-empty and starts with
    // the officer.
    if (captainOf.count(team.tag)) {
      auto& cap = players_.at(captainOf[team.tag]);
      cap.teamId = team.id;
      team.members.push_back({cap.id, "captain", true, team.createdAt});
    }
    for (auto& bid : botIds) {
      if (static_cast<int>(team.members.size()) >= size) break;
      auto& p = players_.at(bid);
      // Setting teamId below is what keeps a player out of the next team. When a region runs out
      // of candidates the team stays smaller than `size`.
      if (!p.teamId.empty() || p.region != team.region || p.bannedUntil > t || p.isGameMaster()) continue;
      p.teamId = team.id;
      p.botOnline = true;  // seeded teams can field a lineup
      std::string role = team.members.empty() ? "captain" : (team.members.size() == 1 ? "officer" : "member");
      team.members.push_back({p.id, role, team.members.size() < 5, team.createdAt});
    }
    teams_.emplace(team.id, team);
  }
  for (auto& ld : d.at("listings")) {
    // Listings name their team by tag while the records use ids; a tag without a team yields no
    // listing.
    for (auto& [tid, team] : teams_)
      if (team.tag == ld.at("team").get<std::string>()) {
        Listing l{newId("sl"), tid, ld.at("region"), std::nullopt, std::nullopt, t - 1800000};
        if (!ld.at("mapId").is_null()) l.mapId = ld.at("mapId").get<std::string>();
        if (!ld.at("note").is_null()) l.note = ld.at("note").get<std::string>();
        listings_.emplace(l.id, l);
      }
  }
  // An application waiting for the featured captain's team.
  for (auto& [tid, team] : teams_)
    if (captainOf.count(team.tag)) {
      // Takes the first free player of the region and stops, so there is one application for each
      // such team.
      for (auto& bid : botIds) {
        auto& p = players_.at(bid);
        if (p.teamId.empty() && p.bannedUntil <= t && p.region == team.region) {
          Application a{newId("ap"), tid, p.id, std::string("Flex player, evenings."), t - 600000};
          applications_.emplace(a.id, a);
          break;
        }
      }
    }

  // Comes after the suspensions, because players suspended now are left out of the invented
  // matches.
  seedHistory(rng, d.value("pastMatches", 150));

  // Player reports, some already reviewed.
  int ri = 0;
  for (auto& rd : d.at("reports")) {
    auto& reporter = players_.at(botIds[40 + ri]);
    auto& reported = players_.at(botIds[60 + (ri % 3)]);
    // The fifth report (ri == 4) is the reviewed one; the others stay open. The times step back an
    // hour per report.
    PlayerReport r{newId("pr"), reporter.id, reported.id, rd.at("reason"), ri == 4 ? "dismissed" : "open", std::nullopt,
                   t - 3600000LL * (ri + 1), t - 3600000LL * (ri + 1)};
    if (ri == 4) r.reviewNote = "Checked the replay; nothing found.";
    reports_.emplace(r.id, r);
    ++ri;
  }
  audit("", {}, "service.started", {{"note", "World seeded"}});
}

void World::seedHistory(std::mt19937& rng, int count) {
  // Finished matches among simulated players, so ladders, profiles and history have content.
  Millis t = now();
  std::map<std::string, std::vector<std::string>> byRegion;
  for (auto& [id, p] : players_)
    if (p.bot && p.bannedUntil <= t) byRegion[p.region].push_back(id);
  int disputes = seedData_.value("openDisputes", 3);
  for (int i = 0; i < count; ++i) {
    std::string region = std::vector<std::string>{"na", "eu", "asia", "sa"}[i % 4];
    // A copy, since each match shuffles its own pool. The first five become one side and the next
    // five the other, so nobody is on both.
    auto pool = byRegion[region];
    if (pool.size() < 10) continue;
    std::shuffle(pool.begin(), pool.end(), rng);
    Match m;
    m.id = newId("m");
    m.region = region;
    m.team1.assign(pool.begin(), pool.begin() + 5);
    m.team2.assign(pool.begin() + 5, pool.begin() + 10);
    m.captain1 = m.team1[0];
    m.captain2 = m.team2[0];
    // Oldest first: with 150 matches the first lies 450 hours back and the last 3 hours.
    m.createdAt = t - static_cast<Millis>(count - i) * 3 * 3600000;
    m.mapId = config_["maps"][i % 6]["id"];
    m.startingSide = i % 2 ? "attack" : "defence";
    m.state = "LIVE";
    std::string winner = std::uniform_int_distribution<int>(0, 1)(rng) ? "TEAM1" : "TEAM2";
    // Inserted at the front while the loop moves toward the present, so each history ends up
    // newest first, as playerHistory() expects.
    for (auto& uid : m.players()) players_.at(uid).history.insert(players_.at(uid).history.begin(), m.id);
    auto id = m.id;
    matches_.emplace(id, std::move(m));
    auto& mm = matches_.at(id);
    // The most recent matches become the open disputes: with 150 and 3 these are i = 147 to 149.
    // Two captains each claiming their own side is what makes them conflict.
    if (i >= count - disputes) {
      mm.report[1] = "TEAM1";
      mm.report[2] = "TEAM2";
      mm.reportBy[1] = mm.captain1;
      mm.reportBy[2] = mm.captain2;
      mm.reportAt[1] = mm.reportAt[2] = mm.createdAt + 1800000;
      openDispute(mm);
      // Set after the call so that this time in the past, half an hour after the match began, is
      // the one that stays. The same holds for resolvedAt below.
      mm.disputeOpenedAt = mm.createdAt + 1800000;
    } else {
      completeMatch(mm, winner);
      mm.resolvedAt = mm.createdAt + 1800000;
    }
  }
}

void World::connected(const std::string& uid) {
  ++connections_[uid];
  if (auto p = player(uid)) p->lastSeen = now();
}

void World::disconnected(const std::string& uid) {
  auto& n = connections_[uid];
  if (n > 0) --n;
  // Another socket of the same user is still open, so nothing has ended.
  if (n > 0) return;
  if (auto p = player(uid)) p->lastSeen = now();
  // A dropped socket usually comes straight back; only a lasting absence costs the queue ticket.
  after(opts_.disconnectGraceSeconds, [this, uid] {
    auto p = player(uid);
    if (!p || isConnected(uid) || p->ticketId.empty()) return;
    removeTicket(p->ticketId, "CONNECTION_LOST");
  });
}

// ---------------------------------------------------------------- own player, party, queue

json World::config() const { return config_; }

json World::me(const std::string& uid) {
  auto& p = need(uid);
  json j = playerFields(p);
  j["role"] = p.role;
  // Rounded up to full seconds, so 1 ms left still shows 1 and not 0 while the queue would refuse.
  Millis cd = p.cooldownUntil > now() ? (p.cooldownUntil - now() + 999) / 1000 : 0;
  j["queueCooldownSeconds"] = wallSeconds(cd);
  j["gamesPlayed"] = p.wins + p.losses;
  j["wins"] = p.wins;
  j["losses"] = p.losses;
  j["region"] = p.region;
  j["party"] = p.partyId.empty() ? json(nullptr) : partyJson(p.partyId);
  j["queued"] = nullptr;
  if (!p.ticketId.empty()) {
    // at() relies on ticketId being either empty or the id of an existing ticket; removeTicket()
    // clears it for all users of a ticket.
    auto& t = tickets_.at(p.ticketId);
    j["queued"] = {{"joinedAt", wallTime(t.joinedAt)}, {"regions", t.regions}};
  }
  j["activeMatchId"] = p.matchId.empty() ? json(nullptr) : json(p.matchId);
  return j;
}

json World::historyEntry(const Match& m, const std::string& uid) const {
  json j = {{"matchId", m.id},
            {"createdAt", wallTime(m.createdAt)},
            {"resolvedAt", wallOrNull(m.resolvedAt)},
            {"region", m.region},
            {"type", m.type},
            {"result", m.result.empty() ? json(nullptr) : json(m.result)},
            {"team", m.sideOf(uid)},
            {"state", m.state},
            {"mapId", m.mapId.empty() ? json(nullptr) : json(m.mapId)}};
  // Null means that no rating change is recorded for this user, which differs from a change of 0.
  auto it = m.ratingDelta.find(uid);
  j["ratingDelta"] = it == m.ratingDelta.end() ? json(nullptr) : json(it->second);
  return j;
}

json World::playerHistory(const std::string& target, int limit) const {
  auto p = player(target);
  if (!p) fail(404, "NOT_FOUND", "No such player");
  // The limit applies to the entries returned, not to those looked at: matches skipped below do
  // not use it up.
  limit = std::clamp(limit, 1, 100);
  json out = json::array();
  for (auto& mid : p->history) {
    auto it = matches_.find(mid);
    if (it == matches_.end()) continue;
    auto& m = it->second;
    // History is what was played to the end: settled, or waiting for a moderator's ruling.
    if (m.state != "COMPLETED" && m.state != "DISPUTED") continue;
    out.push_back(historyEntry(m, target));
    if (static_cast<int>(out.size()) >= limit) break;
  }
  return out;
}

json World::myHistory(const std::string& uid, int limit) const { return playerHistory(uid, limit); }

void World::setInGameName(const std::string& uid, const json& body) {
  auto name = reqString(body, "name", 2, 16);
  if (!showableName(name)) fail(400, "BAD_REQUEST", "The name holds characters that cannot be shown");
  // The player's own entry is skipped, so changing just the case of one's name works. Names are
  // compared by key, so "Neo" is refused while someone else is "neo".
  for (auto& [id, p] : players_)
    if (id != uid && p.inGameName && nameKey(*p.inGameName) == nameKey(name)) fail(409, "NAME_TAKEN", "Another player already uses that name");
  need(uid).inGameName = name;
}

// Null for a party that does not exist. The members must be known players, as they are
// dereferenced unchecked.
json World::partyJson(const std::string& partyId) const {
  auto it = parties_.find(partyId);
  if (it == parties_.end()) return nullptr;
  json members = json::array();
  for (auto& uid : it->second.members) {
    json m = playerFields(*player(uid));
    m["isLeader"] = uid == it->second.leader;
    members.push_back(m);
  }
  return {{"partyId", partyId}, {"leaderId", it->second.leader}, {"members", members}};
}

json World::partyOf(const std::string& uid) const {
  auto p = player(uid);
  // Being without a party is a normal answer with an empty list, not an error.
  if (!p || p->partyId.empty()) return {{"partyId", nullptr}, {"members", json::array()}};
  return partyJson(p->partyId);
}

// Sends the full party rather than the change, so a client can replace what it shows.
void World::pushParty(const std::string& partyId) {
  auto it = parties_.find(partyId);
  if (it == parties_.end()) return;
  json ev = {{"type", "party.updated"}, {"party", partyJson(partyId)}};
  pushAll(it->second.members, ev);
}

json World::invitesOf(const std::string& uid) const {
  json out = json::array();
  for (auto& [id, inv] : invites_) {
    // Checked here as well, because tick() removes lapsed invites and may not have run since this
    // one ended.
    if (inv.to != uid || inv.expiresAt <= now()) continue;
    auto& f = *player(inv.from);
    out.push_back({{"inviteId", id},
                   {"fromUserId", f.id},
                   {"fromName", f.inGameName.value_or(f.discordName)},
                   {"fromAvatarUrl", f.avatarUrl.empty() ? json(nullptr) : json(f.avatarUrl)},
                   {"fromIsGameMaster", f.isGameMaster()},
                   {"fromTier", optJson(tierOf(f))},
                   {"expiresAt", wallTime(inv.expiresAt)}});
  }
  return out;
}

json World::onlinePlayers(const std::string& uid) const {
  json list = json::array();
  auto& me = *player(uid);
  for (auto& [id, p] : players_) {
    if (id == uid || !online(id) || p.bannedUntil > now()) continue;
    json j = playerFields(p, true);
    // The first reason that fits wins, and a match hides the rest: a player in a match may be in a
    // party too.
    if (!p.matchId.empty()) j["unavailable"] = "In a match";
    else if (!p.partyId.empty() && p.partyId == me.partyId) j["unavailable"] = "In your party";
    else if (!p.partyId.empty()) j["unavailable"] = "In another party";
    else if (!p.ticketId.empty()) j["unavailable"] = "In queue";
    list.push_back(j);
    if (list.size() >= 200) break;
  }
  return {{"players", list}};
}

// The users who would queue together; a player without a party stands alone.
std::vector<std::string> World::partyOrSelf(const std::string& uid) const {
  auto p = player(uid);
  if (p && !p->partyId.empty()) return parties_.at(p->partyId).members;
  return {uid};
}

void World::invite(const std::string& uid, const json& body) {
  auto target = reqString(body, "userId", 1, 64);
  auto& me = need(uid);
  if (target == uid) fail(400, "BAD_REQUEST", "You cannot invite yourself");
  auto& t = need(target);
  if (!online(target)) fail(409, "PLAYER_OFFLINE", "That player is offline");
  if (t.bannedUntil > now()) fail(409, "PLAYER_UNAVAILABLE", "That player cannot play right now");
  if (!t.matchId.empty()) fail(409, "PLAYER_IN_MATCH", "That player is in a match");
  if (!me.matchId.empty()) fail(409, "IN_MATCH", "Finish your match first");
  if (!t.partyId.empty()) fail(409, "ALREADY_IN_PARTY", "That player is already in a party");
  // An inviter without a party needs no check here, as acceptInvite() creates the party with them
  // as leader.
  if (!me.partyId.empty()) {
    auto& party = parties_.at(me.partyId);
    if (party.leader != uid) fail(403, "NOT_LEADER", "Only the party leader can invite");
    if (static_cast<int>(party.members.size()) >= config_["maxPartySize"].get<int>())
      fail(409, "PARTY_FULL", "Your party is full");
  }
  auto key = std::make_pair(uid, target);
  auto last = lastInvite_.find(key);
  Millis wait = opts_.inviteRepeatSeconds * 1000LL;
  if (last != lastInvite_.end() && now() - last->second < wait) {
    // Rounded up: with a wait of 30 s and 12.4 s gone, 17.6 s are left and the text says 18.
    Millis left = (wait - (now() - last->second) + 999) / 1000;
    fail(429, "RATE_LIMITED", "You invited them a moment ago. Try again in " + std::to_string(left) + "s.");
  }
  // One account inviting everybody online at once would flood them all.
  const double seconds = double(now()) / 1000.0;
  // The first invite creates a full allowance. At 6 invites per minute it refills by 0.1 a second,
  // so once the burst is spent one more is possible every 10 seconds.
  auto& allowance = inviteAllowance_.try_emplace(uid, Allowance{opts_.inviteBurst, seconds}).first->second;
  if (!allowance.take(seconds, opts_.inviteBurst, opts_.invitesPerMinute / 60.0))
    fail(429, "RATE_LIMITED", "You are sending invites too fast; wait a moment");
  // Recorded after both limits have passed, so a refused attempt does not start the wait again.
  lastInvite_[key] = now();
  Invite inv{newId("inv"), uid, target, now(), now() + opts_.inviteSeconds * 1000LL};
  invites_[inv.id] = inv;
  // Takes the entry from invitesOf(), so the pushed invite has the same shape as the one in the
  // list.
  for (auto& i : invitesOf(target))
    if (i["inviteId"] == inv.id) push(target, {{"type", "party.invite.received"}, {"invite", i}});
  if (t.bot && opts_.bots && t.botMode != "silent") {
    // Simulated players answer after a little while, mostly yes.
    after(rndInt(2, 6), [this, id = inv.id, target] {
      auto it = invites_.find(id);
      if (it == invites_.end()) return;
      if (rnd() < 0.75) acceptInvite(target, id);
      else declineInvite(target, id);
    });
  }
}

void World::acceptInvite(const std::string& uid, const std::string& inviteId) {
  auto it = invites_.find(inviteId);
  if (it == invites_.end() || it->second.to != uid || it->second.expiresAt <= now())
    fail(404, "INVITE_GONE", "That invite is no longer valid");
  // Copied before the erase. The invite is used up from here on, even if a check below refuses.
  Invite inv = it->second;
  invites_.erase(it);
  auto& me = need(uid);
  auto& from = need(inv.from);
  if (!me.matchId.empty()) fail(409, "IN_MATCH", "Finish your match first");
  if (!from.matchId.empty()) fail(409, "PLAYER_IN_MATCH", "They are in a match right now");
  if (!me.partyId.empty() && me.partyId == from.partyId) return;
  // An inviter who has since joined someone else's party, or lost the lead, can no longer bring
  // people in.
  if (!from.partyId.empty() && parties_.at(from.partyId).leader != from.id)
    fail(409, "INVITE_GONE", "That invite is no longer valid");
  // Queue tickets change shape with the party; both sides leave the queue.
  if (!me.ticketId.empty()) removeTicket(me.ticketId, "PARTY_CHANGED");
  if (!from.ticketId.empty()) removeTicket(from.ticketId, "PARTY_CHANGED");
  if (!me.partyId.empty()) dropFromParty(uid);
  if (from.partyId.empty()) {
    // A party begins with the inviter as leader and first member; the invited player is added
    // below.
    Party p{newId("p"), from.id, {from.id}};
    from.partyId = p.id;
    parties_[p.id] = p;
  }
  auto& party = parties_.at(from.partyId);
  if (static_cast<int>(party.members.size()) >= config_["maxPartySize"].get<int>()) fail(409, "PARTY_FULL", "That party is full");
  // The member list and the player's partyId must change together; partyOrSelf() and
  // dropFromParty() look one up through the other.
  party.members.push_back(uid);
  me.partyId = party.id;
  // Other invites to this player are now moot.
  for (auto i = invites_.begin(); i != invites_.end();) {
    if (i->second.to == uid) i = invites_.erase(i);
    else ++i;
  }
  pushParty(party.id);
}

void World::declineInvite(const std::string& uid, const std::string& inviteId) {
  auto it = invites_.find(inviteId);
  if (it == invites_.end() || it->second.to != uid) fail(404, "INVITE_GONE", "That invite is no longer valid");
  // Copied because the erase below destroys the entry.
  auto from = it->second.from;
  invites_.erase(it);
  push(from, {{"type", "notification"}, {"text", need(uid).inGameName.value_or(need(uid).discordName) + " declined your invite"}});
  push(uid, {{"type", "party.invite.declined"}, {"inviteId", inviteId}});
}

// The common way out of a party for leaving, being removed and joining another. The ticket goes
// first, as it lists the party's users.
void World::dropFromParty(const std::string& uid) {
  auto& me = need(uid);
  if (me.partyId.empty()) return;
  // A copy, because me.partyId is cleared before the id is used again.
  auto pid = me.partyId;
  auto& party = parties_.at(pid);
  if (!me.ticketId.empty()) removeTicket(me.ticketId, "PARTY_CHANGED");
  party.members.erase(std::remove(party.members.begin(), party.members.end(), uid), party.members.end());
  me.partyId.clear();
  push(uid, {{"type", "party.updated"}, {"party", nullptr}});
  // A party of one is dissolved: when B leaves A and B, A's partyId is cleared too and the record
  // is erased. The return is needed, as party no longer refers to anything.
  if (party.members.size() <= 1) {
    for (auto& m : party.members) {
      need(m).partyId.clear();
      push(m, {{"type", "party.updated"}, {"party", nullptr}});
    }
    parties_.erase(pid);
    return;
  }
  // Members are appended when they join, so the front is the one who has been in the party
  // longest.
  if (party.leader == uid) party.leader = party.members.front();
  pushParty(pid);
}

void World::leaveParty(const std::string& uid) {
  auto& me = need(uid);
  if (me.partyId.empty()) fail(409, "NOT_IN_PARTY", "You are not in a party");
  if (!me.matchId.empty()) fail(409, "IN_MATCH", "Finish your match first");
  dropFromParty(uid);
}

void World::kick(const std::string& uid, const json& body) {
  auto target = reqString(body, "userId", 1, 64);
  auto& me = need(uid);
  if (me.partyId.empty()) fail(409, "NOT_IN_PARTY", "You are not in a party");
  auto& party = parties_.at(me.partyId);
  if (party.leader != uid) fail(403, "NOT_LEADER", "Only the party leader can remove players");
  if (target == uid) fail(400, "BAD_REQUEST", "Leave the party instead");
  if (std::find(party.members.begin(), party.members.end(), target) == party.members.end())
    fail(404, "NOT_IN_PARTY", "That player is not in your party");
  if (!me.matchId.empty()) fail(409, "IN_MATCH", "Finish your match first");
  // Comes before the notification, so the target first hears that the party is gone and then why.
  dropFromParty(target);
  push(target, {{"type", "notification"}, {"text", "You were removed from the party"}});
}

void World::joinQueue(const std::string& uid, const json& body) {
  requireObject(body);
  auto it = body.find("regions");
  if (it == body.end() || !it->is_array() || it->empty() || it->size() > 8) fail(400, "BAD_REQUEST", "`regions` must be a list of region ids");
  std::vector<std::string> regions;
  for (auto& r : *it) {
    if (!r.is_string()) fail(400, "BAD_REQUEST", "`regions` must be a list of region ids");
    bool known = false;
    for (auto& cr : config_["regions"]) known = known || cr["id"] == r;
    if (!known) fail(400, "UNKNOWN_REGION", "Unknown region: " + r.get<std::string>());
    // Repeats are dropped, keeping the order given: eu, eu, na becomes eu, na.
    if (std::find(regions.begin(), regions.end(), r.get<std::string>()) == regions.end()) regions.push_back(r);
  }
  auto& me = need(uid);
  if (!me.partyId.empty() && parties_.at(me.partyId).leader != uid) fail(403, "NOT_LEADER", "Only the party leader can queue the party");
  auto users = partyOrSelf(uid);
  // Every member is checked before a ticket exists, so one suspended or locked-out member refuses
  // the whole party and leaves the queue as it was.
  for (auto& u : users) {
    auto& p = need(u);
    if (p.bannedUntil > now()) fail(403, "BANNED", u == uid ? "This account is suspended." : "A party member is suspended");
    if (p.cooldownUntil > now()) {
      auto secs = (p.cooldownUntil - now() + 999) / 1000;
      fail(409, "COOLDOWN", (u == uid ? std::string("You are") : std::string("A party member is")) + " locked out of the queue for " +
                                std::to_string(secs) + "s");
    }
    if (heldByMatch(p)) fail(409, "IN_MATCH", "Finish your match first");
  }
  if (!me.ticketId.empty()) fail(409, "ALREADY_QUEUED", "You are already in the queue");
  joinQueueAs(users, regions);
  // Tried at once, so a ticket that completes a match does not wait for a tick.
  tryFormMatches();
}

// Decides whether a match keeps a player out of the queue, which is narrower than having a
// matchId.
bool World::heldByMatch(const Player& p) const {
  if (p.matchId.empty()) return false;
  auto it = matches_.find(p.matchId);
  if (it == matches_.end()) return false;
  // Once their side has reported, what is left (the other side's report) does not need them.
  auto& m = it->second;
  return !(m.state == "REPORTED" && !m.report[m.sideOf(p.id)].empty());
}

// Writes both sides of the link: the ticket lists its users and each user carries the ticket id.
// Passing joinedAt lets a caller keep an earlier place in time instead of starting from now.
void World::joinQueueAs(const std::vector<std::string>& users, const std::vector<std::string>& regions, std::optional<Millis> joinedAt) {
  Ticket t{newId("q"), users, regions, joinedAt.value_or(now())};
  tickets_[t.id] = t;
  for (auto& u : users) need(u).ticketId = t.id;
  pushAll(users, {{"type", "queue.joined"}, {"joinedAt", wallTime(t.joinedAt)}, {"regions", regions}});
}

void World::removeTicket(const std::string& ticketId, const std::string& reason) {
  auto it = tickets_.find(ticketId);
  if (it == tickets_.end()) return;
  // Copied because the users are needed after the erase. Callers often pass a player's own
  // ticketId by reference, and the loop below clears it, so ticketId must not be read after that.
  auto users = it->second.users;
  tickets_.erase(it);
  for (auto& u : users)
    if (auto p = player(u)) p->ticketId.clear();
  // An empty reason removes the ticket silently.
  if (!reason.empty()) pushAll(users, {{"type", "queue.left"}, {"reason", reason}});
}

void World::leaveQueue(const std::string& uid, const std::string& reason) {
  auto& me = need(uid);
  if (me.ticketId.empty()) return;  // leaving twice is harmless
  removeTicket(me.ticketId, reason);
}

// Counts players, not tickets. Someone whose side has reported may queue again while matchId is
// still set, and then counts in both inQueue and inMatch.
json World::queueStats() const {
  int onlineN = 0, inQueue = 0, inMatch = 0;
  for (auto& [id, p] : players_) {
    if (!online(id)) continue;
    ++onlineN;
    if (!p.ticketId.empty()) ++inQueue;
    if (!p.matchId.empty()) ++inMatch;
  }
  return {{"online", onlineN}, {"inQueue", inQueue}, {"inMatch", inMatch}};
}

// ---------------------------------------------------------------- ladder, profiles, reports, bans

std::vector<const Player*> World::ladderOrder() const {
  std::vector<const Player*> out;
  for (auto& [id, p] : players_)
    if (p.placementsRemaining == 0 && p.bannedUntil <= now()) out.push_back(&p);
  // Equal ratings are ordered by id, so positions do not change between two calls.
  std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->rating != b->rating ? a->rating > b->rating : a->id < b->id; });
  return out;
}

int World::ladderPosition(const std::string& uid) const {
  auto order = ladderOrder();
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i]->id == uid) return static_cast<int>(i) + 1;
  // Positions start at 1, which leaves 0 for "not on the ladder"; callers turn it into null.
  return 0;
}

json World::ladder(const std::string& uid, int limit, int offset) const {
  limit = std::clamp(limit, 1, 200);
  offset = std::max(0, offset);
  auto order = ladderOrder();
  json rows = json::array();
  for (std::size_t i = offset; i < order.size() && rows.size() < static_cast<std::size_t>(limit); ++i) {
    auto& p = *order[i];
    json r = playerFields(p);
    // Counted over the whole ladder and not the page: with offset 50 the first row is 51.
    r["position"] = i + 1;
    r["wins"] = p.wins;
    r["losses"] = p.losses;
    auto t = p.teamId.empty() ? nullptr : &teams_.at(p.teamId);
    r["teamTag"] = t ? json(t->tag) : json(nullptr);
    rows.push_back(r);
  }
  int mine = ladderPosition(uid);
  return {{"rows", rows}, {"total", order.size()}, {"myPosition", mine ? json(mine) : json(nullptr)}};
}

json World::playerProfile(const std::string& uid, const std::string& target) const {
  auto p = player(target);
  if (!p) fail(404, "NOT_FOUND", "No such player");
  json j = playerFields(*p);
  // The larger of the two is used, because a rating set directly, as testSetUser() does, can
  // exceed the stored peak.
  j["peakTier"] = p->placementsRemaining > 0 ? json(nullptr) : json(*tierForRating(std::max(p->peakRating, p->rating)));
  int pos = ladderPosition(target);
  j["position"] = pos ? json(pos) : json(nullptr);
  j["gamesPlayed"] = p->wins + p->losses;
  j["wins"] = p->wins;
  j["losses"] = p->losses;
  j["disputesInvolved"] = p->disputesInvolved;
  j["missedAccepts"] = p->missedAccepts;
  j["longestWinStreak"] = p->longestWinStreak;
  j["region"] = p->region;
  j["role"] = p->role;
  if (!p->teamId.empty()) {
    auto& t = teams_.at(p->teamId);
    std::string role;
    for (auto& m : t.members)
      if (m.userId == target) role = m.role;
    j["team"] = {{"id", t.id}, {"tag", t.tag}, {"name", t.name}, {"role", role}};
  } else {
    j["team"] = nullptr;
  }
  return j;
}

static json reportJson(const World& w, const PlayerReport& r) {
  return {{"id", r.id}, {"reason", r.reason}, {"status", r.status}, {"createdAt", w.wallTime(r.createdAt)}, {"updatedAt", w.wallTime(r.updatedAt)}};
}

json World::myReportOf(const std::string& uid, const std::string& target) const {
  if (!player(target)) fail(404, "NOT_FOUND", "No such player");
  // A report that has been closed is not returned, so the user sees null and may file a new one.
  for (auto& [id, r] : reports_)
    if (r.reporter == uid && r.reported == target && r.status == "open") return {{"report", reportJson(*this, r)}};
  return {{"report", nullptr}};
}

json World::reportPlayer(const std::string& uid, const std::string& target, const json& body) {
  auto reason = reqString(body, "reason", 3, 500);
  // Called just for its 404 on an unknown player.
  need(target);
  if (target == uid) fail(400, "BAD_REQUEST", "You cannot report yourself");
  for (auto& [id, r] : reports_)
    if (r.reporter == uid && r.reported == target && r.status == "open") {
      r.reason = reason;  // one open report per pair; a new one replaces it
      r.updatedAt = now();
      return reportJson(*this, r);
    }
  PlayerReport r{newId("pr"), uid, target, reason, "open", std::nullopt, now(), now()};
  reports_[r.id] = r;
  return reportJson(*this, r);
}

void World::withdrawPlayerReport(const std::string& uid, const std::string& target) {
  for (auto it = reports_.begin(); it != reports_.end(); ++it)
    if (it->second.reporter == uid && it->second.reported == target && it->second.status == "open") {
      reports_.erase(it);
      // Must leave the loop here, as the iterator is no longer valid after the erase.
      return;
    }
  fail(404, "NOT_FOUND", "You have no open report on that player");
}

json World::bans(int limit) const {
  limit = std::clamp(limit, 1, 500);
  json list = json::array();
  for (auto& b : bans_) {
    if (static_cast<int>(list.size()) >= limit) break;
    auto p = player(b.userId);
    // `active` needs both the entry's own flag and a suspension still running, so an entry whose
    // time is over reads as inactive without being rewritten.
    list.push_back({{"id", b.id},
                    {"inGameName", p ? optJson(p->inGameName) : json(nullptr)},
                    {"discordName", p ? json(p->discordName) : json(nullptr)},
                    {"active", b.active && p && p->bannedUntil > now()},
                    {"reason", b.reason.empty() ? json(nullptr) : json(b.reason)},
                    {"at", wallTime(b.at)},
                    {"hours", b.hours ? json(*b.hours) : json(nullptr)},
                    {"byName", b.byName.empty() ? json(nullptr) : json(b.byName)}});
  }
  return {{"bans", list}};
}

// ---------------------------------------------------------------- test controls

void World::testSetUser(const std::string& target, const json& body) {
  requireObject(body);
  auto& p = need(target);
  if (body.contains("online")) p.botOnline = reqBool(body, "online");
  if (body.contains("bot")) p.bot = reqBool(body, "bot");
  if (body.contains("rating")) p.rating = static_cast<int>(reqInt(body, "rating", 0, 5000));
  if (body.contains("placementsRemaining")) p.placementsRemaining = static_cast<int>(reqInt(body, "placementsRemaining", 0, 1000));
  if (body.contains("cooldownSeconds")) p.cooldownUntil = now() + reqInt(body, "cooldownSeconds", 0, 1000000) * 1000;
  if (body.contains("bannedHours")) {
    auto h = reqInt(body, "bannedHours", 0, 100000);
    // 0 lifts the suspension. Only the player changes; no entry is added to bans_ or the log.
    p.bannedUntil = h ? now() + h * 3600000 : 0;
  }
  if (body.contains("role")) {
    auto r = reqString(body, "role", 1, 20);
    if (r != "player" && r != "game_master" && r != "admin") fail(400, "BAD_REQUEST", "Unknown role");
    p.role = r;
  }
  if (body.contains("botMode")) {
    auto m = reqString(body, "botMode", 1, 20);
    static const std::set<std::string> modes{"normal", "never-accept", "decline", "agree", "disagree", "silent"};
    if (!modes.count(m)) fail(400, "BAD_REQUEST", "Unknown bot mode");
    p.botMode = m;
  }
  if (body.contains("inGameName")) {
    // null removes the name, which reqString() would refuse as not being text.
    if (body["inGameName"].is_null()) p.inGameName.reset();
    else p.inGameName = reqString(body, "inGameName", 1, 16);
  }
}

}  // namespace mv
