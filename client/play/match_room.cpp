#include "play/match_room.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/json_read.h"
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
constexpr int64_t kLobbyWindowMs = 120000;

const char* phaseColor(const std::string& phase) {
  if (phase == "veto" || phase == "live") return palette::accent;
  if (phase == "reported") return palette::muted;
  if (phase == "completed") return palette::ok;
  return palette::captain;  // lobby, party, dispute
}
}  // namespace

std::string resultLine(const GameConfig& config, const std::optional<Resolution>& r) {
  if (!r) return localize("Both captains agree. Your rank has been updated.");
  if (!r->tierAfter) {
    if (r->placementsRemaining > 0)
      return pluralize("Both captains agree. {count} placement match to go before you are ranked.",
                       "Both captains agree. {count} placement matches to go before you are ranked.",
                       static_cast<double>(r->placementsRemaining));
    return localize("Both captains agree.");
  }
  if (!r->tierBefore) return localize("Both captains agree. Placements complete — you are {tier}.", {{"tier", *r->tierAfter}});
  if (*r->tierBefore == *r->tierAfter) return localize("Both captains agree. You are still {tier}.", {{"tier", *r->tierAfter}});
  if (tierAbove(config, *r->tierAfter, *r->tierBefore))
    return localize("Both captains agree. Promoted to {tier}.", {{"tier", *r->tierAfter}});
  return localize("Both captains agree. Demoted to {tier}.", {{"tier", *r->tierAfter}});
}

int MatchRoom::side() const { return inTeam(props().match.team1, props().player.id) ? 1 : 2; }

bool MatchRoom::mayReport() const {
  const MatchRecord& m = props().match;
  if (m.type != "SCRIM") return true;
  return props().player.id == (side() == 1 ? m.captain1 : m.captain2);
}

void MatchRoom::notify(std::string text) { find<session::RootContext>()->actions->notify(std::move(text)); }

void MatchRoom::release() {
  if (released_) return;
  released_ = true;
  find<session::RootContext>()->actions->onReleased();
}

void MatchRoom::start() {
  if (startDeadline_) return;
  const MatchRecord& m = props().match;
  room_ = Json{{"id", m.id}, {"type", m.type}, {"region", m.region}, {"state", m.state},
               {"team1", m.team1}, {"team2", m.team2}};
  std::optional<int64_t> given;
  if (m.partyUpDeadline) given = parseDateTime(*m.partyUpDeadline);
  startDeadline_ = given.value_or(platform().clock.nowMs() + kLobbyWindowMs);
}

void MatchRoom::onMount() {
  auto& services = *find<session::RootContext>()->services;
  const MatchRecord& m = props().match;
  start();
  life().own(services.bus.on([this](const Json& e) { onEvent(e); }));
  // The countdowns of the lobby and of a veto step.
  life().every(250, [this] {
    if (phase_ == "party" || (phase_ == "veto" && veto_)) update();
  });
  life().await(services.api.getMatch(m.id), [this](Json answer) { opened(answer); }, [](ApiError) {});
}

void MatchRoom::opened(const Json& match) {
  if (!match.is_object()) return;
  room_ = match;
  if (auto d = json::text(match, "partyUpDeadline"))
    if (auto at = parseDateTime(*d)) startDeadline_ = *at;
  std::string state = textField(match, "state");
  auto& services = *find<session::RootContext>()->services;
  if (state == "VETO") {
    phase_ = "veto";
    life().await(
        services.api.getVeto(props().match.id),
        [this](Json v) {
          if (v.is_object() && json::field(v, "stepNo").is_number()) {
            veto_ = v;
            update();
          }
        },
        [](ApiError) {});
  } else if (state == "PARTY_UP") {
    phase_ = textField(match, "lobbyCode").empty() ? "lobby" : "party";
  } else if (state == "LIVE") {
    phase_ = "live";
  }
  if (auto mine = json::text(match, "myReport")) {
    myReport_ = ((*mine == "TEAM1") == (side() == 1)) ? "win" : "loss";
    release();
    if (state == "REPORTED") phase_ = "reported";
  } else if (state == "REPORTED") {
    // Only the other side has reported: the user still has to, so show the report buttons.
    phase_ = "live";
  }
  if (state == "DISPUTED") phase_ = "dispute";
  if (state == "COMPLETED") {
    std::string result = textField(match, "result");
    outcome_ = ((result == "TEAM1" && side() == 1) || (result == "TEAM2" && side() == 2)) ? "win" : "loss";
    phase_ = "completed";
  }
  update();
}

