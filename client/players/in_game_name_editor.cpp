/*
 * Switches between a single button and an open field for the in-game name, depending on expanded_.
 * Opening copies the current name into draft_, typing changes the draft, and save() hands it to
 * sendInGameName together with saving_, which also greys out the buttons while a request is out.
 * Success closes the field and calls onSaved; cancelling closes it and puts the current name back
 * in the draft.
 */
#include "players/in_game_name_editor.h"

#include "core/text.h"
#include "players/name_rules.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::players {

using namespace ui;
using namespace widgets;

// The comparison matters: a new render by the parent with the same name must not wipe what the
// user is typing.
void InGameNameEditor::onProps(const InGameNameEditorProps& previous) {
  // A name changed from outside (a refresh after saving) becomes the draft.
  if (previous.currentName != props().currentName) draft_ = props().currentName.value_or("");
}

void InGameNameEditor::cancel() {
  draft_ = props().currentName.value_or("");
  expanded_ = false;
  update();
}

void InGameNameEditor::toast(std::string text) { find<session::RootContext>()->actions->notify(std::move(text)); }

void InGameNameEditor::save() {
  // The callback runs on success only. A failed save therefore keeps the field open with the
  // draft, and its message comes back through toast().
  sendInGameName(saving_, life(), find<session::RootContext>(), draft_, [this] {
    expanded_ = false;
    if (props().onSaved) props().onSaved();
    update();
  });
}

Node InGameNameEditor::render() {
  // An empty string counts as no name, just like nullopt.
  const bool hasName = props().currentName && !props().currentName->empty();
  if (!expanded_) {
    return Button({.label = hasName ? localize("Change") : localize("Set in-game name"),
                   .kind = ButtonKind::Quiet,
                   .size = ButtonSize::Sm,
                   .onClick =
                       [this] {
                         draft_ = props().currentName.value_or("");
                         expanded_ = true;
                         update();
                       }})
        .cls(hasName ? "mv-outline mv-players-name-change" : "mv-outline mv-players-name-change mv-players-unset")
        .label(localize("Change your in-game name"));
  }
  const bool valid = validInGameName(draft_);
  return div().cls("mv-players-name-editor")(
      inGameNameField(
          draft_, props().gameName,
          [this](std::string v) {
            // Validity is worked out in render(), so each edit needs an update to refresh the Save
            // button and the hint.
            draft_ = std::move(v);
            update();
          },
          [this] { save(); }, [this] { cancel(); })
          .cls("mv-players-name-input"),
      Button({.label = localize("Save"),
              .kind = ButtonKind::Primary,
              .size = ButtonSize::Sm,
              .disabled = !valid || saving_.busy(),
              .onClick = [this] { save(); }}),
      Button({.label = localize("Cancel"),
              .kind = ButtonKind::Quiet,
              .size = ButtonSize::Sm,
              .disabled = saving_.busy(),
              .onClick = [this] { cancel(); }}),
      !valid && !draft_.empty() ? std::optional<Node>(span(nameLimitsText()).cls("mv-players-name-hint")) : std::nullopt);
}

}  // namespace mv::players
