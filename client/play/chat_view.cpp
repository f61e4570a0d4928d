/*
 * Draws a chat: the list of messages, a row for each, and the box to write in. The messages and
 * the send function come in as props, so nothing here talks to the service; the only state kept is
 * the composer's draft. MessageList holds a reference to its element and scrolls to the end on
 * mounting and when the messages change. A click on a sender's picture or name opens the profile
 * through the root's actions.
 */
#include "play/chat_view.h"

#include <ctime>

#include "core/records.h"
#include "core/strings.h"
#include "core/text.h"
#include "session/root_state.h"
#include "ui/runtime.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

// Hours and minutes in the local time zone, each padded to two digits, so five past nine reads
// "09:05". A timestamp that cannot be read gives an empty text, and the row simply shows no time.
std::string chatTime(const std::string& ts) {
  auto ms = parseDateTime(ts);
  if (!ms) return "";
  std::time_t secs = static_cast<std::time_t>(*ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return zeroPadded(tm.tm_hour, 2) + ":" + zeroPadded(tm.tm_min, 2);
}

void MessageList::onMount() { runtime().scrollToEnd(list_); }

void MessageList::onProps(const MessageListProps& previous) {
  // Compared by content, so a redraw with the same messages leaves the reader's scroll position
  // alone.
  if (previous.messages != props().messages) runtime().scrollToEnd(list_);
}

Node ChatRow::render() {
  const ChatMessage& m = props().message;
  PlayerLook look = lookOf(m);
  auto* ctx = find<session::RootContext>();
  // Takes a copy of the message, because the click comes long after render() has returned and its
  // reference m is gone.
  auto open = [ctx, m] {
    // The sender as the profile opens with it.
    if (ctx && ctx->actions->onView)
      ctx->actions->onView(Json{{"id", m.userId},
                                {"userId", m.userId},
                                {"discordName", m.discordName},
                                {"inGameName", m.inGameName ? Json(*m.inGameName) : Json()},
                                {"avatarUrl", m.avatarUrl ? Json(*m.avatarUrl) : Json()},
                                {"isGameMaster", m.isGameMaster}});
  };
  // Serves as the picture button's label, so the button has a name even when the look carries
  // none.
  std::string name = look.name.value_or(m.discordName);
  return div().cls("mv-play-chat-row mv-rise")(
      button().type("button").cls("mv-play-chat-avatar").label(name).onClick(open)(avatar(look, 22)),
      div().cls("mv-play-chat-body")(
          div().cls("mv-play-chat-head")(
              button()
                  .type("button")
                  .cls(props().mine ? "mv-play-chat-name mv-play-mine" : "mv-play-chat-name")
                  .onClick(open)(PlayerName(look, {.weight = 700})),
              span(chatTime(m.ts)).cls("mv-play-chat-time")),
          div(m.text).cls("mv-play-chat-text")));
}

Node MessageList::render() {
  const auto& messages = props().messages;
  // Both branches attach list_, so scrolling has an element to work on whether or not there are
  // messages.
  if (messages.empty())
    return div().ref(list_).cls("mv-play-chat-list mv-play-chat-empty")(div(props().emptyText).cls("mv-play-chat-empty-text"));
  return div().ref(list_).cls("mv-play-chat-list").role("log")(each(messages, [&](const ChatMessage& m) {
    // Keyed by message id, so rows keep their identity when old messages drop off the front.
    return comp<ChatRow>({m, m.userId == props().userId}).key(m.id);
  }));
}

void Composer::submit() {
  // Enter reaches this without passing the disabled button, so the blank check is needed here as
  // well as in render().
  if (trim(text_).empty()) return;
  if (props().send) props().send(text_);
  // The draft goes at once, without waiting to learn whether the message got through.
  text_.clear();
  update();
}

Node Composer::render() {
  bool empty = trim(text_).empty();
  return div().cls("mv-play-composer")(
      TextInput()
          .placeholder(props().placeholder)
          .label(props().placeholder)
          .attr("maxlength", std::to_string(kChatMaxLength))
          .value(text_)
          .onInput([this](const std::string& v) {
            // The browser counts maxlength in UTF-16 units, so the draft is cut by the same
            // measure; an emoji outside the basic plane takes two.
            text_ = cutToUtf16Units(v, kChatMaxLength);
            update();
          })
          .onKeyDown([this](Event& e) {
            if (e.key == "Enter") {
              e.preventDefault();
              submit();
            }
          }),
      Button({.icon = Symbol::Send, .kind = ButtonKind::Primary, .size = ButtonSize::Sm, .disabled = empty,
              .tooltip = localize("Send"), .onClick = [this] { submit(); }}));
}

}  // namespace mv::play
