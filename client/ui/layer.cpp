#include "ui/layer.h"

#include <algorithm>

namespace ui {

Node Layer::render() {
  // The first render runs before the content exists, so the focus is still where it was.
  if (!opened_) {
    restore_ = runtime().focusMark();
    opened_ = true;
  }
  const auto& p = props();
  auto n = div().role(p.role).ref(root_).on("keydown", [this](Event& e) { keepTabInside(e); });
  if (!p.label.empty()) n = std::move(n).label(p.label);
  // A modal layer can hold the focus itself when it has nothing else to focus.
  if (p.modal) n = std::move(n).attr("aria-modal", "true").attr("tabindex", "-1");
  if (!p.cls.empty()) n = std::move(n).cls(p.cls);
  if (!p.css.empty()) n = std::move(n).css(p.css);
  return std::move(n)(children());
}

void Layer::onMount() {
  runtime().openLayer(*this);
  if (!props().modal || runtime().holdsFocus(*this)) return;  // an autofocus() field took it
  auto inside = runtime().focusablesIn(*this);
  runtime().focusDom(inside.empty() ? root_.dom : inside.front());
}

void Layer::onUnmount() {
  runtime().closeLayer(*this);
  if (!props().modal) return;
  // Back to where it was, unless the user has put it somewhere else meanwhile.
  if (runtime().focusMark().dom >= 0 && !runtime().holdsFocus(*this)) return;
  if (runtime().stillThere(restore_)) runtime().focusDom(restore_.dom);
}

void Layer::keepTabInside(Event& e) {
  if (e.key != "Tab" || !props().modal) return;
  auto inside = runtime().focusablesIn(*this);
  const int32_t at = runtime().focusMark().dom;
  if (inside.empty()) {
    e.preventDefault();
    runtime().focusDom(root_.dom);
    return;
  }
  auto it = std::find(inside.begin(), inside.end(), at);
  if (e.shift && (it == inside.end() || it == inside.begin())) {
    e.preventDefault();
    runtime().focusDom(inside.back());
  } else if (!e.shift && (it == inside.end() || it + 1 == inside.end())) {
    e.preventDefault();
    runtime().focusDom(inside.front());
  }
}

}  // namespace ui
