#include "ui/runtime.h"

#include "ui/layer.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace ui {

namespace {
// Event types that do not bubble: only the target's handlers see them.
bool bubbles(Atom type) {
  static const Atom focus = Atom::of("focus"), blur = Atom::of("blur"), load = Atom::of("load"),
                    error = Atom::of("error"), enter = Atom::of("mouseenter"), leave = Atom::of("mouseleave"),
                    scroll = Atom::of("scroll");
  return !(type == focus || type == blur || type == load || type == error || type == enter || type == leave ||
           type == scroll);
}

const Atom& svgTag() {
  static const Atom a = Atom::of("svg");
  return a;
}

// The longest increasing subsequence of the positive entries of a; returns the indices of a in it.
std::vector<int> longestIncreasing(const std::vector<int>& a) {
  std::vector<int> tails, prev(a.size(), -1);
  for (int i = 0; i < static_cast<int>(a.size()); ++i) {
    if (a[i] < 0) continue;
    auto pos = std::lower_bound(tails.begin(), tails.end(), a[i], [&](int idx, int v) { return a[idx] < v; });
    if (pos != tails.begin()) prev[i] = *(pos - 1);
    if (pos == tails.end())
      tails.push_back(i);
    else
      *pos = i;
  }
  std::vector<int> seq(tails.size());
  for (int k = static_cast<int>(tails.size()) - 1, i = tails.empty() ? -1 : tails.back(); k >= 0; --k, i = prev[i])
    seq[k] = i;
  return seq;
}

size_t keyedCount(const std::vector<Node>& list) {
  size_t n = 0;
  for (auto& c : list) n += c.hasKey() ? 1 : 0;
  return n;
}

// Identity among siblings: the key, or for unkeyed nodes in a list that mixes both, their
// position among the unkeyed. A list whose children all carry keys (the usual list) is read
// in place; only a mixed one is spelled out.
class Identities {
 public:
  Identities(const std::vector<Node>& list, bool allKeyed) : list_(list) {
    if (allKeyed) return;
    mixed_.reserve(list.size());
    int unkeyed = 0;
    for (auto& n : list)
      mixed_.push_back(n.hasKey() ? n.keyText() : std::string(1, '\x01') + std::to_string(unkeyed++));
  }
  std::string_view operator[](size_t i) const {
    return mixed_.empty() ? std::string_view(list_[i].keyText()) : std::string_view(mixed_[i]);
  }

 private:
  const std::vector<Node>& list_;
  std::vector<std::string> mixed_;
};

// Stands in for a child component whose constructor threw; it renders nothing, and the next
// render of its parent tries to make the real one again.
struct Vacant final : Component {
  Node render() override { return Node(); }
};
}  // namespace

// ---- components --------------------------------------------------------------------------

std::string nameOf([[maybe_unused]] const Component& component) {
#ifndef __cpp_rtti
  // The WebAssembly build carries no type names (they were a sixth of its data).
  return "a component";
#else
  // The last name at the outer level of the mangled type ("N2mv3app7AppRootE" → "AppRoot");
  // small enough for a build without a demangler.
  const char* m = typeid(component).name();
  std::string last;
  int depth = 0;
  for (const char* p = m; *p;) {
    if (*p >= '0' && *p <= '9') {
      size_t n = 0;
      while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<size_t>(*p++ - '0');
      std::string id;
      for (size_t k = 0; k < n && *p; ++k) id += *p++;
      if (depth == 0) last = std::move(id);
    } else {
      if (*p == 'I') ++depth;
      if (*p == 'E' && depth > 0) --depth;
      ++p;
    }
  }
  return last.empty() ? std::string(m) : last;
#endif
}


void Component::update() {
  if (runtime_) runtime_->schedule(*this);
}

mv::Platform& Component::platform() const { return runtime_->platform(); }

void* Component::providedAtRoot(const void* type) const { return runtime_ ? runtime_->provided(type) : nullptr; }

// ---- runtime -----------------------------------------------------------------------------

Runtime::Runtime(mv::Platform& platform, DomBackend& backend) : platform_(platform), backend_(backend) {}

Runtime::~Runtime() { unmount(); }

Component& Runtime::mountRoot(Node root) {
  unmount();
  // Where the focus is, for layers that give it back.
  listen(Atom::of("focusin"));
  listen(Atom::of("focusout"));
  root_ = std::move(root);
  try {
    create(root_, nullptr, 0, false);
  } catch (...) {
    root_ = Node();  // a root that cannot be made fails the mount itself
    throw;
  }
  patch_.op(Op::Append);
  patch_.word(0);
  patch_.word(domOf(root_));
  flush();
  return *root_.slot()->instance;
}

