/*
 * Runs the screen of one match as a small state machine: phase_ says which step is shown, and the
 * answers and events that arrive move it on. Mounting copies the given match into room_, listens
 * on the bus and asks for the full match; opened() takes that answer and onEvent() takes each
 * later push, both writing the same fields and then asking for a redraw. Drawing reads those
 * fields back, so header() picks the title and the one panel that fits the phase. Votes, codes and
 * reports go out through two session actions, and the app is told once, through release(), that
 * the user is no longer held by the match.
 */
#include "play/match_room.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/strings.h"
#include "core/text.h"
#include "play/match_chat.h"
#include "play/play_view.h"
#include "session/root_state.h"
#include "widgets/roster.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

namespace {
// Two minutes, counted from the moment the room opens, when the match record has no start deadline
// that can be read.
constexpr int64_t kLobbyWindowMs = 120000;
}  // namespace

// The order of the tests carries the meaning: each return rules out a missing value, so the later
// lines can dereference both tiers. A missing tierAfter with 2 placements left gives the plural
// line; B to B+ passes every earlier test and ends as a promotion.
std::string resultLine(const GameConfig& config, const std::optional<Resolution>& r) {
  if (!r) return localize("Both captains agree. Your rank has been updated.");
  if (!r->tierAfter) {
    // With no tier and no placements left, the text falls back to the bare agreement, which says
    // nothing about rank.
    if (r->placementsRemaining > 0)
      return pluralize("Both captains agree. {count} placement match to go before you are ranked.",
                       "Both captains agree. {count} placement matches to go before you are ranked.",
                       static_cast<double>(r->placementsRemaining));
    return localize("Both captains agree.");
  }
  // A tier after the match but none before it means this match ended the placements.
  if (!r->tierBefore) return localize("Both captains agree. Placements complete — you are {tier}.", {{"tier", *r->tierAfter}});
  if (*r->tierBefore == *r->tierAfter) return localize("Both captains agree. You are still {tier}.", {{"tier", *r->tierAfter}});
  // The new tier goes first, so true means the player moved up. Equal tiers have returned already,
  // which leaves demotion as the one case below: A- to B+ ends there.
  if (tierAbove(config, *r->tierAfter, *r->tierBefore))
    return localize("Both captains agree. Promoted to {tier}.", {{"tier", *r->tierAfter}});
  return localize("Both captains agree. Demoted to {tier}.", {{"tier", *r->tierAfter}});
}

// Anyone not found in team 1 counts as side 2. It reads the given match and not room_, so a loaded
// answer cannot change the user's side.
int MatchRoom::side() const { return inTeam(props().match.team1, props().player.id) ? 1 : 2; }

// In a scrim just the captain of the user's own side may report; in other match types each player
// may. The header uses this for both the report buttons and the cancel button.
bool MatchRoom::mayReport() const {
  const MatchRecord& m = props().match;
  if (m.type != "SCRIM") return true;
  return props().player.id == (side() == 1 ? m.captain1 : m.captain2);
}

void MatchRoom::notify(std::string text) { find<session::RootContext>()->actions->notify(std::move(text)); }

// Several paths end here: a report the service accepted, an earlier report found on opening, a
// dispute and a resolution. The flag lets the first one through, and it is set before the callback
// so that a nested call returns at once.
void MatchRoom::release() {
  if (released_) return;
  released_ = true;
  find<session::RootContext>()->actions->onReleased();
}

// Once startDeadline_ is set it is returned as it stands. Without that, the fallback would be
// worked out from the current time on each draw, and the countdown would stay at two minutes.
int64_t MatchRoom::startDeadline() const {
  if (startDeadline_) return *startDeadline_;
  const MatchRecord& m = props().match;
  std::optional<int64_t> given;
  if (m.partyUpDeadline) given = parseDateTime(*m.partyUpDeadline);
  return given.value_or(platform().clock.nowMs() + kLobbyWindowMs);
}

