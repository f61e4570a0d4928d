/*
 * Turns one side's players into cards, in the order of the team, under a head with the side's
 * label and its average tier when there is one. Comparing each player's id with the captain's and
 * the user's decides the card's class, badge, avatar colour and suffix, and whether it gets the
 * copy button.
 */
#include "widgets/roster.h"

#include "core/palette.h"
#include "core/records.h"
#include "core/text.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::widgets {

using namespace ui;

bool inTeam(const std::vector<RosterPlayer>& team, const std::string& userId) {
  for (const auto& p : team)
    if (p.userId == userId) return true;
  return false;
}

// Hidden from assistive technology, as the word only separates the rosters visually.
Node versusDivider() {
  return div().cls("mv-versus").attr("aria-hidden", "true")(span(localize("VS")));
}

Node roster(const RosterView& v) {
  bool ownSide = inTeam(v.team, v.userId);
  std::vector<Node> cards;
  for (const RosterPlayer& player : v.team) {
    const std::string& id = player.userId;
    bool captain = id == v.captainId;
    bool mine = id == v.userId;
    PlayerLook look = lookOf(player);
    std::string cls = "mv-roster-card";
    // The captain's look wins: a user who is captain gets mv-captain and not mv-mine, but still
    // the "(you)" suffix.
    if (captain) cls += " mv-captain";
    else if (mine) cls += " mv-mine";
    std::optional<Node> copyName;
    // The button needs all of these: the party phase, the captain's card, the user on this same
    // side, a captain other than the user, and a copy function. A spectator or an opponent
    // therefore gets none.
    if (v.phase == "party" && captain && ownSide && !mine && v.copy) {
      // Falls back to the display name when the player has no in-game name.
      std::string name = player.inGameName.value_or(displayName(player).value_or(""));
      copyName = button()
                     .type("button")
                     .cls("mv-copy-name")
                     .title(localize("Copy your captain's in-game name"))
                     .onClick([copy = v.copy, name] { copy(name); })(symbol(Symbol::Copy, 11),
                                                                     span(localize("copy name")));
    }
    // Click handlers run after this function has returned, so they hold their own copies of the
    // function and the player rather than references into the view.
    auto open = v.open;
    auto second = secondaryName(player);
    cards.push_back(div().key(id).cls(cls)(
        when(captain, [] { return span(localize("CAPTAIN")).cls("mv-captain-badge"); }),
        button()
            .type("button")
            .cls("mv-roster-main")
            .onClick([open, player] {
              if (open) open(player);
            })(avatar(look, 40, captain ? palette::captain : mine ? palette::accent : nullptr),
               span(PlayerName(look, {.suffix = mine ? localize("(you)") : "", .size = 12})).cls("mv-mono"),
               when(second.has_value(), [&] { return span(*second).cls("mv-roster-second"); }),
               RankOrPlacements(player.tier, player.placementsRemaining, 11)),
        std::move(copyName)));
  }
  return div().cls("mv-roster")(
      div().cls("mv-roster-head")(Eyebrow(v.label, v.side == 1 ? palette::accent : palette::muted),
                                  when(v.averageTier.has_value() && !v.averageTier->empty(), [&] {
                                    return span(localize("avg {tier}", {{"tier", *v.averageTier}})).cls("mv-roster-avg");
                                  })),
      div().cls("mv-roster-grid")(std::move(cards)));
}

}  // namespace mv::widgets
