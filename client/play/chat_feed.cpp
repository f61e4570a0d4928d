/*
 * Keeps the message list of the one channel being followed and tells its owner through changed_
 * when the list changes. follow() ends the previous channel's work, then listens for live events
 * and asks for the history; both paths parse with toChatMessage, drop what it cannot read and add
 * to arrived_. send() only passes text to the bus and leaves the list alone.
 */
#include "play/chat_feed.h"

#include "core/json_read.h"
#include "core/strings.h"
#include "play/play_view.h"
#include "ui/component.h"

namespace mv::play {

std::string teamChannel(const std::string& matchId, int side) { return "match:" + matchId + ":t" + std::to_string(side); }
std::string matchChannel(const std::string& matchId) { return "match:" + matchId; }
std::string partyChannel(const std::string& partyId) { return "party:" + partyId; }

ChatFeed::ChatFeed(ui::Component& owner, RealtimeBus& bus, const ApiClient& api, mv::Function<void()> changed)
    : bus_(bus), api_(api), changed_(std::move(changed)), scope_(owner) {}

void ChatFeed::follow(const std::optional<std::string>& channel) {
  if (channel == channel_) return;
  scope_.end();  // the old channel's listener and any answer still under way for it
  // Set before listening, since onEvent() compares each event's channel with it.
  channel_ = channel;
  if (!channel) return;
  messages_.clear();
  changed_();
  scope_.own(bus_.on([this](const Json& e) { onEvent(e); }));
  scope_.await(
      api_.chatHistory(*channel),
      [this](Json answer) {
        std::vector<ChatMessage> list;
        const auto& messages = json::field(answer, "messages");
        // An answer without a "messages" array counts as an empty history.
        if (messages.is_array())
          for (const auto& m : messages)
            if (auto c = toChatMessage(m)) list.push_back(std::move(*c));
        arrived_ += list.size();
        messages_ = std::move(list);
        changed_();
      },
      [](ApiError) {});  // ignored: a failed history leaves an empty feed that fills with live messages
}

void ChatFeed::onEvent(const Json& event) {
  // The bus carries other events and other channels' messages too.
  if (json::text(event, "type") != "chat.message" || !channel_ || json::text(event, "channel") != *channel_) return;
  auto message = toChatMessage(json::field(event, "message"));
  if (!message) return;
  messages_.push_back(std::move(*message));
  ++arrived_;
  // Drops from the front, where the oldest are: at 101 messages the first one goes.
  if (messages_.size() > kChatLimit) messages_.erase(messages_.begin(), messages_.end() - kChatLimit);
  changed_();
}

void ChatFeed::send(const std::string& text) {
  std::string trimmed = trim(text);
  if (!channel_ || trimmed.empty()) return;
  bus_.send({{"type", "chat.send"}, {"channel", *channel_}, {"text", trimmed}});
}

}  // namespace mv::play
