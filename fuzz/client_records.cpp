// The client's records built from the service's JSON (me, party, match, history, players):
// building one never throws, whatever shape the answer has.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/json_read.h"
#include "core/records.h"

#include "client_stack.hpp"

using mv::Json;

namespace {

// Takes a JSON value of any shape: the whole input first, then each element when the input is an
// array. The id and address steps run only where the field reads as text.
void player(const Json& p) {
  mv::displayName(p);
  mv::secondaryName(p);
  if (auto id = mv::json::text(p, "id")) mv::avatarColorOf(*id);
  if (auto url = mv::json::text(p, "avatarUrl")) {
    mv::avatarImageUrl(*url, 40);
    mv::avatarImageUrl(*url, 1e9);
  }
  mv::winRate(mv::json::integer(p, "wins"), mv::json::integer(p, "losses"));
}

}  // namespace

int fuzzClientInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  mv::parseDateTime(text);
  // There is no early return for text that is not JSON, so the builders below run on that result
  // too.
  const Json j = mv::json::parseOrNull(text);
  j.dump();

  auto self = mv::toSelfPlayer(j, 1'800'000'000'000);
  mv::displayName(self);
  mv::winRate(self.wins, self.losses);
  player(j);
  // Without a "party" field the whole input is read as the party, so both {"party": {...}} and a
  // bare party object reach toParty, once per source.
  for (auto source : {mv::PartySource::SessionLoad, mv::PartySource::PartyUpdated, mv::PartySource::GetParty})
    for (const auto& m : mv::toParty(mv::json::field(j, "party").is_null() ? j : mv::json::field(j, "party"), source).members) {
      mv::displayName(m);
      mv::secondaryName(m);
    }
  const Json& matchJson = mv::json::field(j, "match").is_null() ? j : mv::json::field(j, "match");
  if (auto match = mv::toMatchRecord(matchJson))
    for (const auto* team : {&match->team1, &match->team2})
      for (const auto& m : *team) {
        mv::displayName(m);
        mv::secondaryName(m);
        mv::avatarColorOf(m.userId);
      }
  // Building the rows is what is exercised here; their contents are not checked.
  for (const auto& row : mv::toHistoryRows(j)) (void)row;
  if (j.is_array())
    for (const auto& item : j) player(item);
  return 0;
}
