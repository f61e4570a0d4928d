/*
 * Lists the teams and lets a moderator change the tag and name of one at a time. reload() fills
 * list_, and row() draws each team either as plain text or, when its id is in editing_, as an
 * editor. The single pair of drafts, tag_ and name_, belongs to whichever row is open, so Rename
 * must fill them before the editor is drawn. save() sends the drafts and, on success, closes the
 * editor and loads the list again.
 */
#include "moderation/team_rename_panel.h"

#include "core/strings.h"
#include "moderation/moderation_rules.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

void TeamRenamePanel::onMount() { reload(); }

void TeamRenamePanel::reload() {
  load(api().listTeams(), "Could not load teams", [this](Json answer) {
    list_ = toTeamListings(answer);
  });
}

void TeamRenamePanel::save() {
  // editing_ is dereferenced below, so it must hold an id; the busy check stops a second save
  // while a request is running.
  if (!editing_ || busy()) return;
  // Trimming happens here and not while typing, so a failed save leaves the text as it was typed.
  // Empty values are sent too and left to the service to judge.
  act(api().renameTeam(*editing_, Json{{"name", trim(name_)}, {"tag", trim(tag_)}}), "Could not rename that team", [this](Json) {
    say(localize("Team renamed"));
    editing_.reset();
    reload();
  });
}

Node TeamRenamePanel::row(const TeamListing& team) {
  const std::string id = team.id;
  Node line = div().key(id).cls("mv-mod-line mv-mod-team");
  // With no editor open, editing_ is empty and equals no id, so each row takes the plain form.
  if (editing_ == id)
    return std::move(line)(
        TextInput()
            .cls("mv-mod-tag-input")
            .label(localize("Team tag"))
            .value(tag_)
            .onInput([this](const std::string& text) {
              // Upper-cased, then cut to kTagMax: "nvx12" becomes "NVX1". Spaces count towards the
              // limit here, as they are trimmed on saving.
              tag_ = cutToChars(toUpperAscii(text), kTagMax);
              update();
            }),
        TextInput()
            .cls("mv-grow")
            .label(localize("Team name"))
            .value(name_)
            .onInput([this](const std::string& text) {
              name_ = cutToChars(text, kTeamNameMax);
              update();
            }),
        Button({.label = localize("Save"), .kind = ButtonKind::Primary, .size = ButtonSize::Sm, .disabled = busy(),
                .onClick = [this] { save(); }}),
        Button({.label = localize("Cancel"), .size = ButtonSize::Sm, .disabled = busy(), .onClick = [this] {
                  // The drafts may stay behind, since Rename overwrites both before they are shown
                  // again.
                  editing_.reset();
                  update();
                }}));
  return std::move(line)(
      span(team.tag).cls("mv-mod-team-tag"), span(team.name).cls("mv-mod-team-name mv-mod-cut"),
      span(toUpperAscii(team.region)).cls("mv-mod-team-region"),
      Button({.label = localize("Rename"), .size = ButtonSize::Sm, .onClick = [this, team, id] {
                // Replacing the id closes any other open row, and its unsaved drafts are
                // overwritten. team is captured by value because the list can be replaced by a
                // reload before the click.
                editing_ = id;
                tag_ = team.tag;
                name_ = team.name;
                update();
              }}).label(localize("Rename {team}", {{"team", team.name}})));
}

Node TeamRenamePanel::render() {
  // An empty optional means that no list has arrived yet, as opposed to a list without teams.
  if (!list_) return LoadingPanel();
  std::vector<Node> rows;
  for (const TeamListing& t : *list_) rows.push_back(row(t));
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Teams")), Spacer(), refreshButton([this] { reload(); })),
               div().cls("mv-mod-scroll")(std::move(rows)));
}

}  // namespace mv::moderation
