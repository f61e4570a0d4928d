#include "players/bans_screen.h"

#include "core/json_read.h"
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
  call_.end();
  call_.await(
      ctx->services->api.bans(kBansLimit),
      [this](Json answer) {
        const Json& list = json::field(answer, "bans");
        entries_ = list.is_array() ? list : Json::array();
        loaded_ = true;
        update();
      },
      [this, ctx](ApiError e) {
        ctx->actions->notify(errorText(e, localize("Could not load the bans")));
        entries_ = Json::array();
        loaded_ = true;
        update();
      });
}

namespace {

std::string nonEmpty(const Json& entry, const char* key) {
  auto v = json::text(entry, key);
  return v && !v->empty() ? *v : std::string();
}

Node banEntry(const Json& entry, size_t index) {
  const bool active = json::boolean(entry, "active").value_or(false);
  std::string name = nonEmpty(entry, "inGameName");
  if (name.empty()) name = nonEmpty(entry, "discordName");
  if (name.empty()) name = localize("a deleted account");
  const std::string reason = nonEmpty(entry, "reason");

  std::string meta;
  if (auto at = json::text(entry, "at"))
    if (auto ms = parseDateTime(*at)) meta = localDateTime(*ms);
  auto append = [&meta](const std::string& part) { meta += meta.empty() ? part : " · " + part; };
  if (auto hours = json::integer(entry, "hours"); hours && *hours != 0) append(std::to_string(*hours) + "h");
  if (auto by = json::text(entry, "byName")) append(*by);

  // The service's id when it has one; the position keeps entries without one apart.
  const Json& id = json::field(entry, "id");
  std::string key = id.is_string() ? id.get<std::string>() : id.is_number() ? id.dump() : "#" + std::to_string(index);
  return div()
      .key(std::move(key))
      .cls("mv-ban")
      .role("listitem")(
          span().cls("mv-ban-bar").attr("aria-hidden", std::string("true")).style("background", active ? palette::danger : palette::line2),
          div().cls("mv-ban-text")(
              div().cls("mv-ban-head")(strong(std::move(name)).cls("mv-ban-name"),
                                       active ? Tag(localize("Banned"), palette::danger) : Tag(localize("Served"), palette::dim)),
              reason.empty() ? std::optional<Node>() : std::optional<Node>(div(reason).cls("mv-ban-reason")),
              div(std::move(meta)).cls("mv-ban-meta")));
}

}  // namespace

Node BansScreen::render() {
  if (!loaded_) return LoadingPanel();
  Node body = div().cls("mv-bans-body");
  if (entries_.empty()) {
    body = std::move(body)(EmptyLine(localize("Nobody has been banned. Long may it last.")));
  } else {
    std::vector<Node> blocks;
    blocks.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) blocks.push_back(banEntry(entries_[i], i));
    body = std::move(body).role("list")(std::move(blocks));
  }
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Bans")), div().style("flex", "1"),
                           Button({.icon = Symbol::RefreshCw,
                                   .size = ButtonSize::Sm,
                                   .tooltip = localize("Refresh"),
                                   .onClick = [this] { load(); }})),
               std::move(body))
      .role("region")
      .label(localize("Bans"));
}

}  // namespace mv::players
