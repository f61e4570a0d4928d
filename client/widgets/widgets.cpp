/*
 * Builds the nodes of the base widgets from their options; nothing here keeps state, so a changed
 * look needs a new render by the caller. Larger widgets are put together from smaller ones: the
 * region pickers from Toggle chips, the empty state from a panel, an eyebrow and a title. The
 * lookOf() overloads bring different player records to one PlayerLook, which PlayerName then
 * draws. Overlay joins a backdrop, a click barrier and ui::Layer around the dialog.
 */
#include "widgets/widgets.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "platform/number_text.h"
#include "ui/layer.h"

namespace mv::widgets {

using namespace ui;

Node Eyebrow(std::string content, const char* color) noexcept {
  return div(std::move(content)).cls("mv-eyebrow").style("color", color);
}

Node DisplayTitle(std::string content, double size) noexcept {
  return div(std::move(content)).cls("mv-title").style("font-size", size).role("heading").attr("aria-level", "2");
}

// A list panel ignores the padding option, so its header strip and lines reach the border.
Node panelBox(PanelOpts opts) noexcept {
  return div().cls(opts.fill ? "mv-panel mv-fill" : "mv-panel").style("padding", opts.list ? 0 : opts.padding);
}

Node panelHeaderBox() noexcept { return div().cls("mv-panel-head"); }

Node Button(ButtonOpts o) noexcept {
  // Indexed by the value of ButtonKind, so the order must stay Ghost, Primary, Danger, Quiet, and
  // a new kind needs an entry here.
  static const char* kinds[] = {"mv-ghost", "mv-primary", "mv-danger", "mv-quiet"};
  std::string cls = std::string("mv-btn ") + kinds[static_cast<int>(o.kind)] +
                    (o.size == ButtonSize::Sm ? " mv-sm" : " mv-md") + (o.fullWidth ? " mv-full" : "");
  Node b = button().cls(std::move(cls)).type("button").disabled(o.disabled);
  if (!o.tooltip.empty()) {
    Node titled = std::move(b).title(o.tooltip);
    // An icon-only button is named by its tooltip.
    b = o.label.empty() ? std::move(titled).label(o.tooltip) : std::move(titled);
  }
  if (o.onClick) {
    // The handler checks the flag as well as the element's disabled attribute, so a click that is
    // still delivered does nothing.
    Node clickable = std::move(b).onClick([fn = std::move(o.onClick), disabled = o.disabled] {
      if (!disabled) fn();
    });
    b = std::move(clickable);
  }
  return std::move(b)(o.icon ? std::optional<Node>(symbol(*o.icon, o.size == ButtonSize::Sm ? 13 : 15))
                             : std::nullopt,
                      o.label.empty() ? std::optional<Node>() : std::optional<Node>(span(std::move(o.label))));
}

Node Tag(std::string content, const char* color, const char* background) noexcept {
  Node t = span(std::move(content)).cls("mv-tag").style("color", color);
  // Without a background the tag keeps only its text colour; the filled class comes with a
  // background.
  if (!background) return t;
  return std::move(t).cls("mv-filled").style("background", background);
}

// The dot says its meaning by colour alone and is hidden from assistive technology, so the state
// needs words beside it.
Node StatusDot(const char* color, bool pulse) noexcept {
  return span().cls(pulse ? "mv-dot mv-pulse" : "mv-dot").style("background", color).attr("aria-hidden", "true");
}

Node TierBadge(const std::optional<std::string>& tier, double size) noexcept {
  // An empty tier counts as no tier: both show the dash and take the colour tierColor() gives for
  // none.
  bool has = tier && !tier->empty();
  return span(has ? *tier : std::string("—"))
      .cls("mv-tier")
      .style("font-size", size)
      .style("min-width", size * 1.6)
      .style("color", tierColor(has ? tier : std::nullopt));
}

// A tier wins over any placements left. Without one, 3 placements read "3 to rank", while 0, a
// negative count or no count reads "unranked". The line is set at 0.85 of the size, so 12 becomes
// 10.2.
Node RankOrPlacements(const std::optional<std::string>& tier, std::optional<int64_t> placements, double size) {
  if (tier && !tier->empty()) return TierBadge(tier, size);
  std::string line = placements && *placements > 0 ? std::to_string(*placements) + " to rank" : "unranked";
  return span(std::move(line)).cls("mv-placements").style("font-size", size * 0.85);
}

PlayerLook lookOf(const SelfPlayer& p) {
  return {p.id, displayName(p), p.avatarUrl, p.avatarColor, p.isGameMaster};
}

PlayerLook lookOf(const PartyMember& p) {
  return {p.id, displayName(p), p.avatarUrl, p.avatarColor, p.isGameMaster};
}

// Roster records are known by userId, and their colour is worked out from that id instead of being
// read from the record.
PlayerLook lookOf(const RosterPlayer& p) {
  return {p.userId, displayName(p), p.avatarUrl, avatarColorOf(p.userId), p.isGameMaster};
}

PlayerLook lookOf(const ChatMessage& m) {
  // A line without a sender's id has no colour of its own.
  return {m.userId, displayName(m), m.avatarUrl, m.userId.empty() ? "" : avatarColorOf(m.userId), m.isGameMaster};
}

// Only the name goes through isolated(), so characters in it that turn the writing direction
// cannot move the suffix.
Node PlayerName(const PlayerLook& player, PlayerNameOpts o) {
  // A flag given in the options decides even when it is false, which hides the marker of a game
  // master.
  bool gm = o.gameMaster.value_or(player.isGameMaster);
  // The order is the player's name, the caller's fallback, then "Player". Only an absent name
  // falls back; an empty one is kept.
  std::string name = player.name.value_or(o.fallback.value_or(localize("Player")));
  return span()
      .cls("mv-name")
      .style("font-size", o.size)
      .style("font-weight", o.weight)(
          gm ? std::optional<Node>(span(localize("GM")).cls("mv-gm").style("font-size", o.size * 0.85))
             : std::nullopt,
          // The suffix, a word of its own, stays where it is written, set apart by a space.
          o.suffix.empty() ? span(isolated(name)) : span(isolated(name), " ", o.suffix));
}

namespace {
Node regionChip(const Region& r, bool on, mv::Function<void()> click) {
  return Toggle("mv-chip", on)
      .key(r.id)
      .title(r.name)
      .onClick(std::move(click))(r.label);
}
}  // namespace

Node RegionPicker(const std::vector<Region>& regions, const std::vector<std::string>& value,
                  mv::Function<void(std::vector<std::string>)> onChange) {
  // Every chip's handler holds the same callable: copies of a Function share it.
  return div().cls("mv-regions").role("group")(each(regions, [&](const Region& r) {
    bool on = std::find(value.begin(), value.end(), r.id) != value.end();
    // The handler keeps its own copy of the selection as it was drawn, so the caller must render
    // again with the reported list before the next click can build on it.
    return regionChip(r, on, [change = onChange, value, id = r.id, on] {
      // With {"eu"} selected, a click on "as" reports {"eu", "as"} and a click on "eu" reports an
      // empty list. The order of the other ids is kept.
      std::vector<std::string> next;
      for (const auto& v : value)
        if (v != id) next.push_back(v);
      if (!on) next.push_back(id);
      if (change) change(std::move(next));
    });
  }));
}

Node RegionPickerSingle(const std::vector<Region>& regions, const std::string& value,
                        mv::Function<void(std::string)> onChange) {
  return div().cls("mv-regions").role("group")(each(regions, [&](const Region& r) {
    // A click on the chip already selected reports its id again; single mode has no way to select
    // nothing.
    return regionChip(r, r.id == value, [change = onChange, id = r.id] {
      if (change) change(id);
    });
  }));
}

Node EmptyState(std::string eyebrow, std::string title, std::string body) noexcept {
  return Panel({.fill = true}, div().cls("mv-empty-head")(Eyebrow(std::move(eyebrow)), DisplayTitle(std::move(title), 20)),
               div().cls("mv-empty-body")(p(std::move(body))));
}

Node Toggle(std::string cls, bool pressed) noexcept {
  return button()
      .type("button")
      .cls(pressed ? cls + " mv-on" : cls)
      .attr("aria-pressed", pressed ? "true" : "false");
}

Node LoadingLine(std::string cls) noexcept { return div(localize("Loading…")).cls(std::move(cls)).role("status"); }

Node LoadingPanel() noexcept { return Panel({}, LoadingLine()); }

Node EmptyLine(std::string content) noexcept { return div(std::move(content)).cls("mv-empty-line"); }

Node Spacer() noexcept { return div().cls("mv-spacer"); }

Node TextInput() { return input().cls("mv-input").type("text"); }
Node TextArea() { return textarea().cls("mv-input"); }

Node AppMark(double size, double radius, double symbolSize) {
  return span()
      .cls("mv-mark")
      .style("width", size)
      .style("height", size)
      .style("border-radius", radius)
      .attr("aria-hidden", "true")(symbol(Symbol::Crosshair, symbolSize));
}

// Without onClose the backdrop gets no click handler and the layer is not dismissible, so only the
// dialog's own contents can end it.
Node Overlay(OverlayOpts o, Node dialog) {
  auto close = o.onClose;
  Node layer = div()
                   .cls("mv-overlay")
                   .style("z-index", std::to_string(o.layer))
                   .attr("data-layer", std::to_string(o.layer));
  if (close) {
    // A click on the backdrop, not one that started inside the dialog, dismisses it.
    Node dismissible = std::move(layer).onClick([close] { close(); });
    layer = std::move(dismissible);
  }
  // The layer mechanism moves the focus in, keeps Tab inside, gives it back on close and lets
  // Escape close only the topmost dialog that may be dismissed.
  Node box = comp<ui::Layer>(ui::LayerProps{.label = o.label,
                                            .dismissible = bool(close),
                                            .onDismiss = close,
                                            .cls = "mv-dialog",
                                            .css = "width:" + numberText(o.width, 6) + "px"})(std::move(dialog));
  // Clicks inside the dialog stop here; display: contents keeps the backdrop's centring.
  Node inside = div().cls("mv-contents").on("click", [](Event& e) { e.stopPropagation(); });
  // From the outside in: backdrop, click barrier, focus layer, dialog. The barrier has to lie
  // between the dialog and the backdrop, or a click inside would bubble up and dismiss it.
  return std::move(layer)(std::move(inside)(std::move(box)));
}

}  // namespace mv::widgets
