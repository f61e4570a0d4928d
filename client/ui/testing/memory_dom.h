#pragma once
// A small in-memory document: applies the runtime's patches as the page's interpreter would,
// and answers the questions a test asks of a screen. The build also writes the web page's first
// screen with it (outerHtml).
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/function.h"
#include "ui/patch.h"

namespace ui::testing {

struct DomNode {
  int32_t id = -1;
  bool isText = false;
  bool svg = false;  // made in the SVG namespace
  std::string tag;   // lower case; empty for text
  std::string data;  // a text node's text
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string className;
  std::string style;
  std::string value;
  bool checked = false;
  DomNode* parent = nullptr;
  std::vector<DomNode*> children;
  std::vector<std::string> invoked;  // methods called on it ("focus", …)
  int scrolledToEnd = 0;

  const std::string* attr(const std::string& name) const;
  bool hasAttr(const std::string& name) const { return attr(name) != nullptr; }
  // All text below, as the DOM's textContent.
  std::string textContent() const;
  // Whether it is in the document (inside the container).
  bool connected() const;
  bool contains(const DomNode* other) const;
};

class MemoryDom : public DomBackend {
 public:
  MemoryDom();
  void apply(const PatchBuffer& patch) override;

  DomNode& container() { return *container_; }
  DomNode* byId(int32_t id);
  // Event types the runtime asked to receive.
  bool listening(const std::string& type) const;
  // Nodes that currently exist (attached or not), for leak checks.
  size_t liveNodes() const { return nodes_.size(); }
  // The focused element, while it is in the document.
  DomNode* activeElement();
  // Moves the focus (null: to nothing) and tells the focus listener; what cannot take the
  // focus (see focusable) is ignored, as by the browser.
  void focus(DomNode* node);
  // Told of every focus change: the element that lost it and the one that gained it (either
  // may be null). Set by the harness to deliver blur and focus events.
  mv::Function<void(DomNode* lost, DomNode* gained)> onFocusChange;
  // How many operations of a kind were applied since the last reset.
  int count(Op op) const { return counts_[static_cast<size_t>(op)]; }
  void resetCounts() { counts_.fill(0); }

 private:
  DomNode* make(int32_t id);
  void detach(DomNode* n);
  // A deep copy with no ids, its nodes owned by `owner` (a template, or a copy of one).
  DomNode* copy(const DomNode& from, DomNode* parent, std::vector<std::unique_ptr<DomNode>>& owner);
  std::vector<DomNode*> templates_;
  std::map<int32_t, std::unique_ptr<DomNode>> nodes_;
  // Nodes with no entry in the id table (released ones, the text a textContent makes), kept
  // for the document's life: detached subtrees and a test's handles may still point at them.
  std::vector<std::unique_ptr<DomNode>> unindexed_;
  std::vector<std::string> atoms_{""};
  std::vector<std::string> listening_;
  DomNode* container_;
  std::array<int, 32> counts_{};
  DomNode* focused_ = nullptr;
};

// Whether it is an element the focus can go to: a control that is not disabled, a link, or
// anything with a tabindex, shown and in the document.
bool focusable(const DomNode& node);
// Whether it or an ancestor is kept out of sight: the hidden attribute, display:none or
// visibility:hidden inline.
bool hidden(const DomNode& node);
// The value of one property in an inline style text ("" when not set); the last one wins.
std::string styleProperty(std::string_view style, std::string_view property);

// The node and what is below it as HTML that parses back to the same document: texts and
// attribute values escaped, a field's value and checked state as attributes. Throws for a style
// or script text that would end its element early.
std::string outerHtml(const DomNode& node);

}  // namespace ui::testing
