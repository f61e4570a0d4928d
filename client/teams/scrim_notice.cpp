#include "teams/scrim_notice.h"

#include "core/text.h"
#include "widgets/widgets.h"

namespace mv::teams {

using namespace ui;
using namespace widgets;

std::string scrimNoticeTitle(const std::string& code) {
  // Looked up once, when first needed: the language is chosen at start and never changes after.
  static const std::string offline = localize("Your captain is offline");
  static const std::string notEnough = localize("Not enough of your team is online");
  if (code == "CAPTAIN_OFFLINE") return offline;
  if (code == "NOT_ENOUGH_ONLINE") return notEnough;
  return {};
}

Node ScrimNotice::render() {
  auto close = [this] {
    if (props().onClose) props().onClose();
  };
  // The dialog is named by the title; its words are an alert, so they are read out as it opens.
  return Overlay({.layer = layer::scrimNotice, .onClose = close, .label = props().title, .width = 380},
                 Panel({}, div().role("alert").cls("mv-teams-notice")(
                               div().cls("mv-teams-notice-badge")(symbol(Symbol::TriangleAlert, 15)),
                               DisplayTitle(props().title, 19), p(props().message).cls("mv-teams-notice-text")),
                       Button({.label = localize("Got it"),
                               .kind = ButtonKind::Primary,
                               .fullWidth = true,
                               .onClick = close}))
                     .cls("mv-teams-notice"));
}

}  // namespace mv::teams
