#pragma once
// The runtime: mounts a component tree into a DOM backend, re-renders updated components once
// per frame, diffs each new tree against the previous one (keyed children), sends the changes
// as one patch, and routes DOM events to the handlers of the tree.
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ports.h"
#include "ui/component.h"
#include "ui/patch.h"

namespace ui {

class Layer;

class Runtime {
 public:
  // The tree renders into the backend's container, DOM node 0.
  Runtime(mv::Platform& platform, DomBackend& backend);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Mounts the root component and renders it at once.
  template <class C>
  C& mount(typename C::Props props) {
    return static_cast<C&>(mountRoot(ui::comp<C>(std::move(props))));
  }
  template <class C>
  C& mount() {
    return static_cast<C&>(mountRoot(ui::comp<C>()));
  }
  // Hands the mounted root new props, as a parent would; it renders in the next frame when
  // they differ.
  template <class C>
  void setRootProps(typename C::Props props) {
    setRoot(ui::comp<C>(std::move(props)));
  }
  // Unmounts the whole tree.
  void unmount();

  // A value every component finds through find<T>(), as if an ancestor of the root provided
  // it (the services a screen test wires, for example).
  template <class T>
  void provide(T& value) {
    provided_.push_back({&typeKey<T>, &value});
  }

  // Renders every updated component now and applies the changes.
  void flush();
  // Delivers a DOM event along a path of node ids, from the target up to the container.
  // Returns true when a handler cancelled the event's default action.
  bool dispatch(Event& event, const int32_t* path, size_t length);

  // Calls a method without arguments on a node ("focus", "select", "blur") after the next patch.
  void invoke(const Ref& ref, std::string_view method);
  void scrollToEnd(const Ref& ref);

  // Focus, as the document reports it through focusin and focusout: which DOM node has it.
  struct FocusMark {
    int32_t dom = -1;  // none
    uint32_t generation = 0;
  };
  FocusMark focusMark() const { return focus_; }
  // Whether the node a mark names is still the same one in the document.
  bool stillThere(FocusMark mark) const;
  // Whether the focus is inside what a component renders.
  bool holdsFocus(const Component& c) const;
  // The DOM nodes inside what a component renders that take the focus with Tab, in order.
  std::vector<int32_t> focusablesIn(const Component& c) const;
  // Focuses a DOM node after the next patch (see invoke).
  void focusDom(int32_t dom);

  mv::Platform& platform() const { return platform_; }
  bool flushing() const { return flushing_; }

  // How often one component may render in one frame before it counts as a render loop.
  static constexpr uint32_t kMaxRendersPerFrame = 50;

 private:
  friend class Component;
  friend class Scope;
  friend class Layer;
  struct Mounted {
    Node* node = nullptr;
    Component* owner = nullptr;
    uint32_t generation = 0;  // moves on when the id is released
  };

  Component& mountRoot(Node root);
  void setRoot(Node root);
  void* provided(const void* type) const;
  void schedule(Component& c);
  void requestFrame();

  int32_t newId(Node& n, Component* owner);
  void releaseId(int32_t id);
  void atom(Atom a);
  void listen(Atom type);
  // Patch operations of the form "n s" (SetText, SetClass, SetStyle, SetValue, CreateText).
  void stringOp(Op op, int32_t dom, const std::string& text);
  void setAttr(int32_t dom, const Attr& a);
  int32_t domOf(const Node& n) const;

  // shaping: n may be copied from a template (see shapeFor); false inside a subtree that is
  // itself a template's first or second instance.
  void create(Node& n, Component* owner, int32_t parentDom, bool svg, bool shaping = true);
  struct ShapeUse {
    enum { None, Seen, Define, Clone } what = None;
    int32_t id = -1;
    int32_t count = 0;
  };
  ShapeUse shapeFor(const Node& n, bool svg);
  bool shapeOf(const Node& n, int32_t& count);
  void cloneShape(Node& n, const ShapeUse& use, Component* owner);
  void idsOfShape(Node& n, Component* owner);
  void fillShape(const Node& n);
  void mountComponent(Node& n, Component* owner, int32_t parentDom, bool svg);
  void patch(Node& old, Node& neu, Component* owner, int32_t parentDom, bool svg);
  void patchElement(Node& old, Node& neu, Component* owner, bool svg);
  void patchChildren(int32_t parentDom, std::vector<Node>& old, std::vector<Node>& neu, Component* owner, bool svg);
  void replace(Node& old, Node& neu, Component* owner, int32_t parentDom, bool svg);
  void place(int32_t parentDom, Node& n, int32_t beforeDom);
  void removeNode(Node& n);
  void unmountNode(Node& n);
  void render(Component& c);
  Node renderSafely(Component& c);
  void fail(Component* from, std::exception_ptr failure);
  void reportDuplicateKey(const std::string& key);
  void collect(const Node& n, std::vector<int32_t>& out, bool focusableOnly) const;
  void openLayer(Layer& layer);
  void closeLayer(Layer& layer);
  bool escape();

  mv::Platform& platform_;
  DomBackend& backend_;
  PatchBuffer patch_;
  std::vector<Mounted> byId_{Mounted{}};  // id 0 is the container
  std::vector<int32_t> freeIds_;
  // Ids released in the current frame; reused from the next one on, so an event raised while a
  // patch was applied and delivered late never reaches a node that took over its target's id.
  std::vector<int32_t> released_;
  uint32_t atomsSent_ = 0;
  std::vector<bool> listening_;
  std::vector<Component*> dirty_;
  std::vector<Component*> batch_;  // the updated components being rendered now
  std::vector<Component*> mounting_;
  std::vector<std::pair<int32_t, Atom>> invocations_;  // after the next patch; no atom: scroll to end
  Node root_;
  std::vector<Component::Provided> provided_;
  bool flushing_ = false;
  bool dispatching_ = false;  // an event's handlers run: its own flush follows, no frame is needed
  uint32_t frame_ = 0;
  std::unordered_set<std::string> reportedKeys_;  // duplicate keys already logged
  // Subtrees by shape (tags, attribute names, classes, structure): -1 seen once, else the
  // template the page keeps for it.
  std::unordered_map<std::string, int32_t> shapes_;
  // The index of a reordered list's middle (see patchChildren), kept to spare its allocation.
  struct KeySlot {
    uint32_t hash = 0;
    int32_t index = -1;  // into the new list; -1: free
  };
  std::vector<KeySlot> keySlots_;
  std::string shapeKey_;
  int32_t templates_ = 0;
  FocusMark focus_;
  std::vector<Layer*> layers_;  // bottom to top
  mv::Unsubscribe escapeKey_;
  bool frameRequested_ = false;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace ui