// The veto's outcome as far as an event names it: the map left, and the side picked (the
// record's own field, else the decided side step of its history).
Json MatchRoom::vetoOutcome(const Json& veto) {
  Json out = Json::object();
  if (auto map = json::text(veto, "mapId")) out["mapId"] = *map;
  if (auto side = json::text(veto, "startingSide")) {
    out["startingSide"] = *side;
  } else if (json::field(veto, "history").is_array()) {
    for (const auto& h : veto["history"])
      if (textField(h, "action") == "SIDE" && !textField(h, "value").empty()) out["startingSide"] = textField(h, "value");
  }
  return out;
}

void MatchRoom::takeMapAndSide(const Json& from) {
  for (const char* key : {"mapId", "startingSide"})
    if (auto v = json::text(from, key); v && !v->empty()) room_[key] = *v;
}

void MatchRoom::onEvent(const Json& e) {
  if (textField(e, "matchId") != props().match.id) return;
  std::string type = textField(e, "type");
  if (type == "match.veto") {
    const Json& v = json::field(e, "veto");
    veto_ = v.is_object() ? std::optional<Json>(v) : std::nullopt;
    if (veto_) takeMapAndSide(vetoOutcome(*veto_));
    phase_ = "veto";
  } else if (type == "match.lobby") {
    std::string code = textField(e, "code");
    room_["lobbyHostId"] = json::field(e, "hostId");
    room_["lobbyCode"] = code;
    phase_ = code.empty() ? "lobby" : "party";
    if (!code.empty())
      life().await(
          find<session::RootContext>()->services->api.getMatch(props().match.id),
          [this](Json m) {
            if (auto d = json::text(m, "partyUpDeadline"))
              if (auto at = parseDateTime(*d)) startDeadline_ = *at;
            // The opening answer may predate the veto's end: the lobby names the map and side.
            takeMapAndSide(m);
            update();
          },
          [](ApiError) {});
  } else if (type == "match.state") {
    std::string state = textField(e, "state");
    if (state == "VETO") phase_ = "veto";
    else if (state == "PARTY_UP") phase_ = "lobby";
    else if (state == "LIVE") phase_ = "live";
    else if (state == "DISPUTED") {
      phase_ = "dispute";
      release();
    } else return;
  } else if (type == "match.resolved") {
    std::string result = textField(e, "result");
    outcome_ = ((result == "TEAM1" && side() == 1) || (result == "TEAM2" && side() == 2)) ? "win" : "loss";
    theirReport_ = *outcome_ == "win" ? "loss" : "win";
    Resolution r;
    r.tierBefore = json::text(e, "tierBefore");
    r.tierAfter = json::text(e, "tierAfter");
    const Json& left = json::field(e, "placementsRemaining");
    r.placementsRemaining = left.is_number() ? left.get<int64_t>() : 0;
    resolution_ = r;
    phase_ = "completed";
    release();
  } else {
    return;
  }
  update();
}

void MatchRoom::report(bool won) {
  std::string winner = (won == (side() == 1)) ? "TEAM1" : "TEAM2";
  myReport_ = won ? "win" : "loss";
  phase_ = "reported";
  update();
  life().await(
      find<session::RootContext>()->services->api.reportResult(props().match.id, winner), [this](Json) { release(); },
      [this](ApiError e) {
        myReport_.reset();
        if (phase_ == "reported") phase_ = "live";
        notify(errorText(e, localize("Could not send that report")));
        update();
      });
}

void MatchRoom::cancelReport() {
  life().await(
      find<session::RootContext>()->services->api.withdrawReport(props().match.id),
      [this](Json) {
        myReport_.reset();
        if (phase_ == "reported") phase_ = "live";
        update();
      },
      [this](ApiError e) { notify(errorText(e, localize("Could not cancel that report"))); });
}

void MatchRoom::vote(const std::string& value) {
  life().await(find<session::RootContext>()->services->api.voteVeto(props().match.id, value), [](Json) {},
               [this](ApiError e) { notify(errorText(e, localize("Could not register that vote"))); });
}

