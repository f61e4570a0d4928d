// A randomized differential check of the diff: a model tree is changed at random frame after
// frame — keyed and unkeyed children moving, appearing and going, repeated keys, texts, lone
// texts, attributes, classes, styles, tags, components of two types coming and going, some of
// them updated in the frame their parent drops them — and after every frame the in-memory
// document must be exactly what the model describes, with no node left behind, and every
// keyed element that stayed under the same parent must still be the same DOM node. Seeded and
// bounded; the sanitizer build runs it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "ui/runtime.h"
#include "ui/testing/screen.h"

using namespace ui;
using ui::testing::DomNode;
using ui::testing::Screen;

namespace {

struct Model {
  enum Kind { Element, Text, Component, Empty } kind = Element;
  std::string tag = "div";
  std::string key;  // empty: unkeyed
  std::string text;
  bool loneText = false;  // an element whose only content is text
  int componentType = 0;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string cls, style;
  std::vector<Model> children;
};

using Rng = std::mt19937;
int roll(Rng& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

const char* const kTags[] = {"div", "span", "p", "li", "button"};
const char* const kWords[] = {"alpha", "beta", "", "gamma", "δέλτα", "<b>x</b>"};

Model randomNode(Rng& rng, int depth, bool keyed, int& nextKey);

std::vector<Model> randomChildren(Rng& rng, int depth, int& nextKey) {
  std::vector<Model> out;
  const bool keyed = roll(rng, 3) != 0;
  const int n = depth == 0 ? 4 + roll(rng, 8) : roll(rng, depth > 2 ? 3 : 7);
  for (int i = 0; i < n; ++i) out.push_back(randomNode(rng, depth + 1, keyed && roll(rng, 5) != 0, nextKey));
  return out;
}

Model randomNode(Rng& rng, int depth, bool keyed, int& nextKey) {
  Model m;
  const int r = roll(rng, 10);
  m.kind = r < 6 || depth > 3 ? Model::Element : r < 8 ? Model::Text : r < 9 ? Model::Component : Model::Empty;
  if (depth > 3 && roll(rng, 2)) m.kind = Model::Text;
  if (keyed) m.key = "k" + std::to_string(roll(rng, 4) ? nextKey++ : roll(rng, 3));  // some keys repeat
  m.text = kWords[roll(rng, 6)];
  m.componentType = roll(rng, 2);
  m.tag = kTags[roll(rng, 5)];
  if (roll(rng, 2)) m.attrs.emplace_back("title", kWords[roll(rng, 6)]);
  if (roll(rng, 3) == 0) m.attrs.emplace_back("data-x", std::to_string(roll(rng, 3)));
  if (roll(rng, 3) == 0) m.cls = roll(rng, 2) ? "a" : "a b";
  if (roll(rng, 3) == 0) m.style = roll(rng, 2) ? "color:red;" : "gap:4px;";
  m.loneText = m.kind == Model::Element && roll(rng, 4) == 0;
  if ((m.kind == Model::Element || m.kind == Model::Component) && !m.loneText)
    m.children = randomChildren(rng, depth, nextKey);
  return m;
}

// Small changes, anywhere in the tree: what one frame of a real screen does.
void mutate(Model& m, Rng& rng, int depth, int& nextKey) {
  switch (roll(rng, 14)) {
    case 0:
      m.text = kWords[roll(rng, 6)];
      break;
    case 1:
      if (!m.attrs.empty()) m.attrs.pop_back();
      else m.attrs.emplace_back("title", kWords[roll(rng, 6)]);
      break;
    case 2:
      m.cls = roll(rng, 2) ? "" : "b";
      m.style = roll(rng, 2) ? "" : "color:blue;";
      break;
    case 3:
      if (m.kind == Model::Element) m.tag = kTags[roll(rng, 5)];
      if (m.kind == Model::Component) m.componentType ^= 1;
      break;
    case 4:
      if (m.kind == Model::Element) {
        m.loneText = !m.loneText;
        if (m.loneText) m.children.clear();
      }
      break;
    default:
      break;
  }
  if (m.loneText || (m.kind != Model::Element && m.kind != Model::Component)) return;
  auto& c = m.children;
  if (!c.empty() && roll(rng, 4) == 0) std::shuffle(c.begin(), c.end(), rng);
  if (!c.empty() && roll(rng, 4) == 0) c.erase(c.begin() + roll(rng, static_cast<int>(c.size())));
  if (c.size() < 8 && roll(rng, 4) == 0) {
    const bool keyed = !c.empty() ? !c.front().key.empty() : roll(rng, 2) == 0;
    c.insert(c.begin() + roll(rng, static_cast<int>(c.size()) + 1), randomNode(rng, depth + 1, keyed, nextKey));
  }
  if (!c.empty() && roll(rng, 8) == 0) c[roll(rng, static_cast<int>(c.size()))].key = "k" + std::to_string(nextKey++);
  if (roll(rng, 20) == 0) c = randomChildren(rng, depth, nextKey);
  for (auto& child : c)
    if (roll(rng, 2)) mutate(child, rng, depth + 1, nextKey);
}

Node build(const Model& m);

struct Props {
  std::shared_ptr<const Model> model;
  bool operator==(const Props& o) const { return model == o.model; }
};

// Live instances, so the check can update some in the frame their parent may drop them.
std::set<ui::Component*> live;

template <int Type>
struct Part : Widget<Props> {
  Part() { live.insert(this); }
  ~Part() override { live.erase(this); }
  Node render() override {
    auto root = el(Type == 0 ? "section" : "article").attr("data-type", std::to_string(Type));
    for (auto& c : props().model->children) root = std::move(root)(build(c));
    return root;
  }
};

Node build(const Model& m) {
  Node n;
  switch (m.kind) {
    case Model::Empty:
      n = nothing();
      break;
    case Model::Text:
      n = text(m.text);
      break;
    case Model::Component:
      n = m.componentType == 0 ? comp<Part<0>>({std::make_shared<const Model>(m)})
                               : comp<Part<1>>({std::make_shared<const Model>(m)});
      break;
    case Model::Element: {
      n = el(m.tag);
      for (auto& [k, v] : m.attrs) n = std::move(n).attr(k, v);
      if (!m.cls.empty()) n = std::move(n).cls(m.cls);
      if (!m.style.empty()) n = std::move(n).css(m.style);
      if (m.loneText) {
        n = std::move(n)(m.text);
      } else {
        for (auto& c : m.children) n = std::move(n)(build(c));
      }
      break;
    }
  }
  if (!m.key.empty()) n = std::move(n).key(m.key);
  return n;
}

struct Root : Component {
  Model model;
  Node render() override {
    Node n = div().id("top");
    for (auto& c : model.children) n = std::move(n)(build(c));
    return n;
  }
};

// The document the model describes, and the one the runtime made, in one notation.
void expect(const Model& m, std::string& out) {
  switch (m.kind) {
    case Model::Empty:
      out += "\"\"";
      return;
    case Model::Text:
      out += "\"" + m.text + "\"";
      return;
    case Model::Component:
      out += m.componentType == 0 ? "<section" : "<article";
      out += " data-type=" + std::to_string(m.componentType) + ">";
      for (auto& c : m.children) expect(c, out);
      out += "</>";
      return;
    case Model::Element: {
      auto attrs = m.attrs;
      // A later attribute of the same name wins; the document holds each name once.
      std::map<std::string, std::string> byName;
      for (auto& [k, v] : attrs) byName[k] = v;
      out += "<" + m.tag;
      for (auto& [k, v] : byName) out += " " + k + "=" + v;
      if (!m.cls.empty()) out += " class=" + m.cls;
      if (!m.style.empty()) out += " style=" + m.style;
      out += ">";
      if (m.loneText) {
        if (!m.text.empty()) out += "\"" + m.text + "\"";
      } else {
        for (auto& c : m.children) expect(c, out);
      }
      out += "</>";
      return;
    }
  }
}

void actual(const DomNode& n, std::string& out) {
  if (n.isText) {
    out += "\"" + n.data + "\"";
    return;
  }
  std::map<std::string, std::string> byName(n.attrs.begin(), n.attrs.end());
  out += "<" + n.tag;
  for (auto& [k, v] : byName) out += " " + k + "=" + v;
  if (!n.className.empty()) out += " class=" + n.className;
  if (!n.style.empty()) out += " style=" + n.style;
  out += ">";
  for (auto* c : n.children) actual(*c, out);
  out += "</>";
}

size_t countNodes(const DomNode& n) {
  size_t total = n.id > 0 ? 1 : 0;  // the anonymous text of a lone text has no id
  for (auto* c : n.children) total += countNodes(*c);
  return total;
}

// Keyed elements by parent DOM node and key, where the key is unique among its siblings.
void keyedNodes(const Model& m, const DomNode& dom, std::map<std::pair<const DomNode*, std::string>, const DomNode*>& out) {
  if (m.kind != Model::Element && m.kind != Model::Component) return;
  if (m.loneText) return;
  std::map<std::string, int> seen;
  for (auto& c : m.children)
    if (!c.key.empty()) ++seen[c.key];
  for (size_t i = 0; i < m.children.size() && i < dom.children.size(); ++i) {
    const auto& c = m.children[i];
    if (!c.key.empty() && seen[c.key] == 1 && c.kind == Model::Element) out[{&dom, c.key + "/" + c.tag}] = dom.children[i];
    keyedNodes(c, *dom.children[i], out);
  }
}

TEST(DiffCheck, TheDocumentFollowsTheModelFrameAfterFrame) {
  constexpr int kRuns = 300, kFrames = 12;
  int copies = 0;  // subtrees made from templates: the check must cover that path too
  for (int run = 0; run < kRuns; ++run) {
    Rng rng(static_cast<unsigned>(run) * 7919u + 17u);
    int nextKey = 0;
    Screen screen;
    auto& root = screen.mount<Root>();
    Model model;
    model.children = randomChildren(rng, 0, nextKey);
    std::map<std::pair<const DomNode*, std::string>, const DomNode*> before;
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame > 0) mutate(model, rng, 0, nextKey);
      // Some parts ask for a render in the same frame their parent may drop them.
      for (auto* c : std::vector<ui::Component*>(live.begin(), live.end()))
        if (roll(rng, 4) == 0) c->update();
      root.model = model;
      root.update();
      screen.settle();

      const DomNode& top = *screen.dom.container().children.at(0);
      std::string want, got;
      for (auto& c : model.children) expect(c, want);
      for (auto* c : top.children) actual(*c, got);
      ASSERT_EQ(got, want) << "run " << run << " frame " << frame;
      ASSERT_EQ(screen.dom.container().children.size(), 1u);
      // Every node the runtime holds is in the document: nothing left behind.
      ASSERT_EQ(screen.dom.liveNodes() - 1, countNodes(top)) << "run " << run << " frame " << frame;

      std::map<std::pair<const DomNode*, std::string>, const DomNode*> now;
      Model wrapper;
      wrapper.children = model.children;
      keyedNodes(wrapper, top, now);
      for (auto& [where, node] : now)
        if (auto it = before.find(where); it != before.end() && where.first->connected())
          ASSERT_EQ(it->second, node) << "run " << run << " frame " << frame << ": keyed " << where.second
                                      << " was rebuilt";
      before = std::move(now);
    }
    copies += screen.dom.count(Op::CloneShape);
    screen.unmount();
    ASSERT_TRUE(live.empty());
    ASSERT_EQ(screen.dom.liveNodes(), 1u);  // the container alone
  }
  std::printf("subtrees copied from templates: %d\n", copies);
  EXPECT_GT(copies, 0);
}

}  // namespace
