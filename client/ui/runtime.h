#pragma once
// The runtime: mounts a component tree into a DOM backend, re-renders updated components once
// per frame, diffs each new tree against the previous one (keyed children), sends the changes
// as one patch, and routes DOM events to the handlers of the tree.
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ports.h"
#include "ui/component.h"
#include "ui/patch.h"

namespace ui {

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
  // Unmounts the whole tree.
  void unmount();

  // Renders every updated component now and applies the changes.
  void flush();
  // Delivers a DOM event along a path of node ids, from the target up to the container.
  // Returns true when a handler cancelled the event's default action.
  bool dispatch(Event& event, const int32_t* path, size_t length);

  // Calls a method without arguments on a node ("focus", "select", "blur") after the next patch.
  void invoke(const Ref& ref, std::string_view method);
  void scrollToEnd(const Ref& ref);

  mv::Platform& platform() const { return platform_; }

 private:
  friend class Component;
  struct Mounted {
    Node* node = nullptr;
    Component* owner = nullptr;
  };

  Component& mountRoot(Node root);
  void schedule(Component& c);
  void requestFrame();

  int32_t newId(Node& n, Component* owner);
  void releaseId(int32_t id);
  void atom(Atom a);
  void listen(Atom type);
  int32_t domOf(const Node& n) const;

  void create(Node& n, Component* owner, int32_t parentDom, bool svg);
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

  mv::Platform& platform_;
  DomBackend& backend_;
  PatchBuffer patch_;
  std::vector<Mounted> byId_{Mounted{}};  // id 0 is the container
  std::vector<int32_t> freeIds_;
  uint32_t atomsSent_ = 0;
  std::vector<bool> listening_;
  std::vector<Component*> dirty_;
  std::vector<Component*> mounting_;
  std::vector<std::pair<int32_t, Atom>> invocations_;  // after the next patch; no atom: scroll to end
  Node root_;
  bool flushing_ = false;
  bool frameRequested_ = false;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace ui
