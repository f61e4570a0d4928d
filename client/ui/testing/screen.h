#pragma once
// Screen: a component mounted on the in-memory document with fake ports, queried and driven
// the way a user would:
//
//   Screen screen;
//   screen.mount<Counter>({.start = 1});
//   screen.getByRole("button", "Add").click();
//   EXPECT_TRUE(screen.queryByText("2"));
//   auto dialog = screen.within(screen.getByRole("dialog"));
//   dialog.getByLabel("Name").type("Ada");
//   screen.press("Escape");
//   screen.advance(500);
//
// Every action, every answer the fakes deliver (HTTP, socket, host, key, timer) and every
// advance of time is followed by the frames it asked for, so a test never sees a stale screen.
#include <concepts>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/function.h"
#include "ui/runtime.h"
#include "ui/testing/memory_dom.h"

namespace ui::testing {

class Screen;
class Queries;

// What a query's text must be: exactly a text (whitespace normalised, as read), a part of it
// (containing), a regular expression (searched), or any test of the text.
class TextMatch {
 public:
  TextMatch(const char* exact) : TextMatch(std::string(exact)) {}
  TextMatch(std::string_view exact) : TextMatch(std::string(exact)) {}
  TextMatch(std::string exact);
  TextMatch(const std::regex& pattern);
  template <class F>
    requires std::predicate<F, const std::string&>
  TextMatch(F test) : test_(std::move(test)), what_("a text the test accepts") {}

  bool operator()(const std::string& normalized) const { return test_(normalized); }
  // How a failure message names it.
  const std::string& describe() const { return what_; }

 private:
  friend TextMatch containing(std::string part);
  TextMatch(mv::Function<bool(const std::string&)> test, std::string what)
      : test_(std::move(test)), what_(std::move(what)) {}
  mv::Function<bool(const std::string&)> test_;
  std::string what_;
};
// A text that contains part.
TextMatch containing(std::string part);

// One element of the screen, with what a test reads of it and the user's actions on it.
class Element {
 public:
  Element(Screen& screen, DomNode& node) : screen_(&screen), node_(&node) {}

  // Its text as read (whitespace normalised), without hidden parts.
  std::string text() const;
  std::string tag() const { return node_->tag; }
  std::optional<std::string> attr(const std::string& name) const;
  // The value of one property of its inline style ("" when not set).
  std::string style(std::string_view property) const;
  // The same, taking inherited properties (color, font-…, visibility, …) from the nearest
  // ancestor that sets them inline when it does not itself.
  std::string computedStyle(std::string_view property) const;
  const std::string& className() const { return node_->className; }
  std::vector<std::string> classes() const;
  bool hasClass(std::string_view name) const;
  const std::string& value() const { return node_->value; }
  bool checked() const { return node_->checked; }
  bool disabled() const;
  bool focused() const;
  // In the document and not hidden (hidden attribute, display:none, visibility:hidden).
  bool visible() const;
  bool svg() const { return node_->svg; }
  std::string role() const;
  std::string accessibleName() const;
  // A readable outline of it and what it holds.
  std::string dump() const;
  DomNode& node() const { return *node_; }
  bool operator==(const Element& other) const { return node_ == other.node_; }

  // Clicks it, as the primary button with the given modifiers: focuses what takes the focus,
  // toggles a checkbox or radio (then input and change), and a label passes the click on to
  // its control. A disabled control ignores it. Returns whether a handler cancelled the click.
  bool click(const Event& modifiers = {});
  // Types text at the end of its value one character at a time (keydown, input, keyup each),
  // as far as maxlength lets it; a field whose state refuses a character shows what it kept.
  void type(const std::string& text);
  // Empties its value (one input event).
  void clear();
  // clear() then type(text).
  void fill(const std::string& text);
  // Fires change with the given value (selects, checkboxes).
  void change(const std::string& value, bool checked = false);
  // Picks an option of a select by its value: input and change.
  void select(const std::string& value);
  // Focuses it (when it takes the focus) and presses a key there; see Screen::press.
  bool press(const std::string& key, const Event& modifiers = {});
  void focus();
  void blur();
  // Fires any event type at it, as it is (no default action). Returns whether it was cancelled.
  bool fire(std::string_view type, Event event = {});

