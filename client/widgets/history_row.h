#pragma once
// One row of a match history, as the queue panel's recent matches and a profile's history
// both show it: the type as a tag, the region upper-cased, the age, the state and the result.
// An openable row is a button handed to open; the look (the row's and its parts' classes) is
// the showing area's.
//
//   historyRow({.row = row, .nowMs = now, .open = [row] { openPastMatch(row); }, .look = kLook})
#include <cstdint>
#include <string>

#include "core/records.h"
#include "platform/function.h"
#include "ui/node.h"

namespace mv::widgets {

struct HistoryRowLook {
  std::string row;
  std::string type;  // the tag's cell; empty: the tag is the cell
  std::string region, age, state, result;
};

struct HistoryRowView {
  const HistoryRow& row;
  int64_t nowMs = 0;
  mv::Function<void()> open;
  const HistoryRowLook& look;
};

ui::Node historyRow(const HistoryRowView& view);

}  // namespace mv::widgets
