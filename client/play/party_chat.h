#pragma once
// The party chat in the bottom-right corner of every signed-in screen: a "Chat" button with an
// unread badge, or the open panel with the party's messages and the composer. Its feed follows
// the party's channel whether the panel is open or not, so the badge counts what arrives.
#include <memory>
#include <optional>
#include <string>

#include "play/chat_feed.h"
#include "ui/component.h"

namespace mv::play {

struct PartyChatProps {
  std::optional<std::string> partyId;
  std::string userId;
  bool open = false;
  bool operator==(const PartyChatProps&) const = default;
};

class PartyChat : public ui::Widget<PartyChatProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;
  void onProps(const PartyChatProps& previous) override;

 private:
  std::optional<std::string> channel() const;
  std::unique_ptr<ChatFeed> feed_;
  uint64_t seen_ = 0;  // the feed's arrivals when the panel was last open
};

}  // namespace mv::play
