#pragma once
// The two views every chat shows: the message list (avatar, name, time, text; the user's own
// name in the accent colour; scrolled to the newest row) and the composer (at most 200
// characters, Enter or the button sends the trimmed text and clears the field).
#include <string>
#include <vector>

#include "platform/function.h"
#include "play/chat_feed.h"
#include "ui/component.h"

namespace mv::play {

inline constexpr size_t kChatMaxLength = 200;

struct MessageListProps {
  std::vector<ChatMessage> messages;
  std::string userId;
  std::string emptyText;
  bool operator==(const MessageListProps&) const = default;
};

// One row, a component of its own so that a new message draws only itself: the rows already
// shown keep their props and are not drawn again.
struct ChatRowProps {
  ChatMessage message;
  bool mine = false;
  bool operator==(const ChatRowProps&) const = default;
};

class ChatRow : public ui::Widget<ChatRowProps> {
 public:
  ui::Node render() override;
};

class MessageList : public ui::Widget<MessageListProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;
  void onProps(const MessageListProps& previous) override;

 private:
  ui::Ref list_;
};

struct ComposerProps {
  std::string placeholder;
  mv::Function<void(const std::string&)> send;
  // The sender is the chat's own; only the words change what shows.
  bool operator==(const ComposerProps& o) const { return placeholder == o.placeholder; }
};

class Composer : public ui::Widget<ComposerProps> {
 public:
  ui::Node render() override;

 private:
  void submit();
  std::string text_;
};

// Hours and minutes of a date-time, two digits each, in local time; "" when unreadable.
std::string chatTime(const std::string& ts);

}  // namespace mv::play
