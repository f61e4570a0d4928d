/*
 * Keeps a document tree in memory and changes it by decoding patches: flat runs of integers in
 * which an opcode is followed by its operands. apply() finds nodes by id in nodes_, names in
 * atoms_ and subtrees to clone in templates_; these tables last from patch to patch, so a
 * definition has to come before its use. Links between nodes are raw pointers, while ownership
 * sits in nodes_ or, for nodes without a live id, in unindexed_. The free functions read the tree
 * back as HTML, visibility and focusability, and focus() relies on the last.
 */
#include "ui/testing/memory_dom.h"

#include <algorithm>
#include <stdexcept>

namespace ui::testing {

// The pointer leads into attrs, so it lasts only until that list changes. Values set by SetClass
// and SetStyle live in their own fields and are not found here.
const std::string* DomNode::attr(const std::string& name) const {
  for (auto& [k, v] : attrs)
    if (k == name) return &v;
  return nullptr;
}

std::string DomNode::textContent() const {
  if (isText) return data;
  std::string out;
  for (auto* c : children) out += c->textContent();
  return out;
}

// A node contains itself, and a null argument gives false.
bool DomNode::contains(const DomNode* other) const {
  for (auto* p = other; p; p = p->parent)
    if (p == this) return true;
  return false;
}

// A detached subtree ends at its own top node instead of the container, which the constructor
// makes with id 0.
bool DomNode::connected() const {
  const DomNode* top = this;
  while (top->parent) top = top->parent;
  return top->id == 0 && !top->isText;
}

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

std::string styleProperty(std::string_view style, std::string_view property) {
  // A later declaration overwrites an earlier one, as in CSS: "display:none; display:block" gives
  // "block". A property that is not declared gives an empty string.
  std::string found;
  while (!style.empty()) {
    auto end = style.find(';');
    auto decl = style.substr(0, end);
    if (auto colon = decl.find(':'); colon != std::string_view::npos && trim(decl.substr(0, colon)) == property)
      found = std::string(trim(decl.substr(colon + 1)));
    // The last declaration needs no semicolon. Going on would add 1 to npos, which wraps to 0, and
    // the loop would never advance.
    if (end == std::string_view::npos) break;
    style.remove_prefix(end + 1);
  }
  return found;
}

namespace {
void escapeHtml(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

void writeAttr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  // HTML reads a bare attribute name as an empty value, so nothing is lost.
  if (value.empty()) return;
  out += "=\"";
  escapeHtml(out, value);
  out += '"';
}

bool isVoid(const std::string& tag) {
  static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img",
                                      "input", "link", "meta", "source", "track", "wbr"};
  return std::any_of(std::begin(kVoid), std::end(kVoid), [&](const char* v) { return tag == v; });
}

void writeHtml(std::string& out, const DomNode& n) {
  if (n.isText) {
    const DomNode* p = n.parent;
    // HTML does not decode entities inside style and script, so escaping would change what they
    // mean.
    if (p && !p->svg && (p->tag == "style" || p->tag == "script")) {
      // Raw text has no escape for a closing tag, so text that might end the element early is
      // refused.
      if (n.data.find("</") != std::string::npos) throw std::invalid_argument("a <" + p->tag + "> text holds \"</\"");
      out += n.data;
    } else {
      escapeHtml(out, n.data);
    }
    return;
  }
  out += '<';
  out += n.tag;
  if (!n.className.empty()) writeAttr(out, "class", n.className);
  for (auto& [k, v] : n.attrs) writeAttr(out, k, v);
  if (!n.style.empty()) writeAttr(out, "style", n.style);
  const bool textarea = !n.svg && n.tag == "textarea";
  // The live value is kept apart from attrs. An explicit value attribute wins, because writing
  // both would repeat the attribute.
  if (!textarea && !n.value.empty() && !n.hasAttr("value")) writeAttr(out, "value", n.value);
  if (n.checked && !n.hasAttr("checked")) writeAttr(out, "checked", "");
  out += '>';
  if (!n.svg && isVoid(n.tag)) return;
  if (textarea) escapeHtml(out, n.value);  // a text area's value is its content
  for (auto* c : n.children) writeHtml(out, *c);
  out += "</";
  out += n.tag;
  out += '>';
}
}  // namespace

