// A small program for the browser tests: the UI runtime driven through the real page — event
// delegation, controlled inputs, keyed moves, a long list emptied, invoked methods, and a failure
// thrown while rendering that must be caught by WebAssembly exception handling.
#include <algorithm>
#include <stdexcept>

#include "mount_in_page.h"

using namespace ui;

namespace {

struct Breaking : Component {
  Node render() override { throw std::runtime_error("deliberate failure"); }
};

struct Probe : Component {
  std::string name;
  std::vector<int> items;
  int next = 1;
  bool broken = false;
  std::string caught;
  Ref field;

  bool onFailure(std::exception_ptr e) override {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      caught = ex.what();
    }
    broken = false;
    update();
    return true;
  }

  void onMount() override { runtime().invoke(field, "focus"); }

  Node render() override {
    return div().id("probe")(
        input().label("Name").ref(field).value(name).onInput([this](const std::string& v) {
          name = v.size() > 8 ? v.substr(0, 8) : v;  // the state keeps eight characters at most
          update();
        }),
        p("Hello, " + name).id("greeting"),
        button("Add").onClick([this] {
          items.insert(items.begin(), next++);
          update();
        }),
        button("Reverse").onClick([this] {
          std::reverse(items.begin(), items.end());
          update();
        }),
        button("Fill").onClick([this] {
          for (int k = 0; k < 100; ++k) items.push_back(next++);
          update();
        }),
        button("Empty").onClick([this] {
          items.clear();
          update();
        }),
        button("Break").onClick([this] {
          broken = true;
          update();
        }),
        a("Stay").href("https://example.invalid/").on("click", [](Event& e) { e.preventDefault(); }),
        // Rows alike: from the third on they are copies of a template the page keeps.
        ul(each(items, [this](int i) {
          return li(span("item " + std::to_string(i)),
                    button().label("Remove item " + std::to_string(i)).onClick([this, i] {
                      std::erase(items, i);
                      update();
                    }),
                    svg(path().attr("d", "M0 0L4 4")).attr("width", "8").attr("height", "8"))
              .key(i);
        })),
        when(broken, [] { return comp<Breaking>(); }),
        when(!caught.empty(), [&] { return p("Caught: " + caught).id("caught"); }));
  }
};

}  // namespace

int mv::test_pages::startRuntimeProbe() { return mountInPage<Probe>(); }
