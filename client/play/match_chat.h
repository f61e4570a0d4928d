#pragma once
// The chat at the bottom of the match room: "Team" (the user's side only) and "Match" (all
// ten), one feed that switches channel with the tab.
#include <memory>
#include <string>

#include "play/chat_feed.h"
#include "ui/component.h"

namespace mv::play {

struct MatchChatProps {
  std::string matchId;
  int side = 1;  // the user's side
  std::string userId;
  bool operator==(const MatchChatProps&) const = default;
};

class MatchChat : public ui::Widget<MatchChatProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  std::string channel() const;
  std::unique_ptr<ChatFeed> feed_;
  bool teamTab_ = true;
};

}  // namespace mv::play
