/*
 * Runs the client from one state object: service answers, pushed events and the actions handed to
 * the screens change it and then ask for a redraw. The first render makes the update checker and
 * the attention helper, which mounting and later events rely on. Signing in goes through the
 * session load, whose first step sets the player; that opens the bus connection, and the rest of
 * the load fills in around it. Work that belongs to a signed-in player hangs on its own scope,
 * which ends at sign-out, while other work lasts as long as the component.
 */
#include "app/app_root.h"

#include <algorithm>

#include "app/error_screen.h"
#include "app/kept_match.h"
#include "app/main_frame.h"
#include "app/sign_in_screen.h"
#include "app/update_gate.h"
#include "app/web_mode_gate.h"
#include "core/build_settings.h"
#include "core/palette.h"
#include "core/json_read.h"
#include "core/text.h"

namespace mv::app {

using namespace ui;

// ---- ClientCatcher ----

bool ClientCatcher::onFailure(std::exception_ptr failure) {
  std::string trail;
  try {
    // Rethrowing is the way to reach the exception behind the pointer. One not derived from
    // std::exception carries no readable text, so it leaves the message empty.
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    failure_ = e.what();
  } catch (...) {
    failure_.clear();
  }
  // Also covers an exception whose what() is empty, so the error screen has something to show.
  if (failure_.empty()) failure_ = "unknown failure";
  failed_ = true;
  platform().page.log(LogLevel::Error, "render error: " + failure_);
  update();
  return true;
}

Node ClientCatcher::client(session::Services& services, int generation) {
  // A new generation draws the client anew from its initial state.
  return comp<AppRoot>({&services}).key(generation);
}

Node ClientCatcher::render() {
  // Made at the first render and kept from then on, so a retry after a failure gets a new AppRoot
  // over the same services.
  if (!services_) services_ = std::make_unique<session::Services>(platform(), apiBaseUrl());
  Node body;
  if (failed_) {
    body = comp<ErrorScreen>({failure_, [this] {
                                failed_ = false;
                                failure_.clear();
                                // The changed number changes the key in client(), for example from
                                // 0 to 1, so the failed root is not taken up again.
                                ++generation_;
                                update();
                              }});
  } else {
    body = client(*services_, generation_);
  }
  return div().cls("mv mv-app-root")(std::move(body));
}

// ---- AppRoot ----

AppRoot::AppRoot() {
  // The context points at members of this same object. Its services pointer is filled in later by
  // init(), as the props are not available in the constructor.
  context_.state = &state_;
  context_.actions = &actions_;
  provide(context_);
  makeActions();
}

// Fills the table of callbacks that the screens receive through the context and the main frame.
// The closures capture this, so they must not be called after the root is gone.
void AppRoot::makeActions() {
  actions_.notify = [this](std::string text) { notify(std::move(text)); };
  actions_.onView = [this](const Json& player) {
    state_.viewedPlayer = player;
    // An open match summary is dropped, so it does not compete with the player being viewed.
    state_.summaryRow.reset();
    state_.summaryMatch.reset();
    update();
  };
  actions_.openPastMatch = [this](const HistoryRow& row) { openPastMatch(row); };
  actions_.refreshPlayer = [this] { refreshPlayer(); };
  actions_.chooseTab = [this](session::Tab tab) { chooseTab(tab); };
  actions_.showMatch = [this] {
    state_.matchShown = true;
    update();
  };
  actions_.signOut = [this] { signOut(); };
  actions_.setQueue = [this](session::QueueState q) {
    state_.queue = std::move(q);
    update();
  };
  actions_.openInviteDialog = [this] {
    state_.inviteDialogOpen = true;
    update();
  };
  actions_.closeInviteDialog = [this] {
    state_.inviteDialogOpen = false;
    update();
  };
  actions_.joinInvite = [this](const session::PartyInvite& i) { joinInvite(i); };
  actions_.declineInvite = [this](const session::PartyInvite& i) { declineInvite(i); };
  actions_.onAccepted = [this] {
    // Moving out of an optional leaves it engaged with a moved-from value, so the reset on the
    // next line is what makes foundMatch empty.
    std::optional<MatchRecord> accepted = std::move(state_.foundMatch);
    state_.foundMatch.reset();
    // Stored before the room opens, so that a restart in the middle of a match can find its way
    // back through resumeMatch().
    if (accepted) keepMatchId(platform().storage, accepted->id);
    openRoom(std::move(accepted));
  };
  actions_.onAcceptFailed = [this] {
    // Both the found match and the queue go, which leaves the user out of the queue.
    state_.foundMatch.reset();
    state_.queue = {};
    update();
  };
  actions_.onLineupDone = [this] {
    state_.pendingLineup.reset();
    update();
  };
  actions_.onReleased = [this] {
    state_.released = true;
    update();
  };
  actions_.onFinished = [this] {
    // The stored id goes first, so a later session load does not try to resume a match that is
    // over. The history is then fetched again.
    forgetMatchId(platform().storage);
    state_.activeMatch.reset();
    state_.released = false;
    state_.matchShown = true;
    reloadHistory();
    update();
  };
  actions_.closeSummary = [this] {
    state_.summaryRow.reset();
    state_.summaryMatch.reset();
    update();
  };
  actions_.onNameSaved = [this] { refreshPlayer(); };
  actions_.onNameLater = [this] {
    state_.namePromptPutOff = true;
    update();
  };
  actions_.setInGameName = [this] { chooseTab(session::Tab::Profile); };
  actions_.setPartyChatOpen = [this](bool open) {
    state_.partyChatOpen = open;
    update();
  };
}

void AppRoot::init() {
  // Called on every render; the existing checker marks the work as done.
  if (updates_) return;
  session::Services& s = services();
  context_.services = &s;
  // On the desktop the gate is passed at once. In a browser it is passed only if the page reports
  // an earlier confirmation, otherwise screen() shows the gate first.
  webConfirmed_ = s.platform.desktop() || s.platform.page.webModeConfirmedEarly();
  updates_ = std::make_unique<UpdateChecker>(s.platform, life().guard([this] { update(); }));
  attention_ = std::make_unique<session::Attention>(s.platform);
}

void AppRoot::onMount() {
  session::Services& s = services();

  // 1. The service's configuration over the defaults; a failure keeps them, silently.
  life().await(
      s.api.config(),
      [this](Json record) {
        // A redraw is asked for only when applying the record returns true.
        if (services().config.applyServiceRecord(record)) update();
      },
      [](ApiError) {});  // ignored: a failed configuration keeps the defaults, silently
  // 2. The update check, with its retries and re-checks.
  updates_->start();
  // 3. No reload from the keyboard, no context menu.
  life().own(platform().page.onKeyDown([](const KeyPress& k) {
    // Matches F5 and Ctrl or Cmd with R. Both letter cases are tested because Shift turns "r" into
    // "R"; a plain "r" gives false, so typing is unaffected.
    if (k.key == "F5") return true;
    return (k.ctrl || k.meta) && (k.key == "r" || k.key == "R");
  }));
  platform().page.suppressContextMenu();
  // 4. A refused client version, signed in or not.
  life().own(s.bus.on([this](const Json& e) {
    if (json::field(e, "type") != "client.tooOld") return;
    const Json& m = json::field(e, "minimum");
    // A minimum that is missing or not a string is passed on as no value, and the refusal still
    // counts.
    updates_->tooOld(m.is_string() ? std::optional<std::string>(m.get<std::string>()) : std::nullopt);
  }));
  // 5. Silent sign-in, once the stored token is in memory.
  life().await(
      s.session.load(),
      [this](Unit) {
        // The answer to this first me() is dropped; it only shows whether the stored sign-in
        // works. loadSession() then asks again and fills the state.
        life().await(services().api.me(), [this](Json) { life().await(loadSession(), [](Unit) {}, [](ApiError) {}); },
                     [](ApiError) {});  // ignored: a failed silent sign-in, or its load, leaves the sign-in screen
      },
      [](Unit) {});
}

void AppRoot::onUnmount() {
  // The checks cover a root that is unmounted before init() has run.
  if (updates_) updates_->stop();
  if (attention_) attention_->stopFlash();
  signedIn_.end();
  // The bus is connected only while a player is set, so without one there is nothing to close.
  if (state_.player) services().bus.disconnect();
}

// The future is rejected only when me() fails. Later steps swallow their own errors and go on, so
// a missing history or lineup does not block signing in.
Future<Unit, ApiError> AppRoot::loadSession(bool resync) {
  Promise<Unit, ApiError> done;
  session::Services& s = services();
  life().await(
      s.api.me(),
      [this, done, resync](Json me) {
        const int64_t now = platform().clock.nowMs();
        SelfPlayer player = toSelfPlayer(me, now);
        // Read before the player is moved away on the next line.
        state_.cooldownUntil = player.cooldownUntil;
        // Comes before the party and queue are filled in: for a different account it first clears
        // what the previous user left behind.
        setPlayer(std::move(player));
        setParty(json::field(me, "party"), PartySource::SessionLoad);
        const Json& queued = json::field(me, "queued");
        state_.queue = queued.is_object() ? session::queuedFrom(queued, now) : session::QueueState{};
        // The main frame can show from here on, while the remaining steps are still loading.
        update();
        // The steps are written last to first, because each closure captures the one that follows
        // it. They run as resumeMatch, invites, history, lineup, finish.
        auto finish = [this, done, resync] {
          // After a reconnect the party chat stays as the user left it; a fresh sign-in starts
          // with it closed.
          if (!resync) state_.partyChatOpen = false;
          update();
          done.resolve({});
        };
        // Invites, history, pending lineup: each waits for the one before; failures are ignored.
        auto lineup = [this, finish] {
          life().await(
              services().api.scrims(),
              [this, finish](Json board) {
                applyLineup(board);
                finish();
              },
              [finish](ApiError) { finish(); });
        };
        auto history = [this, lineup] {
          life().await(
              services().api.history(25),
              [this, lineup](Json rows) {
                state_.history = toHistoryRows(rows);
                lineup();
              },
              [lineup](ApiError) { lineup(); });
        };
        auto invites = [this, history] {
          life().await(
              services().api.getInvites(),
              [this, history](Json list) {
                std::vector<session::PartyInvite> invites;
                if (list.is_array())
                  for (const auto& j : list)
                    if (auto inv = session::toPartyInvite(j)) invites.push_back(std::move(*inv));
                setInvites(std::move(invites));
                history();
              },
              [history](ApiError) { history(); });
        };
        resumeMatch(invites);
      },
      [done](ApiError e) { done.reject(std::move(e)); });
  return done.future();
}

void AppRoot::openRoom(std::optional<MatchRecord> match) {
  state_.activeMatch = std::move(match);
  // With an active match that is not released, chooseTab() refuses to leave, so the user stays in
  // the room until it reports the release.
  state_.released = false;
  state_.matchShown = true;
  state_.tab = session::Tab::Play;
  state_.viewedPlayer.reset();
  update();
}

void AppRoot::resumeMatch(mv::Function<void()> next) {
  KeyValueStorage& storage = platform().storage;
  auto id = keptMatchId(storage);
  // With no stored id, or with that match already open, there is nothing to fetch. Every branch of
  // this method ends in next(), as the rest of the session load hangs on it.
  if (!id || (state_.activeMatch && state_.activeMatch->id == *id)) {
    next();
    return;
  }
  life().await(
      services().api.getMatch(*id),
      [this, id, next](Json answer) {
        auto record = toMatchRecord(answer);
        // Looked at again because a room may have opened while the request was under way. If it is
        // this same match, neither the room nor the stored id is touched.
        bool current = state_.activeMatch && state_.activeMatch->id == *id;
        if (!current && record && record->id == *id && state_.player && stillPlaying(*record, state_.player->id)) {
          // Back where the match stands, as if just accepted: the room reports the release.
          openRoom(std::move(*record));
        } else if (!current) {
          // Reached when the record cannot be read, has another id, or is no longer being played
          // by this player.
          forgetMatchId(platform().storage);
        }
        next();
      },
      [this, next](ApiError e) {
        // Gone or not ours: forget it; a failed connection keeps it for the next load.
        if (e.status == 403 || e.status == 404) forgetMatchId(platform().storage);
        next();
      });
}

void AppRoot::setPlayer(SelfPlayer player) {
  // lastPlayerId_ outlives a sign-out. If A signs out and B signs in, the ids differ and the state
  // is cleared; if A comes back, it is kept.
  if (lastPlayerId_ && *lastPlayerId_ != player.id) {
    // Another account on this machine: nothing of the previous user's matches stays.
    state_.foundMatch.reset();
    state_.activeMatch.reset();
    state_.released = false;
    state_.matchShown = true;
    state_.viewedPlayer.reset();
    state_.summaryRow.reset();
    state_.summaryMatch.reset();
  }
  lastPlayerId_ = player.id;
  // Must be read before the player is assigned. Only the step from nobody to somebody subscribes
  // and connects; a resync with a player already set just replaces the record.
  bool first = !state_.player;
  state_.player = std::move(player);
  if (first) {
    session::Services& s = services();
    signedIn_.bind(platform().timers);
    // Subscribed before connect(), so the first status events already have a listener.
    signedIn_.own(s.bus.on([this](const Json& e) { onEvent(e); }));
    // Makes the first connection after a sign-in count as new, so onConnection() does not load the
    // session a second time.
    everConnected_ = false;
    s.bus.connect();
  }
  update();
}

void AppRoot::clearPlayer() {
  // Signing out and an expired session both end here; if the player is already gone, nothing
  // happens.
  if (!state_.player) return;
  state_.player.reset();
  // Ends the subscription before the bus is closed, so onEvent() no longer listens when the
  // connection goes down.
  signedIn_.end();
  // This timer belongs to life(), not to signedIn_, so ending the scope does not stop it.
  if (connectionTick_) life().cancel(*connectionTick_);
  connectionTick_.reset();
  services().bus.disconnect();
  update();
}

// Does not redraw; the callers follow it with update(). The source goes along because the party
// comes from the session load, a pushed event or its own request.
void AppRoot::setParty(const Json& party, PartySource source) {
  Party p = toParty(party, source);
  state_.partyId = p.partyId;
  state_.party = std::move(p.members);
}

void AppRoot::notify(std::string text) {
  // The number lets the timer remove exactly its own toast, even if two show the same text.
  uint64_t id = ++toastsShown_;
  state_.toasts.push_back({id, std::move(text)});
  life().after(kToastMs, [this, id] {
    std::erase_if(state_.toasts, [id](const session::Toast& t) { return t.id == id; });
    update();
  });
  update();
}

void AppRoot::setFoundMatch(MatchRecord match) {
  // Compared before the old match is overwritten. The same match arriving twice refreshes the
  // record but sounds the chime only once.
  bool isNew = !state_.foundMatch || state_.foundMatch->id != match.id;
  state_.queue = {};
  state_.foundMatch = std::move(match);
  if (isNew) {
    session::matchChime(platform().page);
    attention_->request();
  }
  update();
}

void AppRoot::setInvites(std::vector<session::PartyInvite> invites) {
  state_.invites = std::move(invites);
  watchInvites();
  update();
}

// Keeps a one-second timer running exactly while there are invites. It is called after each change
// of the list and at the end of each tick, so the timer stops itself once the last invite has run
// out.
void AppRoot::watchInvites() {
  if (state_.invites.empty()) {
    if (inviteWatch_) life().cancel(*inviteWatch_);
    inviteWatch_.reset();
    return;
  }
  // One timer serves the whole list, so another invite does not start a second.
  if (inviteWatch_) return;
  inviteWatch_ = life().every(1000, [this] {
    const int64_t now = platform().clock.nowMs();
    size_t before = state_.invites.size();
    // An invite without an expiry time stays until it is answered. One that expires at 5000 is
    // dropped by the first tick at 5000 or later.
    std::erase_if(state_.invites, [now](const session::PartyInvite& i) { return i.expiresAt && *i.expiresAt <= now; });
    if (state_.invites.size() != before) update();
    watchInvites();
  });
}

// Only sets the state; the session load and reloadPendingLineup() redraw afterwards.
void AppRoot::applyLineup(const Json& board) {
  state_.pendingLineup = toPendingLineup(board);
}

void AppRoot::reloadPendingLineup() {
  // Waits on signedIn_, which clearPlayer() ends, because the answer matters only to the player
  // who is signed in now.
  signedIn_.await(
      services().api.scrims(),
      [this](Json board) {
        applyLineup(board);
        update();
      },
      [](ApiError) {});  // ignored: the pending lineup stays as it was, silently
}

void AppRoot::reloadHistory() {
  signedIn_.await(
      services().api.history(25),
      [this](Json rows) {
        state_.history = toHistoryRows(rows);
        update();
      },
      [](ApiError) {});  // ignored: the history stays as it was, silently
}

void AppRoot::refreshPlayer() {
  life().await(
      services().api.me(),
      [this](Json me) {
        // This request is not tied to signedIn_, so the player may have signed out before the
        // answer comes. Without this check the answer would sign them back in on screen.
        if (!state_.player || !state_.player->live) return;
        state_.player = toSelfPlayer(me, platform().clock.nowMs());
        update();
      },
      [](ApiError) {});  // ignored: the player stays as they were, silently
}

void AppRoot::onEvent(const Json& e) {
  const Json& type = json::field(e, "type");
  // Events without a string type are dropped, and types not named below fall through without
  // effect.
  if (!type.is_string()) return;
  const std::string t = type.get<std::string>();
  const int64_t now = platform().clock.nowMs();
  if (t == "match.found") {
    auto record = toMatchRecord(json::field(e, "match"));
    if (!record) {
      notify(localize("Match found, but its details could not be loaded"));
      return;
    }
    setFoundMatch(std::move(*record));
  } else if (t == "queue.counts") {
    // A count that is missing or not a number is read as 0.
    auto n = [&](const char* k) { return json::field(e, k).is_number() ? json::field(e, k).get<int64_t>() : 0; };
    state_.counts = session::Counts{n("online"), n("inQueue"), n("inMatch")};
    update();
  } else if (t == "queue.joined") {
    state_.queue = session::queuedFrom(e, now);
    update();
  } else if (t == "queue.left") {
    state_.queue = {};
    if (json::field(e, "reason") == "CONNECTION_LOST") notify(localize("Connection dropped — you left the queue"));
    update();
  } else if (t == "match.cancelled") {
    state_.foundMatch.reset();
    state_.queue = {};
    const Json& atFault = json::field(e, "atFault");
    // Only an explicit true puts the blame on this player. A missing or odd value is read as
    // another player's fault and leads to no cooldown here.
    if (!(atFault.is_boolean() && atFault.get<bool>())) {
      notify(localize("A player didn't accept — the match was cancelled"));
      return;
    }
    const Json& cs = json::field(e, "cooldownSeconds");
    int64_t s = cs.is_number() ? cs.get<int64_t>() : 0;
    if (s > 0) {
      // The event gives seconds and the clock milliseconds: 90 seconds locks the queue until now +
      // 90000.
      state_.cooldownUntil = now + s * 1000;
      notify(localize("You left a match short — queue locked for {left}", {{"left", formatClock(s)}}));
    } else {
      notify(localize("You left a match short"));
    }
  } else if (t == "match.resolved") {
    // The new tier is named only when both values are strings and differ; otherwise the message is
    // the plain one.
    const Json& before = json::field(e, "tierBefore");
    const Json& after = json::field(e, "tierAfter");
    if (before.is_string() && after.is_string() && before != after)
      notify(localize("Match complete · now {tier}", {{"tier", after.get<std::string>()}}));
    else
      notify(localize("Match complete"));
    refreshPlayer();
  } else if (t == "party.invite.received") {
    auto inv = session::toPartyInvite(json::field(e, "invite"));
    if (!inv) return;
    // The same invite may already be in the list, from the session load or an earlier event, and
    // is not added twice.
    bool listed = std::any_of(state_.invites.begin(), state_.invites.end(),
                              [&](const session::PartyInvite& i) { return i.inviteId == inv->inviteId; });
    if (listed) return;
    auto next = state_.invites;
    next.push_back(std::move(*inv));
    setInvites(std::move(next));
  } else if (t == "party.updated") {
    setParty(json::field(e, "party"), PartySource::PartyUpdated);
    update();
  } else if (t == "party.invite.declined") {
    const Json& id = json::field(e, "inviteId");
    auto next = state_.invites;
    // The id is compared as JSON, so one that is missing or not a string matches no invite and the
    // list stays as it is.
    std::erase_if(next, [&](const session::PartyInvite& i) { return id == i.inviteId; });
    setInvites(std::move(next));
  } else if (t == "scrim.lineup.required") {
    reloadPendingLineup();
  } else if (t == "scrim.lineup.expired") {
    state_.pendingLineup.reset();
    notify(localize("The scrim was dropped — nobody confirmed a lineup"));
  } else if (t == "notification") {
    const Json& text = json::field(e, "text");
    if (text.is_string()) notify(text.get<std::string>());
  } else if (t == "auth.expired") {
    // The toast outlives the sign-out, since toasts are kept in the state and timed by life(),
    // neither of which clearPlayer() touches.
    notify(localize("Session expired — sign in again"));
    clearPlayer();
  } else if (t == "connection.status") {
    const Json& status = json::field(e, "status");
    if (status.is_string()) onConnection(status.get<std::string>());
  }
}

// Any status other than "connected" starts the countdown timer once, and repeated ones leave it
// running. Connecting again stops it.
void AppRoot::onConnection(const std::string& status) {
  if (status == "connected") {
    if (connectionTick_) life().cancel(*connectionTick_);
    connectionTick_.reset();
    // The party may have changed while the socket was down.
    signedIn_.await(
        services().api.getParty(),
        [this](Json party) {
          setParty(party, PartySource::GetParty);
          update();
        },
        [](ApiError) {});  // ignored: the party stays as it was, silently
    // After a drop, reload what a missed event could have changed.
    if (everConnected_) signedIn_.await(loadSession(true), [](Unit) {}, [](ApiError) {});  // ignored: each step of the load ignores its own failure
    // Set after the check above, so the first connection skips the reload, the session having just
    // been loaded, and later ones do it.
    everConnected_ = true;
  } else if (!connectionTick_) {
    // The top bar counts down to the next attempt.
    connectionTick_ = life().every(1000, [this] { update(); });
  }
  update();
}

void AppRoot::openPastMatch(const HistoryRow& row) {
  life().await(
      services().api.getMatch(row.id),
      [this, row](Json answer) {
        auto record = toMatchRecord(answer);
        if (!record) {
          notify(localize("Couldn't load that match"));
          return;
        }
        // The row and the full record are set together, and only once the record could be read, so
        // a summary does not open half filled.
        state_.summaryRow = row;
        state_.summaryMatch = std::move(record);
        update();
      },
      [this](ApiError e) { notify(errorText(e, localize("Couldn't load that match"))); });
}

void AppRoot::chooseTab(session::Tab tab) {
  // While a match is active and not released, the request is ignored without a message. This also
  // holds for setInGameName, which comes through here.
  if (state_.activeMatch && !state_.released) return;
  state_.matchShown = false;
  state_.tab = tab;
  state_.viewedPlayer.reset();
  update();
}

void AppRoot::signOut() {
  session::Services& s = services();
  // The service forgets the session and this machine forgets the token, so the next start
  // does not sign the user back in.
  s.api.request("/auth/logout", {"POST", std::nullopt, true}).then([](Json) {}, [](ApiError) {});  // ignored: signing out goes on whether the service heard it or not
  // The stored token is cleared after the logout request has been handed to the api, and without
  // waiting for its answer.
  s.session.write(std::nullopt);
  clearPlayer();
}

void AppRoot::joinInvite(const session::PartyInvite& invite) {
  // Copied because the reference may point into the invite list, which can change before the
  // answer arrives.
  std::string id = invite.inviteId, from = invite.fromName;
  life().await(
      services().api.acceptInvite(id),
      [this, from](Json) {
        // Joining one party clears the other invites too, which also stops their timer.
        setInvites({});
        notify(localize("Joined {fromName}'s party", {{"fromName", from}}));
      },
      [this, id](ApiError e) {
        auto next = state_.invites;
        // A failed join removes just this invite, so the others can still be answered.
        std::erase_if(next, [&](const session::PartyInvite& i) { return i.inviteId == id; });
        setInvites(std::move(next));
        notify(errorText(e, localize("That invite is no longer valid")));
      });
}

void AppRoot::declineInvite(const session::PartyInvite& invite) {
  // Copied first, because setInvites() below replaces the list that the reference may point into.
  std::string id = invite.inviteId;
  auto next = state_.invites;
  std::erase_if(next, [&](const session::PartyInvite& i) { return i.inviteId == id; });
  setInvites(std::move(next));
  // The invite is gone from the list already; a failed decline is silent.
  services().api.declineInvite(id).then([](Json) {}, [](ApiError) {});  // ignored: the invite is already gone from the list; the outcome does not matter
}

Node AppRoot::render() {
  // Must come before screen(), which reads the update checker's state.
  init();
  // Toasts float over whichever screen shows: "Session expired" lands on the sign-in screen.
  return div().cls("mv-app-frame")(screen(), toastStack(state_.toasts));
}

Node AppRoot::screen() {
  session::Services& s = services();
  const GameConfig& config = s.config.get();
  // The order of the checks is the order of precedence: the web gate, the update gate, sign-in,
  // then the main frame. A refused version therefore covers the screen even in the middle of a
  // session.
  if (!webConfirmed_)
    return comp<WebModeGate>({[this] {
      webConfirmed_ = true;
      update();
    }});
  if (updates_->state().phase != UpdatePhase::Clear)
    return comp<UpdateGate>({updates_->state(), [this] { updates_->retry(); }});
  if (!state_.player)
    return comp<SignInScreen>({config.appName, config.gameName, [this] { return loadSession(); }});
  // Whole seconds until the next attempt, rounded up: 2001 ms shows 3 and 2000 ms shows 2. A time
  // already past shows 0, and with no attempt planned the value stays empty.
  std::optional<int64_t> reconnectIn;
  if (auto at = s.bus.nextAttemptAt())
    reconnectIn = std::max<int64_t>(0, (*at - platform().clock.nowMs() + 999) / 1000);
  return mainFrame({state_, actions_, config, s.bus.status(), reconnectIn});
}

}  // namespace mv::app
