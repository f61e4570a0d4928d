#pragma once
// The "Bans" tab: who has been banned from matchmaking, why, for how long and by whom, and
// whether the ban still runs. It only reads; bans are imposed in the moderation console.
#include <vector>

#include "core/player_records.h"
#include "ui/component.h"

namespace mv::players {

inline constexpr int kBansLimit = 100;

class BansScreen : public ui::Component {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void load();

  bool loaded_ = false;
  std::vector<BanEntry> entries_;
  ui::Scope call_{*this};  // the latest call; a refresh drops the answer of the one before
};

}  // namespace mv::players
