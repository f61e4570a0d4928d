#pragma once
// A tab list: role=tablist, one role=tab button per tab with aria-selected, a roving tabindex
// (only the selected tab is reached with Tab), and Left/Right/Home/End moving the selection and
// the focus along the tabs. Each area keeps its own look through the classes it passes.
//
//   comp<widgets::Tabs>({.tabs = {{"roster", "Roster"}, {"apps", "Applications"}}, .selected = key,
//                        .listClass = "mv-page-tabs", .tabClass = "mv-page-tab", .onSelect = choose})
#include <string>
#include <vector>

#include "platform/function.h"
#include "ui/component.h"
#include "ui/node.h"

namespace mv::widgets {

struct TabItem {
  std::string key, label;
  bool operator==(const TabItem&) const = default;
};

struct TabsProps {
  std::vector<TabItem> tabs;
  std::string selected;   // the key of the selected tab
  std::string listClass;  // the list's class
  std::string tabClass;   // each tab's class; the selected one has " mv-on" added
  std::string label;      // the list's accessible name; empty: none
  mv::Function<void(const std::string& key)> onSelect;
  // The handler belongs to the parent, which stays the same while the tabs do.
  bool operator==(const TabsProps& o) const {
    return tabs == o.tabs && selected == o.selected && listClass == o.listClass && tabClass == o.tabClass &&
           label == o.label;
  }
};

class Tabs : public ui::Widget<TabsProps> {
 public:
  ui::Node render() override;

 private:
  void keyDown(ui::Event& e);
  std::vector<ui::Ref> refs_;
};

}  // namespace mv::widgets