void Runtime::setRoot(Node root) {
  if (root_.kind() != NodeKind::Component || !root_.slot()->instance || root_.slot()->type() != root.slot()->type())
    throw std::logic_error("new root props for a root of another type");
  Component& c = *root_.slot()->instance;
  bool changed;
  try {
    changed = root.slot()->assign(c);
  } catch (...) {
    fail(&c, std::current_exception());
    return;
  }
  if (changed) schedule(c);
}

void* Runtime::provided(const void* type) const {
  for (auto& p : provided_)
    if (p.type == type) return p.value;
  return nullptr;
}

void Runtime::unmount() {
  if (root_.kind() == NodeKind::Empty && root_.dom_ < 0) return;
  removeNode(root_);
  root_ = Node();
  if (!patch_.empty()) backend_.apply(patch_);
  patch_.clear();
}

void Runtime::schedule(Component& c) {
  if (c.dirty_) return;
  c.dirty_ = true;
  dirty_.push_back(&c);
  requestFrame();
}

void Runtime::requestFrame() {
  if (frameRequested_ || flushing_ || dispatching_) return;
  frameRequested_ = true;
  platform_.timers.requestFrame([this, alive = std::weak_ptr(alive_)] {
    if (alive.expired()) return;
    frameRequested_ = false;
    flush();
  });
}

void Runtime::flush() {
  if (flushing_) return;
  flushing_ = true;
  // Whatever leaves this frame, by return or by throw, the next one runs.
  struct Done {
    Runtime& r;
    ~Done() {
      r.flushing_ = false;
      r.batch_.clear();
    }
  } done{*this};
  ++frame_;
  // Ids released in earlier frames are free again; this frame's stay held until the next.
  freeIds_.insert(freeIds_.end(), released_.begin(), released_.end());
  released_.clear();
  // Mount hooks may update state again; settle that within the same frame, within reason.
  for (int round = 0; round < 8; ++round) {
    while (!dirty_.empty()) {
      batch_ = std::exchange(dirty_, {});
      // Parents first: their render may update or drop their children (an unmounted one is
      // taken out of the batch).
      std::stable_sort(batch_.begin(), batch_.end(),
                       [](Component* a, Component* b) { return a->depth_ < b->depth_; });
      for (size_t i = 0; i < batch_.size(); ++i)
        if (Component* c = batch_[i]; c && c->dirty_ && c->runtime_) render(*c);
      batch_.clear();
    }
    for (auto [dom, method] : std::exchange(invocations_, {})) {
      if (dom < 0 || dom >= static_cast<int32_t>(byId_.size()) || !byId_[dom].node) continue;
      if (!method.valid()) {
        patch_.op(Op::ScrollToEnd);
        patch_.word(dom);
        continue;
      }
      atom(method);
      patch_.op(Op::Invoke);
      patch_.word(dom);
      patch_.word(static_cast<int32_t>(method.id()));
    }
    if (!patch_.empty()) backend_.apply(patch_);
    patch_.clear();
    auto mounted = std::exchange(mounting_, {});
    for (auto* c : mounted) {
      try {
        c->onMount();
      } catch (...) {
        fail(c, std::current_exception());
      }
    }
    if (dirty_.empty() && invocations_.empty()) break;
  }
  flushing_ = false;
  if (!dirty_.empty() || !invocations_.empty()) requestFrame();
}

bool Runtime::dispatch(Event& event, const int32_t* path, size_t length) {
  static const Atom input = Atom::of("input"), change = Atom::of("change");
  const bool bubbling = bubbles(event.type);
  // What the handlers change is drawn before the event returns; asking for an animation frame
  // as well would make the browser produce one more frame after the one that shows the change.
  const bool outer = !dispatching_;
  dispatching_ = true;
  for (size_t k = 0; k < length; ++k) {
    int32_t id = path[k];
    if (id <= 0 || id >= static_cast<int32_t>(byId_.size())) continue;
    Node* node = byId_[id].node;
    Component* owner = byId_[id].owner;
    if (!node) {
      if (k == 0) break;  // the target has left the document: the event is for nothing now
      continue;
    }
    if (k == 0) {
      static const Atom focusin = Atom::of("focusin"), focusout = Atom::of("focusout");
      if (event.type == focusin) focus_ = {id, byId_[id].generation};
      if (event.type == focusout && focus_.dom == id) focus_ = {};
      // Keep the record of a controlled field in step with what the user did, and after an
      // edit it handles render its owner again whatever the handler does, so the field shows
      // what the state accepted. (An edit it does not handle, like the input event before a
      // checkbox's change, waits for the one it does.)
      if (node->hasValue_) node->value_ = event.value;
      if (node->hasChecked_) node->checked_ = event.checked;
      if ((node->hasValue_ || node->hasChecked_) && (event.type == input || event.type == change) && owner &&
          std::any_of(node->listeners_.begin(), node->listeners_.end(),
                      [&](const Listener& l) { return l.type == event.type; }))
        schedule(*owner);
    }
    for (size_t i = 0; i < node->listeners_.size(); ++i) {
      if (!(node->listeners_[i].type == event.type)) continue;
      try {
        auto fn = node->listeners_[i].fn;  // the handler may outlive a change to this node
        fn(event);
      } catch (...) {
        fail(owner, std::current_exception());
      }
    }
    if (!bubbling || event.propagationStopped) break;
  }
  if (outer) dispatching_ = false;
  flush();
  if (!dirty_.empty() || !invocations_.empty()) requestFrame();
  return event.defaultPrevented;
}

