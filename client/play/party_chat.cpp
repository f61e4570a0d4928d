/*
 * Shows the party's chat as a panel or as a button with a badge, both drawn from one ChatFeed. The
 * feed is made on mount and pointed at the party's channel again on each change of props; its
 * callback redraws the widget. Opening and closing go through the root action and come back as the
 * open prop. The unread count is the feed's arrivals less seen_, which render itself moves forward
 * while the panel is open.
 */
#include "play/party_chat.h"

#include "core/text.h"
#include "play/chat_view.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

// An empty party id counts as no party, so the feed is never pointed at a channel without an id.
std::optional<std::string> PartyChat::channel() const {
  if (!props().partyId || props().partyId->empty()) return std::nullopt;
  return partyChannel(*props().partyId);
}

void PartyChat::onMount() {
  auto& services = *find<session::RootContext>()->services;
  feed_ = std::make_unique<ChatFeed>(*this, services.bus, services.api, [this] { update(); });
  feed_->follow(channel());
}

void PartyChat::onProps(const PartyChatProps&) {
  if (feed_) feed_->follow(channel());
}

Node PartyChat::render() {
  auto* ctx = find<session::RootContext>();
  static const std::vector<ChatMessage> none;
  const auto& messages = feed_ ? feed_->messages() : none;
  auto setOpen = [ctx](bool open) { ctx->actions->setPartyChatOpen(open); };
  if (props().open) {
    // Runs on each redraw of the open panel, so a message that arrives while it is open is already
    // seen when it closes.
    seen_ = feed_ ? feed_->arrived() : 0;
    return div()
        .cls("mv-play-party-chat mv-rise")
        .role("region")
        .label(localize("Party chat"))
        .style("z-index", layer::partyChat)(
            div().cls("mv-play-party-chat-head")(
                span(localize("Party chat")).cls("mv-play-party-chat-title"), Spacer(),
                Button({.icon = Symbol::X, .kind = ButtonKind::Quiet, .tooltip = localize("Close the party chat"),
                        .onClick = [setOpen] { setOpen(false); }})
                    .cls("mv-icon-btn")),
            comp<MessageList>({messages, props().userId, localize("Nothing said yet. Only your party can read this.")}),
            comp<Composer>({localize("Message your party…"),
                            [this](const std::string& text) {
                              if (feed_) feed_->send(text);
                            }}),
            div(localize("chat is not saved")).cls("mv-play-chat-note"));
  }
  // Counted by arrivals, not by the list's length: at its bound of 100 the list stops growing
  // while messages still come.
  const uint64_t arrived = feed_ ? feed_->arrived() : 0;
  // With 4 arrivals and 3 seen the badge shows 1. The comparison keeps the unsigned subtraction
  // from wrapping to a huge number if arrived is ever below seen_.
  const uint64_t unread = arrived > seen_ ? arrived - seen_ : 0;
  return button()
      .type("button")
      .cls("mv-play-party-chat-btn")
      .style("z-index", layer::partyChat)
      .label(unread ? localize("Chat, {count} unread", {{"count", static_cast<int64_t>(unread)}}) : localize("Chat"))
      .onClick([setOpen] { setOpen(true); })(
          symbol(Symbol::MessageSquare, 15), span(localize("Chat")),
          when(unread > 0, [unread] { return span(std::to_string(unread)).cls("mv-play-chat-badge"); }));
}

}  // namespace mv::play
