#pragma once
// ui::Node: one node of a rendered tree — an element, a text, a child component or nothing —
// and the builder functions screens are written with:
//
//   div().cls("row").style("gap", 8).style("color", palette::accent)(
//       span("Hello"),
//       button("Close").label("Close dialog").onClick([this] { close(); }));
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/function.h"
#include "ui/atom.h"

namespace ui {

class Component;

// What a handler learns of a DOM event, and what it can ask of it.
struct Event {
  Atom type;
  std::string value;  // the target's value for input and change events
  bool checked = false;
  std::string key;    // for key events
  bool ctrl = false, shift = false, alt = false, meta = false;
  int button = 0;

  void preventDefault() { defaultPrevented = true; }
  void stopPropagation() { propagationStopped = true; }
  bool defaultPrevented = false;
  bool propagationStopped = false;
};

using Handler = mv::Function<void(Event&)>;

// A handle on the DOM node a component wants to act on (focus it, scroll it); see
// Runtime::invoke. The node sets it while mounted.
struct Ref {
  int32_t dom = -1;
  bool attached() const { return dom >= 0; }
};

enum class NodeKind : uint8_t { Empty, Element, Text, Component };

struct Attr {
  Atom name;
  std::string value;
};

struct Listener {
  Atom type;
  Handler fn;
};

// How a child component node creates, updates and identifies its instance.
struct ComponentSlot {
  virtual ~ComponentSlot();
  virtual const void* type() const = 0;
  virtual std::unique_ptr<Component> create() = 0;
  // Hands this slot's props to a live instance of the same type; true when they changed.
  virtual bool assign(Component& instance) = 0;
  // The same slot with a copy of its props, for a copied node (no instance).
  virtual std::unique_ptr<ComponentSlot> clone() const = 0;
  std::unique_ptr<Component> instance;
};

class Children;

// The builders are noexcept: all they can fail on is memory, which ends the client anyway, and a
// screen's render then needs no unwinding code around each of them (a sixtieth of the client).
class Node {
 public:
  Node() = default;
  // Out of line, in the runtime's file built for speed: screens move nodes all the time.
  Node(Node&&) noexcept;
  // Safe for a self-move (b = std::move(b).style(...)) and for taking a node's own child.
  Node& operator=(Node&& other) noexcept;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  static Node element(Atom tag) noexcept;
  static Node text(std::string text) noexcept;
  static Node component(std::unique_ptr<ComponentSlot> slot) noexcept;

  // A deep copy, not mounted: handlers are shared, child components get copies of their props.
  Node clone() const;

  NodeKind kind() const { return kind_; }
  Atom tag() const { return tag_; }

  // Identity among siblings: nodes with equal keys are the same thing across renders.
  Node&& key(std::string k) && noexcept;
  Node&& key(int64_t k) && noexcept;
  Node&& attr(std::string_view name, std::string value) && noexcept;
  // A literal is a value too, not a boolean (the pointer would convert to bool first).
  Node&& attr(std::string_view name, const char* value) && noexcept;
  // A boolean attribute: present when on.
  Node&& attr(std::string_view name, bool on) && noexcept;
  Node&& cls(std::string classes) && noexcept;
  Node&& cls(const char* classes) && noexcept;  // a literal, copied in the callee rather than at every call
  // One inline declaration. A number is taken as pixels, except for properties that take plain
  // numbers (z-index, opacity, flex, font-weight, line-height, …) and custom properties.
  Node&& style(std::string_view property, std::string_view value) && noexcept;
  Node&& style(std::string_view property, const char* value) && noexcept { return std::move(*this).style(property, std::string_view(value)); }
  Node&& style(std::string_view property, const std::string& value) && noexcept { return std::move(*this).style(property, std::string_view(value)); }
  Node&& style(std::string_view property, double number) && noexcept;
  // Any other number (style("margin", 0) would otherwise be ambiguous with the text forms).
  template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, double>)
  Node&& style(std::string_view property, N number) && noexcept {
    return std::move(*this).style(property, static_cast<double>(number));
  }
  // Several declarations at once, written as CSS: css("display:flex;gap:8px").
  Node&& css(std::string_view declarations) && noexcept;

  // Common attributes.
  // Out of line: the call sites of screens stay small.
  Node&& id(std::string_view v) && noexcept;
  Node&& title(std::string_view v) && noexcept;
  Node&& label(std::string_view v) && noexcept;
  Node&& role(std::string_view v) && noexcept;
  Node&& type(std::string_view v) && noexcept;
  Node&& href(std::string_view v) && noexcept;
  Node&& placeholder(std::string_view v) && noexcept;
  Node&& disabled(bool on) && noexcept { return std::move(*this).attr("disabled", on); }
  // Takes the focus once, right after the element is created (a dialog's first field).
  Node&& autofocus(bool on = true) && noexcept {
    autofocus_ = on;
    return std::move(*this);
  }
  // The live value of an input, textarea or select (a property, not an attribute).
  Node&& value(std::string v) && noexcept;
  Node&& checked(bool on) && noexcept;

  Node&& ref(Ref& r) && noexcept {
    ref_ = &r;
    return std::move(*this);
  }
  Node&& on(std::string_view type, Handler fn) && noexcept;
  Node&& onClick(mv::Function<void()> fn) && noexcept;
  Node&& onInput(mv::Function<void(const std::string&)> fn) && noexcept;
  Node&& onKeyDown(Handler fn) && noexcept { return std::move(*this).on("keydown", std::move(fn)); }

