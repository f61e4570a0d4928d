#include "widgets/stylesheet.h"

#include "core/palette.h"

namespace mv::widgets {

namespace {

// Teams and scrims: team tags, entries, roster lines, the page's switches and tabs, dialogs.
std::string teamsStyles() {
  using namespace palette;
  const std::string A = accent, T = text, M = muted, D = dim, L = line, L2 = line2, R = raised, PT = playerText;
  const std::string display = fonts::display, mono = fonts::mono;
  return R"(.mv .mv-team-tag { display: inline-flex; align-items: center; justify-content: center; flex: none; padding: 0 5px; white-space: nowrap; border-radius: 5px; background: )" + R + "; border: 1px solid " + L2 + "; font-family: " + mono + "; font-weight: 700; letter-spacing: 0.04em; color: " + T + R"(; }
.mv .mv-teams { display: flex; flex-direction: column; gap: 12px; height: 100%; min-height: 0; }
.mv .mv-switches { display: flex; gap: 6px; }
.mv .mv-switch { background: transparent; border: 1px solid transparent; border-radius: 4px; color: )" + M + R"(; padding: 6px 12px; font-size: 12.5px; font-weight: 600; }
.mv .mv-switch.mv-on { background: )" + R + "; border-color: " + L2 + "; color: " + T + R"(; }
.mv .mv-switch:hover:not(.mv-on) { color: )" + T + R"(; }
.mv .mv-two-col { display: grid; grid-template-columns: minmax(0, 1fr) 300px; gap: 12px; flex: 1; min-height: 0; }
.mv .mv-side { display: flex; flex-direction: column; gap: 12px; min-height: 0; }
.mv .mv-side .mv-panel { display: flex; flex-direction: column; gap: 10px; }
.mv .mv-side-text { color: )" + M + R"(; font-size: 12.5px; line-height: 1.55; margin: 0; }
.mv .mv-scroll { flex: 1; overflow: auto; min-height: 0; }
.mv .mv-team-entry { display: flex; align-items: center; gap: 12px; padding: 10px 14px; border-bottom: 1px solid )" + L + R"(; cursor: pointer; }
.mv .mv-team-entry:hover { background: )" + R + R"(; }
.mv .mv-entry-main { flex: 1; display: flex; align-items: center; gap: 12px; background: transparent; border: none; color: inherit; padding: 0; text-align: left; min-width: 0; }
.mv .mv-entry-name { font-weight: 700; font-size: 13.5px; }
.mv .mv-entry-sub { color: )" + M + "; font-family: " + mono + R"(; font-size: 11px; letter-spacing: 0.04em; }
.mv .mv-entry-btn { min-width: 88px; }
.mv .mv-team-form { display: flex; flex-direction: column; gap: 10px; }
.mv .mv-team-form-actions { display: flex; gap: 8px; }
.mv .mv-team-tag-input { font-family: )" + mono + R"(; letter-spacing: 0.08em; }
.mv .mv-team-page { display: flex; flex-direction: column; gap: 12px; flex: 1; min-height: 0; }
.mv .mv-team-head { display: flex; align-items: flex-start; gap: 14px; }
.mv .mv-head-buttons { display: flex; gap: 6px; align-items: center; flex: none; }
.mv .mv-note-line { display: flex; align-items: center; gap: 8px; font-size: 12.5px; min-height: 30px; }
/* A note may hold a long unbroken run: it wraps anywhere rather than push the buttons out. */
.mv .mv-note-text { overflow-wrap: anywhere; }
.mv .mv-note-btn { flex: none; }
.mv .mv-note-input { flex: 1; max-width: 520px; }
.mv .mv-page-tabs { display: flex; border-bottom: 1px solid )" + L + R"(; }
.mv .mv-page-tab { flex: 1; background: transparent; border: none; border-bottom: 2px solid transparent; color: )" + M + R"(; padding: 11px 0; font-weight: 600; font-size: 12.5px; }
.mv .mv-page-tab.mv-on { color: )" + T + "; border-bottom-color: " + A + R"(; }
.mv .mv-roster-line { display: flex; align-items: center; gap: 10px; padding: 8px 14px; border-bottom: 1px solid )" + L + R"(; }
.mv .mv-member-line { display: flex; align-items: center; gap: 10px; }
.mv .mv-member-button { background: transparent; border: none; color: inherit; padding: 0; text-align: left; border-radius: 4px; }
.mv .mv-member-list > .mv-member-button, .mv .mv-member-list > .mv-member-line { display: flex; width: 100%; padding: 7px 16px; }
.mv .mv-member-button > .mv-member-line { flex: 1; }
.mv .mv-member-list > .mv-member-button:hover { background: )" + R + R"(; }
.mv .mv-member-names { display: flex; flex-direction: column; gap: 1px; min-width: 0; }
.mv .mv-member-name { display: flex; align-items: baseline; }
.mv .mv-you { color: )" + M + R"(; font-weight: 400; white-space: pre; }
.mv .mv-member-second { color: )" + M + "; font-family: " + mono + R"(; font-size: 10.5px; }
.mv .mv-row-buttons { display: flex; gap: 4px; }
.mv .mv-row-btn { width: 26px; height: 26px; padding: 0; }
.mv .mv-application { padding: 10px 14px; border-bottom: 1px solid )" + L + R"(; }
.mv .mv-application-line { display: flex; align-items: center; gap: 10px; }
.mv .mv-application-note { margin: 6px 0 0 38px; color: )" + M + R"(; font-size: 12.5px; white-space: pre-wrap; }
.mv .mv-team-dialog { max-height: 84vh; display: flex; flex-direction: column; overflow: hidden; }
.mv .mv-team-name { font-family: )" + display + R"(; font-weight: 700; font-size: 16px; text-transform: uppercase; }
.mv .mv-team-dialog-body { flex: 1; overflow: auto; min-height: 0; padding: 12px 0; display: flex; flex-direction: column; gap: 10px; }
.mv .mv-team-note-box { margin: 0 16px; background: )" + R + R"(; border-radius: 4px; padding: 10px 12px; color: )" + PT + R"(; white-space: pre-wrap; overflow-wrap: anywhere; font-size: 12.5px; line-height: 1.5; }
.mv .mv-team-error { margin: 0 16px; color: )" + danger + R"(; font-size: 12.5px; }
.mv .mv-team-dialog-foot { padding: 12px 16px; border-top: 1px solid )" + L + R"(; }
.mv .mv-listing { display: flex; align-items: center; gap: 12px; padding: 10px 14px; border-bottom: 1px solid )" + L + R"(; }
.mv .mv-listing-btn { min-width: 92px; }
.mv .mv-requests { display: flex; flex-direction: column; gap: 10px; flex: 1; overflow: auto; min-height: 0; }
.mv .mv-request { display: flex; flex-direction: column; gap: 8px; padding: 10px; background: )" + R + R"(; border-radius: 5px; }
.mv .mv-request-head { display: flex; align-items: center; gap: 8px; }
.mv .mv-request-buttons { display: grid; grid-template-columns: 1fr 1fr; gap: 6px; }
.mv .mv-requests-foot { font-size: 11.5px; color: )" + D + R"(; }
.mv .mv-notice { display: flex; flex-direction: column; gap: 12px; }
.mv .mv-notice-badge { width: 30px; height: 30px; border-radius: 50%; background: )" + dangerDim + "; border: 1px solid " + danger + "; color: " + danger + R"(; display: flex; align-items: center; justify-content: center; }
.mv .mv-notice-text { color: )" + M + R"(; font-size: 13px; line-height: 1.5; margin: 0; }
.mv .mv-lineup { display: flex; flex-direction: column; gap: 12px; }
.mv .mv-lineup-head { display: flex; gap: 16px; align-items: flex-start; }
.mv .mv-countdown { display: flex; flex-direction: column; align-items: flex-end; gap: 2px; }
.mv .mv-countdown-number { font-family: )" + mono + R"(; font-size: 30px; font-weight: 700; line-height: 1; }
.mv .mv-picks { display: flex; flex-direction: column; gap: 6px; max-height: 42vh; overflow: auto; }
.mv .mv-pick { display: flex; align-items: center; gap: 10px; width: 100%; text-align: left; background: transparent; border: 1px solid )" + L + "; border-radius: 5px; padding: 7px 10px; color: " + T + R"(; }
.mv .mv-pick.mv-on { background: )" + accentDim + "; border-color: " + A + R"(; }
.mv .mv-pick:hover:not(:disabled):not(.mv-on) { border-color: )" + L2 + R"(; }
.mv .mv-pick:disabled { cursor: not-allowed; }
.mv .mv-check { width: 16px; height: 16px; flex: none; border-radius: 3px; border: 1px solid )" + L2 + R"(; display: inline-flex; align-items: center; justify-content: center; color: )" + onAccent + R"(; }
.mv .mv-check.mv-on { background: )" + A + "; border-color: " + A + R"(; }
.mv .mv-lineup-foot { color: )" + D + R"(; font-size: 11.5px; line-height: 1.5; margin: 0; }
)";
}

std::string build() {
  using namespace palette;
  const std::string A = accent, T = text, M = muted, D = dim, L = line, L2 = line2, R = raised, P = panel;
  const std::string display = fonts::display, mono = fonts::mono, body = fonts::body;
  std::string css;
  css += R"(@keyframes mvPulse { 0%, 100% { opacity: 1; } 50% { opacity: 0.35; } }
@keyframes mvRise { from { opacity: 0; transform: translateY(6px); } to { opacity: 1; transform: translateY(0); } }
@keyframes mvIn { from { opacity: 0; transform: scale(0.98); } to { opacity: 1; transform: scale(1); } }
@keyframes mvSweep { from { background-position: 0% 0; } to { background-position: 200% 0; } }
@keyframes mvGlow {
  0% { box-shadow: 0 0 0 0 rgba(93,190,123,0.45); }
  50% { box-shadow: 0 0 0 8px rgba(93,190,123,0); }
  100% { box-shadow: 0 0 0 0 rgba(93,190,123,0); }
}
.mv, .mv *, .mv *::before, .mv *::after { box-sizing: border-box; min-width: 0; }
.mv ::-webkit-scrollbar { width: 8px; height: 8px; }
.mv ::-webkit-scrollbar-thumb { background: )" + L + R"(; border-radius: 4px; }
.mv ::-webkit-scrollbar-track { background: transparent; }
.mv button { font: inherit; cursor: pointer; }
.mv button:disabled { cursor: not-allowed; opacity: 0.5; }
.mv button:focus-visible, .mv input:focus-visible, .mv textarea:focus-visible, .mv select:focus-visible, .mv a:focus-visible {
  outline: 2px solid )" + A + R"(; outline-offset: 2px;
}
.mv input, .mv textarea, .mv select { font: inherit; }
.mv .row-hover:hover { background: )" + R + R"(; }
.mv .mv-eyebrow { font-family: )" + mono + R"(; font-size: 10.5px; letter-spacing: 0.14em; text-transform: uppercase; }
.mv .mv-title { font-family: )" + display + R"(; font-weight: 700; letter-spacing: -0.01em; text-transform: uppercase; line-height: 1.05; color: )" + T + R"(; margin: 0; }
.mv .mv-panel { background: )" + P + R"(; border: 1px solid )" + L + R"(; border-radius: 6px; }
.mv .mv-fill { flex: 1; height: 100%; display: flex; flex-direction: column; }
.mv .mv-panel-head { border-bottom: 1px solid )" + L + R"(; padding: 12px 14px; display: flex; align-items: center; gap: 10px; }
.mv .mv-btn { display: inline-flex; align-items: center; justify-content: center; gap: 8px; white-space: nowrap; border: 1px solid; border-radius: 4px; font-weight: 600; transition: background-color 0.12s, border-color 0.12s; }
.mv .mv-md { font-size: 13px; padding: 9px 14px; }
.mv .mv-sm { font-size: 12px; padding: 6px 10px; }
.mv .mv-full { width: 100%; }
.mv .mv-ghost { background: )" + R + "; border-color: " + L2 + "; color: " + T + R"(; }
.mv .mv-ghost:hover:not(:disabled) { border-color: )" + M + R"(; }
.mv .mv-primary { background: )" + A + "; border-color: " + A + "; color: " + onAccent + R"(; }
.mv .mv-primary:hover:not(:disabled) { filter: brightness(1.08); }
.mv .mv-danger { background: )" + dangerDim + "; border-color: " + danger + "; color: " + danger + R"(; }
.mv .mv-danger:hover:not(:disabled) { background: rgba(224,90,78,0.24); }
.mv .mv-quiet { background: transparent; border-color: transparent; color: )" + M + R"(; }
.mv .mv-quiet:hover:not(:disabled) { color: )" + T + R"(; }
.mv .mv-outline { background: transparent; border-color: )" + L2 + R"(; }
.mv .mv-tag { display: inline-block; font-family: )" + mono + R"(; font-size: 10.5px; letter-spacing: 0.08em; text-transform: uppercase; border-radius: 3px; padding: 2px 6px; border: 1px solid )" + L2 + R"(; white-space: nowrap; }
.mv .mv-dot { display: inline-block; width: 7px; height: 7px; border-radius: 50%; flex: none; }
.mv .mv-pulse { animation: mvPulse 1.6s ease-in-out infinite; }
.mv .mv-tier { display: inline-block; font-family: )" + display + R"(; font-weight: 800; letter-spacing: 0.02em; text-align: center; white-space: nowrap; }
.mv .mv-placements { font-family: )" + mono + "; color: " + D + R"(; letter-spacing: 0.04em; white-space: nowrap; }
.mv .mv-name { display: inline-flex; align-items: baseline; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.mv .mv-gm { font-family: )" + display + "; font-weight: 800; letter-spacing: 0.04em; color: " + captain + R"(; margin-right: 5px; }
.mv .mv-regions { display: flex; flex-wrap: wrap; gap: 6px; }
.mv .mv-chip { font-family: )" + mono + R"(; font-size: 11.5px; letter-spacing: 0.1em; padding: 6px 10px; border-radius: 4px; border: 1px solid )" + L2 + "; background: transparent; color: " + M + R"(; }
.mv .mv-chip.mv-on { border-color: )" + A + "; background: " + accentDim + "; color: " + A + R"(; }
.mv .mv-chip:hover:not(:disabled):not(.mv-on) { color: )" + T + R"(; }
.mv .mv-empty-head { display: flex; flex-direction: column; gap: 4px; margin-bottom: 12px; }
.mv .mv-empty-body { flex: 1; display: flex; align-items: center; justify-content: center; }
.mv .mv-empty-body p { max-width: 420px; text-align: center; color: )" + M + R"(; font-size: 13px; line-height: 1.6; margin: 0; }
.mv .mv-loading, .mv .mv-empty-line { text-align: center; color: )" + D + R"(; font-size: 12.5px; padding: 18px; }
.mv .mv-input { background: )" + R + "; border: 1px solid " + L2 + "; border-radius: 4px; padding: 8px 10px; color: " + T + R"(; font-size: 13px; }
.mv .mv-input::placeholder { color: )" + D + R"(; }
.mv .mv-mark { display: inline-flex; align-items: center; justify-content: center; background: )" + A + "; color: " + onAccent + R"(; flex: none; }
.mv .mv-avatar { position: relative; display: inline-flex; align-items: center; justify-content: center; border-radius: 50%; overflow: hidden; flex: none; font-family: )" + display + R"(; font-weight: 700; color: #FFFFFF; line-height: 1; }
.mv .mv-avatar img { width: 100%; height: 100%; object-fit: cover; display: block; }
.mv .mv-overlay { position: fixed; inset: 0; background: rgba(13,16,20,0.86); backdrop-filter: blur(6px); -webkit-backdrop-filter: blur(6px); display: flex; align-items: center; justify-content: center; animation: mvIn 0.2s ease-out; }
.mv .mv-dialog { max-width: 90%; max-height: 92%; overflow: auto; display: flex; flex-direction: column; gap: 10px; }
.mv .mv-rise { animation: mvRise 0.2s ease-out; }
.mv .mv-in { animation: mvIn 0.3s ease-out; }
.mv .mv-tab { width: 58px; height: 54px; border-radius: 6px; border: none; background: transparent; color: )" + M + R"(; display: flex; flex-direction: column; align-items: center; justify-content: center; gap: 5px; position: relative; font-size: 10.5px; font-weight: 600; padding: 0; }
.mv .mv-tab:hover:not(:disabled):not(.mv-on) { color: )" + T + R"(; }
.mv .mv-tab.mv-on { background: )" + R + "; color: " + A + R"(; }
.mv .mv-tab.mv-on::before { content: ""; position: absolute; left: 0; top: 12px; bottom: 12px; width: 2px; background: )" + A + R"(; border-radius: 1px; }
.mv .mv-icon-btn { background: transparent; border: none; padding: 4px; color: )" + D + R"(; display: inline-flex; border-radius: 4px; }
.mv .mv-icon-btn:hover { color: )" + T + R"(; }
.mv a { color: )" + A + R"(; }
.mv .mv-muted { color: )" + M + R"(; }
.mv .mv-gate { width: 100%; height: 100%; background: )" + palette::bg + R"(; display: flex; align-items: center; justify-content: center; }
.mv .mv-gate-card { width: 430px; max-width: 100%; background: )" + P + "; border: 1px solid " + L + R"(; border-radius: 8px; padding: 22px 24px; display: flex; flex-direction: column; gap: 12px; }
.mv .mv-gate-head { display: flex; align-items: center; gap: 10px; }
.mv .mv-gate-title { font-family: )" + display + R"(; font-weight: 700; font-size: 14px; text-transform: uppercase; letter-spacing: 0.02em; margin: 0; }
.mv .mv-gate-text { font-size: 13px; line-height: 1.5; margin: 0; }
.mv .mv-gate-muted { color: )" + M + R"(; margin: 0; }
.mv .mv-gate-error { color: )" + danger + R"(; font-size: 12.5px; margin: 0; }
.mv .mv-gate-actions { display: flex; gap: 8px; }
.mv a.mv-link-btn { text-decoration: none; color: )" + T + R"(; }
.mv .mv-progress { height: 6px; border-radius: 3px; background: )" + R + R"(; overflow: hidden; }
.mv .mv-progress-fill { height: 100%; background: )" + A + R"(; border-radius: 3px; transition: width 160ms linear; }
.mv .mv-progress-text { font-family: )" + mono + "; font-size: 11.5px; color: " + M + R"(; }
.mv .mv-signin { width: 100%; height: 100%; display: flex; align-items: center; justify-content: center; background: radial-gradient(1200px 600px at 50% -10%, rgba(47,200,191,0.08), transparent 60%), )" + palette::bg + R"(; }
.mv .mv-signin-column { width: 380px; display: flex; flex-direction: column; gap: 16px; }
.mv .mv-signin-head { display: flex; align-items: center; gap: 12px; }
.mv .mv-signin-head .mv-eyebrow { margin-top: 4px; }
.mv .mv-signin .mv-panel { display: flex; flex-direction: column; gap: 12px; }
.mv .mv-btn.mv-discord { background: #5865F2; border-color: #5865F2; color: #FFFFFF; }
.mv .mv-btn.mv-discord:hover:not(:disabled) { filter: brightness(1.08); }
.mv .mv-signin-wait { display: flex; flex-direction: column; gap: 10px; }
.mv .mv-signin-wait-box { display: flex; align-items: center; gap: 10px; background: )" + R + R"(; border-radius: 4px; padding: 12px; }
.mv .mv-signin-error { background: )" + dangerDim + "; border: 1px solid " + danger + "; color: " + danger + R"(; font-size: 12.5px; border-radius: 4px; padding: 8px 10px; }
.mv .mv-signin-note { color: )" + D + R"(; font-size: 12px; margin: 0; line-height: 1.5; }
.mv .mv-main { width: 100%; height: 100%; display: flex; flex-direction: column; overflow: hidden; background: )" + palette::bg + R"(; }
.mv .mv-topbar { height: 44px; flex: none; background: )" + P + "; border-bottom: 1px solid " + L + R"(; padding: 0 14px; display: flex; align-items: center; gap: 14px; }
.mv .mv-brand { display: flex; align-items: center; gap: 8px; }
.mv .mv-brand-name { font-family: )" + display + R"(; font-weight: 700; font-size: 14px; text-transform: uppercase; letter-spacing: 0.02em; }
.mv .mv-counter { display: flex; align-items: center; gap: 6px; }
.mv .mv-count { font-family: )" + mono + R"(; font-size: 12.5px; font-weight: 600; }
.mv .mv-count-label { color: )" + M + R"(; font-size: 11.5px; }
.mv .mv-indicator { display: inline-flex; align-items: center; gap: 6px; border-radius: 4px; padding: 4px 10px; font-family: )" + mono + R"(; font-size: 11.5px; border: 1px solid; white-space: pre; }
.mv .mv-queue { background: )" + accentDim + "; border-color: " + A + "; color: " + A + R"(; }
.mv .mv-match { background: )" + captainDim + "; border-color: " + captain + "; color: " + captain + R"(; }
.mv .mv-match.mv-label { background: transparent; border-color: transparent; }
.mv .mv-conn { display: flex; align-items: center; gap: 6px; font-family: )" + mono + R"(; font-size: 11px; }
.mv .mv-me { display: flex; align-items: center; gap: 8px; }
.mv .mv-body { flex: 1; display: flex; min-height: 0; }
.mv .mv-rail { width: 72px; flex: none; background: )" + P + "; border-right: 1px solid " + L + R"(; display: flex; flex-direction: column; align-items: center; padding: 8px 0; }
.mv .mv-tabs { display: flex; flex-direction: column; gap: 4px; flex: 1; }
.mv .mv-rail-foot { text-align: center; display: flex; flex-direction: column; align-items: center; gap: 2px; }
.mv .mv-preview { color: )" + D + R"(; font-size: 9px; }
/* The bottom keeps clear of the floating party chat button (16 + its 34 px + a gap), so it never covers a screen's last controls. */
.mv .mv-content { flex: 1; padding: 16px 16px 60px; overflow: auto; display: flex; flex-direction: column; }
.mv .mv-content-slot { flex: 1; }
.mv .mv-toasts { position: fixed; top: 54px; right: 16px; display: flex; flex-direction: column; gap: 6px; pointer-events: none; align-items: flex-end; }
.mv .mv-toast { display: flex; align-items: center; gap: 8px; background: )" + R + "; border: 1px solid " + L2 + "; border-left: 3px solid " + A + R"(; border-radius: 4px; padding: 8px 12px; font-size: 12.5px; box-shadow: 0 6px 18px rgba(0,0,0,0.35); max-width: 380px; }
.mv .mv-toast svg { color: )" + A + R"(; }
/* Players: ladder, bans, profile */
.mv .mv-ladder-body, .mv .mv-bans-body { flex: 1; min-height: 0; overflow: auto; }
.mv .mv-ladder-count { font-family: )" + mono + "; font-size: 11.5px; color: " + M + R"(; }
.mv .mv-ladder-row { display: grid; grid-template-columns: 48px 1fr 64px 90px 44px; align-items: center; width: 100%; padding: 7px 14px; background: transparent; border: none; border-bottom: 1px solid )" + L + "; color: " + T + R"(; text-align: left; font-size: 13px; font-weight: 400; }
.mv .mv-ladder-pos { font-family: )" + mono + R"(; font-size: 12px; font-weight: 600; }
.mv .mv-ladder-who { display: flex; align-items: center; gap: 10px; }
.mv .mv-ladder-names { display: flex; flex-direction: column; gap: 2px; }
.mv .mv-ladder-name { display: flex; align-items: baseline; }
.mv .mv-ladder-you { color: )" + M + R"(; font-weight: 400; white-space: pre; }
.mv .mv-ladder-second { font-family: )" + mono + "; font-size: 10.5px; color: " + M + R"(; min-height: 13px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.mv .mv-ladder-tier { display: flex; justify-content: center; }
.mv .mv-ladder-record { text-align: right; font-family: )" + mono + "; font-size: 12px; color: " + M + R"(; }
.mv .mv-ladder-rate { text-align: right; font-family: )" + mono + "; font-size: 12px; color: " + D + R"(; }
.mv .mv-ladder-foot { display: flex; align-items: center; justify-content: space-between; padding: 10px 14px; border-top: 1px solid )" + L + R"(; }
.mv .mv-ladder-window { font-family: )" + mono + "; font-size: 11.5px; color: " + M + R"(; }
.mv .mv-ban { display: flex; gap: 12px; padding: 12px 14px; border-bottom: 1px solid )" + L + R"(; }
.mv .mv-ban-bar { width: 6px; border-radius: 3px; flex: none; align-self: stretch; }
.mv .mv-ban-text { display: flex; flex-direction: column; gap: 5px; }
.mv .mv-ban-head { display: flex; align-items: center; gap: 8px; }
.mv .mv-ban-name { font-weight: 700; }
.mv .mv-ban-reason { color: #B4BCC7; font-size: 12.5px; line-height: 1.45; }
.mv .mv-ban-meta { font-family: )" + mono + "; font-size: 11px; color: " + D + R"(; }
.mv .mv-profile { flex: 1; display: grid; grid-template-columns: 1fr 320px; gap: 16px; min-height: 0; height: 100%; }
.mv .mv-profile-left { display: flex; flex-direction: column; gap: 16px; min-height: 0; }
.mv .mv-profile-right { display: flex; flex-direction: column; gap: 16px; }
.mv .mv-profile-top { display: flex; align-items: center; gap: 18px; }
.mv .mv-profile-id { flex: 1; display: flex; flex-direction: column; gap: 6px; }
.mv .mv-profile-name-row { display: flex; align-items: center; flex-wrap: wrap; gap: 10px; }
.mv .mv-profile-discord { font-family: )" + mono + "; font-size: 12px; color: " + M + R"(; }
.mv .mv-profile-tier { display: flex; flex-direction: column; align-items: flex-end; gap: 6px; }
.mv .mv-profile-stats { display: grid; grid-template-columns: repeat(5, 1fr); gap: 8px; margin-top: 18px; }
.mv .mv-stat { background: )" + R + R"(; border-radius: 4px; padding: 10px 12px; display: flex; flex-direction: column; gap: 6px; }
.mv .mv-stat-value { font-family: )" + mono + R"(; font-size: 18px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.mv .mv-profile-history-panel { min-height: 0; gap: 10px; }
.mv .mv-profile-history-head { display: flex; align-items: center; justify-content: space-between; gap: 12px; min-height: 26px; }
.mv .mv-profile-history { flex: 1; min-height: 0; overflow: auto; }
.mv .mv-profile-history-row { display: grid; grid-template-columns: 60px 60px 1fr 100px 60px; align-items: center; width: 100%; padding: 7px 4px; background: transparent; border: none; border-bottom: 1px solid )" + L + "; color: " + T + R"(; text-align: left; font-size: 12.5px; font-weight: 400; cursor: default; }
.mv button.mv-profile-history-row { cursor: pointer; }
.mv .mv-profile-history-region, .mv .mv-profile-history-when { font-family: )" + mono + "; font-size: 11.5px; color: " + M + R"(; }
.mv .mv-profile-history-state { font-size: 12px; }
.mv .mv-profile-history-result { font-family: )" + display + R"(; font-weight: 800; font-size: 14px; text-align: right; padding-right: 6px; }
.mv .mv-recent-form { display: flex; align-items: center; gap: 10px; }
.mv .mv-recent-form-streak { font-family: )" + mono + R"(; font-size: 11px; white-space: nowrap; }
.mv .mv-reliability { display: flex; flex-direction: column; gap: 8px; margin-top: 12px; }
.mv .mv-reliability-line { display: flex; justify-content: space-between; font-size: 13px; }
.mv .mv-reliability-n { font-family: )" + mono + R"(; font-weight: 600; }
.mv .mv-reliability-wait { color: )" + D + R"(; font-size: 12.5px; margin-top: 12px; }
.mv .mv-profile-team { display: flex; align-items: center; gap: 10px; width: 100%; margin-top: 12px; padding: 6px; border: none; border-radius: 4px; background: transparent; color: )" + T + R"(; text-align: left; font-weight: 400; }
.mv .mv-profile-team-tag { font-family: )" + display + "; font-weight: 800; font-size: 12px; min-width: 40px; height: 32px; padding: 0 6px; display: inline-flex; align-items: center; justify-content: center; border-radius: 4px; background: " + R + "; border: 1px solid " + L2 + R"(; }
.mv .mv-profile-team-text { display: flex; flex-direction: column; gap: 2px; }
.mv .mv-profile-team-name { font-weight: 600; }
.mv .mv-profile-team-role { color: )" + M + R"(; font-size: 11.5px; }
.mv .mv-profile-public { color: )" + M + R"(; font-size: 12.5px; line-height: 1.55; margin: 10px 0 0; }
.mv .mv-name-editor { display: flex; align-items: center; gap: 6px; }
.mv .mv-name-input { width: 180px; padding: 6px 8px; }
.mv .mv-name-hint { font-size: 11.5px; color: )" + M + R"(; }
.mv .mv-prompt-text { color: )" + M + R"(; font-size: 13px; line-height: 1.5; margin: 0 0 14px; }
.mv .mv-prompt-input { width: 100%; }
.mv .mv-prompt-actions { display: flex; gap: 8px; margin-top: 14px; }
.mv .mv-prompt-hint { font-size: 11.5px; color: )" + M + R"(; margin: 12px 0 0; }
.mv .mv-report-slot { display: inline-flex; }
.mv .mv-report-head { display: flex; align-items: center; gap: 8px; }
.mv .mv-report-text { color: )" + M + R"(; font-size: 12.5px; line-height: 1.5; margin: 8px 0 10px; }
.mv .mv-report-area { width: 100%; resize: vertical; min-height: 64px; }
.mv .mv-report-actions { display: flex; align-items: center; gap: 8px; margin-top: 12px; }
.mv .mv-report-count { font-family: )" + mono + "; font-size: 11px; color: " + D + R"(; }
/* end players */
/* moderation console */
.mv .mv-mod { flex: 1; min-height: 0; display: flex; flex-direction: column; gap: 12px; }
.mv .mv-mod-tabs { display: flex; gap: 6px; flex: none; }
.mv .mv-mod-tab { font-size: 12.5px; font-weight: 600; padding: 7px 14px; border-radius: 4px; border: 1px solid transparent; background: transparent; color: )" + M + R"(; }
.mv .mv-mod-tab:hover:not(.mv-on) { color: )" + T + R"(; }
.mv .mv-mod-tab.mv-on { background: )" + R + "; border-color: " + L2 + "; color: " + T + R"(; }
.mv .mv-mod-body { flex: 1; min-height: 0; display: flex; flex-direction: column; }
.mv .mv-mod-body > .mv-panel { flex: 1; min-height: 0; }
.mv .mv-mod-split { flex: 1; min-height: 0; display: grid; gap: 16px; }
.mv .mv-mod-split > * { min-height: 0; }
.mv .mv-mod-detail { display: flex; flex-direction: column; gap: 16px; min-height: 0; overflow: auto; }
.mv .mv-mod-detail > * { flex: none; }
.mv .mv-mod-scroll { flex: 1; min-height: 0; overflow: auto; }
.mv .mv-mod-row { display: flex; flex-direction: column; gap: 6px; width: 100%; text-align: left; background: transparent; border: none; border-bottom: 1px solid )" + L + "; color: " + T + R"(; padding: 10px 14px; }
.mv .mv-mod-row:hover, .mv .mv-mod-row.mv-on { background: )" + R + R"(; }
/* At most 40% of the column, but never so short that a roster's first row is cut: below that the column scrolls. */
.mv .mv-mod-rosters { max-height: 40%; min-height: 200px; overflow: auto; flex: 0 1 auto; }
.mv .mv-mod-versus { display: flex; align-items: center; gap: 12px; margin: 18px 0; color: )" + D + "; font-family: " + display + R"(; font-weight: 800; font-size: 16px; letter-spacing: 0.1em; }
.mv .mv-mod-versus::before, .mv .mv-mod-versus::after { content: ""; flex: 1; height: 1px; background: )" + L + R"(; }
.mv .mv-mod-pick { display: flex; align-items: center; gap: 10px; width: 100%; text-align: left; background: transparent; border: none; border-bottom: 1px solid )" + L + "; color: " + T + R"(; padding: 9px 14px; }
.mv .mv-mod-pick:hover, .mv .mv-mod-pick.mv-on { background: )" + R + R"(; }
.mv .mv-mod-line { border-bottom: 1px solid )" + L + R"(; }
.mv .mv-mod-box { background: )" + R + "; border: 1px solid " + L2 + R"(; border-radius: 5px; padding: 10px 12px; font-size: 12.5px; }
.mv .mv-mod-rule { border-top: 1px solid )" + L + R"(; padding-top: 12px; }
.mv .mv-mod-detail > .mv-mod-grow { flex: 1 1 0; min-height: 180px; display: flex; flex-direction: column; }
.mv .mv-mod-audit { display: flex; align-items: baseline; gap: 12px; padding: 7px 14px; font-size: 12px; }
.mv .mv-mod-link { background: transparent; border: none; padding: 0; color: )" + T + R"(; text-align: left; max-width: 100%; }
.mv .mv-mod-link:hover { text-decoration: underline; }
.mv .mv-mod-cut { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
@media (prefers-reduced-motion: reduce) {
  .mv, .mv *, .mv *::before, .mv *::after { animation: none !important; transition: none !important; }
}
)";
  // The play area: queue panel, party, accept dialog, match room, chat, invites, summary.
  css += R"(.mv .mv-mono { font-family: )" + mono + R"(; }
/* Never shrunk to the window: a taller side column would run past the content area's bottom
   margin, under the floating party chat button. */
.mv .mv-queue-panel { display: flex; gap: 16px; align-items: flex-start; min-height: 100%; flex-shrink: 0; }
.mv .mv-queue-main { flex: 1; display: flex; flex-direction: column; gap: 14px; }
.mv .mv-queue-side { width: 320px; flex: none; display: flex; flex-direction: column; gap: 14px; }
.mv .mv-name-banner { display: flex; align-items: center; gap: 10px; background: )" + captainDim + "; border: 1px solid " + captain + R"(; border-radius: 6px; padding: 8px 12px; font-size: 12.5px; }
.mv .mv-queue-card { position: relative; overflow: hidden; padding: 18px; display: flex; flex-direction: column; gap: 14px; }
.mv .mv-queue-card.mv-queued { border-color: )" + A + R"(; }
.mv .mv-sweep { position: absolute; inset: 0; pointer-events: none; background: linear-gradient(90deg, transparent 0%, )" + std::string(accentFaint) + R"( 25%, transparent 50%, transparent 100%); background-size: 200% 100%; animation: mvSweep 2.4s linear infinite; }
.mv .mv-queue-head { display: flex; align-items: flex-start; gap: 16px; }
.mv .mv-queue-titles { flex: 1; display: flex; flex-direction: column; gap: 6px; }
.mv .mv-queue-line { margin: 0; color: )" + M + R"(; font-size: 13px; }
.mv .mv-queue-clock { text-align: right; }
.mv .mv-clock { font-family: )" + mono + R"(; font-size: 34px; font-weight: 600; line-height: 1; }
.mv .mv-clock-caption { color: )" + D + R"(; font-size: 11px; margin-top: 4px; }
.mv .mv-queue-actions { display: flex; align-items: center; gap: 10px; position: relative; }
.mv .mv-alert-state { color: )" + D + R"(; font-size: 11.5px; }
.mv .mv-slots { display: grid; grid-template-columns: repeat(5, 1fr); gap: 8px; padding: 12px; }
.mv .mv-slot { position: relative; border: 1px solid )" + L + "; border-radius: 6px; background: " + R + R"(; min-height: 104px; }
.mv .mv-open-slot { border-style: dashed; background: transparent; color: )" + D + R"(; display: flex; align-items: center; justify-content: center; font-size: 12px; }
.mv .mv-slot-main { width: 100%; height: 100%; background: transparent; border: none; color: inherit; display: flex; flex-direction: column; align-items: center; gap: 6px; padding: 14px 6px 10px; }
.mv .mv-slot-star { position: absolute; top: 5px; left: 6px; color: )" + captain + R"(; display: inline-flex; }
.mv .mv-slot-star svg { fill: currentColor; }
.mv .mv-slot-remove { position: absolute; top: 4px; right: 4px; background: transparent; border: none; padding: 2px; display: inline-flex; border-radius: 3px; }
.mv .mv-slot-remove:hover { background: )" + L + R"(; }
.mv .mv-section-title { font-family: )" + display + R"(; font-size: 13px; text-transform: uppercase; letter-spacing: 0.04em; margin: 4px 0 8px; color: )" + M + R"(; }
.mv .mv-history { display: flex; flex-direction: column; max-height: 260px; overflow: auto; border: 1px solid )" + L + "; border-radius: 6px; background: " + P + R"(; }
.mv .mv-history:empty { display: none; }
.mv .mv-history-row { display: grid; grid-template-columns: 70px 50px 1fr 100px 30px; align-items: center; gap: 10px; padding: 8px 12px; background: transparent; border: none; border-bottom: 1px solid )" + L + "; color: " + T + R"(; text-align: left; font-size: 12.5px; }
.mv .mv-history-age { color: )" + M + R"(; }
.mv .mv-history-result { font-family: )" + mono + R"(; font-weight: 700; text-align: right; }
.mv .mv-player-card { display: flex; align-items: center; gap: 12px; }
.mv .mv-player-names { display: flex; flex-direction: column; gap: 2px; }
.mv .mv-secondary { color: )" + D + R"(; font-size: 11.5px; }
.mv .mv-player-rank { display: flex; flex-direction: column; align-items: flex-end; gap: 3px; }
.mv .mv-standing { color: )" + M + R"(; font-size: 11.5px; }
.mv .mv-tiles { display: grid; grid-template-columns: repeat(3, 1fr); gap: 8px; margin-top: 14px; }
.mv .mv-tile { background: )" + R + R"(; border-radius: 4px; padding: 8px 10px; display: flex; flex-direction: column; gap: 4px; }
.mv .mv-tile-value { font-family: )" + mono + R"(; font-size: 15px; font-weight: 600; }
.mv .mv-explain { padding: 4px 14px; }
.mv .mv-explain-row { padding: 10px 0; border-bottom: 1px solid )" + L + R"(; font-size: 12.5px; }
.mv .mv-explain-row:last-child { border-bottom: none; }
.mv .mv-explain-row p { margin: 3px 0 0; color: )" + M + R"(; line-height: 1.5; }
.mv .mv-accept { background: )" + P + "; border: 1px solid " + L2 + R"(; border-radius: 8px; padding: 26px; display: flex; flex-direction: column; align-items: center; gap: 14px; text-align: center; }
.mv .mv-accept-ring { position: relative; width: 140px; height: 140px; }
.mv .mv-accept-center { position: absolute; inset: 0; display: flex; flex-direction: column; align-items: center; justify-content: center; }
.mv .mv-accept-seconds { font-family: )" + mono + R"(; font-size: 40px; font-weight: 600; line-height: 1; transition: color 0.3s; }
.mv .mv-accept-caption { color: )" + M + R"(; font-size: 11px; margin-top: 4px; }
.mv .mv-accept-bars { display: flex; gap: 5px; }
.mv .mv-accept-bar { width: 22px; height: 6px; border-radius: 3px; transition: background-color 0.25s; }
.mv .mv-accept-count { color: )" + M + R"(; font-size: 12.5px; }
.mv .mv-accept-count .mv-mono { color: )" + T + R"(; }
.mv .mv-accept-actions { display: flex; gap: 10px; }
.mv .mv-accept-btn { font-size: 15px; padding: 12px 30px; }
.mv .mv-accept-waiting { display: flex; align-items: center; gap: 8px; color: )" + A + R"(; min-height: 46px; }
/* The room fills the content area above its bottom margin and scrolls within it, so the chat's
   composer never slides under the floating party chat button on a short window. */
.mv .mv-match-room { display: flex; flex-direction: column; gap: 12px; height: 100%; min-height: 0; overflow-y: auto; }
.mv .mv-room-head { padding: 16px 18px; display: flex; flex-direction: column; gap: 14px; flex: none; }
.mv .mv-room-top { display: flex; align-items: center; gap: 16px; }
.mv .mv-room-titles { flex: 1; display: flex; flex-direction: column; gap: 5px; }
.mv .mv-room-line { margin: 0; color: )" + M + R"(; font-size: 13px; line-height: 1.5; }
.mv .mv-room-clock { font-family: )" + mono + R"(; font-size: 30px; font-weight: 600; }
.mv .mv-room-right { display: flex; align-items: center; gap: 10px; }
.mv .mv-veto, .mv .mv-lobby { border: 1px solid )" + L + "; border-radius: 6px; background: " + palette::bg + R"(; padding: 14px; display: flex; flex-direction: column; gap: 12px; }
.mv .mv-veto-head { display: flex; align-items: flex-start; justify-content: space-between; gap: 12px; }
.mv .mv-veto-title { font-family: )" + display + R"(; font-weight: 700; font-size: 16px; text-transform: uppercase; margin-top: 4px; }
.mv .mv-veto-clock { font-family: )" + mono + R"(; font-size: 22px; font-weight: 600; }
.mv .mv-veto-options { display: grid; gap: 8px; }
.mv .mv-veto-options.mv-two { grid-template-columns: repeat(2, 1fr); }
.mv .mv-veto-options.mv-three { grid-template-columns: repeat(3, 1fr); }
.mv .mv-veto-option { display: flex; align-items: center; gap: 8px; padding: 10px 12px; border-radius: 4px; border: 1px solid )" + L2 + "; background: " + R + "; color: " + T + R"(; text-align: left; font-weight: 600; }
.mv .mv-veto-option:hover:not(:disabled) { border-color: )" + M + R"(; }
.mv .mv-veto-option:disabled { cursor: default; opacity: 1; }
.mv .mv-veto-option.mv-voted { border-color: )" + A + "; background: " + accentDim + R"(; }
.mv .mv-veto-option.mv-struck { background: transparent; color: )" + D + R"(; opacity: 0.45; }
.mv .mv-veto-option.mv-struck .mv-veto-name { text-decoration: line-through; }
.mv .mv-veto-name { flex: 1; }
.mv .mv-veto-banned { font-family: )" + mono + R"(; font-size: 10px; text-transform: uppercase; letter-spacing: 0.1em; }
.mv .mv-veto-count { font-family: )" + mono + "; color: " + A + R"(; font-weight: 700; }
.mv .mv-veto-foot { margin: 0; color: )" + M + R"(; font-size: 12px; }
.mv .mv-lobby-body { display: flex; flex-direction: column; gap: 8px; }
.mv .mv-lobby-title { font-family: )" + display + R"(; font-weight: 700; font-size: 16px; text-transform: uppercase; }
.mv .mv-lobby-code-row { display: flex; gap: 10px; align-items: stretch; }
.mv .mv-lobby-code { flex: 1; font-family: )" + mono + R"(; font-size: 22px; letter-spacing: 0.08em; background: )" + R + "; border: 1px solid " + L2 + R"(; border-radius: 4px; padding: 8px 12px; overflow-x: auto; white-space: nowrap; }
.mv .mv-lobby-input { flex: 1; font-family: )" + mono + R"(; }
.mv .mv-report { display: grid; grid-template-columns: 1fr 1fr; gap: 12px; }
.mv .mv-report-btn { display: flex; align-items: center; justify-content: center; gap: 10px; padding: 16px; border-radius: 6px; font-family: )" + display + R"(; font-weight: 700; font-size: 17px; text-transform: uppercase; letter-spacing: 0.03em; }
.mv .mv-report-won { background: )" + palette::ok + "; color: " + onAccent + "; border: 2px solid " + palette::ok + R"(; animation: mvGlow 1.8s ease-in-out infinite; }
.mv .mv-report-lost { background: )" + dangerDim + "; color: " + danger + "; border: 2px solid " + danger + R"(; }
.mv .mv-room-rosters { padding: 14px; max-height: 60%; overflow: auto; flex: none; display: flex; flex-direction: column; gap: 12px; }
.mv .mv-roster-head { display: flex; align-items: center; justify-content: space-between; margin-bottom: 8px; }
.mv .mv-roster-avg { font-family: )" + mono + "; font-size: 11px; color: " + M + R"(; }
.mv .mv-roster-grid { display: grid; grid-template-columns: repeat(5, 1fr); gap: 8px; padding-top: 6px; }
.mv .mv-roster-card { position: relative; border: 1px solid )" + L + "; border-radius: 6px; background: " + R + R"(; animation: mvRise 0.35s ease-out; display: flex; flex-direction: column; align-items: stretch; }
.mv .mv-roster-card.mv-captain { background: )" + captainDim + "; border-color: " + captain + R"(; }
.mv .mv-roster-card.mv-mine { border-color: )" + A + R"(; }
.mv .mv-captain-badge { position: absolute; top: -7px; left: 50%; transform: translateX(-50%); background: )" + captain + "; color: " + onCaptain + "; font-family: " + mono + R"(; font-size: 9px; font-weight: 700; letter-spacing: 0.1em; padding: 1px 6px; border-radius: 3px; }
.mv .mv-roster-main { background: transparent; border: none; color: inherit; display: flex; flex-direction: column; align-items: center; gap: 4px; padding: 14px 6px 10px; width: 100%; }
.mv .mv-roster-second { color: )" + D + R"(; font-size: 11px; }
.mv .mv-copy-name { margin: 0 8px 8px; display: inline-flex; align-items: center; justify-content: center; gap: 4px; background: transparent; border: 1px solid )" + captain + "; color: " + captain + R"(; border-radius: 3px; font-size: 10.5px; padding: 3px 6px; }
.mv .mv-versus { display: flex; align-items: center; gap: 10px; color: )" + D + "; font-family: " + mono + R"(; font-size: 11px; letter-spacing: 0.16em; }
.mv .mv-versus::before, .mv .mv-versus::after { content: ""; flex: 1; height: 1px; background: )" + L + R"(; }
.mv .mv-report-tiles { grid-template-columns: repeat(2, 1fr); margin-top: 0; }
.mv .mv-match-chat { flex: 1; min-height: 220px; display: flex; flex-direction: column; overflow: hidden; }
.mv .mv-chat-tabs { display: flex; border-bottom: 1px solid )" + L + R"(; flex: none; }
.mv .mv-chat-tab { background: transparent; border: none; border-bottom: 2px solid transparent; color: )" + M + R"(; padding: 9px 14px; font-weight: 600; font-size: 12.5px; }
.mv .mv-chat-tab.mv-on { color: )" + T + "; border-bottom-color: " + A + R"(; }
.mv .mv-chat-list { flex: 1; overflow-y: auto; padding: 10px 12px; display: flex; flex-direction: column; gap: 10px; min-height: 0; }
.mv .mv-chat-empty { align-items: center; justify-content: center; }
.mv .mv-chat-empty-text { color: )" + D + R"(; font-size: 12.5px; text-align: center; }
.mv .mv-chat-row { display: flex; gap: 8px; align-items: flex-start; }
.mv .mv-chat-avatar, .mv .mv-chat-name { background: transparent; border: none; padding: 0; color: inherit; }
.mv .mv-chat-body { flex: 1; min-width: 0; }
.mv .mv-chat-head { display: flex; align-items: baseline; gap: 8px; }
.mv .mv-chat-time { font-family: )" + mono + "; font-size: 10.5px; color: " + D + R"(; }
.mv .mv-chat-text { font-size: 13px; line-height: 1.45; white-space: pre-wrap; overflow-wrap: anywhere; word-break: break-word; }
.mv .mv-composer { display: flex; gap: 8px; padding: 8px 12px; border-top: 1px solid )" + L + R"(; flex: none; }
.mv .mv-composer .mv-input { flex: 1; }
.mv .mv-chat-note { font-family: )" + mono + "; font-size: 10.5px; color: " + D + R"(; padding: 0 12px 8px; flex: none; }
.mv .mv-small { font-size: 11.5px; }
.mv .mv-invite { background: )" + P + "; border: 1px solid " + L2 + R"(; border-radius: 8px; padding: 18px; display: flex; flex-direction: column; gap: 12px; max-height: 80vh; }
.mv .mv-invite-head { display: flex; align-items: flex-start; justify-content: space-between; }
.mv .mv-invite-count { color: )" + M + R"(; font-size: 12.5px; margin-top: 4px; }
.mv .mv-invite-list { min-height: 120px; max-height: 48vh; overflow-y: auto; border: 1px solid )" + L + R"(; border-radius: 6px; }
.mv .mv-invite-note { text-align: center; color: )" + D + R"(; font-size: 12.5px; padding: 40px 16px; }
.mv .mv-invite-row { display: flex; align-items: center; gap: 10px; padding: 8px 12px; border-bottom: 1px solid )" + L + R"(; }
.mv .mv-invite-names { display: flex; flex-direction: column; gap: 2px; }
.mv .mv-invite-unavailable { color: )" + D + R"(; font-size: 12px; }
.mv .mv-invite-btn { min-width: 74px; }
.mv .mv-invite-cards { position: fixed; top: 54px; right: 16px; width: 280px; display: flex; flex-direction: column; gap: 8px; }
.mv .mv-invite-card { background: )" + R + "; border: 1px solid " + L2 + "; border-left: 3px solid " + captain + R"(; border-radius: 6px; padding: 10px 12px; display: flex; flex-direction: column; gap: 10px; box-shadow: 0 8px 24px rgba(0,0,0,0.4); }
.mv .mv-invite-card-top { display: flex; align-items: center; gap: 8px; }
.mv .mv-invite-card-names { flex: 1; display: flex; flex-direction: column; gap: 1px; }
.mv .mv-invite-card-actions { display: flex; align-items: center; gap: 8px; }
.mv .mv-invite-join { flex: 1; }
.mv .mv-invite-left { font-family: )" + mono + R"(; font-size: 12px; min-width: 30px; text-align: right; }
.mv .mv-invite-more { color: )" + M + R"(; font-size: 12px; text-align: right; }
.mv .mv-party-chat-btn { position: fixed; right: 16px; bottom: 16px; display: inline-flex; align-items: center; gap: 8px; background: )" + R + "; border: 1px solid " + L2 + "; color: " + T + R"(; border-radius: 20px; padding: 8px 14px; font-weight: 600; box-shadow: 0 6px 18px rgba(0,0,0,0.35); }
.mv .mv-chat-badge { background: )" + A + "; color: " + onAccent + "; font-family: " + mono + R"(; font-size: 10.5px; font-weight: 700; border-radius: 9px; padding: 1px 6px; min-width: 18px; text-align: center; }
.mv .mv-party-chat { position: fixed; right: 16px; bottom: 16px; width: 300px; height: 380px; background: )" + P + "; border: 1px solid " + L2 + R"(; border-radius: 8px; box-shadow: 0 12px 32px rgba(0,0,0,0.5); display: flex; flex-direction: column; overflow: hidden; }
.mv .mv-party-chat-head { display: flex; align-items: center; padding: 8px 8px 8px 12px; border-bottom: 1px solid )" + L + R"(; }
.mv .mv-party-chat-title { font-family: )" + mono + "; font-size: 11px; letter-spacing: 0.14em; text-transform: uppercase; color: " + M + R"(; }
.mv .mv-summary { background: )" + P + "; border: 1px solid " + L2 + R"(; border-radius: 8px; padding: 18px; display: flex; flex-direction: column; gap: 14px; }
.mv .mv-summary-head { display: flex; align-items: flex-start; justify-content: space-between; }
.mv .mv-summary-titles { display: flex; flex-direction: column; gap: 6px; }
.mv .mv-accept-foot { color: )" + D + R"(; font-size: 11.5px; margin: 0; max-width: 400px; line-height: 1.5; }
)";
  (void)body;
  css += teamsStyles();
  return css;
}

}  // namespace

const std::string& globalStylesheet() {
  static const std::string css = build();
  return css;
}

}  // namespace mv::widgets
