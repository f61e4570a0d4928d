#pragma once
// Components: a class with view state and a render() that returns a tree of nodes. Props come
// from the parent (Widget<Props>); a state change calls update(), and the runtime renders every
// updated component together once per frame.
#include <concepts>
#include <exception>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "ui/node.h"
#include "ui/scope.h"

namespace ui {

class Runtime;

template <class T>
inline constexpr char typeKey = 0;

class Component;
// The class name of a component, for messages ("QueuePanel").
std::string nameOf(const Component& component);

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual Node render() = 0;

  bool mounted() const { return runtime_ != nullptr; }
  // Marks the component for rendering in the next frame.
  void update();

 protected:
  // Lifecycle: after the first render reached the DOM, and just before leaving it.
  virtual void onMount() {}
  virtual void onUnmount() {}
  // A failure while rendering below this component, or in one of the handlers below it.
  // Return true to take it (and show something else); false passes it on towards the root.
  virtual bool onFailure(std::exception_ptr failure) { return false; }

  // What its parent placed in its node's call: comp<Panel>(props)(a, b). Render it where it
  // belongs, as often as needed: div()(children()).
  const Children& children() const { return children_; }

  // Work that lasts as long as the component is mounted.
  Scope& life() { return life_; }
  mv::Platform& platform() const;
  Runtime& runtime() const { return *runtime_; }

  // Context: a value this component offers to everything rendered below it.
  template <class T>
  void provide(T& value) {
    provided_.push_back({&typeKey<T>, &value});
  }
  // The nearest value of type T that an ancestor provides, or null.
  template <class T>
  T* find() const {
    for (const Component* c = parent_; c; c = c->parent_)
      for (auto& p : c->provided_)
        if (p.type == &typeKey<T>) return static_cast<T*>(p.value);
    return static_cast<T*>(providedAtRoot(&typeKey<T>));
  }

 private:
  friend class Runtime;
  struct Provided {
    const void* type;
    void* value;
  };
  friend class Scope;
  void* providedAtRoot(const void* type) const;
  Runtime* runtime_ = nullptr;
  Component* parent_ = nullptr;
  int depth_ = 0;
  int32_t parentDom_ = -1;
  uint32_t renderFrame_ = 0;  // the frame the count below is for
  uint32_t rendersInFrame_ = 0;
  bool dirty_ = false;
  bool svg_ = false;
  bool vacant_ = false;  // stands in for a component whose constructor threw
  Node tree_;
  Children children_;
  Scope life_{*this};
  std::vector<Provided> provided_;
};

// A component with props handed down by its parent. When the parent renders it again with
// props that compare equal, it is not rendered again.
template <class P>
class Widget : public Component {
 public:
  using Props = P;
  const P& props() const { return props_; }

 protected:
  // Called after new props arrived, before the render that shows them.
  virtual void onProps(const P& previous) {}

 private:
  template <class C, class Q>
  friend struct SlotFor;
  P props_{};
};

template <class C, class P>
struct SlotFor final : ComponentSlot {
  explicit SlotFor(P p) : props(std::move(p)) {}
  const void* type() const override { return &typeKey<C>; }
  std::unique_ptr<Component> create() override {
    auto c = std::make_unique<C>();
    static_cast<Widget<P>&>(*c).props_ = std::move(props);
    return c;
  }
  bool assign(Component& instance) override {
    auto& c = static_cast<C&>(instance);
    auto& w = static_cast<Widget<P>&>(c);
    if constexpr (std::equality_comparable<P>) {
      if (w.props_ == props) return false;
    }
    P previous = std::exchange(w.props_, std::move(props));
    w.onProps(previous);
    return true;
  }
  std::unique_ptr<ComponentSlot> clone() const override {
    if constexpr (std::copy_constructible<P>)
      return std::make_unique<SlotFor>(props);
    else
      throw std::logic_error("a component node whose props cannot be copied was copied");
  }
  P props;
};

template <class C>
struct PlainSlot final : ComponentSlot {
  const void* type() const override { return &typeKey<C>; }
  std::unique_ptr<Component> create() override { return std::make_unique<C>(); }
  bool assign(Component&) override { return false; }
  std::unique_ptr<ComponentSlot> clone() const override { return std::make_unique<PlainSlot>(); }
};

// A child component in a tree: comp<Avatar>(AvatarProps{...}).key(id), or comp<Clock>().
template <class C>
Node comp(typename C::Props props) {
  return Node::component(std::make_unique<SlotFor<C, typename C::Props>>(std::move(props)));
}
template <class C>
  requires(!requires { typename C::Props; })
Node comp() {
  return Node::component(std::make_unique<PlainSlot<C>>());
}

}  // namespace ui
