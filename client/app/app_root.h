#pragma once
// The top of the client. ClientCatcher draws the outermost element (class "mv", under which the
// global stylesheet applies) and shows the error screen when drawing fails anywhere below;
// AppRoot owns the session's state, decides which full-window screen shows, loads the session
// and turns pushed events into state changes.
#include <memory>
#include <optional>
#include <string>

#include "app/update_check.h"
#include "platform/function.h"
#include "session/attention.h"
#include "session/root_state.h"
#include "ui/component.h"

namespace mv::app {

class ClientCatcher : public ui::Component {
 public:
  ui::Node render() override;

 protected:
  bool onFailure(std::exception_ptr failure) override;
  // What it draws while nothing has failed: the application root, anew for each generation.
  virtual ui::Node client(session::Services& services, int generation);

 private:
  std::unique_ptr<session::Services> services_;
  std::string failure_;
  bool failed_ = false;
  int generation_ = 0;
};

struct AppRootProps {
  session::Services* services = nullptr;
  bool operator==(const AppRootProps&) const = default;
};

inline constexpr int64_t kToastMs = 3800;

class AppRoot : public ui::Widget<AppRootProps> {
 public:
  AppRoot();
  ui::Node render() override;

  const session::RootState& state() const { return state_; }
  const UpdateCheck& updateCheck() const { return updates_->state(); }
  session::RootActions& actions() { return actions_; }

 protected:
  void onMount() override;
  void onUnmount() override;

 private:
  session::Services& services() const { return *props().services; }
  // The session load: me, party, queue, then invites, history and the pending lineup.
  Future<Unit, ApiError> loadSession(bool resync = false);
  // A kept match the user is still playing becomes the active match again; then next runs.
  // The match room, on the Play tab, with the tabs locked until the room releases them.
  void openRoom(std::optional<MatchRecord> match);
  void resumeMatch(mv::Function<void()> next);
  void setPlayer(SelfPlayer player);
  void clearPlayer();
  void onEvent(const Json& event);
  void onConnection(const std::string& status);
  void notify(std::string text);
  void setFoundMatch(MatchRecord match);
  void setParty(const Json& party, PartySource source);
  void setInvites(std::vector<session::PartyInvite> invites);
  void watchInvites();
  void applyLineup(const Json& scrimBoard);
  void reloadPendingLineup();
  void reloadHistory();
  void refreshPlayer();
  void openPastMatch(const HistoryRow& row);
  void chooseTab(session::Tab tab);
  void signOut();
  void joinInvite(const session::PartyInvite& invite);
  void declineInvite(const session::PartyInvite& invite);
  void makeActions();
  // Made at the first render, when the services are known.
  void init();
  ui::Node screen();

  session::RootState state_;
  session::RootActions actions_;
  session::RootContext context_;
  std::unique_ptr<UpdateChecker> updates_;
  std::unique_ptr<session::Attention> attention_;
  bool webConfirmed_ = false;
  std::optional<std::string> lastPlayerId_;
  ui::Scope signedIn_;  // the bus subscription while a player is signed in
  std::optional<mv::TimerId> inviteWatch_;
  std::optional<mv::TimerId> connectionTick_;
  bool everConnected_ = false;
  uint64_t toastsShown_ = 0;
};

}  // namespace mv::app
