/*
 * Draws a player list beside the details of the picked player, and sends the moderation actions
 * taken there. The list comes from all_, or from results_ while a search has an answer; picking a
 * row copies that player into selected_ and loads the record separately. An action that succeeds
 * reports itself and calls refresh, which reloads the list, then any running search, then the
 * record, so the screen follows the server's data. Answers arrive later, so the code cancels
 * outdated requests through the two scopes or compares the player's id before it uses them.
 */
#include "moderation/players_panel.h"

#include "core/strings.h"
#include "moderation/moderation_rules.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

namespace {

Node dimLine(std::string text) { return div(std::move(text)).cls("mv-mod-dim-line"); }

}  // namespace

// An empty string stands for no selection, so callers can compare ids without testing selected_
// first.
std::string PlayersPanel::selectedId() const { return selected_ ? selected_->userId : ""; }

void PlayersPanel::onMount() { loadAll(); }

void PlayersPanel::loadAll(mv::Function<void()> then) {
  // Runs after success and failure alike, so a failed load also ends the loading line and still
  // continues with then. It calls then before update, so that what then changes is drawn in the
  // same pass.
  auto done = [this, then] {
    allLoaded_ = true;
    if (then) then();
    update();
  };
  // A failed reload keeps the list on screen rather than emptying it under the Game Master.
  life().await(
      api().findPlayers(""),
      [this, done](Json answer) {
        all_ = toModeratedUsers(answer);
        done();
      },
      [this, done](ApiError e) {
        say(errorText(e, localize("Could not load players")));
        done();
      });
}

void PlayersPanel::typed(const std::string& text) {
  search_ = text;
  // Ends both a waiting timer and a running request. Each keystroke thus restarts the delay, and a
  // late answer to older text cannot replace newer results.
  searchScope_.end();
  if (trim(search_).empty()) {
    // No value means no search, which brings back all_ without a request. An empty vector would
    // mean a search that found nobody.
    results_.reset();
  } else {
    // Until the answer comes, results_ keeps its former value, so the previous list stays on
    // screen during the delay and the request.
    searchScope_.after(kSearchDelayMs, [this] {
      searchScope_.await(
          api().findPlayers(trim(search_)),
          [this](Json answer) {
            results_ = toModeratedUsers(answer);
            update();
          },
          [this](ApiError e) { say(errorText(e, localize("Search failed"))); });
    });
  }
  update();
}

void PlayersPanel::select(const ModeratedUser& user) {
  selected_ = user;
  // A reason and a length belong to one decision about one player, so neither carries over to the
  // next pick.
  reason_.clear();
  hours_ = 24;
  loadRecord(selectedId());
  update();
}

void PlayersPanel::loadRecord(const std::string& userId) {
  // Cleared before the request so that the previous player's entries do not stand under the new
  // name. Ending the scope also stops an earlier player's late answer from filling record_.
  record_.clear();
  recordScope_.end();
  recordScope_.await(
      api().moderationHistory(userId),
      [this](Json answer) {
        record_ = toModerationEntries(answer);
        update();
      },
      [this](ApiError) {
        record_.clear();
        update();
      });
}

void PlayersPanel::refresh(const std::string& userId) {
  // selected_ is a copy, so new lists do not change it by themselves. This replaces it with the
  // matching entry, and leaves it as it is when the player is not in the list.
  auto takeFresh = [this, userId](const std::vector<ModeratedUser>& list) {
    if (selectedId() != userId) return;  // another player was picked meanwhile
    for (const ModeratedUser& u : list)
      if (u.userId == userId) selected_ = u;
  };
  auto history = [this, userId] {
    // The pick may have changed while the lists were loading; the new player's record was then
    // already requested by select and must not be replaced.
    if (selectedId() == userId) loadRecord(userId);
  };
  loadAll([this, takeFresh, history] {
    // Read when the list has arrived, not when the action was sent, so it follows what was typed
    // in between.
    std::string q = trim(search_);
    if (q.empty()) {
      takeFresh(all_);
      history();
      return;
    }
    // Drops a search still waiting or running, since the one below asks for the same current text
    // at once, without the typing delay.
    searchScope_.end();
    searchScope_.await(
        api().findPlayers(q),
        [this, takeFresh, history](Json answer) {
          results_ = toModeratedUsers(answer);
          takeFresh(*results_);
          history();
          // Needed here because the update in loadAll has already run by the time this second
          // answer arrives.
          update();
        },
        [history](ApiError) { history(); });
  });
}