// Turns a winning team into the user's own view of it: Team2 is "win" for a player of side 2 and
// "loss" for one of side 1.
std::string MatchRoom::outcomeOf(Winner winner) const {
  return (winner == Winner::Team1 && side() == 1) || (winner == Winner::Team2 && side() == 2) ? "win" : "loss";
}

// The order matters: the first values and the deadline are in place before anything can arrive,
// and the bus is joined before the match is requested, so an event pushed while that request is
// under way still reaches the room.
void MatchRoom::onMount() {
  auto& services = *find<session::RootContext>()->services;
  const MatchRecord& m = props().match;
  // The room's first values, fixed as it opens.
  room_.state = m.state;
  room_.team1 = m.team1;
  room_.team2 = m.team2;
  startDeadline_ = startDeadline();
  life().own(services.bus.on([this](const Json& e) { onEvent(toMatchEvent(e)); }));
  // The countdowns of the lobby and of a veto step.
  life().every(250, [this] {
    // Just these two phases show a running clock, so the others skip the redraw. At four ticks a
    // second the shown second lags by a quarter of a second at most.
    if (phase_ == RoomPhase::Party || (phase_ == RoomPhase::Veto && veto_)) update();
  });
  // A failed load leaves the room as it is; the next pushed event moves it on.
  life().await(
      services.api.getMatch(m.id),
      [this](Json answer) {
        // An answer that cannot be read as a match is dropped, with the same effect as a failed
        // load.
        if (auto match = toRoomMatch(answer)) opened(*match);
      },
      [](ApiError) {});  // ignored: the room stays in its phase until the next pushed event
}

// A missing or unreadable deadline keeps the one already held, so the countdown does not jump
// because an answer left it out.
void MatchRoom::takeDeadline(const RoomMatch& answer) {
  if (answer.partyUpDeadline)
    if (auto at = parseDateTime(*answer.partyUpDeadline)) startDeadline_ = *at;
}

// Reads lobbyHostId and the rosters from room_, so callers must store those first. The name is
// cleared before the search: a host who is in neither team leaves no name, and the lobby panel
// then uses its wording without one.
void MatchRoom::nameHost() {
  hostName_.reset();
  const std::string host = room_.lobbyHostId.value_or("");
  for (const auto* team : {&room_.team1, &room_.team2})
    for (const RosterPlayer& p : *team)
      if (p.userId == host) hostName_ = displayName(p);
}

// The answer replaces room_ as a whole, so the host's name has to be looked up again right after.
// The blocks below then fill in what the phase needs, and the phase itself is set last, before the
// single redraw.
void MatchRoom::opened(const RoomMatch& match) {
  room_ = match;
  nameHost();
  takeDeadline(match);
  // The steps of a running veto come from a request of their own. The title for the veto shows
  // meanwhile, and the panel joins it when a running step has been read.
  if (match.state == "VETO") {
    // A failed veto load leaves the panel out until the next "match.veto".
    life().await(
        find<session::RootContext>()->services->api.getVeto(props().match.id),
        [this](Json answer) {
          auto v = toVetoState(answer);
          // A veto with no running step is not stored, because the panel needs a step number to
          // draw.
          if (v && v->running()) {
            veto_ = std::move(v);
            update();
          }
        },
        [](ApiError) {});  // ignored: the veto panel stays out until the next "match.veto"
  }
  if (match.myReport != Winner::None) {
    // The service names the team reported as winner, while the room keeps the user's view. For
    // side 2 and Team2 both comparisons are false, so they are equal and the result is "win".
    myReport_ = (match.myReport == Winner::Team1) == (side() == 1) ? "win" : "loss";
    // A user whose side had reported before the room opened is released straight away, as after a
    // fresh report.
    release();
  }
  // resolution_ stays empty on this path, since tier changes are read from the "match.resolved"
  // event. The header then shows the general line about the updated rank.
  if (match.state == "COMPLETED") outcome_ = outcomeOf(match.result);
  // The match goes along because the state alone does not settle the phase: in a "REPORTED" match,
  // a user whose side has not reported yet still gets the live view. If no phase comes back, the
  // present one stays.
  if (auto phase = phaseOf(match.state, &match)) phase_ = *phase;
  update();
}

