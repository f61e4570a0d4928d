// The service's game configuration laid over the client's defaults: any record gives a
// configuration the tier rules can read, and never throws.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_config.h"
#include "core/json_read.h"

#include "client_stack.hpp"

int fuzzClientInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const mv::Json record = mv::json::parseOrNull(text);
  mv::CurrentConfig current;
  current.applyServiceRecord(record);
  const mv::GameConfig& config = current.get();
  const mv::GameConfig merged = mv::mergeServiceConfig(mv::defaultGameConfig(), record);
  // A non-empty record is laid over the defaults exactly as merged.
  if (record.is_object() && !record.empty() && !(merged == config)) __builtin_trap();
  for (const auto& a : config.tiers) {
    mv::tierColor(a);
    mv::tierIndex(config, a);
    for (const auto& b : config.tiers) mv::tierAbove(config, a, b);
  }
  mv::tierColor(std::nullopt);
  mv::tierColor(text);
  return 0;
}
