// A world on a manual clock that records every pushed event, for the unit tests.
#pragma once

#include <gtest/gtest.h>

#include "world.hpp"

namespace mv::testing {

// One call of the world's push callback, kept in the order the events were sent.
struct Pushed {
  std::string to;
  json ev;
};

class WorldTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so clock exists before world takes its address. The
  // callbacks are set in the body, when events and revoked, declared after world, exist as well.
  explicit WorldTest(Options o = quietOptions()) : clock(1.0, true), world(o, &clock) {
    world.push = [this](const std::string& uid, const json& ev) { events.push_back({uid, ev}); };
    world.revoke = [this](const std::string& uid) { revoked.push_back(uid); };
  }
  static Options quietOptions() {
    Options o;
    o.botMissRate = 0;
    o.botDisputeRate = 0;
    return o;
  }
  // An event without a `type` counts as having an empty one, so it does not match a named type.
  std::vector<json> eventsFor(const std::string& uid, const std::string& type) const {
    std::vector<json> out;
    for (auto& e : events)
      if (e.to == uid && e.ev.value("type", "") == type) out.push_back(e.ev);
    return out;
  }
  // Idle simulated players of a region, for building scenarios by hand.
  std::vector<std::string> idleBots(const std::string& region, std::size_t n) {
    // Looks at ids u1000 to u1399 in rising order and may return fewer than n, so a test should
    // check the size.
    std::vector<std::string> out;
    for (int i = 1000; i < 1400 && out.size() < n; ++i) {
      auto p = world.player("u" + std::to_string(i));
      if (p && p->bot && p->botOnline && p->region == region && p->partyId.empty() && p->teamId.empty() && p->ticketId.empty() &&
          p->matchId.empty() && p->bannedUntil <= world.now())
        out.push_back(p->id);
    }
    return out;
  }
  // Gives 200 when f returns normally. lastError and lastMessage then keep the values of an
  // earlier refusal, and exceptions other than ApiError pass through to the test.
  int code(const std::function<void()>& f) {
    try {
      f();
    } catch (const ApiError& e) {
      lastError = e.code;
      lastMessage = e.what();
      return e.status;
    }
    return 200;
  }
  Clock clock;
  World world;
  std::vector<Pushed> events;
  std::vector<std::string> revoked;
  std::string lastError, lastMessage;
};

}  // namespace mv::testing