// Empty or absent values are skipped, so a later message that names nothing cannot wipe a map or
// side learned earlier.
void MatchRoom::takeMapAndSide(const std::optional<std::string>& mapId, const std::optional<std::string>& side) {
  if (mapId && !mapId->empty()) room_.mapId = mapId;
  if (side && !side->empty()) room_.startingSide = side;
}

// Events for other matches are dropped first. Each known type then changes the fields and shares
// the one redraw at the end; an unknown type returns without drawing.
void MatchRoom::onEvent(const MatchEvent& e) {
  if (e.matchId != props().match.id) return;
  const std::string& type = e.type;
  if (type == "match.veto") {
    // A finished veto is stored too; header() checks for a running step before it draws the panel.
    // What the last step decided is copied into room_, where the lobby panel looks for it.
    veto_ = e.veto;
    if (veto_) takeMapAndSide(veto_->mapId, veto_->chosenSide());
    phase_ = RoomPhase::Veto;
  } else if (type == "match.lobby") {
    const std::string& code = e.code;
    // The host is stored before nameHost() reads it. An empty code is kept as an empty string,
    // which the panel treats like an absent one.
    room_.lobbyHostId = e.hostId;
    room_.lobbyCode = code;
    nameHost();
    // A host without a code means the lobby is still being made; a code means everyone can join
    // and the countdown is shown.
    phase_ = code.empty() ? RoomPhase::Lobby : RoomPhase::Party;
    if (!code.empty())
      life().await(
          find<session::RootContext>()->services->api.getMatch(props().match.id),
          [this](Json answer) {
            auto m = toRoomMatch(answer);
            if (!m) return;
            // This answer supplies just the deadline, the map and the side. It leaves the phase
            // alone, so if it comes in after a newer event it cannot send the room back a step.
            takeDeadline(*m);
            // The opening answer may predate the veto's end: the lobby names the map and side.
            takeMapAndSide(m->mapId, m->startingSide);
            update();
          },
          [](ApiError) {});  // ignored: the start deadline stays as it was
  } else if (type == "match.state") {
    // The event brings a state but no match object, hence the null. When no phase comes back for
    // the state, the room is left as it was.
    auto phase = phaseOf(e.state, nullptr);
    if (!phase) return;
    phase_ = *phase;
    if (phase_ == RoomPhase::Dispute) release();
  } else if (type == "match.resolved") {
    outcome_ = outcomeOf(e.result);
    // The event names just the winner. A resolution means both captains agreed, so their report is
    // the mirror of our outcome: a win for the user is shown as a "loss" reported by the other
    // side.
    theirReport_ = *outcome_ == "win" ? "loss" : "win";
    // A resolution is stored even when the event has no tiers, so the header now words its line
    // from these values and not from the general rank text.
    Resolution r;
    r.tierBefore = e.tierBefore;
    r.tierAfter = e.tierAfter;
    r.placementsRemaining = e.placementsRemaining;
    resolution_ = r;
    phase_ = RoomPhase::Completed;
    release();
  } else {
    return;
  }
  update();
}

// The service wants the winning team, not the user's view. "We lost" from side 2 compares false
// with false, which is equal, so TEAM1 is sent. The waiting view is shown before the answer, and
// release() waits until the service has accepted the report.
void MatchRoom::report(bool won) {
  std::string winner = (won == (side() == 1)) ? "TEAM1" : "TEAM2";
  myReport_ = won ? "win" : "loss";
  phase_ = RoomPhase::Reported;
  auto* api = &find<session::RootContext>()->services->api;
  action_.run(life(), [this, api, winner] { return api->reportResult(props().match.id, winner); },
              {.failure = "Could not send that report",
               .done = [this](Json) { release(); },
               .failed = [this] {
                 myReport_.reset();
                 // While the request was under way an event may have moved the room to the result
                 // or a dispute. The step back to Live is taken just when the room still shows the
                 // report.
                 if (phase_ == RoomPhase::Reported) phase_ = RoomPhase::Live;
               }});
}