void Runtime::invoke(const Ref& ref, std::string_view method) {
  invocations_.emplace_back(ref.dom, Atom::of(method));
  requestFrame();
}

void Runtime::scrollToEnd(const Ref& ref) {
  invocations_.emplace_back(ref.dom, Atom());  // no method: scroll to the end
  requestFrame();
}

// ---- ids, atoms, listeners ---------------------------------------------------------------

int32_t Runtime::newId(Node& n, Component* owner) {
  int32_t id;
  if (!freeIds_.empty()) {
    id = freeIds_.back();
    freeIds_.pop_back();
    byId_[id].node = &n;
    byId_[id].owner = owner;
  } else {
    id = static_cast<int32_t>(byId_.size());
    byId_.push_back({&n, owner, 0});
  }
  n.dom_ = id;
  if (n.ref_) n.ref_->dom = id;
  return id;
}

void Runtime::releaseId(int32_t id) {
  byId_[id].node = nullptr;
  byId_[id].owner = nullptr;
  ++byId_[id].generation;
  if (focus_.dom == id) focus_ = {};
  (flushing_ ? released_ : freeIds_).push_back(id);
  patch_.op(Op::Release);
  patch_.word(id);
}

void Runtime::atom(Atom a) {
  if (a.id() <= atomsSent_) return;
  for (uint32_t id = atomsSent_ + 1; id <= Atom::count(); ++id) {
    patch_.op(Op::DefineAtom);
    patch_.word(static_cast<int32_t>(id));
    patch_.word(patch_.str(Atom::nameOf(id)));
  }
  atomsSent_ = Atom::count();
}

void Runtime::listen(Atom type) {
  if (type.id() < listening_.size() && listening_[type.id()]) return;
  if (type.id() >= listening_.size()) listening_.resize(type.id() + 1);
  listening_[type.id()] = true;
  atom(type);
  patch_.op(Op::Listen);
  patch_.word(static_cast<int32_t>(type.id()));
}

void Runtime::setAttr(int32_t dom, const Attr& a) {
  atom(a.name);
  patch_.op(Op::SetAttr);
  patch_.word(dom);
  patch_.word(static_cast<int32_t>(a.name.id()));
  patch_.word(patch_.str(a.value));
}

void Runtime::stringOp(Op op, int32_t dom, const std::string& text) {
  patch_.op(op);
  patch_.word(dom);
  patch_.word(patch_.str(text));
}

int32_t Runtime::domOf(const Node& n) const {
  const Node* p = &n;
  while (p->kind_ == NodeKind::Component) p = &p->slot_->instance->tree_;
  return p->dom_;
}

// ---- creating ----------------------------------------------------------------------------

void Runtime::create(Node& n, Component* owner, int32_t parentDom, bool svg, bool shaping) {
  switch (n.kind_) {
    case NodeKind::Empty:
    case NodeKind::Text: {
      int32_t id = newId(n, owner);
      stringOp(Op::CreateText, id, n.text_);
      return;
    }
    case NodeKind::Component:
      mountComponent(n, owner, parentDom, svg);
      return;
    case NodeKind::Element:
      break;
  }
  ShapeUse shape;
  if (shaping) {
    shape = shapeFor(n, svg);
    if (shape.what == ShapeUse::Clone) {
      cloneShape(n, shape, owner);
      return;
    }
    // A subtree seen before is built whole; one that cannot be a template may hold some.
    shaping = shape.what == ShapeUse::None;
  }
  svg = svg || n.tag_ == svgTag();
  int32_t id = newId(n, owner);
  atom(n.tag_);
  patch_.op(svg ? Op::CreateSvgElement : Op::CreateElement);
  patch_.word(id);
  patch_.word(static_cast<int32_t>(n.tag_.id()));
  for (auto& a : n.attrs_) setAttr(id, a);
  if (!n.cls_.empty()) {
    stringOp(Op::SetClass, id, n.cls_);
  }
  if (!n.style_.empty()) {
    stringOp(Op::SetStyle, id, n.style_);
  }
  for (auto& l : n.listeners_) listen(l.type);
  if (n.hasText_ && !n.text_.empty()) {
    stringOp(Op::SetText, id, n.text_);
  }
  for (auto& c : n.children_) {
    create(c, owner, id, svg, shaping);
    patch_.op(Op::Append);
    patch_.word(id);
    patch_.word(domOf(c));
  }
  // Properties after the children, so a select's options exist when its value is set.
  if (n.hasValue_) {
    stringOp(Op::SetValue, id, n.value_);
  }
  if (n.hasChecked_) {
    patch_.op(Op::SetChecked);
    patch_.word(id);
    patch_.word(n.checked_ ? 1 : 0);
  }
  if (n.autofocus_) {
    static const Atom focus = Atom::of("focus");
    invocations_.emplace_back(id, focus);
  }
  if (shape.what == ShapeUse::Define) {
    patch_.op(Op::DefineShape);
    patch_.word(shape.id);
    patch_.word(id);
  }
}

