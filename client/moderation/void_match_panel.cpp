/*
 * A form that voids one match by its id, with a reason. Both inputs are held in matchId_ and
 * reason_ and redrawn on each change, so the button follows what has been typed. voidMatch() trims
 * them, sends the request and builds the toast from the answer. The fields are cleared on success
 * and kept on failure.
 */
#include "moderation/void_match_panel.h"

#include "core/strings.h"
#include "moderation/moderation_rules.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

void VoidMatchPanel::voidMatch() {
  std::string id = trim(matchId_), reason = trim(reason_);
  // The same conditions disable the button; they are tested again here so that the method holds by
  // itself.
  if (busy() || id.empty() || reason.empty()) return;
  act(api().voidMatch(id, reason), "Could not void that match", [this](Json answer) {
    // The answer may be something other than an object, such as null, so the key is looked up only
    // in an object.
    auto reversed = answer.is_object() ? answer.find("reversed") : answer.end();
    // A missing, non-numeric or zero count gives the plain message: reversed 10 names 10 players,
    // reversed 0 names none.
    if (answer.is_object() && reversed != answer.end() && reversed->is_number() && reversed->get<double>() > 0)
      say(localize("Match voided. Rating reversed for {count} players.", {{"count", reversed->get<int64_t>()}}));
    else
      say(localize("Match voided."));
    // This runs after success, so a refused request leaves both inputs ready to be corrected.
    matchId_.clear();
    reason_.clear();
  });
}

Node VoidMatchPanel::render() {
  // Uses the same trimming as voidMatch(), so an id of spaces does not enable the button.
  bool ready = !trim(matchId_).empty() && !trim(reason_).empty();
  return Panel({.fill = true},
               div().cls("mv-mod-scroll")(
                   Eyebrow(localize("Void a match")),
                   p(localize("For a match that should never have counted — the wrong lineup, a bug, a game nobody played. "
                              "Rating that was applied is reversed through the ledger, so the reversal is as visible as the "
                              "award. To say the other side won instead, resolve it as a dispute."))
                       .cls("mv-mod-void-text"),
                   div().cls("mv-mod-void-form")(
                       TextInput()
                           .cls("mv-mod-mono")
                           .placeholder(localize("Match id"))
                           .label(localize("Match id"))
                           .value(matchId_)
                           .onInput([this](const std::string& text) {
                             // Kept exactly as typed; outer spaces are dropped on sending and the
                             // length is not limited.
                             matchId_ = text;
                             update();
                           }),
                       TextInput()
                           .placeholder(localize("Why — this is kept"))
                           .label(localize("Reason"))
                           .value(reason_)
                           .onInput([this](const std::string& text) {
                             // Cut while typing, so the moderator sees the text that will be sent;
                             // 230 characters become 200.
                             reason_ = cutToChars(text, kVoidReasonMax);
                             update();
                           }),
                       Button({.label = localize("Void this match"),
                               .kind = ButtonKind::Danger,
                               .disabled = busy() || !ready,
                               .onClick = [this] { voidMatch(); }}))));
}

}  // namespace mv::moderation
