/*
 * Fetches the list of bans when the screen opens and again at each press of Refresh, and draws it.
 * load() is the one place that changes the entries and the loaded flag, and it asks for a redraw
 * after each answer; render() only reads them. The flag is never cleared, so the loading panel
 * appears only before the first answer, and a later refresh leaves the old list standing until its
 * own answer comes.
 */
#include "players/bans_screen.h"

#include "core/records.h"
#include "core/text.h"
#include "net/api_error.h"
#include "platform/local_time.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::players {

using namespace ui;
using namespace widgets;

void BansScreen::onMount() { load(); }

void BansScreen::load() {
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  // Ending must come before the new await, or it would drop the call just made.
  call_.end();
  call_.await(
      ctx->services->api.bans(kBansLimit),
      [this](Json answer) {
        entries_ = toBanEntries(answer);
        loaded_ = true;
        update();
      },
      [this, ctx](ApiError e) {
        ctx->actions->notify(errorText(e, localize("Could not load the bans")));
        // A failure counts as loaded with no entries: old bans do not linger, and the panel
        // appears with its Refresh button for another try.
        entries_.clear();
        loaded_ = true;
        update();
      });
}

namespace {

Node banEntry(const BanEntry& entry) {
  const bool active = entry.active;
  std::string name = entry.name.empty() ? localize("a deleted account") : entry.name;
  const std::string& reason = entry.reason;

  std::string meta;
  if (entry.at) meta = localDateTime(*entry.at);
  // The separator goes in only when something stands before it, so an entry with no date gives
  // "24h · Mira" and not " · 24h · Mira".
  auto append = [&meta](const std::string& part) { meta += meta.empty() ? part : " · " + part; };
  if (entry.hours != 0) append(std::to_string(entry.hours) + "h");
  if (entry.byName) append(*entry.byName);

  return div()
      .key(entry.key)
      .cls("mv-players-ban")
      .role("listitem")(
          span().cls(active ? "mv-players-ban-bar mv-players-active" : "mv-players-ban-bar").attr("aria-hidden", "true"),
          div().cls("mv-players-ban-text")(
              div().cls("mv-players-ban-head")(strong(std::move(name)).cls("mv-players-ban-name"),
                                       active ? Tag(localize("Banned"), palette::danger) : Tag(localize("Served"), palette::dim)),
              reason.empty() ? std::optional<Node>() : std::optional<Node>(div(reason).cls("mv-players-ban-reason")),
              div(std::move(meta)).cls("mv-players-ban-meta")));
}

}  // namespace

Node BansScreen::render() {
  if (!loaded_) return LoadingPanel();
  Node body = div().cls("mv-players-bans-body");
  if (entries_.empty()) {
    body = std::move(body)(EmptyLine(localize("Nobody has been banned. Long may it last.")));
  } else {
    std::vector<Node> blocks;
    blocks.reserve(entries_.size());
    for (const BanEntry& entry : entries_) blocks.push_back(banEntry(entry));
    body = std::move(body).role("list")(std::move(blocks));
  }
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Bans")), Spacer(),
                           Button({.icon = Symbol::RefreshCw,
                                   .size = ButtonSize::Sm,
                                   .tooltip = localize("Refresh"),
                                   .onClick = [this] { load(); }})),
               std::move(body))
      .role("region")
      .label(localize("Bans"));
}

}  // namespace mv::players