// ---- templates ---------------------------------------------------------------------------
// The rows of a list are built alike over and over. The page copies a subtree it has seen
// before from a template in one call, much faster than making it element by element; then only
// what differs from row to row (texts, attribute values, styles) is set. A template is kept the
// second time a shape is seen (once is common for one-off parts of a screen), and used from the
// third on.

namespace {
constexpr int32_t kMinShapeNodes = 3;   // smaller subtrees gain nothing
constexpr int32_t kMaxShapeNodes = 48;  // larger ones are rarely repeated
constexpr size_t kMaxShapeKeys = 1024;  // shapes remembered, seen once or kept
constexpr int32_t kMaxTemplates = 256;  // templates the page keeps

void appendNumber(std::string& key, uint32_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); }
void appendText(std::string& key, const std::string& text) {
  appendNumber(key, static_cast<uint32_t>(text.size()));
  key += text;
}
}  // namespace

bool Runtime::shapeOf(const Node& n, int32_t& count) {
  if (++count > kMaxShapeNodes) return false;
  switch (n.kind_) {
    case NodeKind::Component:
      return false;
    case NodeKind::Empty:
    case NodeKind::Text:
      shapeKey_ += 't';
      return true;
    case NodeKind::Element:
      break;
  }
  // Live values and focus are set on the node itself, never copied; a copied image or frame
  // would start loading the template's source before its own is set.
  static const Atom img = Atom::of("img"), iframe = Atom::of("iframe"), video = Atom::of("video"),
                    audio = Atom::of("audio"), source = Atom::of("source");
  if (n.hasValue_ || n.hasChecked_ || n.autofocus_ || n.tag_ == img || n.tag_ == iframe || n.tag_ == video ||
      n.tag_ == audio || n.tag_ == source)
    return false;
  shapeKey_ += n.hasText_ ? 'T' : 'E';
  appendNumber(shapeKey_, n.tag_.id());
  // Attribute values and styles often differ from row to row (a name in a label, a colour):
  // they are set on each copy. Classes rarely do.
  appendNumber(shapeKey_, static_cast<uint32_t>(n.attrs_.size()));
  for (auto& a : n.attrs_) appendNumber(shapeKey_, a.name.id());
  appendText(shapeKey_, n.cls_);
  shapeKey_ += n.style_.empty() ? '-' : 's';
  if (n.hasText_) return true;
  appendNumber(shapeKey_, static_cast<uint32_t>(n.children_.size()));
  for (auto& c : n.children_)
    if (!shapeOf(c, count)) return false;
  return true;
}

Runtime::ShapeUse Runtime::shapeFor(const Node& n, bool svg) {
  shapeKey_.assign(1, svg ? 'V' : 'H');
  int32_t count = 0;
  if (!shapeOf(n, count) || count < kMinShapeNodes) return {};
  auto it = shapes_.find(shapeKey_);
  if (it == shapes_.end()) {
    if (shapes_.size() >= kMaxShapeKeys) {
      // Forget the shapes seen only once; the kept ones stay.
      std::erase_if(shapes_, [](const auto& entry) { return entry.second < 0; });
      if (shapes_.size() >= kMaxShapeKeys) return {};
    }
    shapes_.emplace(shapeKey_, -1);
    return {ShapeUse::Seen};
  }
  if (it->second >= 0) return {ShapeUse::Clone, it->second, count};
  if (templates_ >= kMaxTemplates) return {ShapeUse::Seen};
  it->second = templates_++;
  return {ShapeUse::Define, it->second, count};
}

void Runtime::cloneShape(Node& n, const ShapeUse& use, Component* owner) {
  patch_.op(Op::CloneShape);
  patch_.word(use.id);
  patch_.word(use.count);
  idsOfShape(n, owner);
  fillShape(n);
}