// Unlike report(), this changes nothing until the service agrees, so a refusal leaves the waiting
// view as it was. released_ stays set, so reporting again does not call onReleased() a second
// time.
void MatchRoom::cancelReport() {
  auto* api = &find<session::RootContext>()->services->api;
  action_.run(life(), [this, api] { return api->withdrawReport(props().match.id); },
              {.failure = "Could not cancel that report", .done = [this](Json) {
                 myReport_.reset();
                 // The same guard as for a failed report: a phase set by a newer event wins.
                 if (phase_ == RoomPhase::Reported) phase_ = RoomPhase::Live;
               }});
}

// The vote is not marked locally. The pressed state and the counts come from the votes in veto_,
// so they change when the next "match.veto" brings them.
void MatchRoom::vote(const std::string& value) {
  auto* api = &find<session::RootContext>()->services->api;
  action_.run(life(), [this, api, value] { return api->voteVeto(props().match.id, value); },
              {.failure = "Could not register that vote"});
}

// A blank code sends nothing. The draft in code_ is left untouched, so after a refusal the text is
// still in the field; the panel moves on when the "match.lobby" event arrives. Enter can call this
// while the button is disabled, which is why it runs only when idle.
void MatchRoom::postCode() {
  std::string code = trim(code_);
  if (code.empty()) return;
  auto* api = &find<session::RootContext>()->services->api;
  posting_.runIfIdle(life(), [this, api, code] { return api->setLobbyCode(props().match.id, code); },
                     {.failure = "Could not post the invite code"});
}

// The browser may refuse clipboard access, so the user is told of either result and how to copy by
// hand.
void MatchRoom::copyCode() {
  life().await(
      platform().page.copyText(room_.lobbyCode.value_or("")), [this](Unit) { notify(localize("Invite code copied")); },
      [this](std::string) { notify(localize("Could not copy it — select the code and copy it by hand")); });
}

void MatchRoom::finish() { find<session::RootContext>()->actions->onFinished(); }

// Works in two passes over phase_: the first picks the title, the line and what stands on the
// right, the second picks at most one panel to go below.
Node MatchRoom::header() {
  const MatchRecord& m = props().match;
  const GameConfig& config = find<session::RootContext>()->services->config.get();
  int64_t now = platform().clock.nowMs();
  // Clamped at zero, so a deadline that has passed reads 0:00 and not a negative time.
  std::string clock = formatClock(std::max<int64_t>(0, secondsUntil(startDeadline(), now)));
  bool allowed = mayReport();

  std::string title, line;
  std::optional<Node> right;
  auto backButton = [this] {
    return Button({.label = localize("Back to lobby"), .icon = Symbol::ChevronRight, .kind = ButtonKind::Primary,
                   .onClick = [this] { finish(); }});
  };
  if (phase_ == RoomPhase::Veto) {
    title = localize("Choosing the map");
    line = localize("Both teams strike maps until one is left. Everyone on the acting team votes.");
  } else if (phase_ == RoomPhase::Lobby) {
    title = localize("Setting up the lobby");
    line = localize("One player is creating the custom lobby. Its code appears here for everyone.");
  } else if (phase_ == RoomPhase::Party) {
    title = localize("Join the lobby");
    line = localize("Use the invite code above to get into the custom lobby. Match starts in {clock}", {{"clock", clock}});
    right = div(clock).cls("mv-play-room-clock");
  } else if (phase_ == RoomPhase::Live) {
    title = localize("Match in progress");
    line = allowed ? localize("When it ends, report the result below.")
                   : localize("Your captain reports the result when the match ends.");
    if (!allowed) right = Tag(localize("Captain reports"));
  } else if (phase_ == RoomPhase::Reported) {
    title = localize("Waiting for the other side");
    line = localize("You reported a {report}. Awaiting the other side's report.", {{"report", myReport_.value_or("")}});
    // Cancelling needs the right to report as well as a known report. A scrim player can see that
    // the captain reported but gets no button to take it back.
    right = div().cls("mv-play-room-right")(
        StatusDot(palette::muted, true),
        when(allowed && myReport_.has_value(), [this] {
          return Button({.label = localize("Cancel report"), .size = ButtonSize::Sm, .onClick = [this] { cancelReport(); }});
        }));
  } else if (phase_ == RoomPhase::Completed) {
    title = outcome_ == "win" ? localize("Victory") : localize("Defeat");
    // Scrims do not go through resultLine(), so tiers play no part in their text.
    line = m.type == "SCRIM" ? localize("Both captains agree. Scrims are unrated — no rank change.")
                             : resultLine(config, resolution_);
    right = backButton();
  } else {
    title = localize("In dispute");
    line = localize("The two sides reported different results. A mod will resolve this with both teams — this stays "
                    "open until then.");
    right = backButton();
  }

  std::optional<Node> below;
  // vetoPanel() dereferences both veto_ and its step number, so this test is its precondition.
  if (phase_ == RoomPhase::Veto && veto_ && veto_->running()) below = vetoPanel();
  // Until a host is named there is nothing to say about the lobby, and the header stands alone.
  if ((phase_ == RoomPhase::Lobby || phase_ == RoomPhase::Party) && !room_.lobbyHostId.value_or("").empty())
    below = lobbyPanel();
  if (phase_ == RoomPhase::Live && allowed) below = reportButtons();

  return div()
      .cls("mv-panel mv-play-room-head")
      .attr("data-phase", std::string(phaseName(phase_)))(
          div().cls("mv-play-room-top")(
              div().cls("mv-play-room-titles")(
                  Eyebrow(localize("{type} · {region} · match {id}",
                                   {{"type", m.type}, {"region", upper(m.region)}, {"id", shortId(m.id)}})),
                  DisplayTitle(title, 24).cls("mv-play-room-title"), p(line).cls("mv-play-room-line")),
              std::move(right)),
          std::move(below));
}

