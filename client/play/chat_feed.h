#pragma once
// ChatFeed: one chat channel's messages while a chat is on screen. Following a channel empties
// the list, fetches the channel's history (which replaces the list when it answers) and appends
// every live "chat.message" for it, keeping the newest 100 after each. Sending goes over the
// socket; a message shows only when the service sends it back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/play_records.h"
#include "net/api_client.h"
#include "net/bus.h"
#include "platform/function.h"
#include "platform/json.h"
#include "ui/scope.h"

namespace mv::play {

inline constexpr size_t kChatLimit = 100;

class ChatFeed {
 public:
  // changed runs after every change of the list.
  ChatFeed(ui::Component& owner, RealtimeBus& bus, const ApiClient& api, mv::Function<void()> changed);

  // A new channel starts afresh; the same channel again changes nothing; none stops following
  // and keeps the list.
  void follow(const std::optional<std::string>& channel);
  const std::optional<std::string>& channel() const { return channel_; }
  const std::vector<ChatMessage>& messages() const { return messages_; }
  // How many messages have come into the list since the feed began, history included; it keeps
  // rising once the list is held at its bound, so a badge can count what the list no longer shows.
  uint64_t arrived() const { return arrived_; }
  void send(const std::string& text);

 private:
  void onEvent(const Json& event);

  RealtimeBus& bus_;
  const ApiClient& api_;
  mv::Function<void()> changed_;
  ui::Scope scope_;
  std::optional<std::string> channel_;
  std::vector<ChatMessage> messages_;
  uint64_t arrived_ = 0;
};

std::string teamChannel(const std::string& matchId, int side);
std::string matchChannel(const std::string& matchId);
std::string partyChannel(const std::string& partyId);

}  // namespace mv::play