void PlayersPanel::suspend() {
  if (!selected_) return;
  std::string id = selectedId();
  act(api().suspend(id, hours_, trim(reason_)), "Could not suspend", [this, id](Json answer) {
    say(localize("{name} suspended", {{"name", displayName(answer).value_or(displayName(*selected_).value_or(id))}}));
    reason_.clear();
    refresh(id);
  });
}

void PlayersPanel::reinstate() {
  if (!selected_) return;
  std::string id = selectedId();
  // Taken before the call, so the message names the reinstated player even if another one is
  // picked before the answer arrives.
  std::string name = displayName(*selected_).value_or(id);
  act(api().reinstate(id, trim(reason_)), "Could not reinstate", [this, id, name](Json) {
    say(localize("{name} reinstated", {{"name", name}}));
    reason_.clear();
    refresh(id);
  });
}

void PlayersPanel::simpleAction(const ApiClient::Answer& call, std::string success) {
  // The request is already made by the caller, so the id is fixed now and refresh later concerns
  // the player who was acted on.
  std::string id = selectedId();
  act(call, "That did not work", [this, id, success](Json) {
    say(localize(success));
    // Only success closes and empties the rating row; after a failure the typed number stays for
    // another try. The reason is left alone in both cases.
    ratingOpen_ = false;
    rating_.clear();
    refresh(id);
  });
}

Node PlayersPanel::playerRow(const ModeratedUser& user) {
  const std::string& id = user.userId;
  // Without the empty check, a user with an empty id would look picked while nothing is selected,
  // as selectedId is empty then too.
  bool on = selectedId() == id && !id.empty();
  auto second = secondaryName(user);
  const auto& banned = user.bannedUntil;
  bool suspended = inFuture(banned, now());
  return Toggle("mv-mod-pick", on)
      .key(id)
      .onClick([this, user] { select(user); })(
          avatar(lookOf(user), 26),
          div().cls("mv-mod-names")(PlayerName(lookOf(user), {.gameMaster = user.role != "player"}),
                                    second ? std::optional<Node>(div(*second).cls("mv-mod-cut mv-mod-second")) : std::nullopt),
          suspended ? std::optional<Node>(Tag(formatTimeLeft(*banned, now()), palette::danger, palette::dangerDim))
                    : std::nullopt);
}

Node PlayersPanel::listColumn() {
  bool searching = results_.has_value();
  const std::vector<ModeratedUser>& list = searching ? *results_ : all_;
  // The loading line shows only before the first list has come or failed, and gives way to search
  // results if those arrive sooner.
  Node body = !allLoaded_ && !searching ? LoadingLine()
              : list.empty()            ? EmptyLine(searching ? localize("Nobody by that name.") : localize("No accounts yet."))
                                        : div()(each(list, [this](const ModeratedUser& u) { return playerRow(u); }));
  return Panel({.list = true, .fill = true},
               PanelHeader(div().cls("mv-mod-search")(
                   Eyebrow(searching ? localize("Search") : localize("All players")),
                   TextInput()
                       .cls("mv-mod-wide")
                       .placeholder(localize("Discord name, in-game name, or Discord ID"))
                       .label(localize("Find a player"))
                       .value(search_)
                       .onInput([this](const std::string& text) { typed(text); }))),
               div().cls("mv-mod-scroll")(std::move(body)));
}

