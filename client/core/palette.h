#pragma once
// The colour roles and font stacks every screen is drawn with.
namespace mv::palette {

inline constexpr const char* bg = "#0D1014";
inline constexpr const char* panel = "#151A21";
inline constexpr const char* raised = "#1C232C";
inline constexpr const char* line = "#29323D";
inline constexpr const char* line2 = "#343E4B";
inline constexpr const char* text = "#E4E7EB";
inline constexpr const char* muted = "#7C8794";
inline constexpr const char* dim = "#4E5966";
inline constexpr const char* accent = "#2FC8BF";
inline constexpr const char* accentDim = "rgba(47,200,191,0.14)";
inline constexpr const char* accentFaint = "rgba(47,200,191,0.10)";  // the searching queue card's sweep
inline constexpr const char* captain = "#F2A93B";
inline constexpr const char* captainDim = "rgba(242,169,59,0.14)";
inline constexpr const char* danger = "#E05A4E";
inline constexpr const char* dangerDim = "rgba(224,90,78,0.14)";
inline constexpr const char* ok = "#5DBE7B";
// What players wrote themselves (team notes, report reasons): lighter than muted, softer than text.
inline constexpr const char* playerText = "#C3CAD4";

// Text on filled surfaces.
inline constexpr const char* onAccent = "#07110F";
inline constexpr const char* onCaptain = "#160E00";

}  // namespace mv::palette

namespace mv::fonts {

inline constexpr const char* display =
    "Bahnschrift, 'Segoe UI Variable Display', 'Segoe UI', Inter, system-ui, sans-serif";
inline constexpr const char* body = "'Segoe UI Variable Text', 'Segoe UI', Inter, system-ui, sans-serif";
inline constexpr const char* mono = "'Cascadia Mono', Consolas, ui-monospace, 'SF Mono', Menlo, monospace";

}  // namespace mv::fonts

namespace mv::palette {

// Every role and font stack above under its name in the style sheets, which read them as custom
// properties (var(--mv-accent), var(--mv-font-mono)): the values have this one source.
struct StyleProperty {
  const char* name;
  const char* value;
};
inline constexpr StyleProperty styleProperties[] = {
    {"bg", bg},
    {"panel", panel},
    {"raised", raised},
    {"line", line},
    {"line2", line2},
    {"text", text},
    {"muted", muted},
    {"dim", dim},
    {"accent", accent},
    {"accent-dim", accentDim},
    {"accent-faint", accentFaint},
    {"captain", captain},
    {"captain-dim", captainDim},
    {"danger", danger},
    {"danger-dim", dangerDim},
    {"ok", ok},
    {"player-text", playerText},
    {"on-accent", onAccent},
    {"on-captain", onCaptain},
    {"font-display", fonts::display},
    {"font-body", fonts::body},
    {"font-mono", fonts::mono},
};

}  // namespace mv::palette
