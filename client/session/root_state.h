#pragma once
// The session's state as the application root keeps it, the actions it hands to screens, and
// the services every screen reaches (through RootContext, which the root provides).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_config.h"
#include "core/records.h"
#include "core/team_records.h"
#include "net/api_client.h"
#include "net/bus.h"
#include "net/session_store.h"
#include "platform/function.h"
#include "platform/json.h"

namespace mv::session {

enum class Tab { Play, Scrims, Teams, Ladder, Bans, Profile, Manage };
std::string_view tabKey(Tab tab);

struct Counts {
  int64_t online = 0, inQueue = 0, inMatch = 0;
  bool operator==(const Counts&) const = default;
};

struct QueueState {
  std::string state = "idle";  // "idle" or "queued"
  int64_t since = 0;           // ms since the epoch, when queued
  std::vector<std::string> regions;
  bool queued() const { return state == "queued"; }
  bool operator==(const QueueState&) const = default;
};
// From "queue.joined" or the queued object of me: joinedAt (date-time text or ms) and regions.
QueueState queuedFrom(const Json& queued, int64_t nowMs);

struct PartyInvite {
  std::string inviteId, fromUserId, fromName;
  std::optional<std::string> fromAvatarUrl, fromTier;
  bool fromIsGameMaster = false;
  std::optional<int64_t> expiresAt;  // ms since the epoch
  bool operator==(const PartyInvite&) const = default;
};
// None without an inviteId.
std::optional<PartyInvite> toPartyInvite(const Json& invite);

struct Toast {
  uint64_t id = 0;  // numbered as shown, so each goes after its own time
  std::string text;
  bool operator==(const Toast&) const = default;
};

struct RootState {
  std::optional<SelfPlayer> player;
  Tab tab = Tab::Play;
  std::optional<Counts> counts;
  std::vector<PartyMember> party;
  std::optional<std::string> partyId;
  QueueState queue;
  std::optional<MatchRecord> foundMatch, activeMatch;
  bool released = false;
  bool matchShown = true;
  std::vector<HistoryRow> history;
  bool partyChatOpen = true;
  std::optional<Json> viewedPlayer;
  // The match summary: a history row, completed with the rosters when they were loaded.
  std::optional<HistoryRow> summaryRow;
  std::optional<MatchRecord> summaryMatch;
  std::vector<Toast> toasts;
  std::vector<PartyInvite> invites;
  int64_t cooldownUntil = 0;
  std::optional<PendingLineup> pendingLineup;
  bool inviteDialogOpen = false;
  bool namePromptPutOff = false;
};

// What the root hands to screens.
struct RootActions {
  mv::Function<void(std::string text)> notify;
  mv::Function<void(const Json& player)> onView;
  mv::Function<void(const HistoryRow& row)> openPastMatch;
  mv::Function<void()> refreshPlayer;
  mv::Function<void(Tab)> chooseTab;
  mv::Function<void()> showMatch;
  mv::Function<void()> signOut;
  mv::Function<void(QueueState)> setQueue;
  mv::Function<void()> openInviteDialog, closeInviteDialog;
  mv::Function<void(const PartyInvite&)> joinInvite, declineInvite;
  mv::Function<void()> onAccepted, onAcceptFailed;  // accept dialog
  mv::Function<void()> onLineupDone;
  mv::Function<void()> onReleased, onFinished;  // match room
  mv::Function<void()> closeSummary;
  mv::Function<void()> onNameSaved, onNameLater;
  mv::Function<void()> setInGameName;  // the queue panel's link to the name editor
  mv::Function<void(bool open)> setPartyChatOpen;
};

// The services of the signed-in client, shared by every screen.
struct Services {
  Services(Platform platform, std::string baseUrl);
  Platform platform;
  SessionStore session;
  RealtimeBus bus;
  ApiClient api;
  CurrentConfig config;
};

// Offered by the root to everything below it: ui::Component::find<RootContext>().
struct RootContext {
  Services* services = nullptr;
  const RootState* state = nullptr;
  RootActions* actions = nullptr;
};

}  // namespace mv::session
