#include "widgets/roster.h"

#include "core/palette.h"
#include "core/records.h"
#include "core/text.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::widgets {

using namespace ui;

std::string playerId(const nlohmann::json& p) {
  if (!p.is_object()) return "";
  for (const char* key : {"userId", "id"}) {
    auto it = p.find(key);
    if (it != p.end() && it->is_string()) return it->get<std::string>();
  }
  return "";
}

bool inTeam(const std::vector<nlohmann::json>& team, const std::string& userId) {
  for (const auto& p : team)
    if (playerId(p) == userId) return true;
  return false;
}

Node versusDivider() {
  return div().cls("mv-versus").attr("aria-hidden", std::string("true"))(span(localize("VS")));
}

namespace {
std::optional<std::string> text(const nlohmann::json& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
std::optional<int64_t> number(const nlohmann::json& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end() || !it->is_number()) return std::nullopt;
  return it->get<int64_t>();
}
}  // namespace

Node roster(const RosterView& v) {
  bool ownSide = inTeam(v.team, v.userId);
  std::vector<Node> cards;
  for (const auto& player : v.team) {
    if (!player.is_object()) continue;
    std::string id = playerId(player);
    bool captain = id == v.captainId;
    bool mine = id == v.userId;
    PlayerLook look = lookOf(player);
    std::string cls = "mv-roster-card";
    if (captain) cls += " mv-captain";
    else if (mine) cls += " mv-mine";
    std::optional<Node> copyName;
    if (v.phase == "party" && captain && ownSide && !mine && v.copy) {
      std::string name = text(player, "inGameName").value_or(displayName(player).value_or(""));
      copyName = button()
                     .type("button")
                     .cls("mv-copy-name")
                     .title(localize("Copy your captain's in-game name"))
                     .onClick([copy = v.copy, name] { copy(name); })(symbol(Symbol::Copy, 11),
                                                                     span(localize("copy name")));
    }
    auto open = v.open;
    std::string shown = look.name.value_or(localize("Player"));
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
               RankOrPlacements(text(player, "tier"), number(player, "placementsRemaining"), 11)),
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
