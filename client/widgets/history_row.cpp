/*
 * Turns one history record into a keyed row of spans: the record supplies the texts and result
 * colours, the look supplies the layout classes.
 */
#include "widgets/history_row.h"

#include "core/strings.h"
#include "core/text.h"
#include "widgets/widgets.h"

namespace mv::widgets {

using namespace ui;

Node historyRow(const HistoryRowView& v) {
  const HistoryRow& row = v.row;
  const HistoryRowLook& look = v.look;
  // Any result other than "win" or "loss" gets the muted colour and a dash.
  const char* resultColour = row.result == "win" ? "mv-history-win" : row.result == "loss" ? "mv-history-loss" : "mv-muted";
  const std::string letter = row.result == "win" ? "W" : row.result == "loss" ? "L" : "—";
  Node type = look.type.empty() ? Tag(row.type) : span().cls(look.type)(Tag(row.type));
  // A button needs both an openable record and a handler; otherwise the row is a plain div that
  // takes no click.
  Node line = row.openable && v.open ? button().type("button").cls(look.row + " row-hover").onClick(v.open)
                                     : div().cls(look.row);
  return std::move(line).key(row.id)(
      std::move(type), span(toUpperAscii(row.region)).cls(look.region).cls("mv-muted"),
      span(row.ts ? formatAgo(*row.ts, v.nowMs) : std::string("—")).cls(look.age),
      span(localize(row.state)).cls(look.state).cls(row.state == "in dispute" ? "mv-history-dispute" : "mv-muted"),
      span(letter).cls(look.result).cls(resultColour));
}

}  // namespace mv::widgets
