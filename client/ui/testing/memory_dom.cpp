#include "ui/testing/memory_dom.h"

#include <algorithm>
#include <stdexcept>

namespace ui::testing {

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

MemoryDom::MemoryDom() {
  container_ = make(0);
  container_->tag = "div";
  container_->attrs.emplace_back("id", "root");
}

DomNode* MemoryDom::make(int32_t id) {
  auto node = std::make_unique<DomNode>();
  node->id = id;
  auto* raw = node.get();
  if (auto old = nodes_.find(id); old != nodes_.end()) unindexed_.push_back(std::move(old->second));
  nodes_[id] = std::move(node);
  return raw;
}

DomNode* MemoryDom::byId(int32_t id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) throw std::logic_error("patch refers to unknown node " + std::to_string(id));
  return it->second.get();
}

bool MemoryDom::listening(const std::string& type) const {
  return std::find(listening_.begin(), listening_.end(), type) != listening_.end();
}

void MemoryDom::detach(DomNode* n) {
  if (!n->parent) return;
  auto& siblings = n->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), n));
  n->parent = nullptr;
}

void MemoryDom::apply(const PatchBuffer& patch) {
  const auto& w = patch.words();
  auto str = [&](int32_t i) { return std::string(patch.string(i)); };
  auto atom = [&](int32_t a) -> const std::string& { return atoms_.at(static_cast<size_t>(a)); };
  for (size_t i = 0; i < w.size();) {
    const auto code = static_cast<Op>(w[i++]);
    ++counts_.at(static_cast<size_t>(code));
    switch (code) {
      case Op::DefineAtom: {
        auto id = static_cast<size_t>(w[i++]);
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
        detach(child);
        child->parent = parent;
        parent->children.push_back(child);
        break;
      }
      case Op::InsertBefore: {
        auto* parent = byId(w[i++]);
        auto* child = byId(w[i++]);
        auto* before = byId(w[i++]);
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
      case Op::Clear: {
        auto* n = byId(w[i++]);
        for (auto* c : std::vector<DomNode*>(n->children)) detach(c);
        break;
      }
      case Op::Release: {
        auto id = w[i++];
        auto it = nodes_.find(id);
        if (it == nodes_.end()) throw std::logic_error("release of unknown node " + std::to_string(id));
        unindexed_.push_back(std::move(it->second));
        nodes_.erase(it);
        break;
      }
      case Op::Invoke: {
        auto* n = byId(w[i++]);
        n->invoked.push_back(atom(w[i++]));
        break;
      }
      case Op::ScrollToEnd:
        ++byId(w[i++])->scrolledToEnd;
        break;
      default:
        throw std::logic_error("unknown patch operation");
    }
  }
}

}  // namespace ui::testing
