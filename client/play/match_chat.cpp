#include "play/match_chat.h"

#include "core/text.h"
#include "play/chat_view.h"
#include "session/root_state.h"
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
  auto tab = [this](bool team, std::string label) {
    bool on = teamTab_ == team;
    return button(std::move(label))
        .type("button")
        .role("tab")
        .attr("aria-selected", std::string(on ? "true" : "false"))
        .cls(on ? "mv-chat-tab mv-on" : "mv-chat-tab")
        .onClick([this, team] {
          teamTab_ = team;
          if (feed_) feed_->follow(channel());
          update();
        });
  };
  static const std::vector<ChatMessage> none;
  return div().cls("mv-panel mv-match-chat").attr("data-testid", std::string("match-chat"))(
      div().cls("mv-chat-tabs").role("tablist")(tab(true, localize("Team")), tab(false, localize("Match"))),
      comp<MessageList>({feed_ ? feed_->messages() : none, props().userId,
                         teamTab_ ? localize("Nothing said yet. Only your five can read this.")
                                  : localize("Nothing said yet. All ten can read this.")}),
      comp<Composer>({teamTab_ ? localize("Message your team…") : localize("Message the match…"),
                      [this](const std::string& text) {
                        if (feed_) feed_->send(text);
                      }}),
      div(localize("chat is not saved")).cls("mv-chat-note"));
}

}  // namespace mv::play