std::string outerHtml(const DomNode& node) {
  std::string out;
  writeHtml(out, node);
  return out;
}

bool hidden(const DomNode& node) {
  // Nothing below an element with display:none can show again, so one match on the way up settles
  // it. For visibility the nearest setting decides: a "visible" child of a "hidden" parent is not
  // hidden.
  for (auto* p = &node; p; p = p->parent) {
    if (p->isText) continue;
    if (p->hasAttr("hidden") || styleProperty(p->style, "display") == "none") return true;
  }
  // visibility is inherited, and a descendant may take it back.
  for (auto* p = &node; p; p = p->parent) {
    if (p->isText) continue;
    auto v = styleProperty(p->style, "visibility");
    if (v == "hidden" || v == "collapse") return true;
    if (v == "visible") return false;
  }
  return false;
}

bool focusable(const DomNode& n) {
  if (n.isText || !n.connected() || hidden(n)) return false;
  if (n.hasAttr("tabindex")) return true;
  const auto& t = n.tag;
  if (t == "button" || t == "input" || t == "select" || t == "textarea") {
    if (t == "input")
      if (auto type = n.attr("type"); type && *type == "hidden") return false;
    // A disabled control, or one inside a disabled fieldset, takes no focus.
    for (auto* p = &n; p; p = p->parent)
      if ((p == &n || p->tag == "fieldset") && p->hasAttr("disabled")) return false;
    return true;
  }
  return t == "a" && n.hasAttr("href");
}

DomNode* MemoryDom::activeElement() {
  // Focus is dropped on the next query and not when the node is detached, so onFocusChange is not
  // called for this loss.
  if (focused_ && !focused_->connected()) focused_ = nullptr;  // it left the document
  return focused_;
}

void MemoryDom::focus(DomNode* node) {
  DomNode* before = activeElement();
  // A refused request leaves the focus where it was; a null node takes it away.
  if (node && !focusable(*node)) return;
  if (node == before) return;
  focused_ = node;
  if (onFocusChange) onFocusChange(before, node);
}

MemoryDom::MemoryDom() {
  container_ = make(0);
  container_->tag = "div";
  container_->attrs.emplace_back("id", "root");
}

DomNode* MemoryDom::make(int32_t id) {
  auto node = std::make_unique<DomNode>();
  node->id = id;
  auto* raw = node.get();
  // The replaced node is kept alive, since its parent, its children or focused_ may still point to
  // it.
  if (auto old = nodes_.find(id); old != nodes_.end()) unindexed_.push_back(std::move(old->second));
  nodes_[id] = std::move(node);
  return raw;
}

DomNode* MemoryDom::byId(int32_t id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) throw std::logic_error("patch refers to unknown node " + std::to_string(id));
  return it->second.get();
}

// Adds the whole subtree to owner, parents before children. Ids, live value and checked state are
// not copied. The new node points to its parent, but adding it to the parent's children is left to
// the caller.
DomNode* MemoryDom::copy(const DomNode& from, DomNode* parent, std::vector<std::unique_ptr<DomNode>>& owner) {
  auto node = std::make_unique<DomNode>();
  auto* raw = node.get();
  raw->isText = from.isText;
  raw->svg = from.svg;
  raw->tag = from.tag;
  raw->data = from.data;
  raw->attrs = from.attrs;
  raw->className = from.className;
  raw->style = from.style;
  raw->parent = parent;
  owner.push_back(std::move(node));
  for (auto* c : from.children) raw->children.push_back(copy(*c, raw, owner));
  return raw;
}

bool MemoryDom::listening(const std::string& type) const {
  return std::find(listening_.begin(), listening_.end(), type) != listening_.end();
}

// Only unlinks: the node keeps its owner and its own children, so it can be inserted again.
void MemoryDom::detach(DomNode* n) {
  if (!n->parent) return;
  auto& siblings = n->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), n));
  n->parent = nullptr;
}

