#pragma once
// The main screen once a player is signed in: the top bar (counts, queue and match indicators,
// connection, the player, sign-out), the tab rail, the content area and what floats above it.
// It keeps no state: everything comes from the root and every button calls a root action.
#include <optional>
#include <string>

#include "session/root_state.h"
#include "ui/node.h"

namespace mv::app {

struct FrameView {
  const session::RootState& state;
  session::RootActions& actions;
  const GameConfig& config;
  std::string busStatus;                  // "connected", "connecting", "disconnected"
  std::optional<int64_t> reconnectInSec;  // seconds to the next attempt, when one is planned
};

ui::Node mainFrame(const FrameView& view);

// The parts, for the screens' own tests.
ui::Node topBar(const FrameView& view);
ui::Node tabRail(const FrameView& view);
ui::Node toastStack(const std::vector<session::Toast>& toasts);

}  // namespace mv::app
