#pragma once
// The "PUG" tab: the queue card (regions, queue and leave, the search clock, radius and
// cooldown), the party slots, recent matches, and the player and explanation cards. The root
// owns everything it shows except the region selection, which outlives the session.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/persisted_state.h"
#include "core/records.h"
#include "session/action.h"
#include "session/root_state.h"
#include "ui/component.h"
#include "widgets/ticker.h"

namespace mv::play {

struct QueuePanelProps {
  SelfPlayer player;
  std::vector<PartyMember> party;
  session::QueueState queue;
  int64_t cooldownUntil = 0;
  std::vector<HistoryRow> history;
  bool operator==(const QueuePanelProps&) const = default;
};

// 60 at the start, six more every second, 600 at most.
int64_t searchRadius(int64_t elapsedSeconds);

class QueuePanel : public ui::Widget<QueuePanelProps> {
 public:
  ui::Node render() override;

 private:
  ui::Node banner();
  ui::Node queueCard(int64_t now);
  ui::Node partyPanel();
  ui::Node recentMatches(int64_t now);
  ui::Node playerCard();
  ui::Node explanation();
  void join();
  void leave();
  void testAlert();
  session::RootContext& ctx();
  const std::vector<std::string>& selection();

  std::optional<PersistedState<std::vector<std::string>>> selection_;
  widgets::Ticker ticker_;
  bool alertTested_ = false;
  session::Action action_{[this] { update(); }, [this](std::string text) { ctx().actions->notify(std::move(text)); }};
};

}  // namespace mv::play