void MatchRoom::postCode() {
  std::string code = trim(code_);
  if (code.empty() || posting_) return;
  posting_ = true;
  update();
  auto done = [this] {
    posting_ = false;
    update();
  };
  life().await(
      find<session::RootContext>()->services->api.setLobbyCode(props().match.id, code), [done](Json) { done(); },
      [this, done](ApiError e) {
        notify(errorText(e, localize("Could not post the invite code")));
        done();
      });
}

void MatchRoom::copyCode() {
  life().await(
      platform().page.copyText(textField(room_, "lobbyCode")), [this](Unit) { notify(localize("Invite code copied")); },
      [this](std::string) { notify(localize("Could not copy it — select the code and copy it by hand")); });
}

void MatchRoom::finish() { find<session::RootContext>()->actions->onFinished(); }

Node MatchRoom::header() {
  const MatchRecord& m = props().match;
  const GameConfig& config = find<session::RootContext>()->services->config.get();
  const char* color = phaseColor(phase_);
  int64_t now = platform().clock.nowMs();
  std::string clock = formatClock(std::max<int64_t>(0, secondsUntil(*startDeadline_, now)));
  bool allowed = mayReport();

  std::string title, line;
  std::optional<Node> right;
  auto backButton = [this] {
    return Button({.label = localize("Back to lobby"), .icon = Symbol::ChevronRight, .kind = ButtonKind::Primary,
                   .onClick = [this] { finish(); }});
  };
  if (phase_ == "veto") {
    title = localize("Choosing the map");
    line = localize("Both teams strike maps until one is left. Everyone on the acting team votes.");
  } else if (phase_ == "lobby") {
    title = localize("Setting up the lobby");
    line = localize("One player is creating the custom lobby. Its code appears here for everyone.");
  } else if (phase_ == "party") {
    title = localize("Join the lobby");
    line = localize("Use the invite code above to get into the custom lobby. Match starts in {clock}", {{"clock", clock}});
    right = div(clock).cls("mv-room-clock").style("color", palette::captain);
  } else if (phase_ == "live") {
    title = localize("Match in progress");
    line = allowed ? localize("When it ends, report the result below.")
                   : localize("Your captain reports the result when the match ends.");
    if (!allowed) right = Tag(localize("Captain reports"));
  } else if (phase_ == "reported") {
    title = localize("Waiting for the other side");
    line = localize("You reported a {report}. Awaiting the other side's report.", {{"report", myReport_.value_or("")}});
    right = div().cls("mv-room-right")(
        StatusDot(palette::muted, true),
        when(allowed && myReport_.has_value(), [this] {
          return Button({.label = localize("Cancel report"), .size = ButtonSize::Sm, .onClick = [this] { cancelReport(); }});
        }));
  } else if (phase_ == "completed") {
    title = outcome_ == "win" ? localize("Victory") : localize("Defeat");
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
  if (phase_ == "veto" && veto_ && json::field(*veto_, "stepNo").is_number()) below = vetoPanel();
  if ((phase_ == "lobby" || phase_ == "party") && !textField(room_, "lobbyHostId").empty()) below = lobbyPanel();
  if (phase_ == "live" && allowed) below = reportButtons();

  return div()
      .cls("mv-panel mv-room-head")
      .attr("data-phase", phase_)
      .style("border-color", color)
      .style("border-left", std::string("4px solid ") + color)(
          div().cls("mv-room-top")(
              div().cls("mv-room-titles")(
                  Eyebrow(localize("{type} · {region} · match {id}",
                                   {{"type", m.type}, {"region", upper(m.region)}, {"id", shortId(m.id)}})),
                  DisplayTitle(title, 24).style("color", color), p(line).cls("mv-room-line")),
              std::move(right)),
          std::move(below));
}

Node MatchRoom::vetoPanel() {
  const Json& v = *veto_;
  const GameConfig& config = find<session::RootContext>()->services->config.get();
  const Json& teamField = json::field(v, "team");
  int team = teamField.is_number() ? teamField.get<int>() : 0;
  bool acting = team == side();
  bool sideStep = textField(v, "action") == "SIDE";
  int64_t step = json::field(v, "stepNo").get<int64_t>() + 1;
  int64_t left = 0;
  if (auto d = json::text(v, "deadline"))
    if (auto at = parseDateTime(*d)) left = std::max<int64_t>(0, secondsUntil(*at, platform().clock.nowMs()));

  std::vector<std::string> choices;
  if (json::field(v, "choices").is_array())
    for (const auto& c : v["choices"])
      if (c.is_string()) choices.push_back(c.get<std::string>());
  std::map<std::string, int> counts;
  std::optional<std::string> mine;
  if (json::field(v, "votes").is_array())
    for (const auto& entry : v["votes"]) {
      std::string value = textField(entry, "value");
      ++counts[value];
      if (textField(entry, "userId") == props().player.id) mine = value;
    }
  std::set<std::string> struck;
  if (!sideStep && json::field(v, "history").is_array())
    for (const auto& h : v["history"])
      if (textField(h, "action") == "BAN") struck.insert(textField(h, "value"));

  struct Option {
    std::string value, name;
  };
  std::vector<Option> options;
  if (sideStep)
    for (const auto& c : choices) options.push_back({c, c});
  else
    for (const auto& map : config.maps) options.push_back({map.id, map.name.empty() ? map.id : map.name});

  std::vector<Node> buttons;
  for (const Option& o : options) {
    bool isStruck = struck.count(o.value) > 0;
    bool pressable = acting && std::find(choices.begin(), choices.end(), o.value) != choices.end();
    bool voted = mine == o.value;
    int n = counts.count(o.value) ? counts[o.value] : 0;
    std::string cls = "mv-veto-option";
    if (voted) cls += " mv-voted";
    if (isStruck) cls += " mv-struck";
    std::string value = o.value;
    buttons.push_back(button()
                          .key(o.value)
                          .type("button")
                          .cls(cls)
                          .disabled(!pressable)
                          .attr("aria-pressed", std::string(voted ? "true" : "false"))
                          .onClick([this, value, pressable] {
                            if (pressable) vote(value);
                          })(span(o.name).cls("mv-veto-name"),
                             when(isStruck, [] { return span(localize("banned")).cls("mv-veto-banned"); }),
                             when(n > 0, [n] { return span(std::to_string(n)).cls("mv-veto-count"); })));
  }

  std::string title = acting ? (sideStep ? localize("Your team picks the side") : localize("Your team bans"))
                             : (sideStep ? localize("They are picking the side") : localize("They are banning"));
  return div()
      .cls("mv-veto")
      .attr("data-testid", std::string("veto-panel"))
      .style("border-color", acting ? palette::accent : palette::line)(
          div().cls("mv-veto-head")(
              div()(Eyebrow(sideStep ? localize("Starting side · Step {step}", {{"step", step}})
                                     : localize("Map veto · Step {step}", {{"step", step}})),
                    div(title).cls("mv-veto-title").style("color", acting ? palette::accent : palette::muted)),
              div(std::to_string(left) + "s")
                  .cls("mv-veto-clock")
                  .role("timer")
                  .style("color", left <= kDangerSeconds ? palette::danger : palette::text)),
          div().cls(sideStep ? "mv-veto-options mv-two" : "mv-veto-options mv-three").role("group")
              .label(sideStep ? localize("Sides") : localize("Maps"))(std::move(buttons)),
          p(acting ? localize("Most votes wins. If nobody votes, it is decided at random.")
                   : localize("Nothing to do — the other team is choosing."))
              .cls("mv-veto-foot"));
}

Node MatchRoom::lobbyPanel() {
  const GameConfig& config = find<session::RootContext>()->services->config.get();
  std::string code = textField(room_, "lobbyCode");
  std::string host = textField(room_, "lobbyHostId");
  std::vector<std::string> parts{localize("Custom lobby")};
  if (auto mapId = json::text(room_, "mapId")) {
    std::string name = *mapId;
    for (const auto& m : config.maps)
      if (m.id == *mapId && !m.name.empty()) name = m.name;
    parts.push_back(name);
  }
  if (auto s = json::text(room_, "startingSide")) parts.push_back(*s);
  std::string eyebrow;
  for (size_t i = 0; i < parts.size(); ++i) eyebrow += (i ? " · " : "") + parts[i];

  Node body;
  if (!code.empty()) {
    body = div().cls("mv-lobby-body")(
        div(localize("Join the lobby")).cls("mv-lobby-title").style("color", palette::accent),
        div().cls("mv-lobby-code-row")(
            div(code).cls("mv-lobby-code"),
            Button({.label = localize("Copy"), .icon = Symbol::Copy, .kind = ButtonKind::Primary,
                    .onClick = [this] { copyCode(); }})));
  } else if (host == props().player.id) {
    body = div().cls("mv-lobby-body")(
        div(localize("You are hosting")).cls("mv-lobby-title").style("color", palette::captain),
        p(localize("Create the custom lobby in-game, then paste its invite code here for the other nine.")).cls("mv-room-line"),
        div().cls("mv-lobby-code-row")(
            TextInput()
                .cls("mv-lobby-input")
                .placeholder(localize("Invite code"))
                .label(localize("Invite code"))
                .attr("maxlength", std::string("32"))
                .autofocus()
                .value(code_)
                .onInput([this](const std::string& v) {
                  code_ = v;
                  update();
                })
                .onKeyDown([this](Event& e) {
                  if (e.key == "Enter") {
                    e.preventDefault();
                    postCode();
                  }
                }),
            Button({.label = localize("Post code"), .kind = ButtonKind::Primary, .disabled = posting_,
                    .onClick = [this] { postCode(); }})));
  } else {
    std::optional<std::string> name;
    for (const auto* team : {&json::field(room_, "team1"), &json::field(room_, "team2")})
      if (team->is_array())
        for (const auto& p : *team)
          if (playerId(p) == host) name = displayName(p);
    body = div().cls("mv-lobby-body")(
        div(localize("Waiting for the lobby")).cls("mv-lobby-title").style("color", palette::captain),
        p(name ? localize("{host} is creating it. If they do not, somebody else is asked.", {{"host", *name}})
               : localize("Somebody is being asked to create it."))
            .cls("mv-room-line"));
  }
  return div()
      .cls("mv-lobby")
      .attr("data-testid", std::string("lobby-panel"))
      .style("border-color", code.empty() ? palette::captain : palette::accent)(Eyebrow(eyebrow), std::move(body));
}

Node MatchRoom::reportButtons() {
  return div().cls("mv-report")(
      button()
          .type("button")
          .cls("mv-report-btn mv-report-won")
          .onClick([this] { report(true); })(symbol(Symbol::Trophy, 18), span(localize("We won"))),
      button().type("button").cls("mv-report-btn mv-report-lost").onClick([this] { report(false); })(
          span(localize("We lost"))));
}

Node MatchRoom::rosters() {
  const MatchRecord& m = props().match;
  auto* ctx = find<session::RootContext>();
  int mySide = side();
  auto open = [ctx](const Json& player) { ctx->actions->onView(player); };
  PageServices* page = &platform().page;
  auto copy = [this, page](const std::string& text) {
    life().await(page->copyText(text), [](Unit) {}, [](std::string) {});
  };
  const std::string& me = props().player.id;
  auto tile = [](std::string label, const std::optional<std::string>& report) {
    std::string shown = report ? upper(*report) : "…";
    const char* color = !report ? palette::dim : *report == "win" ? palette::ok : palette::danger;
    return div().cls("mv-tile")(Eyebrow(std::move(label)), div(shown).cls("mv-tile-value").style("color", color));
  };
  bool tiles = phase_ == "reported" || phase_ == "completed" || phase_ == "dispute";
  return div().cls("mv-panel mv-room-rosters")(
      roster({m.team1, m.captain1, me, 1, mySide == 1 ? localize("Your team") : localize("Team 1"), phase_, m.team1Tier,
              open, copy}),
      versusDivider(),
      roster({m.team2, m.captain2, me, 2, mySide == 1 ? localize("Opponents") : localize("Your team"), phase_, m.team2Tier,
              open, copy}),
      when(tiles, [&] {
        return div().cls("mv-tiles mv-report-tiles")(tile(localize("Your captain reported"), myReport_),
                                                     tile(localize("Their captain reported"), theirReport_));
      }));
}

Node MatchRoom::render() {
  start();
  const MatchRecord& m = props().match;
  return div().cls("mv-match-room").attr("data-testid", std::string("match-room"))(
      header(), rosters(), comp<MatchChat>({m.id, side(), props().player.id}).key(m.id));
}

}  // namespace mv::play
