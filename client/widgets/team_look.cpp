/*
 * Turns team and roster data into the small nodes and texts that team screens share. The member
 * helpers go through lookOf(), so a name here is drawn from the same PlayerLook as elsewhere.
 */
#include "widgets/team_look.h"

#include "core/records.h"
#include "core/strings.h"
#include "core/text.h"

namespace mv::widgets {

using namespace ui;

// The size is a minimum width but a fixed height, so a long tag widens the box. The text grows in
// steps: size 28 gives 10, 36 gives 11.5, 40 gives 13.
Node tagBox(const std::string& tag, double size) {
  return div(tag)
      .cls("mv-team-tag")
      .style("min-width", size)
      .style("height", size)
      .style("font-size", size <= 28 ? 10 : size <= 36 ? 11.5 : 13);
}

std::string regionLabel(const std::string& regionId) { return toUpperAscii(regionId); }

// The count picks the form: "eu" with 1 gives "EU · 1 player".
std::string regionAndPlayers(const std::string& regionId, int64_t players) {
  return pluralize("{region} · {count} player", "{region} · {count} players", double(players),
                   {{"region", regionLabel(regionId)}});
}

PlayerLook memberLook(const RosterPlayer& member) { return lookOf(member); }

Node nameBlock(const RosterPlayer& member, std::string suffix) {
  auto second = secondaryName(member);
  std::optional<Node> suffixNode;
  // The marker is a word of its own; the space before it is kept by the span's pre spacing.
  if (!suffix.empty()) suffixNode = span(" ", std::move(suffix)).cls("mv-you");
  return div().cls("mv-member-names")(
      div().cls("mv-member-name")(PlayerName(memberLook(member), {.weight = 600}), std::move(suffixNode)),
      second ? std::optional<Node>(div(*second).cls("mv-member-second")) : std::nullopt);
}

}  // namespace mv::widgets
