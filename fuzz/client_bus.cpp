// The realtime bus's handling of frames from the service: the input is a run of frames, one a
// line. Every frame either reaches the listeners as an event with a type or is dropped; the
// records the client builds from events read any shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/records.h"
#include "net/bus.h"
#include "platform/fake/fake_platform.h"

#include "client_stack.hpp"

int fuzzClientInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  mv::fake::FakePlatform fakes;
  mv::SessionStore session(fakes.web());
  mv::RealtimeBus bus(fakes.web(), "http://127.0.0.1:8787", session, [] { return 0.5; });
  auto off = bus.on([](const mv::Json& event) {
    auto type = mv::json::text(event, "type");
    if (!type || type->empty()) __builtin_trap();  // only typed events are passed on
    mv::toMatchRecord(mv::json::field(event, "match"));
    mv::toParty(mv::json::field(event, "party"), mv::PartySource::PartyUpdated);
    event.dump();
  });
  bus.connect();
  if (fakes.sockets.count() != 1) __builtin_trap();
  auto& socket = fakes.sockets.last();
  socket.open();
  while (!input.empty()) {
    auto cut = input.find('\n');
    socket.message(std::string(input.substr(0, cut)));
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  }
  fakes.time.advance(mv::RealtimeBus::kHeartbeatMs);
  off();
  bus.disconnect();
  return 0;
}
