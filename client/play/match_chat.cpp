/*
 * Shows one chat with two tabs and keeps a single feed behind them. The feed is created on mount
 * and told which channel to follow; a change of tab points it at the other channel and redraws.
 * The message list reads from the feed, and the composer sends through it, so both work on the
 * channel followed last.
 */
#include "play/match_chat.h"

#include "core/text.h"
#include "play/chat_view.h"
#include "session/root_state.h"
#include "widgets/tabs.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;

std::string MatchChat::channel() const {
  return teamTab_ ? teamChannel(props().matchId, props().side) : matchChannel(props().matchId);
}

void MatchChat::onMount() {
  auto& services = *find<session::RootContext>()->services;
  feed_ = std::make_unique<ChatFeed>(*this, services.bus, services.api, [this] { update(); });
  feed_->follow(channel());
}

Node MatchChat::render() {
  // Stands in for the feed's messages while feed_ is still null, as it is until onMount has run.
  static const std::vector<ChatMessage> none;
  return div().cls("mv-panel mv-play-match-chat").attr("data-testid", "match-chat")(
      comp<widgets::Tabs>({.tabs = {{"team", localize("Team")}, {"match", localize("Match")}},
                           .selected = teamTab_ ? "team" : "match",
                           .listClass = "mv-play-chat-tabs",
                           .tabClass = "mv-play-chat-tab",
                           .onSelect =
                               [this](const std::string& key) {
                                 // teamTab_ must be set before follow(), because channel() reads
                                 // it to choose the name.
                                 teamTab_ = key == "team";
                                 if (feed_) feed_->follow(channel());
                                 update();
                               }}),
      comp<MessageList>({feed_ ? feed_->messages() : none, props().userId,
                         teamTab_ ? localize("Nothing said yet. Only your five can read this.")
                                  : localize("Nothing said yet. All ten can read this.")}),
      comp<Composer>({teamTab_ ? localize("Message your team…") : localize("Message the match…"),
                      [this](const std::string& text) {
                        if (feed_) feed_->send(text);
                      }}),
      div(localize("chat is not saved")).cls("mv-play-chat-note"));
}

}  // namespace mv::play
