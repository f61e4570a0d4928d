/*
 * Draws the card that asks whether to go on with the web version: Yes runs the owner's callback,
 * No is a plain link to the site root, and focus goes to Yes once the card is mounted.
 */
#include "app/web_mode_gate.h"

#include "app/gate_card.h"
#include "core/text.h"
#include "ui/runtime.h"

namespace mv::app {

using namespace ui;
using namespace widgets;

void WebModeGate::onMount() { runtime().invoke(yes_, "focus"); }

Node WebModeGate::render() {
  // Copied out of the props, so the click handler carries its own callback.
  auto confirm = props().onConfirm;
  return gateCard(palette::captain, false, localize("Before you play"),
                  p(localize("I am technically illiterate and need to use the web version")).cls("mv-app-gate-text"),
                  div().cls("mv-app-gate-actions")(
                      Button({.label = localize("Yes"), .kind = ButtonKind::Primary, .onClick = [confirm] {
                                if (confirm) confirm();
                              }})
                          .ref(yes_)
                          .attr("id", kWebModeYesId),
                      a(localize("No")).href("/").cls("mv-btn mv-ghost mv-md mv-app-link-btn")));
}

}  // namespace mv::app
