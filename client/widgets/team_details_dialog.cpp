/*
 * Shows one team in a dialog. Mounting starts a request for the team; the answer goes to team_ or
 * the failure text to error_, and update() then draws again. Rendering works only from those two
 * fields and the props, so until a team has arrived it shows placeholders and no member list. The
 * apply footer appears once the team is loaded and the player is not among its members.
 */
#include "widgets/team_details_dialog.h"

#include "core/text.h"
#include "session/root_state.h"
#include "widgets/avatar.h"
#include "widgets/team_look.h"
#include "widgets/widgets.h"

namespace mv::widgets {

using namespace ui;

// With no root context or no services nothing is requested, and the dialog keeps its loading look.
// The handlers capture this, so the request is awaited through life().
void TeamDetailsDialog::onMount() {
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  life().await(
      ctx->services->api.team(props().teamId),
      [this](Json answer) {
        team_ = toTeam(answer);
        if (!team_) team_ = Team{};  // an answer that is no team shows as an empty one
        update();
      },
      [this](ApiError e) {
        error_ = errorText(e, localize("Could not load that team"));
        update();
      });
}

namespace {

Node memberLine(const TeamMember& m, const std::string& playerId, const mv::Function<void(const TeamMember&)>& onView) {
  const std::string& uid = m.userId;
  const std::string& role = m.role;
  std::optional<Node> roleTag;
  // A plain "member" gets no tag; a role other than "captain" and "member" reads as Officer.
  if (role == "captain") roleTag = Tag(localize("Captain"), palette::captain);
  else if (role != "member") roleTag = Tag(localize("Officer"), palette::muted);
  auto line = div().cls("mv-member-line")(
      avatar(memberLook(m), 28), nameBlock(m, uid == playerId ? localize("(you)") : std::string()),
      Spacer(),
      when(m.isStarter, [] { return Tag(localize("Starter"), palette::accent); }),
      std::move(roleTag), RankOrPlacements(m.tier, m.placementsRemaining, 11));
  // The key must sit on the outermost node of the list entry: on the line itself here, on the
  // button around it below.
  if (!onView) return std::move(line).key(uid);
  return button()
      .key(uid)
      .type("button")
      .cls("mv-member-button")
      .onClick([onView, m] { onView(m); })(std::move(line));
}

}  // namespace

Node TeamDetailsDialog::render() {
  const auto& pr = props();
  const Team* team = team_ ? &*team_ : nullptr;
  static const std::vector<TeamMember> kNone;
  // The static empty list gives the reference something to bind to before the team arrives, so
  // neither case copies the members.
  const std::vector<TeamMember>& members = team ? team->members : kNone;
  std::string name = team ? team->name : localize("Loading…");

  std::optional<Node> eyebrow;
  if (team) {
    eyebrow = Eyebrow(regionAndPlayers(team->region, int64_t(members.size())));
  }
  Node header = PanelHeader(
      tagBox(team ? team->tag : "…", 36),
      div().cls("mv-team-heading")(div(name).cls("mv-team-name"), std::move(eyebrow)),
      Button({.icon = Symbol::X, .kind = ButtonKind::Quiet, .tooltip = localize("Close"), .onClick = [close = pr.onClose] {
                if (close) close();
              }}));

  std::vector<Node> body;
  if (error_) body.push_back(div(*error_).key("error").cls("mv-team-error"));
  if (team) {
    if (team->note) body.push_back(div(*team->note).key("note").cls("mv-team-note-box"));
    std::vector<Node> lines;
    for (const TeamMember& m : members) lines.push_back(memberLine(m, pr.playerId, pr.onView));
    body.push_back(div().key("members").cls("mv-member-list")(std::move(lines)));
  }

  std::optional<Node> footer;
  bool inTeam = false;
  for (const TeamMember& m : members) inTeam = inTeam || m.userId == pr.playerId;
  if (team && !inTeam) {
    bool open = team->applicationsOpen;
    bool pending = pr.pendingApplication.has_value();
    // A pending application blocks the button without changing its label: an open team still reads
    // "Apply to this team", but disabled and with the tooltip that tells why.
    footer = div().cls("mv-team-dialog-foot")(Button({
        .label = open ? localize("Apply to this team") : localize("Applications closed"),
        .kind = open ? ButtonKind::Primary : ButtonKind::Ghost,
        .disabled = pr.busy || !open || pending,
        .tooltip = pending ? localize("Withdraw your other application first") : std::string(),
        .fullWidth = true,
        .onClick =
            [this] {
              // Props and team_ are read at the time of the click, not captured from this render.
              if (props().onApply && team_) props().onApply(*team_);
              else if (props().onClose) props().onClose();
            },
    }));
  }

  return Overlay({.layer = layer::dialog, .onClose = pr.onClose, .label = team ? name : localize("Team"), .width = 560},
                 Panel({.list = true}, std::move(header), div().cls("mv-team-dialog-body")(std::move(body)),
                       std::move(footer))
                     .cls("mv-team-dialog"));
}

}  // namespace mv::widgets
