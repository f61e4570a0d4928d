/*
 * Supplies one constant of CSS text, with no code to run. Its rules select the element of class mv
 * and what lies inside it, setting box sizing, scrollbars, fonts, focus outlines and row
 * highlights; the keyframes are there for other styles to name in their animations.
 */
#pragma once
// The client's global style sheet: animations, scrollbars, focus, reduced motion. Inserted once,
// with the outermost element, and scoped under its class "mv".
namespace mv {

// Keyframe names are global to a page, unlike the selectors, so the mv prefix keeps them apart.
// The reduced motion block needs !important to win over animations set inline or by stronger
// selectors.
inline constexpr const char* kGlobalStylesheet = R"css(
@keyframes mvPulse { 0%, 100% { opacity: 1; } 50% { opacity: 0.35; } }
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
.mv ::-webkit-scrollbar-thumb { background: #29323D; border-radius: 4px; }
.mv ::-webkit-scrollbar-track { background: transparent; }
.mv button { font: inherit; cursor: pointer; }
.mv button:disabled { cursor: not-allowed; opacity: 0.5; }
.mv button:focus-visible, .mv input:focus-visible, .mv textarea:focus-visible, .mv select:focus-visible {
  outline: 2px solid #2FC8BF; outline-offset: 2px;
}
.mv input, .mv textarea, .mv select { font: inherit; }
.mv .row-hover:hover { background: #1C232C; }
@media (prefers-reduced-motion: reduce) {
  .mv, .mv *, .mv *::before, .mv *::after {
    animation: none !important; transition: none !important;
  }
}
)css";

}  // namespace mv