Node PlayersPanel::actions(const ModeratedUser& user) {
  auto small = [this](const char* label, Symbol icon, mv::Function<void()> click) {
    return Button({.label = localize(label), .icon = icon, .size = ButtonSize::Sm, .disabled = busy(), .onClick = std::move(click)});
  };
  std::string id = user.userId;
  // Has no value while the text is not a usable number, such as "-" or "1-2", and this keeps Apply
  // disabled.
  auto delta = ratingDelta(rating_);
  bool noReason = trim(reason_).empty();
  std::optional<Node> ratingRow;
  if (ratingOpen_)
    ratingRow = div().cls("mv-row mv-mod-rating")(
        TextInput()
            .cls("mv-mod-points")
            .placeholder(localize("±points"))
            .label(localize("Rating adjustment"))
            .value(rating_)
            .onInput([this](const std::string& text) {
              // Letters and plus signs are dropped before the cut, so they use up no room:
              // "12a3456" becomes "123456" and then "12345". A minus is kept wherever it stands,
              // and ratingDelta refuses it if it is not in front.
              std::string kept;
              for (char c : text)
                if ((c >= '0' && c <= '9') || c == '-') kept += c;
              rating_ = kept.substr(0, kRatingTextMax);
              // Redraws the field with the filtered text and computes delta and the state of Apply
              // again.
              update();
            }),
        Button({.label = localize("Apply"),
                .kind = ButtonKind::Primary,
                .size = ButtonSize::Sm,
                .disabled = busy() || !delta || noReason,
                .tooltip = noReason ? localize("Say why in the box above") : "",
                .onClick = [this, id, delta] {
                  // The number is the one parsed when the button was drawn, while the reason is
                  // read at the click. The test guards the dereference.
                  if (delta) simpleAction(api().adjustRating(id, *delta, trim(reason_)), "Rating corrected");
                }}),
        span(localize("Uses the reason above, and is kept in the ledger.")).cls("mv-mod-hint"));
  return div().cls("mv-mod-actions")(
      div().cls("mv-mod-buttons")(
          small("Lift cooldown", Symbol::Timer,
                [this, id] { simpleAction(api().clearCooldown(id), "Cooldown lifted"); }),
          small("Clear in-game name", Symbol::X,
                [this, id] { simpleAction(api().clearInGameName(id), "In-game name cleared"); }),
          small("Correct rating", Symbol::Star, [this] {
            ratingOpen_ = !ratingOpen_;
            update();
          })),
      std::move(ratingRow));
}

Node PlayersPanel::suspension(const ModeratedUser& user) {
  const std::string& role = user.role;
  // Nobody may suspend an admin here, only an admin may suspend a Game Master, and other roles are
  // open to whoever uses the panel.
  bool mayAct = role != "admin" && (role != "game_master" || props().me.role == "admin");
  if (!mayAct)
    return div(role == "admin" ? localize("Admins cannot be suspended from here.")
                               : localize("A Game Master cannot be suspended by another Game Master. An admin can."))
        .cls("mv-mod-box mv-mod-muted");
  // A ban whose end has passed does not count, so such a player gets the suspension controls
  // again. Lifting needs no reason, unlike suspending.
  if (inFuture(user.bannedUntil, now()))
    return Button({.label = localize("Lift the suspension"), .kind = ButtonKind::Primary, .disabled = busy(), .onClick = [this] {
                     reinstate();
                   }});
  bool self = user.userId == props().me.id;
  std::vector<Node> chips;
  for (const auto& d : SuspensionDurations) {
    bool on = d.hours == hours_;
    chips.push_back(Toggle("mv-chip", on)
                        .key(int64_t(d.hours))
                        .onClick([this, hours = d.hours] {
                          hours_ = hours;
                          update();
                        })(localize(d.label)));
  }
  return div().cls("mv-mod-suspend")(
      div().cls("mv-regions").role("group").label(localize("Suspension length"))(std::move(chips)),
      Button({.label = localize("Suspend"),
              .kind = ButtonKind::Danger,
              .disabled = busy() || trim(reason_).empty() || self,
              .onClick = [this] { suspend(); }}),
      self ? std::optional<Node>(dimLine(localize("You cannot suspend yourself."))) : std::nullopt);
}

