#pragma once
// The pending party invites as cards at the top right: three at most, then a line for the
// rest; each with Join, Decline and the seconds until it lapses.
#include <vector>

#include "session/root_state.h"
#include "ui/component.h"
#include "widgets/ticker.h"

namespace mv::play {

inline constexpr size_t kInviteCardsShown = 3;

struct InviteCardsProps {
  std::vector<session::PartyInvite> invites;
  bool operator==(const InviteCardsProps&) const = default;
};

class InviteCards : public ui::Widget<InviteCardsProps> {
 public:
  ui::Node render() override;

 private:
  widgets::Ticker ticker_;
};

}  // namespace mv::play
