#pragma once
// Screen: a component mounted on the in-memory document with fake ports, queried and driven
// the way a user would:
//
//   Screen screen;
//   screen.mount<Counter>({.start = 1});
//   screen.getByRole("button", "Add").click();
//   EXPECT_TRUE(screen.queryByText("2"));
//   screen.advance(500);
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "ui/runtime.h"
#include "ui/testing/memory_dom.h"

namespace ui::testing {

class Screen;

// One element of the screen, with the user's actions on it.
class Element {
 public:
  Element(Screen& screen, DomNode& node) : screen_(&screen), node_(&node) {}

  std::string text() const;
  std::string tag() const { return node_->tag; }
  std::optional<std::string> attr(const std::string& name) const;
  // The value of one inline style property ("" when not set).
  std::string style(std::string_view property) const;
  const std::string& className() const { return node_->className; }
  const std::string& value() const { return node_->value; }
  bool checked() const { return node_->checked; }
  bool disabled() const { return node_->hasAttr("disabled"); }
  bool focused() const;
  DomNode& node() const { return *node_; }

  // Clicks it, as the primary button with the given modifiers; a disabled control ignores it.
  // Returns whether a handler cancelled the click's default action.
  bool click(const Event& modifiers = {});
  // Replaces its value with text and fires input.
  void type(const std::string& text);
  // Fires change with the given value (selects, checkboxes).
  void change(const std::string& value, bool checked = false);
  bool press(const std::string& key, const Event& modifiers = {});
  void focus();
  void blur();
  // Fires any event type at it.
  bool fire(std::string_view type, Event event = {});

 private:
  Screen* screen_;
  DomNode* node_;
};

class Screen {
 public:
  explicit Screen(bool desktop = false);
  ~Screen();

  template <class C>
  C& mount(typename C::Props props) {
    return runtime_.mount<C>(std::move(props));
  }
  template <class C>
  C& mount() {
    return runtime_.mount<C>();
  }

  // Queries. get… fails the test (throws) unless exactly one element matches; query… returns
  // nothing when none does; all… returns every match.
  // Text: an element whose whitespace-normalised text equals text, the innermost one.
  Element getByText(std::string_view text);
  std::optional<Element> queryByText(std::string_view text);
  std::vector<Element> allByText(std::string_view text);
  // Label: aria-label, aria-labelledby, or the text of a label element around or for a control.
  Element getByLabel(std::string_view label);
  std::optional<Element> queryByLabel(std::string_view label);
  // Role, explicit or implied by the tag (button, link, textbox, checkbox, heading, dialog, …),
  // and optionally its accessible name.
  Element getByRole(std::string_view role, std::optional<std::string_view> name = std::nullopt);
  std::optional<Element> queryByRole(std::string_view role, std::optional<std::string_view> name = std::nullopt);
  std::vector<Element> allByRole(std::string_view role, std::optional<std::string_view> name = std::nullopt);

  // All text on the screen.
  std::string text();

  // Moves the fake clock forward, running due timers, then renders what changed.
  void advance(int64_t ms);
  // Renders what is pending without moving time.
  void settle();

  mv::fake::FakePlatform fakes;
  mv::Platform platform;
  MemoryDom dom;
  Runtime& runtime() { return runtime_; }

 private:
  friend class Element;
  bool dispatch(DomNode& target, Event& event);
  std::vector<DomNode*> match(const std::function<bool(DomNode&)>& pred);
  Element only(std::vector<DomNode*> found, const std::string& what);
  // The one element found, or nothing when none was and none is required; throws otherwise.
  std::optional<Element> pick(const std::vector<Element>& found, const std::string& what, bool required);
  Runtime runtime_;
  DomNode* focused_ = nullptr;
};

// Normalises whitespace as a reader sees it: runs collapsed to one space, ends trimmed.
std::string normalizeSpace(std::string_view text);
// The role an element has, explicit or implied by its tag.
std::string roleOf(const DomNode& node);
// Its accessible name.
std::string accessibleName(const DomNode& node, const DomNode& root);

}  // namespace ui::testing