// One cursor walks the words, so every case must consume exactly its own operands, or the next
// operand is taken for an opcode. If an operation throws, those before it stay applied and no
// queued method runs.
void MemoryDom::apply(const PatchBuffer& patch) {
  const auto& w = patch.words();
  auto str = [&](int32_t i) { return std::string(patch.string(i)); };
  auto atom = [&](int32_t a) -> const std::string& { return atoms_.at(static_cast<size_t>(a)); };
  std::vector<std::pair<DomNode*, std::string>> invocations;
  for (size_t i = 0; i < w.size();) {
    const auto code = static_cast<Op>(w[i++]);
    ++counts_.at(static_cast<size_t>(code));
    switch (code) {
      case Op::DefineAtom: {
        auto id = static_cast<size_t>(w[i++]);
        // Ids may leave gaps: id 5 in an empty table makes six slots, the first five holding empty
        // names.
        if (atoms_.size() <= id) atoms_.resize(id + 1);
        atoms_[id] = str(w[i++]);
        break;
      }
      case Op::Listen:
        listening_.push_back(atom(w[i++]));
        break;
      case Op::CreateElement:
      case Op::CreateSvgElement: {
        auto* n = make(w[i++]);
        n->tag = atom(w[i++]);
        n->svg = code == Op::CreateSvgElement;
        break;
      }
      case Op::CreateText: {
        auto* n = make(w[i++]);
        n->isText = true;
        n->data = str(w[i++]);
        break;
      }
      case Op::SetAttr: {
        auto* n = byId(w[i++]);
        const auto& name = atom(w[i++]);
        auto value = str(w[i++]);
        auto it = std::find_if(n->attrs.begin(), n->attrs.end(), [&](auto& a) { return a.first == name; });
        if (it == n->attrs.end())
          n->attrs.emplace_back(name, std::move(value));
        else
          it->second = std::move(value);
        break;
      }
      case Op::RemoveAttr: {
        auto* n = byId(w[i++]);
        const auto& name = atom(w[i++]);
        std::erase_if(n->attrs, [&](auto& a) { return a.first == name; });
        break;
      }
      case Op::SetClass:
        // The cursor moves afterwards because an assignment evaluates its right side first: with
        // w[i++] on both sides, the string index and the node id would swap.
        byId(w[i])->className = str(w[i + 1]);
        i += 2;
        break;
      case Op::SetStyle:
        byId(w[i])->style = str(w[i + 1]);
        i += 2;
        break;
      case Op::SetText: {
        auto* n = byId(w[i++]);
        auto text = str(w[i++]);
        if (n->isText) {
          n->data = std::move(text);
        } else {
          // Loops over a copy, because detach() erases from n->children.
          for (auto* c : std::vector<DomNode*>(n->children)) detach(c);
          if (!text.empty()) {
            // textContent makes one anonymous text child.
            auto t = std::make_unique<DomNode>();
            t->isText = true;
            t->data = std::move(text);
            t->parent = n;
            n->children.push_back(t.get());
            unindexed_.push_back(std::move(t));
          }
        }
        break;
      }
      case Op::SetValue:
        byId(w[i])->value = str(w[i + 1]);
        i += 2;
        break;
      case Op::SetChecked:
        byId(w[i])->checked = w[i + 1] != 0;
        i += 2;
        break;
      case Op::Append: {
        auto* parent = byId(w[i++]);
        auto* child = byId(w[i++]);
        // Detaching first makes this a move, so a node is never in two child lists.
        detach(child);
        child->parent = parent;
        parent->children.push_back(child);
        break;
      }
      case Op::InsertBefore: {
        auto* parent = byId(w[i++]);
        auto* child = byId(w[i++]);
        auto* before = byId(w[i++]);
        // Has to precede the search, since erasing an earlier sibling would invalidate pos. With
        // children a, b, c, moving a before c leaves b, c and then gives b, a, c. Inserting a node
        // before itself throws.
        detach(child);
        auto pos = std::find(parent->children.begin(), parent->children.end(), before);
        if (pos == parent->children.end()) throw std::logic_error("insertBefore: reference is not a child");
        child->parent = parent;
        parent->children.insert(pos, child);
        break;
      }
      case Op::Remove:
        detach(byId(w[i++]));
        break;
      case Op::Clear:
      case Op::Empty: {
        auto* n = byId(w[i++]);
        for (auto* c : std::vector<DomNode*>(n->children)) detach(c);
        break;
      }
      // Gives up the id but not the node, so pointers to it stay valid and the id becomes free for
      // CloneShape.
      case Op::Release: {
        auto id = w[i++];
        auto it = nodes_.find(id);
        if (it == nodes_.end()) throw std::logic_error("release of unknown node " + std::to_string(id));
        unindexed_.push_back(std::move(it->second));
        nodes_.erase(it);
        break;
      }
      case Op::Invoke: {
        // Methods run once the whole patch is in, as the page's interpreter does it.
        auto* n = byId(w[i++]);
        invocations.emplace_back(n, atom(w[i++]));
        break;
      }
      case Op::ScrollToEnd:
        ++byId(w[i++])->scrolledToEnd;
        break;
      case Op::DefineShape: {
        // Numbered in order; a runtime mounted anew on the same document numbers them again.
        auto t = static_cast<size_t>(w[i++]);
        if (t > templates_.size()) throw std::logic_error("templates must be numbered in order");
        // The template is a snapshot, so later patches to the source node do not change it.
        auto* kept = copy(*byId(w[i++]), nullptr, unindexed_);
        if (t == templates_.size())
          templates_.push_back(kept);
        else
          templates_[t] = kept;
        break;
      }
      case Op::CloneShape: {
        auto t = static_cast<size_t>(w[i++]);
        auto count = w[i++];
        if (t >= templates_.size()) throw std::logic_error("copy of unknown template " + std::to_string(t));
        // The same walk as the page's: document order, not into an element that holds a text.
        std::vector<std::unique_ptr<DomNode>> fresh;
        DomNode* node = copy(*templates_[t], nullptr, fresh);
        for (int32_t k = 0; k < count; ++k) {
          if (!node) throw std::logic_error("template has fewer nodes than the ids given");
          // The sign steers the walk: a positive id enters the node's children, a negative one
          // skips them. For a div holding a span with a text, then a b, the ids 7, -8, 9 make the
          // div 7, the span 8 and the b 9, and the text gets no id.
          const int32_t id = w[i + k] < 0 ? -w[i + k] : w[i + k];
          // Unlike make(), which replaces a node, cloning refuses an id still in use.
          if (nodes_.count(id)) throw std::logic_error("copy onto live node " + std::to_string(id));
          auto own = std::find_if(fresh.begin(), fresh.end(), [&](auto& p) { return p.get() == node; });
          node->id = id;
          nodes_[id] = std::move(*own);
          fresh.erase(own);
          if (w[i + k] > 0 && !node->children.empty()) {
            node = node->children.front();
            continue;
          }
          while (node->parent && node->parent->children.back() == node) node = node->parent;
          // The climb reached the top of the copy, so the walk is over. That is normal after the
          // last id; one more id throws above.
          if (!node->parent) {
            node = nullptr;
            continue;
          }
          auto& siblings = node->parent->children;
          node = *(std::find(siblings.begin(), siblings.end(), node) + 1);
        }
        for (auto& rest : fresh) unindexed_.push_back(std::move(rest));  // texts of text-holding elements
        // The ids were read relative to i, so the cursor passes them all here.
        i += static_cast<size_t>(count);
        break;
      }
      default:
        throw std::logic_error("unknown patch operation");
    }
  }
  // By now the tree is complete, so an element whose focus call came before its Append is
  // connected and can take focus. The call is recorded even when focus() refuses it.
  for (auto& [n, method] : invocations) {
    n->invoked.push_back(method);
    if (method == "focus")
      focus(n);
    else if (method == "blur" && activeElement() == n)
      focus(nullptr);
  }
}

}  // namespace ui::testing
