/*
 * Wraps a given card in the full-window gate's outer element.
 */
#include "app/gate_card.h"

namespace mv::app {

ui::Node gateScreen(ui::Node card) { return ui::div().cls("mv-app-gate")(std::move(card)); }

}  // namespace mv::app
