#pragma once
// The base widgets every screen is built from. Each is a function that returns a node, so a
// screen writes Panel({}, children) or Button({.label = "Queue", .onClick = …}) like any element;
// only the avatar keeps state and is a component (avatar.h). The looks that inline styles
// cannot express (hover, focus, disabled) are classes of the global stylesheet.
#include <optional>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/palette.h"
#include "core/play_records.h"
#include "core/records.h"
#include "platform/function.h"
#include "ui/component.h"
#include "ui/node.h"
#include "widgets/symbol.h"

namespace mv::widgets {

// A small upper-case label above a block.
ui::Node Eyebrow(std::string text, const char* color = palette::muted) noexcept;
// A heading in the display face.
ui::Node DisplayTitle(std::string text, double size = 22) noexcept;

struct PanelOpts {
  double padding = 16;
  // List panels: padding 0 and a header strip (see PanelHeader).
  bool list = false;
  bool fill = false;  // grows to fill a column
};
ui::Node panelBox(PanelOpts opts) noexcept;
// Children are anything an element takes: nodes, texts, lists, optional nodes.
template <class... C>
ui::Node Panel(PanelOpts opts, C&&... children) {
  return panelBox(opts)(std::forward<C>(children)...);
}
// The header strip of a list panel: a line border beneath it.
ui::Node panelHeaderBox() noexcept;
template <class... C>
ui::Node PanelHeader(C&&... children) {
  return panelHeaderBox()(std::forward<C>(children)...);
}

enum class ButtonKind { Ghost, Primary, Danger, Quiet };
enum class ButtonSize { Md, Sm };
struct ButtonOpts {
  std::string label;
  std::optional<Symbol> icon;
  ButtonKind kind = ButtonKind::Ghost;
  ButtonSize size = ButtonSize::Md;
  bool disabled = false;
  // Shown on hover; also the accessible name of an icon-only button.
  std::string tooltip;
  bool fullWidth = false;
  mv::Function<void()> onClick;
};
ui::Node Button(ButtonOpts opts) noexcept;

// A mono upper-case tag; with a background the border is invisible.
ui::Node Tag(std::string text, const char* color = palette::muted, const char* background = nullptr) noexcept;
ui::Node StatusDot(const char* color = palette::accent, bool pulse = false) noexcept;
ui::Node TierBadge(const std::optional<std::string>& tier, double size = 12) noexcept;
ui::Node RankOrPlacements(const std::optional<std::string>& tier, std::optional<int64_t> placementsRemaining,
                          double size = 12);

// What the name and avatar widgets need of any player record.
struct PlayerLook {
  std::string id;
  std::optional<std::string> name;  // displayName
  std::optional<std::string> avatarUrl;
  std::string avatarColor;
  bool isGameMaster = false;
  bool operator==(const PlayerLook&) const = default;
};
PlayerLook lookOf(const SelfPlayer& p);
PlayerLook lookOf(const PartyMember& p);
PlayerLook lookOf(const RosterPlayer& p);
PlayerLook lookOf(const ChatMessage& sender);

struct PlayerNameOpts {
  std::optional<std::string> fallback;
  std::optional<bool> gameMaster;  // given: decides; else the player's own flag
  std::string suffix;
  double size = 13;
  int weight = 400;
};
ui::Node PlayerName(const PlayerLook& player, PlayerNameOpts opts = {});

// One toggle per configured region. Multiple mode reports the list without or with the id
// appended; single mode reports the id.
ui::Node RegionPicker(const std::vector<Region>& regions, const std::vector<std::string>& value,
                      mv::Function<void(std::vector<std::string>)> onChange);
ui::Node RegionPickerSingle(const std::vector<Region>& regions, const std::string& value,
                            mv::Function<void(std::string)> onChange);

// A panel for a situation with nothing to show.
ui::Node EmptyState(std::string eyebrow, std::string title, std::string body) noexcept;
// A button that stays pressed or not (aria-pressed), with the class given and " mv-on" while
// pressed; its content and click are the caller's: Toggle("mv-chip", on).onClick(f)(label).
ui::Node Toggle(std::string cls, bool pressed) noexcept;

// The small "Loading…" line for a part of a screen that is still loading, where LoadingPanel's
// whole panel would be too much.
ui::Node LoadingLine(std::string cls = "mv-loading") noexcept;

// "Loading…" in a panel, until a list's first load has ended.
ui::Node LoadingPanel() noexcept;
// The one centred dim line of an empty list.
ui::Node EmptyLine(std::string text) noexcept;

// Layout in place of inline flex strings: a spacer that takes a row's free room, and the classes
// `mv-row` (a centred row, 8px apart) and `mv-col` (a column, 4px apart) with `mv-grow` for a
// part that takes the free room and may shrink; an area adds its own class where a gap differs.
ui::Node Spacer() noexcept;

// The text-input look; the caller adds value, handlers and its label.
ui::Node TextInput();
ui::Node TextArea();

// The application mark: an accent square with the PUG symbol.
ui::Node AppMark(double size, double radius, double symbolSize);

// Stacking order of everything that floats above the screens.
namespace layer {
inline constexpr int accept = 50;
inline constexpr int partyChat = 55;
inline constexpr int toasts = 60;
inline constexpr int inviteCards = 65;
inline constexpr int dialog = 70;  // match summary, report, team page, invite dialog
inline constexpr int lineup = 72;
inline constexpr int scrimNotice = 74;
inline constexpr int namePrompt = 76;
}  // namespace layer

struct OverlayOpts {
  int layer = layer::dialog;
  // Dialogs that may simply be dismissed: a click outside or Escape calls it. None: the dialog
  // needs an answer and ignores both.
  mv::Function<void()> onClose;
  // The dialog's accessible name.
  std::string label;
  double width = 460;
};
// A layer over the whole window that centres a dialog; the dialog's contents are the children.
ui::Node Overlay(OverlayOpts opts, ui::Node dialogContents);
template <class... C>
  requires(sizeof...(C) != 1)
ui::Node Overlay(OverlayOpts opts, C&&... children) {
  return Overlay(std::move(opts), ui::div().style("display", "contents")(std::forward<C>(children)...));
}

}  // namespace mv::widgets
