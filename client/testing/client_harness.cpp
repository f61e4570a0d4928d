/*
 * Builds the world a screen test runs in and turns the fake ports' raw traffic into values a test
 * can compare. Actions the screen asks of the root end up in the harness's lists or its state,
 * while requests made through the services wait in the fake HTTP port until a test answers them.
 * Pushed events go through the realtime bus, whose socket is opened on first need. Each answer
 * goes to the oldest waiting call, so the order in which a screen sends its calls matters to its
 * test.
 */
#include "testing/client_harness.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace mv::testing {

// The header declares screen before services, so the platform exists when the services are built
// on it. The lambdas capture this and the context takes member addresses, so the harness has to
// stay where it was built.
ClientHarness::ClientHarness(bool desktop) : screen(desktop), services(screen.platform, kBaseUrl) {
  actions.notify = [this](std::string text) { toasts.push_back(std::move(text)); };
  actions.onView = [this](const Json& player) { viewed.push_back(player); };
  actions.openPastMatch = [this](const HistoryRow& row) { opened.push_back(row.id); };
  actions.refreshPlayer = [this] { calls.push_back("refreshPlayer"); };
  actions.chooseTab = [this](session::Tab tab) { calls.push_back("chooseTab " + std::string(session::tabKey(tab))); };
  actions.showMatch = [this] { calls.push_back("showMatch"); };
  actions.signOut = [this] { calls.push_back("signOut"); };
  // The root keeps the queue it is handed; screens read it back from the state.
  actions.setQueue = [this](session::QueueState q) { state.queue = std::move(q); };
  actions.openInviteDialog = [this] { calls.push_back("openInviteDialog"); };
  actions.closeInviteDialog = [this] { calls.push_back("closeInviteDialog"); };
  actions.joinInvite = [this](const session::PartyInvite& i) { calls.push_back("join " + i.inviteId); };
  actions.declineInvite = [this](const session::PartyInvite& i) { calls.push_back("decline " + i.inviteId); };
  actions.onAccepted = [this] { calls.push_back("accepted"); };
  actions.onAcceptFailed = [this] { calls.push_back("acceptFailed"); };
  actions.onLineupDone = [this] { calls.push_back("lineupDone"); };
  actions.onReleased = [this] { calls.push_back("released"); };
  actions.onFinished = [this] { calls.push_back("finished"); };
  actions.closeSummary = [this] { calls.push_back("closeSummary"); };
  actions.onNameSaved = [this] { calls.push_back("nameSaved"); };
  actions.onNameLater = [this] { calls.push_back("nameLater"); };
  actions.setInGameName = [this] { calls.push_back("setInGameName"); };
  // Kept in the state as well as recorded, so a screen reading the state sees the change.
  actions.setPartyChatOpen = [this](bool open) {
    state.partyChatOpen = open;
    calls.push_back(open ? "openChat" : "closeChat");
  };
  // The context holds addresses, so what a test writes to state after construction is what the
  // screen reads.
  context.services = &services;
  context.state = &state;
  context.actions = &actions;
  screen.provide(context);
  // A part below the areas finds the services one by one.
  screen.provide(services.session);
  screen.provide(services.bus);
  screen.provide(services.api);
}

// The tree goes first: its components still hold the services while they unmount.
ClientHarness::~ClientHarness() { screen.unmount(); }

Call ClientHarness::callOf(const HttpRequest& r) const {
  Call c{r.method, r.url, nullptr};
  std::string_view base = kBaseUrl;
  if (c.path.starts_with(base)) c.path.erase(0, base.size());
  if (r.body && !r.body->empty()) c.body = json::parseOrNull(*r.body);
  return c;
}

// Reading call i doesn't choose it for an answer: respond() still takes the oldest.
Call ClientHarness::pending(size_t i) const {
  if (i >= screen.fakes.http.pendingCount())
    throw std::logic_error("no call waits (asked for number " + std::to_string(i) + ")");
  return callOf(screen.fakes.http.pending(i));
}

// Compares the whole path, query included, so "/my/team/note" doesn't count as "/team/note".
std::vector<Call> ClientHarness::sent(const std::string& method, const std::string& path) const {
  std::vector<Call> out;
  for (const auto& r : screen.fakes.http.sent()) {
    Call c = callOf(r);
    if (c.method == method && c.path == path) out.push_back(std::move(c));
  }
  return out;
}

Call ClientHarness::lastSent(const std::string& method, const std::string& path) const {
  auto all = sent(method, path);
  return all.empty() ? Call{} : all.back();
}

void ClientHarness::route(const std::string& method, const std::string& path, const Json& body, int status) {
  screen.fakes.http.route(method, path, status, body.dump());
}

void ClientHarness::respond(int status, const Json& body) {
  screen.fakes.http.respond(status, body.dump());
}

void ClientHarness::fail(int status, const std::string& code, const std::string& message) {
  respond(status, failure(code, message));
}

void ClientHarness::failNetwork(const std::string& message) { screen.fakes.http.fail(message); }

// The count is read again on each round, so calls sent in reaction to an answer are served too and
// need an entry as well. Only the path is looked up, so a GET and a POST to one path get the same
// answer. Entries no call asked for are ignored.
void ClientHarness::serve(const std::map<std::string, std::pair<int, Json>>& answers) {
  while (pendingCount()) {
    Call c = pending();
    auto it = answers.find(c.path);
    // Thrown before answering, so the unlisted call is still waiting afterwards.
    if (it == answers.end()) throw std::logic_error("no answer for " + c.method + " " + c.path);
    respond(it->second.first, it->second.second);
  }
}

Json ClientHarness::failure(const std::string& code, const std::string& message) {
  return {{"error", code}, {"message", message}};
}

// Opens a socket only when the bus isn't connected, so repeated pushes share one.
fake::ScriptedSockets::Socket& ClientHarness::socket() {
  auto& bus = services.bus;
  if (bus.status() == "connected") return screen.fakes.sockets.last();
  if (bus.status() != "connecting") bus.connect();  // a component may have started it already
  if (screen.fakes.sockets.count() == 0) throw std::logic_error("the bus opened no socket");
  screen.fakes.sockets.last().open();
  return screen.fakes.sockets.last();
}

void ClientHarness::push(const Json& event) { socket().message(event.dump()); }

// Reads the latest socket only and never opens one; with no socket the list is empty.
std::vector<Json> ClientHarness::sentMessages() {
  std::vector<Json> out;
  if (screen.fakes.sockets.count() == 0) return out;
  for (const auto& text : screen.fakes.sockets.last().sent) {
    Json j = json::parseOrNull(text);
    // The object check comes first because value() throws on other JSON types. A message without a
    // type is kept.
    if (j.is_object() && j.value("type", "") != "heartbeat") out.push_back(j);
  }
  return out;
}

// Splits the moment into whole seconds, written in UTC, and the milliseconds left, padded to three
// digits: 65007 gives 65 and 7, so "1970-01-01T00:01:05.007Z".
std::string ClientHarness::iso(int64_t ms) {
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
  return out;
}

ui::testing::Element ClientHarness::layerOf(const ui::testing::Element& dialog) {
  // Starts at the parent, so a data-layer on the dialog itself is passed over and the nearest one
  // above wins.
  for (auto* n = dialog.node().parent; n; n = n->parent)
    if (n->hasAttr("data-layer")) return ui::testing::Element(screen, *n);
  throw std::logic_error("the dialog sits on no layer");
}

// Matches the whole text: "join" doesn't count "join i1".
int ClientHarness::count(std::string_view call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace mv::testing
