#include "moderation/match_rosters.h"

#include "core/text.h"
#include "widgets/roster.h"

namespace mv::moderation {

using namespace ui;

Node matchRosters(const MatchRecord& match, const std::string& meId, mv::Function<void(const RosterPlayer&)> openPlayer) {
  // The match summary's rosters in their finished state: no copy button, the GM's own card marked.
  auto side = [&](const std::vector<RosterPlayer>& team, const std::string& captain, int n, const std::optional<std::string>& tier) {
    return widgets::roster({.team = team,
                            .captainId = captain,
                            .userId = meId,
                            .side = n,
                            .label = n == 1 ? localize("Team 1") : localize("Team 2"),
                            .phase = "completed",
                            .averageTier = tier,
                            .open = openPlayer});
  };
  // The console's divider is larger than the match room's: it parts two full rosters on a wide column.
  Node versus = div().cls("mv-mod-versus").attr("aria-hidden", "true")(span(localize("VS")));
  return div()(side(match.team1, match.captain1, 1, match.team1Tier), std::move(versus),
               side(match.team2, match.captain2, 2, match.team2Tier));
}

}  // namespace mv::moderation
