#pragma once
// The card the full-window gates share (web-mode confirmation, update gate): centred on the
// base background, 430 px wide, a status dot and an upper-case heading above its body.
#include <string>

#include "ui/node.h"
#include "widgets/widgets.h"

namespace mv::app {

ui::Node gateScreen(ui::Node card);

template <class... C>
ui::Node gateCard(const char* dotColor, bool pulse, std::string heading, C&&... body) {
  return gateScreen(ui::div()
                        .cls("mv-app-gate-card")
                        .role("region")
                        .label(heading)(ui::div().cls("mv-app-gate-head")(widgets::StatusDot(dotColor, pulse),
                                                                        ui::h1(std::move(heading)).cls("mv-app-gate-title")),
                                        std::forward<C>(body)...));
}

}  // namespace mv::app
