#pragma once
// The screen of the user's accepted match: map veto and side vote, the lobby with its invite
// code, play and the report, the result or the dispute, both rosters and the match chat. The
// service runs every step; the room shows what it is told and sends the user's votes, code and
// report. One room belongs to one match id.
#include <cstdint>
#include <optional>
#include <string>

#include "core/game_config.h"
#include "core/match_records.h"
#include "core/play_records.h"
#include "core/records.h"
#include "session/action.h"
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
  int side() const;
  bool mayReport() const;
  // The start deadline: the fixed one once the room is open, else the given match's.
  int64_t startDeadline() const;
  std::string outcomeOf(Winner winner) const;
  void onEvent(const MatchEvent& event);
  // The shown name of the lobby's host, looked up in the room's rosters when either changes.
  void nameHost();
  // The map and starting side named by an answer or event, kept in the room match.
  void takeMapAndSide(const std::optional<std::string>& mapId, const std::optional<std::string>& side);
  void takeDeadline(const RoomMatch& answer);
  void opened(const RoomMatch& match);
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

  RoomPhase phase_ = RoomPhase::Lobby;
  std::optional<VetoState> veto_;
  RoomMatch room_;  // the latest match object
  std::optional<std::string> hostName_;
  std::optional<int64_t> startDeadline_;
  std::optional<std::string> myReport_, theirReport_, outcome_;  // "win" or "loss"
  std::optional<Resolution> resolution_;
  std::string code_;
  session::Action action_{[this] { update(); }, [this](std::string text) { notify(std::move(text)); }};
  session::Action posting_{[this] { update(); }, [this](std::string text) { notify(std::move(text)); }};
  bool released_ = false;
};

}  // namespace mv::play
