/*
 * Draws the scrim screen from two answers fetched together, the board and the user's team, and
 * sends the captain's actions. reload() fills board_ and myTeam_, and render() works out the
 * captain and shortHanded flags once and hands them to the parts, so that they agree. Requests,
 * postings, removals and decisions go through run() and share one action_, so their buttons are
 * disabled together while one is busy. region_, mapId_ and note_ hold the unposted form, which a
 * reload leaves alone.
 */
#include "teams/scrim_board.h"

#include <algorithm>

#include "core/json_read.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/text.h"
#include "teams/scrim_notice.h"
#include "teams/scrim_words.h"
#include "teams/teams_screen.h"
#include "widgets/widgets.h"

namespace mv::teams {

using namespace ui;
using namespace widgets;

namespace {
// Counted in UTF-16 units, as the maxlength attribute counts, so the input and the cut in its
// handler agree.
constexpr size_t kListingNoteMax = 200;
// The filter's starting value. A listing whose region is not in the filter is not drawn, so a
// region missing here starts out hidden.
const std::vector<std::string> kAllRegions = {"na", "sa", "eu", "asia"};

}  // namespace

std::string mapName(const GameConfig& config, const std::string& mapId) {
  for (const GameMap& m : config.maps)
    if (m.id == mapId) return m.name;
  return mapId;
}

session::RootContext& ScrimBoard::context() const {
  auto* ctx = find<session::RootContext>();
  // Throws instead of returning null, so callers can use services and actions unchecked. The state
  // pointer is not tested here.
  if (!ctx || !ctx->services || !ctx->actions) throw std::logic_error("ScrimBoard needs the root's context");
  return *ctx;
}

PersistedState<std::vector<std::string>>& ScrimBoard::filter() {
  // Created at the first call and kept, so callers share one value. Go through filter() rather
  // than filter_, which is empty until then.
  if (!filter_) filter_.emplace(platform().storage, "mv.scrims.filter", kAllRegions);
  return *filter_;
}

void ScrimBoard::onMount() {
  // The handler captures this, so the subscription is tied to the widget's life; one that
  // outlasted the widget would call into a destroyed object.
  life().own(context().services->bus.on([this](const Json& e) {
    auto type = json::text(e, "type");
    // The dot is part of the prefix, so "scrim.request.received" matches while a type that merely
    // begins with "scrim" does not. An event without a text type is ignored.
    if (type && (type->starts_with("scrim.") || type->starts_with("team."))) reload();
  }));
  reload();
}

// The future resolves after a failed load too, so a caller waiting for the reload is not left
// hanging; the failure is reported here as a toast.
Future<Unit, ApiError> ScrimBoard::reload() {
  Promise<Unit, ApiError> done;
  auto& api = context().services->api;
  life().await(
      both(api.scrims(), api.myTeam()),
      [this, done](std::pair<Json, Json> answers) {
        board_ = toScrimBoardState(answers.first);
        myTeam_ = toMyTeamState(answers.second);
        // Nothing sets this back to false, so later reloads replace the data in place without
        // returning to the loading panel.
        loaded_ = true;
        update();
        done.resolve({});
      },
      [this, done](ApiError e) {
        context().actions->notify(errorText(e, localize("Could not load scrims")));
        // Old data is dropped instead of being shown as current. loaded_ is still set, or a failed
        // first load would leave the loading panel up for good.
        board_ = {};
        myTeam_ = {};
        loaded_ = true;
        update();
        done.resolve({});
      });
  return done.future();
}

void ScrimBoard::run(Call call, std::string successText, mv::Function<void()> onSuccess) {
  auto steps = teamActionSteps([this] { return reload(); }, [this](std::string t) { context().actions->notify(t); },
                               std::move(successText), std::move(onSuccess));
  // The refusals that explain the scrim flow show as a notice instead of a toast.
  steps.ownFailure = [this](const ApiError& e) {
    std::string title = scrimNoticeTitle(e.code);
    // False leaves the failure to the usual toast, as with TEAM_TOO_SMALL. A code that has a
    // title, such as CAPTAIN_OFFLINE, is kept for the notice, with the service's message as its
    // text.
    if (title.empty()) return false;
    notice_ = Notice{title, e.message};
    return true;
  };
  action_.runIfIdle(life(), call, std::move(steps));
}

Node ScrimBoard::listingLine(const ScrimListing& l, bool captain, bool shortHanded, int teamSize) {
  const GameConfig& config = context().services->config.get();
  // Copied because the click handler outlives this call, and a reload replaces the listings that l
  // refers to.
  const std::string id = l.id;
  const std::string name = l.name;
  // Each optional part brings its own separator, so a missing one leaves no gap: "NA · City Cat ·
  // 5m ago · Bo5, voice on" in full, "EU · moon-base · 5m ago" without a note. A time that cannot
  // be parsed is left out the same way.
  std::string sub = regionLabel(l.region);
  if (l.mapId) sub += " · " + mapName(config, *l.mapId);
  if (l.postedAt)
    if (auto ms = parseDateTime(*l.postedAt)) sub += " · " + formatAgo(*ms, platform().clock);
  if (l.note && !l.note->empty()) sub += " · " + *l.note;

  Node action;
  // Already asked: the button has no handler and is disabled, so the same team is not asked twice
  // from here.
  if (l.requested) {
    action = button()
                 .type("button")
                 .cls("mv-btn mv-ghost mv-sm mv-teams-listing-btn")
                 .disabled(true)(StatusDot(palette::accent, true), span(" ", localize("Asked")));
  } else {
    std::string tip;
    // The role is tested before the size, so a member of a short team reads that the captain
    // arranges scrims, not that players are lacking.
    if (!captain) tip = localize("Only the captain arranges scrims");
    else if (shortHanded) tip = localize("You need {count} players", {{"count", sizeWord(teamSize)}});
    action = Button({.label = localize("Request"),
                     .kind = ButtonKind::Primary,
                     .size = ButtonSize::Sm,
                     .disabled = action_.busy() || !captain || shortHanded,
                     .tooltip = tip,
                     .onClick =
                         [this, id, name] {
                           // Looked up at the click; the call then captures the context pointer
                           // and the id, not the widget.
                           auto* c = &context();
                           run([c, id] { return c->services->api.requestScrim(id); },
                               localize("Asked {name} for a scrim", {{"name", name}}));
                         }})
                 .cls("mv-teams-listing-btn");
  }
  return div().key(id).cls("mv-teams-listing")(
      tagBox(l.tag, 32),
      div().cls("mv-teams-entry-text")(div(name).cls("mv-teams-entry-name"), div(sub).cls("mv-teams-entry-sub")),
      TierBadge(l.tier), std::move(action));
}

// Four standings lead to different bodies. A short-handed captain reads the size sentence, plus
// the remove button if listed; a captain with enough players gets either the listing with its
// remove button or the form; anybody else gets one line of explanation. With four members, a team
// size of five and no listing, the size sentence stands alone.
Node ScrimBoard::yourListing(bool captain, bool shortHanded, int teamSize) {
  const GameConfig& config = context().services->config.get();
  const std::string teamName = myTeam_.team ? myTeam_.team->name : std::string();
  const auto& mine = board_.myListing;
  const size_t count = myTeam_.team ? myTeam_.team->members.size() : 0;
  std::vector<Node> body;

  if (captain && shortHanded) {
    body.push_back(p(localize("A scrim is {size} a side. {team} has {count}.",
                              {{"size", sizeWord(teamSize)}, {"team", teamName}, {"count", count}}))
                       .key("short")
                       .cls("mv-teams-side-text"));
  }
  // A short-handed captain can still take an old listing down.
  if (captain && mine) {
    const auto& map = mine->mapId;
    auto note = mine->note;
    // An empty note counts as none, otherwise the sentence would end in a dash with nothing after
    // it.
    if (note && note->empty()) note.reset();
    const TextParams params{{"region", regionLabel(mine->region)},
                            {"map", map ? mapName(config, *map) : std::string()},
                            {"note", note.value_or("")}};
    // Four whole sentences instead of joined fragments, so a translation can order the words
    // freely. params carries empty text for a missing map or note, but the sentence chosen then
    // does not mention it.
    const std::string line = map && note ? localize("Listed in {region} · {map} — {note}.", params)
                             : map       ? localize("Listed in {region} · {map}.", params)
                             : note      ? localize("Listed in {region} — {note}.", params)
                                         : localize("Listed in {region}.", params);
    // A short-handed captain already has the size sentence above, so just the button is added.
    if (!shortHanded) body.push_back(p(line).key("listed").cls("mv-teams-side-text"));
    body.push_back(Button({.label = localize("Remove listing"),
                           .kind = ButtonKind::Danger,
                           .disabled = action_.busy(),
                           .fullWidth = true,
                           .onClick =
                               [this] {
                                 auto* c = &context();
                                 run([c] { return c->services->api.removeListing(); }, localize("Listing removed"));
                               }})
                       .key("remove"));
  } else if (captain && !shortHanded) {
    std::vector<Node> options;
    // The empty value matches the initial mapId_ and is turned into no map when posting.
    options.push_back(option(localize("Map — any")).key("any").attr("value", std::string()));
    for (const GameMap& m : config.maps) options.push_back(option(m.name).key(m.id).attr("value", m.id));
    body.push_back(div().key("form").cls("mv-teams-team-form")(
        RegionPickerSingle(config.regions, region_,
                           [this](std::string r) {
                             region_ = std::move(r);
                             update();
                           }),
        when(!config.maps.empty(),
             [&] {
               // Left out when the configuration has no maps; mapId_ then stays as it is, empty
               // unless one was chosen before. options is moved from, so this may run once per
               // drawing.
               return select()
                   .cls("mv-input")
                   .label(localize("Map"))
                   .value(mapId_)
                   .on("change", [this](Event& e) {
                     mapId_ = e.value;
                     update();
                   })(std::move(options));
             }),
        TextInput()
            .value(note_)
            .attr("maxlength", std::to_string(kListingNoteMax))
            .placeholder(localize("Note — format, times, voice"))
            .label(localize("Listing note"))
            .onInput([this](const std::string& v) {
              // Cuts to the same limit as maxlength, so note_ keeps within it whatever text the
              // input hands over.
              note_ = cutToUtf16Units(v, kListingNoteMax);
              update();
            }),
        Button({.label = localize("Post to scrim list"),
                .kind = ButtonKind::Primary,
                .disabled = action_.busy() || region_.empty(),
                .fullWidth = true,
                .onClick =
                    [this] {
                      auto* c = &context();
                      std::string trimmed = trim(note_);
                      // Blank text and the "any" map become absent values rather than empty
                      // strings: "   " trims to nothing and gives no note, while " Bo3 " gives
                      // "Bo3".
                      std::optional<std::string> note = trimmed.empty() ? std::nullopt : std::optional(trimmed);
                      std::optional<std::string> map = mapId_.empty() ? std::nullopt : std::optional(mapId_);
                      run([c, region = region_, note, map] { return c->services->api.postListing(region, note, map); },
                          localize("Your team is listed"), [this] {
                            // Runs on success, so a refused posting keeps what was typed. region_
                            // is not cleared, because the button needs a region.
                            note_.clear();
                            mapId_.clear();
                          });
                    }})));
  } else if (!captain) {
    body.push_back(p(localize("Only the captain can list {team} for scrims.", {{"team", teamName}}))
                       .key("not-captain")
                       .cls("mv-teams-side-text"));
  }
  return Panel({}, Eyebrow(localize("Your listing")), std::move(body));
}

Node ScrimBoard::requests(bool captain, int teamSize) {
  const auto& incoming = board_.incoming;
  const size_t n = incoming.size();
  // The count is shown to members as well, although the requests themselves are listed for the
  // captain alone.
  const std::string title = n > 0 ? localize("Requests ({count})", {{"count", n}}) : localize("Requests");
  std::vector<Node> body;
  if (!captain) {
    body.push_back(p(localize("The captain answers these.")).key("not-captain").cls("mv-teams-side-text"));
  } else if (n == 0) {
    body.push_back(p(localize("Nobody has asked yet. Requests from other teams land here."))
                       .key("none")
                       .cls("mv-teams-side-text"));
  } else {
    for (const ScrimRequest& r : incoming) {
      // Copied for the handlers below, since a reload replaces the list that r belongs to.
      const std::string id = r.id;
      auto* c = &context();
      body.push_back(div().key(id).cls("mv-teams-request")(
          div().cls("mv-teams-request-head")(tagBox(r.tag, 26), div(r.name).cls("mv-teams-entry-name mv-teams-request-name"),
                                       TierBadge(r.tier)),
          div().cls("mv-teams-request-buttons")(
              Button({.label = localize("Accept"),
                      .kind = ButtonKind::Primary,
                      .size = ButtonSize::Sm,
                      .disabled = action_.busy(),
                      .onClick = [this, c, id] {
                        // Passes empty success text, unlike declining, which names its result in a
                        // toast.
                        run([c, id] { return c->services->api.decideScrimRequest(id, true); }, "");
                      }}),
              Button({.label = localize("Decline"),
                      .size = ButtonSize::Sm,
                      .disabled = action_.busy(),
                      .onClick = [this, c, id] {
                        run([c, id] { return c->services->api.decideScrimRequest(id, false); },
                            localize("Request declined"));
                      }}))));
    }
  }
  // The sentence counts both sides, so a team size of 5 speaks of 10 players.
  return Panel({.fill = true}, Eyebrow(title), div().cls("mv-teams-requests")(std::move(body)),
               p(localize("Accepting sends all {count} players the same accept prompt as a PUG. Scrims never move your "
                          "rank.",
                          {{"count", sizeWord(teamSize * 2)}}))
                   .cls("mv-teams-side-text mv-teams-requests-foot"));
}

Node ScrimBoard::render() {
  if (!loaded_) return LoadingPanel();
  // Built ahead of the team check because both screens below include it: a notice stays up even if
  // a reload finds the user without a team.
  std::optional<Node> notice;
  if (notice_) {
    notice = comp<ScrimNotice>({notice_->title, notice_->message, [this] {
                                  notice_.reset();
                                  update();
                                }});
  }
  if (!myTeam_.team) {
    return div().cls("mv-teams-screen")(
        EmptyState(localize("Scrims"), localize("Scrims are for teams"),
                   localize("Register a team or join one, and its captain can list it here for practice matches — "
                            "unrated, but the same accept and report flow as a PUG.")),
        std::move(notice));
  }
  const GameConfig& config = context().services->config.get();
  const int teamSize = config.teamSize;
  const bool captain = myTeam_.captain();
  const bool shortHanded = int(myTeam_.team->members.size()) < teamSize;

  // The filter is applied while drawing, so changing regions needs no request. An empty choice
  // matches nothing and leads to the "Nobody is listed" line.
  const auto& chosen = filter().value();
  std::vector<Node> lines;
  for (const ScrimListing& l : board_.listings)
    if (std::find(chosen.begin(), chosen.end(), l.region) != chosen.end())
      lines.push_back(listingLine(l, captain, shortHanded, teamSize));
  Node list = lines.empty() ? EmptyLine(localize("Nobody is listed in these regions. Put your own team up and wait for an ask."))
                            : div().cls("mv-teams-entries")(std::move(lines));

  return div().cls("mv-teams-two-col")(
      Panel({.list = true, .fill = true},
            PanelHeader(Eyebrow(localize("Teams looking to scrim")), Spacer(),
                        RegionPicker(config.regions, chosen,
                                     [this](std::vector<std::string> next) {
                                       filter().set(std::move(next));
                                       update();
                                     })),
            div().cls("mv-teams-scroll")(std::move(list))),
      div().cls("mv-teams-side")(yourListing(captain, shortHanded, teamSize), requests(captain, teamSize)),
      std::move(notice));
}

}  // namespace mv::teams
