#include "ui/testing/client_screen.h"

#include <stdexcept>

namespace ui::testing {

ClientScreen::ClientScreen(bool desktop, std::string baseUrl)
    : Screen(desktop),
      session(platform),
      bus(platform, baseUrl, session, [] { return 0.5; }),
      api(fakes.http, baseUrl, session, bus) {
  provide(session);
  provide(bus);
  provide(api);
}

// The tree goes first: its components still hold the bus and the client while they unmount.
ClientScreen::~ClientScreen() { unmount(); }

mv::fake::ScriptedSockets::Socket& ClientScreen::connectBus() {
  if (bus.status() == "connected") return fakes.sockets.last();
  if (bus.status() != "connecting") bus.connect();  // a component may have started it already
  if (fakes.sockets.count() == 0) throw std::logic_error("the bus opened no socket");
  fakes.sockets.last().open();
  return fakes.sockets.last();
}

void ClientScreen::push(const mv::Json& event) { connectBus().message(event.dump()); }

void ClientScreen::respond(int status, const mv::Json& body) { fakes.http.respond(status, body.dump()); }

}  // namespace ui::testing
