#include "ui/node.h"

#include <cmath>
#include <cstdio>

#include "ui/component.h"

namespace ui {

Node::~Node() = default;

Node Node::element(Atom tag) {
  Node n;
  n.kind_ = NodeKind::Element;
  n.tag_ = tag;
  return n;
}

Node Node::text(std::string text) {
  Node n;
  n.kind_ = NodeKind::Text;
  n.text_ = std::move(text);
  return n;
}

Node Node::component(std::unique_ptr<ComponentSlot> slot) {
  Node n;
  n.kind_ = NodeKind::Component;
  n.slot_ = std::move(slot);
  return n;
}

Node el(std::string_view tag) { return Node::element(Atom::of(tag)); }

Node&& Node::key(std::string k) && {
  key_ = std::move(k);
  hasKey_ = true;
  return std::move(*this);
}

Node&& Node::key(int64_t k) && { return std::move(*this).key(std::to_string(k)); }

Node&& Node::attr(std::string_view name, std::string value) && {
  attrs_.push_back(Attr{Atom::of(name), std::move(value)});
  return std::move(*this);
}

Node&& Node::attr(std::string_view name, bool on) && {
  if (on) attrs_.push_back(Attr{Atom::of(name), std::string()});
  return std::move(*this);
}

Node&& Node::cls(std::string classes) && {
  if (cls_.empty())
    cls_ = std::move(classes);
  else
    (cls_ += ' ') += classes;
  return std::move(*this);
}

Node&& Node::style(std::string_view property, std::string_view value) && {
  style_.append(property).append(":").append(value).append(";");
  return std::move(*this);
}

Node&& Node::style(std::string_view property, double px) && {
  char buf[32];
  if (px == std::floor(px) && std::fabs(px) < 1e9)
    std::snprintf(buf, sizeof buf, "%lldpx", static_cast<long long>(px));
  else
    std::snprintf(buf, sizeof buf, "%gpx", px);
  return std::move(*this).style(property, std::string_view(buf));
}

Node&& Node::css(std::string_view declarations) && {
  style_.append(declarations);
  if (!declarations.empty() && declarations.back() != ';') style_ += ';';
  return std::move(*this);
}

Node&& Node::value(std::string v) && {
  value_ = std::move(v);
  hasValue_ = true;
  return std::move(*this);
}

Node&& Node::checked(bool on) && {
  checked_ = on;
  hasChecked_ = true;
  return std::move(*this);
}

Node&& Node::on(std::string_view type, Handler fn) && {
  listeners_.push_back(Listener{Atom::of(type), std::move(fn)});
  return std::move(*this);
}

Node&& Node::onClick(std::function<void()> fn) && {
  return std::move(*this).on("click", [fn = std::move(fn)](Event&) { fn(); });
}

Node&& Node::onInput(std::function<void(const std::string&)> fn) && {
  return std::move(*this).on("input", [fn = std::move(fn)](Event& e) { fn(e.value); });
}

void Node::spillText() {
  // The element's lone text becomes a child of its own, ahead of what follows it.
  if (!hasText_) return;
  hasText_ = false;
  children_.push_back(Node::text(std::move(text_)));
  text_.clear();
}

void Node::add(Node&& child) {
  spillText();
  children_.push_back(std::move(child));
}

void Node::add(std::string text) {
  if (kind_ == NodeKind::Element && children_.empty() && !hasText_) {
    text_ = std::move(text);
    hasText_ = true;
    return;
  }
  add(Node::text(std::move(text)));
}

void Node::add(std::vector<Node>&& list) {
  spillText();
  children_.reserve(children_.size() + list.size());
  for (auto& n : list) children_.push_back(std::move(n));
}

// An absent node still holds its place, so the siblings after it keep theirs.
void Node::add(std::optional<Node>&& maybe) { add(maybe ? std::move(*maybe) : Node()); }

}  // namespace ui