void Runtime::idsOfShape(Node& n, Component* owner) {
  int32_t id = newId(n, owner);
  patch_.word(n.hasText_ ? -id : id);
  for (auto& l : n.listeners_) listen(l.type);
  for (auto& c : n.children_) idsOfShape(c, owner);
}

// The template holds the texts, attribute values and styles of the subtree it was copied
// from: each of them is set on the copy.
void Runtime::fillShape(const Node& n) {
  if (n.kind_ == NodeKind::Element) {
    for (auto& a : n.attrs_) setAttr(n.dom_, a);
    if (!n.style_.empty()) {
      stringOp(Op::SetStyle, n.dom_, n.style_);
    }
    if (!n.hasText_) {
      for (auto& c : n.children_) fillShape(c);
      return;
    }
  }
  stringOp(Op::SetText, n.dom_, n.text_);
}

void Runtime::mountComponent(Node& n, Component* owner, int32_t parentDom, bool svg) {
  try {
    n.slot_->instance = n.slot_->create();
  } catch (...) {
    if (!owner) throw;
    // Like a failed render: an ancestor decides what to show; meanwhile nothing stands here.
    fail(owner, std::current_exception());
    n.slot_->instance = std::make_unique<Vacant>();
    n.slot_->instance->vacant_ = true;
  }
  Component& c = *n.slot_->instance;
  c.children_ = Children(std::move(n.children_));
  c.runtime_ = this;
  c.parent_ = owner;
  c.depth_ = owner ? owner->depth_ + 1 : 0;
  c.parentDom_ = parentDom;
  c.svg_ = svg;
  c.life_.bind(platform_.timers);
  c.tree_ = renderSafely(c);
  create(c.tree_, &c, parentDom, svg);
  mounting_.push_back(&c);
}

Node Runtime::renderSafely(Component& c) {
  c.dirty_ = false;
  try {
    return c.render();
  } catch (...) {
    fail(c.parent_, std::current_exception());
    return Node();
  }
}

void Runtime::render(Component& c) {
  c.dirty_ = false;
  if (c.renderFrame_ != frame_) {
    c.renderFrame_ = frame_;
    c.rendersInFrame_ = 0;
  }
  if (++c.rendersInFrame_ > kMaxRendersPerFrame) {
    // A render that keeps asking for another: stop it and report it as its failure.
    if (c.rendersInFrame_ == kMaxRendersPerFrame + 1)
      fail(c.parent_, std::make_exception_ptr(std::runtime_error(
                          nameOf(c) + " rendered " + std::to_string(kMaxRendersPerFrame) +
                          " times in one frame: a render or a hook updates it again every time")));
    return;
  }
  Node next;
  try {
    next = c.render();
  } catch (...) {
    // The component keeps what it showed; an ancestor decides what to show instead.
    fail(c.parent_, std::current_exception());
    return;
  }
  std::swap(c.tree_, next);  // the new tree lives in its final place before it is patched
  patch(next, c.tree_, &c, c.parentDom_, c.svg_);
}

