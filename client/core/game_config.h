#pragma once
// GameConfig: how the game is played on the service (sides, party and team sizes, regions, the
// map pool and ban order, the tier ladder), with the built-in defaults, the validation of the
// build-time settings, the merge of the service's record, and the tier rules.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/build_settings.h"
#include "platform/function.h"
#include "platform/json.h"
#include "platform/ports.h"

namespace mv {

struct Region {
  std::string id, label, name;
  bool operator==(const Region&) const = default;
};

struct GameMap {
  std::string id, name;
  bool operator==(const GameMap&) const = default;
};

struct VetoStep {
  int team = 1;  // 1 for team A, 2 for team B
  int bans = 1;
  bool operator==(const VetoStep&) const = default;
};

struct GameConfig {
  std::string appName = "Marvolt";
  std::string gameName = "Sudden Attack Zero Point";
  int teamSize = 5;
  int matchSize = 10;
  int maxPartySize = 5;
  int maxTeamSize = 10;
  std::vector<Region> regions;
  bool customLobbies = true;
  std::vector<GameMap> maps;
  // Only the settings record carries the ban order; screens take it from the service's veto.
  std::optional<std::vector<VetoStep>> veto;
  std::vector<std::string> sides;
  std::vector<std::string> tiers;
  std::vector<double> tierFloors;
  int defaultRating = 1200;
  int placementGames = 5;

  bool operator==(const GameConfig&) const = default;
};

// The record screens start from: every default, no ban order.
GameConfig defaultGameConfig();
// The built-in ban order: team 1 strikes one map, team 2 three, team 1 one.
std::vector<VetoStep> defaultVeto();

// A build-time setting that stops the start; what() is "{setting} is invalid: {detail}".
struct InvalidSetting : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads and checks the settings in their fixed order into the settings record; the first
// failure throws InvalidSetting.
GameConfig validateBuildSettings(const BuildSettings& settings = builtSettings());

// The defaults with every top-level field of the service's record put in place of the
// default field of the same name. Lists are replaced whole; a field of another shape than the
// default's reads as absent and keeps the default.
GameConfig mergeServiceConfig(const GameConfig& defaults, const Json& record);

// Colour of a tier label by its first letter; the dim colour when there is no tier.
std::string tierColor(const std::optional<std::string>& tier);
// The tier's position in the ladder, lowest first.
std::optional<size_t> tierIndex(const GameConfig& config, const std::string& tier);
// True when a is a higher tier than b; a tier not on the ladder is below every tier on it.
bool tierAbove(const GameConfig& config, const std::string& a, const std::string& b);

// The one configuration every screen reads: the defaults, replaced once by the merge with the
// service's record.
class CurrentConfig {
 public:
  explicit CurrentConfig(GameConfig defaults = defaultGameConfig()) : defaults_(defaults), current_(std::move(defaults)) {}
  const GameConfig& get() const { return current_; }
  // Lays a non-empty record over the defaults, the first time only; true when it did.
  bool applyServiceRecord(const Json& record);
  // Called after the configuration changed.
  Unsubscribe onChange(mv::Function<void()> listener);

 private:
  GameConfig defaults_;
  GameConfig current_;
  bool applied_ = false;
  std::vector<std::shared_ptr<mv::Function<void()>>> listeners_;
};

}  // namespace mv