// Draws the running step for both teams. The acting team gets buttons it can press; the other sees
// the same options and counts, all disabled.
Node MatchRoom::vetoPanel() {
  const VetoState& v = *veto_;
  const GameConfig& config = find<session::RootContext>()->services->config.get();
  bool acting = v.team == side();
  bool sideStep = v.sideStep();
  // Steps count from zero in the data and from one on screen: stepNo 0 is "Step 1".
  int64_t step = *v.stepNo + 1;
  int64_t left = v.deadline ? std::max<int64_t>(0, secondsUntil(*v.deadline, platform().clock.nowMs())) : 0;

  const std::vector<std::string>& choices = v.choices;
  std::map<std::string, int> counts;
  std::optional<std::string> mine;
  // One pass gives the count for each option and the user's own choice. Two votes for metro and
  // one for city-cat give 2 and 1, and metro is marked if one of its two is the user's.
  for (const VetoVote& entry : v.votes) {
    ++counts[entry.value];
    if (entry.userId == props().player.id) mine = entry.value;
  }
  std::set<std::string> struck;
  if (!sideStep)
    for (const VetoDecision& h : v.history)
      if (h.action == "BAN") struck.insert(h.value);

  struct Option {
    std::string value, name;
  };
  std::vector<Option> options;
  // A side step offers the choices as sent. A map step lists each configured map, so the banned
  // ones stay in view; a map without a name shows its id.
  if (sideStep)
    for (const auto& c : choices) options.push_back({c, c});
  else
    for (const auto& map : config.maps) options.push_back({map.id, map.name.empty() ? map.id : map.name});

  std::vector<Node> buttons;
  for (const Option& o : options) {
    bool isStruck = struck.count(o.value) > 0;
    // Being on the acting team is not enough: the option must also be among the step's choices,
    // which banned maps no longer are.
    bool pressable = acting && std::find(choices.begin(), choices.end(), o.value) != choices.end();
    bool voted = mine == o.value;
    int n = counts.count(o.value) ? counts[o.value] : 0;
    // The click handler outlives this function and its options list, so it takes a copy of the
    // value and not a reference.
    std::string value = o.value;
    buttons.push_back(Toggle(isStruck ? "mv-play-veto-option mv-play-struck" : "mv-play-veto-option", voted)
                          .key(o.value)
                          .disabled(!pressable)
                          .onClick([this, value, pressable] {
                            if (pressable) vote(value);
                          })(span(o.name).cls("mv-play-veto-name"),
                             when(isStruck, [] { return span(localize("banned")).cls("mv-play-veto-banned"); }),
                             when(n > 0, [n] { return span(std::to_string(n)).cls("mv-play-veto-count"); })));
  }

  std::string title = acting ? (sideStep ? localize("Your team picks the side") : localize("Your team bans"))
                             : (sideStep ? localize("They are picking the side") : localize("They are banning"));
  return div()
      .cls(acting ? "mv-play-veto mv-play-acting" : "mv-play-veto")
      .attr("data-testid", "veto-panel")(
          div().cls("mv-play-veto-head")(
              div()(Eyebrow(sideStep ? localize("Starting side · Step {step}", {{"step", step}})
                                     : localize("Map veto · Step {step}", {{"step", step}})),
                    div(title).cls(acting ? "mv-play-veto-title mv-play-acting" : "mv-play-veto-title")),
              div(std::to_string(left) + "s")
                  .cls(left <= kDangerSeconds ? "mv-play-veto-clock mv-play-urgent" : "mv-play-veto-clock")
                  .role("timer")),
          div().cls(sideStep ? "mv-play-veto-options mv-play-two" : "mv-play-veto-options mv-play-three").role("group")
              .label(sideStep ? localize("Sides") : localize("Maps"))(std::move(buttons)),
          p(acting ? localize("Most votes wins. If nobody votes, it is decided at random.")
                   : localize("Nothing to do — the other team is choosing."))
              .cls("mv-play-veto-foot"));
}