Node PlayersPanel::record() {
  std::vector<Node> lines;
  for (const ModerationEntry& e : record_) {
    auto label = moderationEventLabel(e.eventType);
    const auto& at = e.createdAt;
    const auto& why = e.why;
    lines.push_back(div()
                        .key(e.id.empty() ? std::to_string(lines.size()) : e.id)
                        .cls("mv-mod-line mv-mod-entry")(
                            div().cls("mv-row")(
                                Tag(label.text, label.color),
                                span(localize("by {name}", {{"name", e.actorName.value_or(localize("unknown"))}}))
                                    .cls("mv-mod-by"),
                                Spacer(), span(at ? formatAgo(*at, now()) : "").cls("mv-mod-ago")),
                            why ? std::optional<Node>(div(*why).cls("mv-mod-reason")) : std::nullopt));
  }
  return Panel({}, Eyebrow(localize("Record")),
               div().cls("mv-mod-scroll mv-mod-record")(lines.empty() ? EmptyLine(localize("Nothing on record."))
                                                                                 : div()(std::move(lines))))
      .cls("mv-mod-grow");
}

Node PlayersPanel::detailColumn() {
  if (!selected_)
    return Panel({.fill = true}, div(localize("Pick a player to act on.")).cls("mv-mod-placeholder"));
  const ModeratedUser& u = *selected_;
  // One reading of the clock serves the tests and the texts below, so a ban found to be running
  // cannot read "expired" in the same drawing.
  int64_t t = now();
  const auto& banned = u.bannedUntil;
  const auto& cooldown = u.queueCooldownUntil;
  bool suspended = inFuture(banned, t);
  bool cooling = inFuture(cooldown, t);
  int64_t missed = u.recentMissedAccepts;
  PlayerLook look = lookOf(u);

  std::optional<Node> banBox, cooldownBox;
  if (suspended)
    banBox = div().cls("mv-mod-box mv-mod-banned")(
        div(localize("Suspended — {left}", {{"left", formatTimeLeft(*banned, t)}})).cls("mv-mod-ban-head"),
        u.banReason ? std::optional<Node>(div(*u.banReason).cls("mv-mod-muted mv-mod-below")) : std::nullopt);
  // Recent misses alone are enough to show the box, so a player with no running cooldown still
  // gets the warning about the next one.
  if (cooling || missed > 0)
    cooldownBox = div().cls("mv-mod-box")(
        cooling ? div(localize("Queue cooldown — {left}", {{"left", formatTimeLeft(*cooldown, t)}})).cls("mv-mod-cooling")
                : div(localize("No cooldown running")).cls("mv-mod-muted"),
        div(pluralize("{count} recent missed accept, so the next one escalates.",
                      "{count} recent missed accepts, so the next one escalates.", double(missed)))
            .cls("mv-mod-below mv-mod-small"));

  return div().cls("mv-mod-detail")(
      Panel({.padding = 20},
            div().cls("mv-mod-person")(
                div().cls("mv-mod-person-head")(
                    avatar(look, 40),
                    div().cls("mv-mod-person-names")(
                        PlayerName(look, {.gameMaster = u.role != "player", .size = 16, .weight = 700}),
                        div(u.discordName + " · " + u.discordId).cls("mv-mod-ids"))),
                std::move(banBox), std::move(cooldownBox),
                div().cls("mv-mod-reason-field")(
                    Eyebrow(suspended ? localize("Note (optional)") : localize("Reason")),
                    TextInput()
                        .cls("mv-mod-wide")
                        .placeholder(suspended ? localize("Why it is being lifted") : localize("What they did — they are shown this"))
                        .label(suspended ? localize("Note") : localize("Reason"))
                        .value(reason_)
                        .onInput([this](const std::string& text) {
                          // Cut by characters and not bytes, so that text beyond ASCII gets the
                          // same 500 and is never split inside a character.
                          reason_ = cutToChars(text, kReasonMax);
                          update();
                        })),
                div().cls("mv-mod-rule")(actions(u)), suspension(u))),
      record());
}

Node PlayersPanel::render() {
  return div().cls("mv-mod-split mv-mod-players")(listColumn(), detailColumn());
}

}  // namespace mv::moderation