 private:
  void requireOnScreen(const char* action) const;
  Screen* screen_;
  DomNode* node_;
};

// Queries over the screen or a part of it. get… fails the test (throws, with a dump of the
// part searched) unless exactly one element matches; query… returns nothing when none does;
// all… returns every match in document order. Hidden elements are left out unless the
// queries come from includingHidden().
class Queries {
 public:
  // Text: the innermost elements whose text (whitespace normalised) matches.
  Element getByText(const TextMatch& text) const;
  std::optional<Element> queryByText(const TextMatch& text) const;
  std::vector<Element> allByText(const TextMatch& text) const;
  // Label: aria-label, aria-labelledby, or the text of a label element around or for a control.
  Element getByLabel(const TextMatch& label) const;
  std::optional<Element> queryByLabel(const TextMatch& label) const;
  std::vector<Element> allByLabel(const TextMatch& label) const;
  // Role, explicit or implied by the tag (button, link, textbox, checkbox, heading, dialog, …),
  // and optionally its accessible name. Elements under aria-hidden="true" have no role.
  Element getByRole(std::string_view role) const;
  Element getByRole(std::string_view role, const TextMatch& name) const;
  std::optional<Element> queryByRole(std::string_view role) const;
  std::optional<Element> queryByRole(std::string_view role, const TextMatch& name) const;
  std::vector<Element> allByRole(std::string_view role) const;
  std::vector<Element> allByRole(std::string_view role, const TextMatch& name) const;
  // Title: the title attribute (tooltips of icon buttons).
  Element getByTitle(const TextMatch& title) const;
  std::optional<Element> queryByTitle(const TextMatch& title) const;
  std::vector<Element> allByTitle(const TextMatch& title) const;

  // The same queries limited to what is inside an element.
  Queries within(const Element& element) const;
  // The same queries, hidden elements included.
  Queries includingHidden() const;

  // The text shown, whitespace normalised (no hidden parts, no style sheets).
  std::string text() const;
  // A readable outline of the part searched: tags, names, values, states and texts.
  std::string dump() const;

 protected:
  Queries(Screen& screen, DomNode* root, bool hidden) : screen_(&screen), root_(root), hidden_(hidden) {}
  DomNode& root() const;

 private:
  std::vector<DomNode*> match(const mv::Function<bool(DomNode&)>& pred) const;
  std::vector<Element> elements(const std::vector<DomNode*>& nodes) const;
  std::optional<Element> pick(const std::vector<Element>& found, const std::string& what, bool required) const;
  std::vector<Element> byRole(std::string_view role, const TextMatch* name) const;
  Screen* screen_;
  DomNode* root_;  // null: the whole screen
  bool hidden_;
};

class Screen : public Queries {
 public:
  explicit Screen(bool desktop = false);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  template <class C>
  C& mount(typename C::Props props) {
    rerender_ = [this](const void* type, void* props) {
      if (type != &typeKey<typename C::Props>) throw std::logic_error("rerender with props of another type");
      runtime_.setRootProps<C>(std::move(*static_cast<typename C::Props*>(props)));
    };
    return runtime_.mount<C>(std::move(props));
  }
  template <class C>
  C& mount() {
    rerender_ = nullptr;
    return runtime_.mount<C>();
  }
  // Hands the mounted component new props, as its parent would, and renders.
  template <class P>
  void rerender(P props) {
    if (!rerender_) throw std::logic_error("rerender: nothing with props is mounted");
    rerender_(&typeKey<P>, &props);
    settle();
  }
  // Unmounts the tree (its onUnmount hooks run, its owned work ends).
  void unmount() { runtime_.unmount(); }

  // A value every component of the tree finds through find<T>() (as if the root provided it).
  template <class T>
  void provide(T& value) {
    runtime_.provide(value);
  }

  // Presses a key as the user would: the page's key listeners, then keydown at the focused
  // element (bubbling), then the browser's default unless a handler cancelled it — Tab and
  // Shift+Tab move the focus through the focusable elements in order, Enter clicks a focused
  // button or link, Space a focused button, checkbox or radio — then keyup. Returns whether
  // the keydown was cancelled.
  bool press(const std::string& key, const Event& modifiers = {});
  // Tab, or Shift+Tab with backwards.
  void tab(bool backwards = false);
  // The element that has the focus.
  std::optional<Element> focused();

  // Moves the fake clock forward, running due timers, then renders what changed.
  void advance(int64_t ms);
  // Renders what is pending without moving time (actions and deliveries already do).
  void settle();

  mv::fake::FakePlatform fakes;
  mv::Platform platform;
  MemoryDom dom;
  Runtime& runtime() { return runtime_; }

 private:
  friend class Element;
  friend class Queries;
  bool dispatch(DomNode& target, Event& event);
  bool key(DomNode* target, const std::string& key, const Event& modifiers);
  void moveFocus(bool backwards);
  Runtime runtime_;
  mv::Function<void(const void*, void*)> rerender_;
};

// Normalises whitespace as a reader sees it: runs collapsed to one space, ends trimmed.
std::string normalizeSpace(std::string_view text);
// The role an element has, explicit or implied by its tag.
std::string roleOf(const DomNode& node);
// Its accessible name.
std::string accessibleName(const DomNode& node, const DomNode& root);
// A readable outline of a node and what it holds.
std::string dumpNode(const DomNode& node, const DomNode* focused = nullptr);

}  // namespace ui::testing
