/*
 * Asks for the in-game name in an overlay with one field and two answers. Typing updates draft_,
 * and each update checks again whether "Save it" may be pressed. Saving goes through
 * sendInGameName with saving_, which disables both buttons during the request and reports a
 * failure through toast(). The prompt never closes itself: it calls onSaved or onLater and leaves
 * it to the owner to take it down.
 */
#include "players/in_game_name_prompt.h"

#include "core/text.h"
#include "players/name_rules.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::players {

using namespace ui;
using namespace widgets;

void InGameNamePrompt::toast(std::string text) { find<session::RootContext>()->actions->notify(std::move(text)); }

void InGameNamePrompt::save() {
  // Runs on success only; after a failure the draft stays in the field for another try.
  sendInGameName(saving_, life(), find<session::RootContext>(), draft_, [this] {
    if (props().onSaved) props().onSaved();
  });
}

Node InGameNamePrompt::render() {
  // The overlay gets no close handler, so Escape or a click beside the panel does not count as an
  // answer.
  return Overlay(
      {.layer = layer::namePrompt, .label = localize("Set your in-game name"), .width = 400},
      Panel({.padding = 20}, Eyebrow(localize("One thing first")),
            DisplayTitle(localize("What are you called in-game?"), 21).cls("mv-players-prompt-title"),
            p(localize("This is the name your team looks for once a match starts. It is not checked against the "
                       "game, so type it exactly as it appears there."))
                .cls("mv-players-prompt-text"),
            inGameNameField(
                draft_, props().gameName,
                [this](std::string v) {
                  // The update makes render() check the new draft, which enables or disables "Save
                  // it".
                  draft_ = std::move(v);
                  update();
                },
                [this] { save(); })
                .cls("mv-players-prompt-input"),
            div().cls("mv-players-prompt-actions")(
                Button({.label = localize("Save it"),
                        .kind = ButtonKind::Primary,
                        .disabled = !validInGameName(draft_) || saving_.busy(),
                        .onClick = [this] { save(); }}),
                Button({.label = localize("Later"),
                        .kind = ButtonKind::Quiet,
                        .disabled = saving_.busy(),
                        .onClick =
                            [this] {
                              // Nothing is sent or stored here; remembering the choice is up to
                              // the owner.
                              if (props().onLater) props().onLater();
                            }})),
            p(localize("{min}–{max} characters. You can change it any time on your profile.",
                       {{"min", kNameMin}, {"max", kNameMax}}))
                .cls("mv-players-prompt-hint")));
}

}  // namespace mv::players