  // Appends children: nodes, texts, lists of nodes, optional nodes (an absent one holds its
  // place), a widget's Children. On a component node (comp<Panel>(props)(a, b)) they become
  // the component's children().
  template <class... Children>
  Node&& operator()(Children&&... children) && noexcept {
    (add(std::forward<Children>(children)), ...);
    return std::move(*this);
  }

  // Read access for the runtime, backends and tests.
  const std::string& keyText() const { return key_; }
  bool hasKey() const { return hasKey_; }
  const std::string& textContent() const { return text_; }
  bool hasText() const { return hasText_; }
  const std::string& classes() const { return cls_; }
  const std::string& styles() const { return style_; }
  const std::vector<Attr>& attrs() const { return attrs_; }
  const std::vector<Listener>& listeners() const { return listeners_; }
  std::vector<Node>& children() { return children_; }
  const std::vector<Node>& children() const { return children_; }
  ComponentSlot* slot() const { return slot_.get(); }

 private:
  friend class Runtime;
  friend class Children;
  void add(Node&& child) noexcept;
  void add(std::string text) noexcept;
  void add(const char* text) noexcept;
  void add(std::string_view text) noexcept;
  void add(std::vector<Node>&& list) noexcept;
  void add(std::optional<Node>&& maybe) noexcept;
  void add(const Children& content) noexcept;
  void add(Children&& content) noexcept;
  void appendClasses(std::string_view classes) noexcept;  // after a space when there are some already
  void spillText() noexcept;
  void swap(Node& other) noexcept;

  NodeKind kind_ = NodeKind::Empty;
  bool hasKey_ = false;
  bool hasText_ = false;  // an element whose only content is text_
  bool hasValue_ = false;
  bool checked_ = false;
  bool hasChecked_ = false;
  bool autofocus_ = false;
  Atom tag_;
  int32_t dom_ = -1;      // the DOM node once mounted
  std::string key_;
  std::string text_;
  std::string cls_;
  std::string style_;
  std::string value_;
  std::vector<Attr> attrs_;
  std::vector<Listener> listeners_;
  std::vector<Node> children_;
  std::unique_ptr<ComponentSlot> slot_;
  Ref* ref_ = nullptr;
};

// Elements by tag. Each accepts children directly: span("Hello"), div(a, b).
Node el(std::string_view tag) noexcept;
#define MV_UI_TAGS(X)                                                                                     \
  X(div) X(span) X(p) X(a) X(button) X(input) X(textarea) X(select) X(option) X(label) X(img) X(h1) X(h2) \
  X(h3) X(ul) X(ol) X(li) X(table) X(thead) X(tbody) X(tr) X(th) X(td) X(form) X(strong) X(small)         \
  X(style) X(svg) X(path) X(circle) X(line) X(polyline) X(rect)
// Out of line, each with its atom looked up once: a call site passes nothing.
#define MV_UI_TAG(name)                          \
  Node name() noexcept;                          \
  template <class... C>                          \
  Node name(C&&... children) {                   \
    return name()(std::forward<C>(children)...); \
  }
MV_UI_TAGS(MV_UI_TAG)
#undef MV_UI_TAG

// Content handed to a widget to place in its render, as often as it renders: what a component
// node's call collects (comp<Panel>(props)(a, b), read with children()), or a props field
// (PanelProps::header). Copies are deep. Widgets that hold children render again with their
// parent, so two Children compare equal only when both are empty.
class Children {
 public:
  Children() = default;
  Children(Node node);
  Children(std::vector<Node> nodes) : nodes_(std::move(nodes)) {}
  Children(const Children& other);
  Children& operator=(const Children& other);
  Children(Children&&) noexcept = default;
  Children& operator=(Children&&) noexcept = default;

  bool empty() const { return nodes_.empty(); }
  size_t size() const { return nodes_.size(); }
  const std::vector<Node>& nodes() const { return nodes_; }
  bool operator==(const Children& other) const { return empty() && other.empty(); }
  // The children of a holder element (its lone text as a text node).
  static Children of(Node&& holder);

 private:
  friend class Node;
  std::vector<Node> nodes_;
};

// Children made of what an element takes: content(icon("x"), "Close"), content(each(...)).
template <class... C>
Children content(C&&... items) {
  Node holder = Node::element(Atom());
  std::move(holder)(std::forward<C>(items)...);
  return Children::of(std::move(holder));
}

inline Node text(std::string t) noexcept { return Node::text(std::move(t)); }
// Renders nothing; keeps its place among siblings.
inline Node nothing() noexcept { return Node(); }

// One node per item: each(items, [](const Item& i) { return li(i.name).key(i.id); }).
template <class Range, class F>
std::vector<Node> each(const Range& items, F&& f) {
  std::vector<Node> out;
  if constexpr (requires { items.size(); }) out.reserve(items.size());
  for (const auto& item : items) out.push_back(f(item));
  return out;
}

// The node when the condition holds, nothing otherwise.
inline std::optional<Node> when(bool condition, Node node) {
  if (!condition) return std::nullopt;
  return std::optional<Node>(std::move(node));
}
template <class F>
  requires std::invocable<F>
std::optional<Node> when(bool condition, F&& make) {
  if (!condition) return std::nullopt;
  return std::optional<Node>(make());
}

}  // namespace ui
