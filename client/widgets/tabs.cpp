/*
 * Draws the tabs as buttons and turns clicks and keys into onSelect calls. The selection itself is
 * the parent's: the look changes only once a new selected key arrives through the props. render
 * keeps one handle per tab in refs_, which keyDown uses to move the focus.
 */
#include "widgets/tabs.h"

#include "ui/runtime.h"

namespace mv::widgets {

using namespace ui;

void Tabs::keyDown(Event& e) {
  const auto& tabs = props().tabs;
  if (tabs.empty()) return;
  // Stays 0 when no key matches, so the arrows then count from the first tab.
  size_t at = 0;
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].key == props().selected) at = i;
  size_t next;
  if (e.key == "ArrowRight") next = (at + 1) % tabs.size();
  else if (e.key == "ArrowLeft") next = (at + tabs.size() - 1) % tabs.size();
  else if (e.key == "Home") next = 0;
  else if (e.key == "End") next = tabs.size() - 1;
  else return;
  // Reached only for the four handled keys; others keep their default action.
  e.preventDefault();
  if (next < refs_.size()) runtime().invoke(refs_[next], "focus");
  // Landing on the tab already selected, such as Home on the first, moves the focus but reports
  // nothing.
  if (next != at && props().onSelect) props().onSelect(tabs[next].key);
}

Node Tabs::render() {
  const auto& p = props();
  // One handle per tab, so the arrow keys can move the focus.
  if (refs_.size() != p.tabs.size()) refs_.resize(p.tabs.size());
  std::vector<Node> buttons;
  for (size_t i = 0; i < p.tabs.size(); ++i) {
    const TabItem& t = p.tabs[i];
    bool on = t.key == p.selected;
    buttons.push_back(button(t.label)
                          .key(t.key)
                          .ref(refs_[i])
                          .type("button")
                          .role("tab")
                          .attr("aria-selected", on ? "true" : "false")
                          .attr("tabindex", on ? "0" : "-1")
                          .cls(on ? p.tabClass + " mv-on" : p.tabClass)
                          .onClick([this, key = t.key] {
                            // Reads the props at click time, so it compares with the current
                            // selection and calls the current handler.
                            if (key != props().selected && props().onSelect) props().onSelect(key);
                          }));
  }
  Node list = div().cls(p.listClass).role("tablist").onKeyDown([this](Event& e) { keyDown(e); });
  if (!p.label.empty()) list = std::move(list).label(p.label);
  return std::move(list)(std::move(buttons));
}

}  // namespace mv::widgets