// Has three bodies, tested in this order: a code is shown to everyone, the host included; without
// one the host gets the input field; the rest are told who is creating the lobby.
Node MatchRoom::lobbyPanel() {
  const GameConfig& config = find<session::RootContext>()->services->config.get();
  std::string code = room_.lobbyCode.value_or("");
  std::string host = room_.lobbyHostId.value_or("");
  std::vector<std::string> parts{localize("Custom lobby")};
  if (const auto& mapId = room_.mapId) {
    // Starts from the id, so a map that the configuration does not list, or lists without a name,
    // still appears in the heading.
    std::string name = *mapId;
    for (const auto& m : config.maps)
      if (m.id == *mapId && !m.name.empty()) name = m.name;
    parts.push_back(name);
  }
  if (room_.startingSide) parts.push_back(*room_.startingSide);
  std::string eyebrow;
  // The separator goes before each part but the first, giving for example "Custom lobby · Metro ·
  // attack".
  for (size_t i = 0; i < parts.size(); ++i) eyebrow += (i ? " · " : "") + parts[i];

  Node body;
  if (!code.empty()) {
    body = div().cls("mv-play-lobby-body")(
        div(localize("Join the lobby")).cls("mv-play-lobby-title"),
        div().cls("mv-play-lobby-code-row")(
            div(code).cls("mv-play-lobby-code"),
            Button({.label = localize("Copy"), .icon = Symbol::Copy, .kind = ButtonKind::Primary,
                    .onClick = [this] { copyCode(); }})));
  } else if (host == props().player.id) {
    body = div().cls("mv-play-lobby-body")(
        div(localize("You are hosting")).cls("mv-play-lobby-title"),
        p(localize("Create the custom lobby in-game, then paste its invite code here for the other nine.")).cls("mv-play-room-line"),
        div().cls("mv-play-lobby-code-row")(
            TextInput()
                .cls("mv-play-lobby-input")
                .placeholder(localize("Invite code"))
                .label(localize("Invite code"))
                .attr("maxlength", "32")
                .autofocus()
                .value(code_)
                .onInput([this](const std::string& v) {
                  // The field shows code_, so each keystroke is stored and drawn again; the draft
                  // thereby survives redraws caused by events.
                  code_ = v;
                  update();
                })
                .onKeyDown([this](Event& e) {
                  if (e.key == "Enter") {
                    e.preventDefault();
                    postCode();
                  }
                }),
            Button({.label = localize("Post code"), .kind = ButtonKind::Primary, .disabled = posting_.busy(),
                    .onClick = [this] { postCode(); }})));
  } else {
    const auto& name = hostName_;
    body = div().cls("mv-play-lobby-body")(
        div(localize("Waiting for the lobby")).cls("mv-play-lobby-title"),
        p(name ? localize("{host} is creating it. If they do not, somebody else is asked.", {{"host", *name}})
               : localize("Somebody is being asked to create it."))
            .cls("mv-play-room-line"));
  }
  return div()
      .cls(code.empty() ? "mv-play-lobby mv-play-lobby-wait" : "mv-play-lobby mv-play-lobby-open")
      .attr("data-testid", "lobby-panel")(Eyebrow(eyebrow), std::move(body));
}

