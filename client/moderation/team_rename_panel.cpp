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
  if (!editing_ || busy()) return;
  act(api().renameTeam(*editing_, Json{{"name", trim(name_)}, {"tag", trim(tag_)}}), "Could not rename that team", [this](Json) {
    say(localize("Team renamed"));
    editing_.reset();
    reload();
  });
}

Node TeamRenamePanel::row(const TeamListing& team) {
  const std::string id = team.id;
  Node line = div().key(id).cls("mv-mod-line").css("display:flex;align-items:center;gap:10px;padding:9px 14px");
  if (editing_ == id)
    return std::move(line)(
        TextInput()
            .style("width", 70)
            .style("font-family", fonts::mono)
            .label(localize("Team tag"))
            .value(tag_)
            .onInput([this](const std::string& text) {
              tag_ = cutToChars(toUpperAscii(text), kTagMax);
              update();
            }),
        TextInput()
            .style("flex", 1)
            .label(localize("Team name"))
            .value(name_)
            .onInput([this](const std::string& text) {
              name_ = cutToChars(text, kTeamNameMax);
              update();
            }),
        Button({.label = localize("Save"), .kind = ButtonKind::Primary, .size = ButtonSize::Sm, .disabled = busy(),
                .onClick = [this] { save(); }}),
        Button({.label = localize("Cancel"), .size = ButtonSize::Sm, .disabled = busy(), .onClick = [this] {
                  editing_.reset();
                  update();
                }}));
  return std::move(line)(
      span(team.tag)
          .css("width:44px;flex:none;font-size:11px")
          .style("font-family", fonts::mono)
          .style("color", palette::muted),
      span(team.name).css("flex:1;font-size:13px;font-weight:600").cls("mv-mod-cut"),
      span(toUpperAscii(team.region))
          .style("font-family", fonts::mono)
          .style("font-size", 10.5)
          .style("color", palette::dim),
      Button({.label = localize("Rename"), .size = ButtonSize::Sm, .onClick = [this, team, id] {
                editing_ = id;
                tag_ = team.tag;
                name_ = team.name;
                update();
              }}).label(localize("Rename {team}", {{"team", team.name}})));
}

Node TeamRenamePanel::render() {
  if (!list_) return LoadingPanel();
  std::vector<Node> rows;
  for (const TeamListing& t : *list_) rows.push_back(row(t));
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Teams")), div().style("flex", 1), refreshButton([this] { reload(); })),
               div().cls("mv-mod-scroll")(std::move(rows)));
}

}  // namespace mv::moderation
