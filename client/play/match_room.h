#pragma once
// The screen of the user's accepted match: map veto and side vote, the lobby with its invite
// code, play and the report, the result or the dispute, both rosters and the match chat. The
// service runs every step; the room shows what it is told and sends the user's votes, code and
// report. One room belongs to one match id.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/game_config.h"
#include "core/records.h"
#include "ui/component.h"

namespace mv::play {

struct MatchRoomProps {
  MatchRecord match;
  SelfPlayer player;
  bool operator==(const MatchRoomProps&) const = default;
};

struct Resolution {
  std::optional<std::string> tierBefore, tierAfter;
  int64_t placementsRemaining = 0;
};

// The line under "Victory" or "Defeat" for a rated match; none known: the rank line.
std::string resultLine(const GameConfig& config, const std::optional<Resolution>& resolution);

class MatchRoom : public ui::Widget<MatchRoomProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  // The room's first values, fixed when it opens.
  void start();
  int side() const;
  bool mayReport() const;
  void onEvent(const nlohmann::json& event);
  static nlohmann::json vetoOutcome(const nlohmann::json& veto);
  // The map and starting side named by an answer or event, kept in the room match.
  void takeMapAndSide(const nlohmann::json& from);
  void opened(const nlohmann::json& match);
  void release();
  void report(bool won);
  void cancelReport();
  void vote(const std::string& value);
  void postCode();
  void copyCode();
  void finish();
  void notify(std::string text);

  ui::Node header();
  ui::Node vetoPanel();
  ui::Node lobbyPanel();
  ui::Node reportButtons();
  ui::Node rosters();

  std::string phase_ = "lobby";
  std::optional<nlohmann::json> veto_;
  nlohmann::json room_;  // the latest match object
  std::optional<int64_t> startDeadline_;
  std::optional<std::string> myReport_, theirReport_, outcome_;  // "win" or "loss"
  std::optional<Resolution> resolution_;
  std::string code_;
  bool posting_ = false;
  bool released_ = false;
};

}  // namespace mv::play
