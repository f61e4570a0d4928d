#pragma once
// The "Ladder" tab: every placed player in the service's order, 50 to a page, with the count
// of placed players and the user's own place. A row opens that player's profile.
#include <optional>
#include <string>

#include "core/player_records.h"
#include "ui/component.h"

namespace mv::players {

inline constexpr int kLadderPageSize = 50;

struct LadderScreenProps {
  std::optional<std::string> meId;  // marks the own row
  int placementGames = 5;           // named by the empty text
  bool operator==(const LadderScreenProps&) const = default;
};

// "Play five matches to appear here." for the configured number of placement matches.
std::string noPlacementsText(int placementGames);

class LadderScreen : public ui::Widget<LadderScreenProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void load(int offset);

  int offset_ = 0;      // the window asked for last
  int pageOffset_ = 0;  // the window of the page on screen
  bool loaded_ = false;
  LadderPage page_;
  ui::Scope call_{*this};  // the call for the current offset; older answers are dropped
};

}  // namespace mv::players
