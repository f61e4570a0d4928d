#pragma once
// Layers: what floats over the screen (dialogs, menus, pop-overs), stacked in the order they
// open. Escape closes the topmost dismissible layer and nothing else (a modal one that may not
// be dismissed holds it back from the layers under it). A modal layer moves the focus into
// itself when it opens (to an autofocus() field, else its first focusable element, else
// itself), keeps Tab and Shift+Tab inside, and gives the focus back when it closes.
//
//   when(inviting, [&] {
//     return comp<ui::Layer>({.label = "Invite", .onDismiss = [this] { inviting = false; update(); }})(
//         h2("Invite"), input().label("Search").autofocus(), button("Send").onClick(send));
//   })
//
// A widget that draws the look (backdrop, panel, stacking order) wraps its content in a Layer.
#include <string>

#include "platform/function.h"
#include "ui/component.h"
#include "ui/runtime.h"

namespace ui {

struct LayerProps {
  std::string label;            // the accessible name of the layer's element
  std::string role = "dialog";  // its role
  bool modal = true;            // focus moves in, Tab stays inside, focus returns on close
  bool dismissible = true;      // Escape (and the wrapping widget's outside click) may close it
  // Asked to close it; the owner stops rendering the layer.
  mv::Function<void()> onDismiss;
  std::string cls;  // classes and inline style of the layer's element
  std::string css;
};

class Layer : public Widget<LayerProps> {
 public:
  Node render() override;

 protected:
  void onMount() override;
  void onUnmount() override;

 private:
  void keepTabInside(Event& e);
  Ref root_;
  bool opened_ = false;
  Runtime::FocusMark restore_;  // where the focus was before the layer opened
};

}  // namespace ui