// Both buttons speak from the user's point of view; report() turns that into a team. header()
// draws them just in the live phase and for those who may report.
Node MatchRoom::reportButtons() {
  return div().cls("mv-play-report")(
      button()
          .type("button")
          .cls("mv-play-report-btn mv-play-report-won")
          .onClick([this] { report(true); })(symbol(Symbol::Trophy, 18), span(localize("We won"))),
      button().type("button").cls("mv-play-report-btn mv-play-report-lost").onClick([this] { report(false); })(
          span(localize("We lost"))));
}

// Takes teams, captains and tiers from the given match, while phase_ decides on the tiles. Team 1
// stays first whichever side the user is on; only the headings change.
Node MatchRoom::rosters() {
  const MatchRecord& m = props().match;
  auto* ctx = find<session::RootContext>();
  int mySide = side();
  auto open = [ctx](const RosterPlayer& player) { ctx->actions->onView(profileJson(player)); };
  PageServices* page = &platform().page;
  // Copying a name gives no message either way, unlike copyCode().
  auto copy = [this, page](const std::string& text) {
    life().await(page->copyText(text), [](Unit) {}, [](std::string) {});
  };
  const std::string& me = props().player.id;
  auto tile = [](std::string label, const std::optional<std::string>& report) {
    // A report not known yet shows an ellipsis in a neutral style, so it cannot be read as a loss.
    std::string shown = report ? upper(*report) : "…";
    const char* cls = !report ? "mv-play-tile-value mv-play-unknown"
                      : *report == "win" ? "mv-play-tile-value mv-play-win" : "mv-play-tile-value mv-play-loss";
    return div().cls("mv-play-tile")(Eyebrow(std::move(label)), div(shown).cls(cls));
  };
  bool tiles = phase_ == RoomPhase::Reported || phase_ == RoomPhase::Completed || phase_ == RoomPhase::Dispute;
  const std::string phase = phaseName(phase_);
  return div().cls("mv-panel mv-play-room-rosters")(
      roster({m.team1, m.captain1, me, 1, mySide == 1 ? localize("Your team") : localize("Team 1"), phase, m.team1Tier,
              open, copy}),
      versusDivider(),
      roster({m.team2, m.captain2, me, 2, mySide == 1 ? localize("Opponents") : localize("Your team"), phase, m.team2Tier,
              open, copy}),
      when(tiles, [&] {
        return div().cls("mv-play-tiles mv-play-report-tiles")(tile(localize("Your captain reported"), myReport_),
                                                     tile(localize("Their captain reported"), theirReport_));
      }));
}

// The header and rosters are built from the room's fields on each draw. The chat is a component of
// its own, keyed by the match id so that its identity goes with the match.
Node MatchRoom::render() {
  const MatchRecord& m = props().match;
  return div().cls("mv-play-match-room").attr("data-testid", "match-room")(
      header(), rosters(), comp<MatchChat>({m.id, side(), props().player.id}).key(m.id));
}

}  // namespace mv::play
