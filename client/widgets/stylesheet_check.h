#pragma once
// The style sheet's one rule: a selector is written in one rule block per context (the sheet's
// top level, or one media query), so no area's rule silently overrides another area's rule of
// the same name. The build refuses a sheet that breaks it. The same reading cuts from the sheet
// the rules a screen of known classes needs (the page's first screen).
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mv::widgets {

using ClassNames = std::set<std::string, std::less<>>;

// What is wrong with the sheet, one line each: every selector written in more than one rule
// block of one context, and unbalanced braces or an unclosed comment or string. Empty when the
// sheet keeps the rule. Keyframes and other at-rules without selectors of their own are not
// looked into.
std::vector<std::string> styleSheetProblems(std::string_view css);

// The rules of css that can apply to a document whose elements carry only the given classes
// (those whose selectors name no other class outside :not()), within their media queries, with
// the keyframes and other at-rules whole: what a page needs to paint such a document before the
// whole sheet has arrived. Throws std::runtime_error for a sheet the check above refuses.
std::string rulesForClasses(std::string_view css, const ClassNames& classes);

}  // namespace mv::widgets
