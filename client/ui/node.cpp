/*
 * Implements the values a render returns: building them, moving them and copying them. Each
 * builder call changes the node in place and hands it back as an rvalue, so a chain works on a
 * single object. Children arrive through the add overloads, which share one rule: the first text
 * of an empty element stays in text_, and spillText turns it into a child before anything else is
 * appended. Children keeps whole lists of nodes and copies them with clone, as nodes themselves
 * can only be moved. Nothing here touches the DOM.
 */
#include "ui/node.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/number_text.h"
#include "ui/component.h"

namespace ui {

ComponentSlot::~ComponentSlot() = default;

// Fields are copied by hand, so a new one must be added here and in swap. dom_ is left out on
// purpose: the copy starts at -1, unmounted.
Node Node::clone() const {
  Node n;
  n.kind_ = kind_;
  n.hasKey_ = hasKey_;
  n.hasText_ = hasText_;
  n.hasValue_ = hasValue_;
  n.checked_ = checked_;
  n.hasChecked_ = hasChecked_;
  n.autofocus_ = autofocus_;
  n.tag_ = tag_;
  n.key_ = key_;
  n.text_ = text_;
  n.cls_ = cls_;
  n.style_ = style_;
  n.value_ = value_;
  n.attrs_ = attrs_;
  n.listeners_ = listeners_;
  n.children_.reserve(children_.size());
  for (auto& c : children_) n.children_.push_back(c.clone());
  if (slot_) n.slot_ = slot_->clone();
  // Only the pointer is copied, so the original and the copy name the same Ref, which neither
  // owns.
  n.ref_ = ref_;
  return n;
}

// An Empty node counts too: content made from nothing() has size 1 and is not empty().
Children::Children(Node node) { nodes_.push_back(std::move(node)); }

Children::Children(const Children& other) {
  nodes_.reserve(other.nodes_.size());
  for (auto& n : other.nodes_) nodes_.push_back(n.clone());
}

Children& Children::operator=(const Children& other) {
  // The temporary selects the move assignment, so this does not call itself.
  if (this != &other) *this = Children(other);
  return *this;
}

Children Children::of(Node&& holder) {
  // Without this, content("Close") would come out empty, since its text sits in text_ and not
  // among the children.
  holder.spillText();
  return Children(std::move(holder.children_));
}

// The source keeps its kind and flags but loses its children and slot, so a moved-from node is fit
// only to be destroyed or assigned to.
Node::Node(Node&&) noexcept = default;
Node::~Node() = default;

Node& Node::operator=(Node&& other) noexcept {
  if (this == &other) return *this;
  // Take the source out first: it may live inside this node's own children.
  Node taken(std::move(other));
  // The old content ends up in the temporary and is destroyed on return, when the source is no
  // longer needed.
  swap(taken);
  return *this;
}

// Must list every field, as a missing one would stay behind on assignment. Unlike clone it carries
// dom_ and the slot's instance, so a mounted node stays mounted when moved.
void Node::swap(Node& o) noexcept {
  using std::swap;
  swap(kind_, o.kind_);
  swap(hasKey_, o.hasKey_);
  swap(hasText_, o.hasText_);
  swap(hasValue_, o.hasValue_);
  swap(checked_, o.checked_);
  swap(hasChecked_, o.hasChecked_);
  swap(autofocus_, o.autofocus_);
  swap(tag_, o.tag_);
  swap(dom_, o.dom_);
  swap(key_, o.key_);
  swap(text_, o.text_);
  swap(cls_, o.cls_);
  swap(style_, o.style_);
  swap(value_, o.value_);
  swap(attrs_, o.attrs_);
  swap(listeners_, o.listeners_);
  swap(children_, o.children_);
  swap(slot_, o.slot_);
  swap(ref_, o.ref_);
}

Node Node::element(Atom tag) noexcept {
  Node n;
  n.kind_ = NodeKind::Element;
  n.tag_ = tag;
  return n;
}

Node Node::text(std::string text) noexcept {
  Node n;
  n.kind_ = NodeKind::Text;
  // hasText_ stays false: that flag marks an element with a lone text, not a text node.
  n.text_ = std::move(text);
  return n;
}

Node Node::component(std::unique_ptr<ComponentSlot> slot) noexcept {
  Node n;
  n.kind_ = NodeKind::Component;
  n.slot_ = std::move(slot);
  return n;
}

Node el(std::string_view tag) noexcept { return Node::element(Atom::of(tag)); }

// The listed name serves as both the function and the tag, and its atom is looked up on the first
// call only.
#define MV_UI_TAG(name)                            \
  Node name() noexcept {                           \
    static const Atom tag = Atom::of(#name);       \
    return Node::element(tag);                     \
  }
MV_UI_TAGS(MV_UI_TAG)
#undef MV_UI_TAG

Node&& Node::key(std::string k) && noexcept {
  key_ = std::move(k);
  hasKey_ = true;
  return std::move(*this);
}

Node&& Node::key(int64_t k) && noexcept {
  // Twenty characters hold the longest value, -9223372036854775808. No terminator is written, so
  // the end pointer sets the length. key(7) and key("7") give the same key.
  char digits[20];
  key_.assign(digits, std::to_chars(digits, digits + sizeof digits, k).ptr);
  hasKey_ = true;
  return std::move(*this);
}

Node&& Node::attr(std::string_view name, std::string value) && noexcept {
  attrs_.push_back(Attr{Atom::of(name), std::move(value)});
  return std::move(*this);
}

Node&& Node::attr(std::string_view name, const char* value) && noexcept {
  return std::move(*this).attr(name, std::string(value));
}

Node&& Node::id(std::string_view v) && noexcept { return std::move(*this).attr("id", std::string(v)); }
Node&& Node::title(std::string_view v) && noexcept { return std::move(*this).attr("title", std::string(v)); }
Node&& Node::label(std::string_view v) && noexcept { return std::move(*this).attr("aria-label", std::string(v)); }
Node&& Node::role(std::string_view v) && noexcept { return std::move(*this).attr("role", std::string(v)); }
Node&& Node::type(std::string_view v) && noexcept { return std::move(*this).attr("type", std::string(v)); }
Node&& Node::href(std::string_view v) && noexcept { return std::move(*this).attr("href", std::string(v)); }
Node&& Node::placeholder(std::string_view v) && noexcept { return std::move(*this).attr("placeholder", std::string(v)); }

Node&& Node::attr(std::string_view name, bool on) && noexcept {
  // When off, nothing is added, because in HTML the mere presence of a boolean attribute turns it
  // on.
  if (on) attrs_.push_back(Attr{Atom::of(name), std::string()});
  return std::move(*this);
}

Node&& Node::cls(std::string classes) && noexcept {
  if (cls_.empty())
    cls_ = std::move(classes);  // the common case: the one class list this node gets
  else
    appendClasses(classes);
  return std::move(*this);
}

Node&& Node::cls(const char* classes) && noexcept {
  appendClasses(classes);
  return std::move(*this);
}

void Node::appendClasses(std::string_view classes) noexcept {
  if (!cls_.empty()) cls_ += ' ';
  cls_ += classes;
}

Node&& Node::style(std::string_view property, std::string_view value) && noexcept {
  // Each declaration ends with its own semicolon, so further ones can simply be appended.
  style_.append(property).append(":").append(value).append(";");
  return std::move(*this);
}

namespace {
// Properties whose numbers have no unit, sorted for the search.
constexpr std::array<std::string_view, 44> kUnitless{
    "animation-iteration-count", "aspect-ratio", "border-image-outset", "border-image-slice",
    "border-image-width", "box-flex", "box-flex-group", "box-ordinal-group", "column-count", "columns",
    "fill-opacity", "flex", "flex-grow", "flex-negative", "flex-order", "flex-positive", "flex-shrink",
    "flood-opacity", "font-weight", "grid-area", "grid-column", "grid-column-end", "grid-column-span",
    "grid-column-start", "grid-row", "grid-row-end", "grid-row-span", "grid-row-start", "line-clamp",
    "line-height", "opacity", "order", "orphans", "scale", "stop-opacity", "stroke-dasharray",
    "stroke-dashoffset", "stroke-miterlimit", "stroke-opacity", "stroke-width", "tab-size", "widows",
    "z-index", "zoom"};

bool unitless(std::string_view property) {
  if (property.starts_with("--")) return true;  // a custom property keeps what it is given
  // A vendor prefix does not change the unit: "-webkit-flex" is looked up as "flex".
  for (std::string_view prefix : {"-webkit-", "-moz-", "-ms-"})
    if (property.starts_with(prefix)) property.remove_prefix(prefix.size());
  // The binary search relies on the table's order; an entry out of place could be missed, and its
  // numbers would get "px".
  return std::binary_search(kUnitless.begin(), kUnitless.end(), property);
}
}  // namespace

Node&& Node::style(std::string_view property, double number) && noexcept {
  if (!std::isfinite(number)) return std::move(*this);  // no declaration rather than an invalid one
  const char* unit = unitless(property) ? "" : "px";
  return std::move(*this).style(property, mv::numberText(number, 6) + unit);
}

Node&& Node::css(std::string_view declarations) && noexcept {
  style_.append(declarations);
  // Closes the last declaration, so "gap:8px" followed by a style() call does not run into it.
  if (!declarations.empty() && declarations.back() != ';') style_ += ';';
  return std::move(*this);
}

Node&& Node::value(std::string v) && noexcept {
  value_ = std::move(v);
  // Tells value(""), an input meant to be empty, from a node that was given no value.
  hasValue_ = true;
  return std::move(*this);
}

Node&& Node::checked(bool on) && noexcept {
  checked_ = on;
  hasChecked_ = true;
  return std::move(*this);
}

Node&& Node::on(std::string_view type, Handler fn) && noexcept {
  // Handlers of the same type are all kept, in the order they were added.
  listeners_.push_back(Listener{Atom::of(type), std::move(fn)});
  return std::move(*this);
}

Node&& Node::onClick(mv::Function<void()> fn) && noexcept {
  // The event is dropped here, so a handler that must call preventDefault() needs on("click", ...)
  // instead.
  return std::move(*this).on("click", [fn = std::move(fn)](Event&) { fn(); });
}

Node&& Node::onInput(mv::Function<void(const std::string&)> fn) && noexcept {
  return std::move(*this).on("input", [fn = std::move(fn)](Event& e) { fn(e.value); });
}

void Node::spillText() noexcept {
  // The element's lone text becomes a child of its own, ahead of what follows it.
  if (!hasText_) return;
  hasText_ = false;
  // The add overloads keep a lone text only while there are no children, so appending puts it
  // first.
  children_.push_back(Node::text(std::move(text_)));
  text_.clear();
}

void Node::add(Node&& child) noexcept {
  spillText();
  children_.push_back(std::move(child));
}

void Node::add(std::string text) noexcept {
  // span("a")("b") stores "a" here; "b" then spills it and both become text children. A component
  // node has no lone text, so its text becomes a child at once.
  if (kind_ == NodeKind::Element && children_.empty() && !hasText_) {
    text_ = std::move(text);
    hasText_ = true;
    return;
  }
  add(Node::text(std::move(text)));
}

void Node::add(const char* text) noexcept { add(std::string(text)); }
void Node::add(std::string_view text) noexcept { add(std::string(text)); }

void Node::add(std::vector<Node>&& list) noexcept {
  // Has to come first, or the list would be taken as the whole content and the lone text would
  // land after it.
  spillText();
  if (children_.empty()) {  // the usual case, a list as an element's whole content: taken as it is
    children_ = std::move(list);
    return;
  }
  children_.reserve(children_.size() + list.size());
  for (auto& n : list) children_.push_back(std::move(n));
}

// An absent node still holds its place, so the siblings after it keep theirs.
void Node::add(std::optional<Node>&& maybe) noexcept { add(maybe ? std::move(*maybe) : Node()); }

void Node::add(const Children& content) noexcept {
  spillText();
  children_.reserve(children_.size() + content.nodes_.size());
  // Cloned, because a widget may place the same content again on its next render.
  for (auto& n : content.nodes_) children_.push_back(n.clone());
}

// Takes the nodes without copying, so the content can be placed only once.
void Node::add(Children&& content) noexcept { add(std::move(content.nodes_)); }

}  // namespace ui