void Runtime::fail(Component* from, std::exception_ptr failure) {
  for (Component* c = from; c; c = c->parent_) {
    try {
      if (c->onFailure(failure)) return;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  std::string what = "unknown failure";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  platform_.page.log(mv::LogLevel::Error, "render failed: " + what);
}

void Runtime::reportDuplicateKey(const std::string& key) {
  if (reportedKeys_.size() >= 64 || !reportedKeys_.insert(key).second) return;
  platform_.page.log(mv::LogLevel::Warn, "duplicate key \"" + key +
                                             "\" among siblings: keys must be unique, the repeated nodes are rebuilt");
}

// ---- focus and layers --------------------------------------------------------------------

namespace {
bool takesTab(const Node& n) {
  static const Atom tabindex = Atom::of("tabindex"), disabled = Atom::of("disabled"), href = Atom::of("href"),
                    type = Atom::of("type");
  static const Atom button = Atom::of("button"), input = Atom::of("input"), select = Atom::of("select"),
                    textarea = Atom::of("textarea"), a = Atom::of("a");
  bool hasHref = false, off = false, hiddenInput = false;
  for (auto& at : n.attrs()) {
    if (at.name == tabindex) return !at.value.starts_with('-');
    if (at.name == disabled) off = true;
    if (at.name == href) hasHref = true;
    if (at.name == type && at.value == "hidden") hiddenInput = true;
  }
  const Atom t = n.tag();
  if (t == button || t == select || t == textarea) return !off;
  if (t == input) return !off && !hiddenInput;
  return t == a && hasHref;
}
}  // namespace

void Runtime::collect(const Node& n, std::vector<int32_t>& out, bool focusableOnly) const {
  switch (n.kind_) {
    case NodeKind::Component:
      if (n.slot_->instance) collect(n.slot_->instance->tree_, out, focusableOnly);
      return;
    case NodeKind::Element:
      if (n.dom_ >= 0 && (!focusableOnly || takesTab(n))) out.push_back(n.dom_);
      for (auto& c : n.children_) collect(c, out, focusableOnly);
      return;
    case NodeKind::Empty:
    case NodeKind::Text:
      if (!focusableOnly && n.dom_ >= 0) out.push_back(n.dom_);
      return;
  }
}

bool Runtime::stillThere(FocusMark mark) const {
  return mark.dom > 0 && mark.dom < static_cast<int32_t>(byId_.size()) && byId_[mark.dom].node &&
         byId_[mark.dom].generation == mark.generation;
}

bool Runtime::holdsFocus(const Component& c) const {
  if (!stillThere(focus_)) return false;
  std::vector<int32_t> all;
  collect(c.tree_, all, false);
  return std::find(all.begin(), all.end(), focus_.dom) != all.end();
}

std::vector<int32_t> Runtime::focusablesIn(const Component& c) const {
  std::vector<int32_t> out;
  collect(c.tree_, out, true);
  return out;
}

void Runtime::focusDom(int32_t dom) {
  static const Atom focus = Atom::of("focus");
  if (dom < 0) return;
  invocations_.emplace_back(dom, focus);
  requestFrame();
}

void Runtime::openLayer(Layer& layer) {
  layers_.push_back(&layer);
  if (escapeKey_) return;
  escapeKey_ = platform_.page.onKeyDown([this, alive = std::weak_ptr(alive_)](const mv::KeyPress& k) {
    return !alive.expired() && k.key == "Escape" && escape();
  });
}

void Runtime::closeLayer(Layer& layer) {
  std::erase(layers_, &layer);
  if (layers_.empty() && escapeKey_) std::exchange(escapeKey_, nullptr)();
}

bool Runtime::escape() {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    Layer& layer = **it;
    const auto& p = layer.props();
    if (p.dismissible) {
      if (p.onDismiss) {
        try {
          auto dismiss = p.onDismiss;  // it may replace the props it lives in
          dismiss();
        } catch (...) {
          fail(&layer, std::current_exception());
        }
      }
      return true;
    }
    if (p.modal) return false;  // what lies under a modal layer takes no keys
  }
  return false;
}

// ---- removing ----------------------------------------------------------------------------

void Runtime::removeNode(Node& n) {
  int32_t dom = domOf(n);
  if (dom >= 0) {
    patch_.op(Op::Remove);
    patch_.word(dom);
  }
  unmountNode(n);
}

void Runtime::unmountNode(Node& n) {
  switch (n.kind_) {
    case NodeKind::Component: {
      auto& inst = n.slot_->instance;
      if (!inst) return;
      Component& c = *inst;
      try {
        c.onUnmount();
      } catch (...) {
        fail(c.parent_, std::current_exception());
      }
      unmountNode(c.tree_);
      c.life_.end();
      c.runtime_ = nullptr;
      // No list may keep it: it is freed below.
      std::erase(dirty_, &c);
      std::replace(batch_.begin(), batch_.end(), &c, static_cast<Component*>(nullptr));
      std::erase(mounting_, &c);
      inst.reset();
      return;
    }
    case NodeKind::Element:
      for (auto& child : n.children_) unmountNode(child);
      [[fallthrough]];
    case NodeKind::Empty:
    case NodeKind::Text:
      if (n.dom_ >= 0) {
        if (n.ref_ && n.ref_->dom == n.dom_) n.ref_->dom = -1;
        releaseId(n.dom_);
        n.dom_ = -1;
      }
  }
}

// ---- patching ----------------------------------------------------------------------------

void Runtime::place(int32_t parentDom, Node& n, int32_t beforeDom) {
  if (beforeDom < 0) {
    patch_.op(Op::Append);
    patch_.word(parentDom);
    patch_.word(domOf(n));
  } else {
    patch_.op(Op::InsertBefore);
    patch_.word(parentDom);
    patch_.word(domOf(n));
    patch_.word(beforeDom);
  }
}

void Runtime::replace(Node& old, Node& neu, Component* owner, int32_t parentDom, bool svg) {
  create(neu, owner, parentDom, svg);
  place(parentDom, neu, domOf(old));
  removeNode(old);
}

void Runtime::patch(Node& old, Node& neu, Component* owner, int32_t parentDom, bool svg) {
  // A different key means a different thing, even where nothing else tells them apart (the root
  // of a component's tree).
  if (old.kind_ != neu.kind_ || old.tag_ != neu.tag_ || old.hasKey_ != neu.hasKey_ ||
      (neu.hasKey_ && old.key_ != neu.key_) ||
      (neu.kind_ == NodeKind::Component && old.slot_->type() != neu.slot_->type())) {
    replace(old, neu, owner, parentDom, svg);
    return;
  }
  switch (neu.kind_) {
    case NodeKind::Empty:
    case NodeKind::Text:
      neu.dom_ = old.dom_;
      byId_[neu.dom_].node = &neu;  // the same DOM node: its generation stays
      byId_[neu.dom_].owner = owner;
      if (neu.ref_) neu.ref_->dom = neu.dom_;
      if (neu.text_ != old.text_) {
        stringOp(Op::SetText, neu.dom_, neu.text_);
      }
      return;
    case NodeKind::Element:
      patchElement(old, neu, owner, svg || neu.tag_ == svgTag());
      return;
    case NodeKind::Component: {
      if (old.slot_->instance->vacant_) {  // its constructor threw last time: try again
        replace(old, neu, owner, parentDom, svg);
        return;
      }
      neu.slot_->instance = std::move(old.slot_->instance);
      Component& c = *neu.slot_->instance;
      c.parentDom_ = parentDom;
      bool changed;
      try {
        changed = neu.slot_->assign(c);
      } catch (...) {
        fail(owner, std::current_exception());
        changed = false;
      }
      // Children placed in its node may differ each time: a component holding some renders.
      if (!neu.children_.empty() || !c.children_.empty()) {
        c.children_ = Children(std::move(neu.children_));
        changed = true;
      }
      if (changed || c.dirty_) render(c);
      return;
    }
  }
}

void Runtime::patchElement(Node& old, Node& neu, Component* owner, bool svg) {
  const int32_t id = old.dom_;
  neu.dom_ = id;
  byId_[id].node = &neu;  // the same DOM node: its generation stays
  byId_[id].owner = owner;
  if (neu.ref_) neu.ref_->dom = id;

  // Attributes: usually the same names in the same order.
  const auto& oa = old.attrs_;
  const auto& na = neu.attrs_;
  bool sameNames = oa.size() == na.size();
  for (size_t i = 0; sameNames && i < na.size(); ++i) sameNames = oa[i].name == na[i].name;
  if (sameNames) {
    for (size_t i = 0; i < na.size(); ++i)
      if (oa[i].value != na[i].value) setAttr(id, na[i]);
  } else {
    for (auto& a : na) {
      auto it = std::find_if(oa.begin(), oa.end(), [&](const Attr& o) { return o.name == a.name; });
      if (it == oa.end() || it->value != a.value) setAttr(id, a);
    }
    for (auto& o : oa) {
      if (std::none_of(na.begin(), na.end(), [&](const Attr& a) { return a.name == o.name; })) {
        patch_.op(Op::RemoveAttr);
        patch_.word(id);
        patch_.word(static_cast<int32_t>(o.name.id()));
      }
    }
  }
  if (old.cls_ != neu.cls_) {
    stringOp(Op::SetClass, id, neu.cls_);
  }
  if (old.style_ != neu.style_) {
    stringOp(Op::SetStyle, id, neu.style_);
  }
  for (auto& l : neu.listeners_) listen(l.type);

  // Content: a lone text, or children.
  if (neu.hasText_) {
    if (!old.hasText_) {
      for (auto& c : old.children_) unmountNode(c);  // setting the text drops them from the DOM
    }
    if (!old.hasText_ || old.text_ != neu.text_) {
      stringOp(Op::SetText, id, neu.text_);
    }
  } else {
    if (old.hasText_) {
      patch_.op(Op::Clear);
      patch_.word(id);
    }
    patchChildren(id, old.children_, neu.children_, owner, svg);
  }

  if (neu.hasValue_ && (!old.hasValue_ || old.value_ != neu.value_)) {
    stringOp(Op::SetValue, id, neu.value_);
  }
  if (neu.hasChecked_ && (!old.hasChecked_ || old.checked_ != neu.checked_)) {
    patch_.op(Op::SetChecked);
    patch_.word(id);
    patch_.word(neu.checked_ ? 1 : 0);
  }
}

void Runtime::patchChildren(int32_t parentDom, std::vector<Node>& old, std::vector<Node>& neu, Component* owner,
                            bool svg) {
  if (old.empty()) {
    for (auto& n : neu) {
      create(n, owner, parentDom, svg);
      place(parentDom, n, -1);
    }
    return;
  }
  if (neu.empty()) {
    patch_.op(Op::Empty);
    patch_.word(parentDom);
    for (auto& n : old) unmountNode(n);
    return;
  }
  const size_t oldKeyed = keyedCount(old), newKeyed = keyedCount(neu);
  if (oldKeyed == 0 && newKeyed == 0) {
    // Unkeyed lists match by position.
    const size_t common = std::min(old.size(), neu.size());
    for (size_t i = 0; i < common; ++i) patch(old[i], neu[i], owner, parentDom, svg);
    for (size_t i = common; i < neu.size(); ++i) {
      create(neu[i], owner, parentDom, svg);
      place(parentDom, neu[i], -1);
    }
    for (size_t i = common; i < old.size(); ++i) removeNode(old[i]);
    return;
  }

  const Identities oldIds(old, oldKeyed == old.size()), newIds(neu, newKeyed == neu.size());
  size_t os = 0, ns = 0, oe = old.size(), ne = neu.size();
  while (os < oe && ns < ne && oldIds[os] == newIds[ns]) {
    patch(old[os], neu[ns], owner, parentDom, svg);
    ++os, ++ns;
  }
  while (os < oe && ns < ne && oldIds[oe - 1] == newIds[ne - 1]) {
    patch(old[oe - 1], neu[ne - 1], owner, parentDom, svg);
    --oe, --ne;
  }
  auto anchorAfter = [&](size_t j) { return j < neu.size() ? domOf(neu[j]) : -1; };
  if (os == oe) {
    const int32_t before = anchorAfter(ne);
    for (size_t j = ns; j < ne; ++j) {
      create(neu[j], owner, parentDom, svg);
      place(parentDom, neu[j], before);
    }
    return;
  }
  if (ns == ne) {
    for (size_t i = os; i < oe; ++i) removeNode(old[i]);
    return;
  }

  // The new middle by identity: open addressing in a table kept from frame to frame. It is only
  // read before the patches below, which may fill it again for a nested list.
  const size_t middle = ne - ns;
  size_t capacity = 16;
  while (capacity < middle * 2) capacity *= 2;
  const size_t mask = capacity - 1;
  keySlots_.assign(capacity, KeySlot{});
  const std::hash<std::string_view> hash;
  // The slot holding id, or the free one where it would go (the table is never full).
  auto slotOf = [&](std::string_view id, uint32_t h) -> KeySlot& {
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      KeySlot& slot = keySlots_[at];
      if (slot.index < 0 || (slot.hash == h && newIds[static_cast<size_t>(slot.index)] == id)) return slot;
    }
  };
  for (size_t j = ns; j < ne; ++j) {
    const std::string_view id = newIds[j];
    const auto h = static_cast<uint32_t>(hash(id));
    KeySlot& slot = slotOf(id, h);
    if (slot.index >= 0)
      reportDuplicateKey(neu[j].key_);
    else
      slot = {h, static_cast<int32_t>(j)};
  }
  auto newIndexOf = [&](std::string_view id) -> int { return slotOf(id, static_cast<uint32_t>(hash(id))).index; };
  std::vector<int> source(ne - ns, -1);  // for each new node in the middle: its old index
  std::vector<int> target(oe - os, -1);  // for each old node in the middle: its new index
  size_t matched = 0;
  for (size_t i = os; i < oe; ++i) {
    const int j = newIndexOf(oldIds[i]);
    if (j < 0) continue;
    if (source[j - ns] >= 0) {  // a repeated key: this one is unmatched and goes
      reportDuplicateKey(old[i].key_);
      continue;
    }
    source[j - ns] = static_cast<int>(i);
    target[i - os] = j;
    ++matched;
  }

  if (matched == 0 && os == 0 && oe == old.size()) {
    // Nothing survives: drop the whole content at once, then build the new one.
    patch_.op(Op::Clear);
    patch_.word(parentDom);
    for (auto& n : old) unmountNode(n);
    for (size_t j = 0; j < neu.size(); ++j) {
      if (j >= ns && j < ne) create(neu[j], owner, parentDom, svg);
      place(parentDom, neu[j], -1);
    }
    return;
  }

  bool moved = false;
  int last = -1;
  for (size_t i = os; i < oe; ++i) {
    int j = target[i - os];
    if (j < 0) {
      removeNode(old[i]);
      continue;
    }
    if (j < last) moved = true;
    last = std::max(last, j);
    patch(old[i], neu[j], owner, parentDom, svg);
  }

  std::vector<bool> stays(ne - ns, false);
  if (moved) {
    for (int k : longestIncreasing(source)) stays[k] = true;
  } else {
    for (size_t k = 0; k < source.size(); ++k) stays[k] = source[k] >= 0;
  }
  for (size_t j = ne; j-- > ns;) {
    const int32_t before = anchorAfter(j + 1);
    if (source[j - ns] < 0) {
      create(neu[j], owner, parentDom, svg);
      place(parentDom, neu[j], before);
    } else if (!stays[j - ns]) {
      place(parentDom, neu[j], before);
    }
  }
}

}  // namespace ui
