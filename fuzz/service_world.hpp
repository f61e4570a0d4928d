// One sandbox world for a fuzz target's whole run, on a manual clock, with two signed-in
// users: inputs name their tokens as @ME@ (a player) and @GM@ (a game master), because real
// tokens are random.
#pragma once

#include <string>

#include "api.hpp"

namespace mv::fuzz {

class FuzzWorld {
 public:
  FuzzWorld() : clock_(1.0, true), world_(calmWorld(), &clock_), api_(world_, ApiOptions{.testMode = true}) {}

  World& world() { return world_; }
  Api& api() { return api_; }
  const std::string& playerId() { return player_.uid; }

  // The input with the placeholders replaced by tokens that are valid now (an input may have
  // signed out or reset the world since the last one).
  std::string withTokens(std::string text) {
    replace(text, "@ME@", player_.token(world_));
    replace(text, "@GM@", master_.token(world_));
    return text;
  }

 private:
  struct Account {
    std::string name, uid, value;
    const std::string& token(World& w) {
      if (value.empty() || w.userForToken(value) != uid) {
        uid = w.signInAccount("", name);
        value = w.issueToken(uid);
      }
      return value;
    }
  };
  // Simulated players that never miss an accept nor dispute a result, as in the tests.
  static Options calmWorld() {
    Options o;
    o.botMissRate = o.botDisputeRate = 0;
    return o;
  }
  static void replace(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }

  Clock clock_;
  World world_;
  Api api_;
  Account player_{"steady.eu"}, master_{"gm.mira"};
};

}  // namespace mv::fuzz
