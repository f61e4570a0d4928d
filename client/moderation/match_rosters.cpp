#include "moderation/match_rosters.h"

#include "core/text.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

namespace {

std::optional<int64_t> intOf(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return std::nullopt;
  return it->get<int64_t>();
}
std::optional<std::string> strOf(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Node card(const Json& player, bool captain, bool mine, const std::function<void(const Json&)>& open) {
  PlayerLook look = lookOf(player);
  const char* ring = captain ? palette::captain : mine ? palette::accent : nullptr;
  std::string cls = "mv-mod-card mv-rise";
  if (captain) cls += " mv-captain";
  else if (mine) cls += " mv-mine";
  auto second = secondaryName(player);
  return button()
      .key(look.id)
      .type("button")
      .cls(std::move(cls))
      .onClick([open, player = player] { open(player); })(
          captain ? std::optional<Node>(span(localize("CAPTAIN")).cls("mv-mod-badge")) : std::nullopt, avatar(look, 40, ring),
          PlayerName(look, {.suffix = mine ? localize(" (you)") : "", .size = 11.5}).style("font-family", fonts::mono),
          second ? std::optional<Node>(div(*second).cls("mv-mod-second")) : std::nullopt,
          RankOrPlacements(strOf(player, "tier"), intOf(player, "placementsRemaining"), 11));
}

Node roster(const std::vector<Json>& team, const std::string& captainId, const std::string& meId, int side,
            const std::optional<std::string>& tier, const std::function<void(const Json&)>& open) {
  std::vector<Node> cards;
  for (const Json& p : team) {
    std::string id = lookOf(p).id;
    cards.push_back(card(p, id == captainId, !meId.empty() && id == meId, open));
  }
  return div()(
      div().css("display:flex;align-items:center;margin-bottom:10px")(
          Eyebrow(side == 1 ? localize("Team 1") : localize("Team 2"), side == 1 ? palette::accent : palette::muted),
          div().style("flex", 1),
          tier ? std::optional<Node>(span("avg " + *tier)
                                         .style("font-family", fonts::mono)
                                         .style("font-size", 11)
                                         .style("color", palette::muted))
               : std::nullopt),
      div().cls("mv-mod-cards")(std::move(cards)));
}

}  // namespace

Node matchRosters(const MatchRecord& match, const std::string& meId, std::function<void(const Json&)> openPlayer) {
  return div()(roster(match.team1, match.captain1, meId, 1, match.team1Tier, openPlayer),
               div().cls("mv-mod-vs")(div(), span("VS"), div()),
               roster(match.team2, match.captain2, meId, 2, match.team2Tier, openPlayer));
}

}  // namespace mv::moderation
