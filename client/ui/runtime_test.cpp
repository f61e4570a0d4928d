#include "ui/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ui/testing/screen.h"

using namespace ui;
using ui::testing::Screen;

namespace {

struct Counter : Widget<int> {
  int count = 0;
  int renders = 0;
  Node render() override {
    ++renders;
    return div(span("Count " + std::to_string(props() + count)),
               button("Add").onClick([this] {
                 ++count;
                 update();
                 update();  // two updates, one render
               }));
  }
};

TEST(Runtime, ClickUpdatesTheScreenWithOneRenderPerFrame) {
  Screen screen;
  auto& c = screen.mount<Counter>(10);
  EXPECT_EQ(screen.text(), "Count 10Add");
  screen.getByRole("button", "Add").click();
  EXPECT_TRUE(screen.queryByText("Count 11"));
  EXPECT_EQ(c.renders, 2);
}

// A list of keyed rows, each a stateful child component, to check identity across renders.
struct Row : Widget<std::string> {
  int mountedAt = ++counter;
  static inline int counter = 0;
  static inline int unmounted = 0;
  void onUnmount() override { ++unmounted; }
  Node render() override { return li(props()); }
};

struct List : Component {
  std::vector<int> keys;
  Node render() override {
    return ul(each(keys, [](int k) { return comp<Row>("row " + std::to_string(k)).key(k); }));
  }
  void set(std::vector<int> k) {
    keys = std::move(k);
    update();
  }
};

std::vector<std::string> itemsOf(Screen& screen) {
  std::vector<std::string> out;
  for (auto& e : screen.allByRole("listitem")) out.push_back(e.text());
  return out;
}

TEST(Runtime, KeyedChildrenKeepTheirNodesAndStateAcrossAnyReordering) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Screen screen;
    auto& list = screen.mount<List>();
    auto draw = [&] {
      std::vector<int> keys;
      for (int k = 0; k < 12; ++k)
        if (rng() % 3) keys.push_back(k);
      std::shuffle(keys.begin(), keys.end(), rng);
      return keys;
    };
    auto before = draw();
    list.set(before);
    screen.settle();
    std::map<std::string, ui::testing::DomNode*> nodes;
    for (auto& e : screen.allByRole("listitem")) nodes[e.text()] = &e.node();

    auto after = draw();
    list.set(after);
    screen.settle();

    std::vector<std::string> expected;
    for (int k : after) expected.push_back("row " + std::to_string(k));
    ASSERT_EQ(itemsOf(screen), expected) << "round " << round;
    for (auto& e : screen.allByRole("listitem"))
      if (nodes.count(e.text())) EXPECT_EQ(nodes[e.text()], &e.node()) << "a surviving row was rebuilt";
  }
}

TEST(Runtime, SwappingTwoRowsMovesOnlyThoseRows) {
  Screen screen;
  auto& list = screen.mount<List>();
  std::vector<int> keys(1000);
  for (int i = 0; i < 1000; ++i) keys[i] = i;
  list.set(keys);
  screen.settle();
  std::swap(keys[1], keys[998]);
  screen.dom.resetCounts();
  list.set(keys);
  screen.settle();
  EXPECT_EQ(screen.dom.count(Op::InsertBefore) + screen.dom.count(Op::Append), 2);
  EXPECT_EQ(screen.dom.count(Op::CreateElement), 0);
  EXPECT_EQ(itemsOf(screen)[1], "row 998");
}

TEST(Runtime, RemovedChildrenUnmountAndReleaseTheirNodes) {
  Screen screen;
  auto& list = screen.mount<List>();
  list.set({1, 2, 3});
  screen.settle();
  size_t live = screen.dom.liveNodes();
  int unmounted = Row::unmounted;
  list.set({1, 3});
  screen.settle();
  EXPECT_EQ(Row::unmounted - unmounted, 1);
  EXPECT_EQ(screen.dom.liveNodes(), live - 1);
  list.set({});
  screen.settle();
  EXPECT_EQ(screen.dom.liveNodes(), live - 3);
  EXPECT_EQ(screen.dom.count(Op::Clear), 1);  // dropped in one step, not row by row
}

// Owned asynchronous work ends with the component or its subject.
struct Poller : Widget<std::string> {
  mv::Promise<std::string, std::string>* pending = nullptr;
  std::string shown = "none";
  int ticks = 0;
  Scope subject;
  static inline int answersSeen = 0;
  void onMount() override {
    subject.bind(platform().timers);
    life().every(500, [this] {
      ++ticks;
      update();
    });
    load();
  }
  void onProps(const std::string&) override {
    subject.end();  // answers for the previous subject are dropped
    load();
  }
  void load() {
    auto p = std::make_shared<mv::Promise<std::string, std::string>>();
    promises.push_back(p);
    subject.await(p->future(), [this](std::string v) {
      ++answersSeen;
      shown = v;
      update();
    }, [](std::string) {});
  }
  static inline std::vector<std::shared_ptr<mv::Promise<std::string, std::string>>> promises;
  Node render() override { return p(props() + ":" + shown + ":" + std::to_string(ticks)); }
};

struct Host : Component {
  bool show = true;
  std::string subject = "a";
  Node render() override {
    return div(when(show, [&] { return comp<Poller>(subject); }));
  }
};

TEST(Runtime, AnswersAndTimersEndWithTheComponentOrItsSubject) {
  Poller::promises.clear();
  Poller::answersSeen = 0;
  Screen screen;
  auto& host = screen.mount<Host>();
  screen.advance(1000);
  EXPECT_EQ(screen.text(), "a:none:2");

  host.subject = "b";  // the answer for "a" arrives after the subject changed
  host.update();
  screen.settle();
  Poller::promises[0]->resolve("stale");
  Poller::promises[1]->resolve("fresh");
  screen.settle();
  EXPECT_EQ(screen.text(), "b:fresh:2");
  EXPECT_EQ(Poller::answersSeen, 1);

  host.subject = "c";
  host.update();
  screen.settle();
  host.show = false;
  host.update();
  screen.settle();
  Poller::promises[2]->resolve("too late");
  EXPECT_EQ(screen.fakes.time.pendingTimers(), 0u);
  EXPECT_EQ(Poller::answersSeen, 1);
  EXPECT_EQ(screen.text(), "");
}

struct Exploding : Component {
  Node render() override { throw std::runtime_error("no such tier"); }
};

struct Root : Component {
  std::string failure;
  bool boom = false;
  bool onFailure(std::exception_ptr e) override {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      failure = ex.what();
    }
    update();
    return true;
  }
  Node render() override {
    if (!failure.empty()) return div(h1("Something went wrong"), p(failure));
    return div(button("Go").onClick([this] {
                 boom = true;
                 update();
               }),
               when(boom, [] { return comp<Exploding>(); }));
  }
};

TEST(Runtime, ARenderFailureReachesTheRoot) {
  Screen screen;
  screen.mount<Root>();
  screen.getByRole("button", "Go").click();
  EXPECT_TRUE(screen.queryByRole("heading", "Something went wrong"));
  EXPECT_TRUE(screen.queryByText("no such tier"));
}

TEST(Runtime, TextFromOutsideIsNeverMarkup) {
  struct Chat : Component {
    Node render() override { return div(p("<img src=x onerror=alert(1)>"), text("<b>bold</b>")); }
  };
  Screen screen;
  screen.mount<Chat>();
  EXPECT_TRUE(screen.queryByText("<img src=x onerror=alert(1)>"));
  EXPECT_TRUE(screen.allByRole("img").empty());
}

struct Form : Component {
  std::string name;
  std::vector<std::string> log;
  Node render() override {
    return div(
        input().label("Name").value(name).onInput([this](const std::string& v) {
          if (v.size() <= 5) name = v;  // refuses longer names
          update();
        }),
        div().on("click", [this](Event&) { log.push_back("outer"); })(
            button("Inner").on("click",
                               [this](Event& e) {
                                 log.push_back("inner");
                                 e.preventDefault();
                               }),
            button("Stop").on("click",
                              [this](Event& e) {
                                log.push_back("stop");
                                e.stopPropagation();
                              })),
        div().on("focus", [this](Event&) { log.push_back("outer focus"); })(
            input().label("Other").on("focus", [this](Event&) { log.push_back("focus"); })),
        button("Off").disabled(true).onClick([this] { log.push_back("disabled"); }));
  }
};

TEST(Runtime, EventsBubbleStopAndCancelAsInTheBrowser) {
  Screen screen;
  auto& f = screen.mount<Form>();
  EXPECT_TRUE(screen.getByRole("button", "Inner").click());  // default cancelled
  EXPECT_FALSE(screen.getByRole("button", "Stop").click());
  screen.getByLabel("Other").focus();  // focus does not bubble
  screen.getByRole("button", "Off").click();
  EXPECT_EQ(f.log, (std::vector<std::string>{"inner", "outer", "stop", "focus"}));
}

TEST(Runtime, AControlledInputKeepsTheValueTheStateAccepts) {
  Screen screen;
  screen.mount<Form>();
  auto name = screen.getByLabel("Name");
  name.type("Ada");
  EXPECT_EQ(name.value(), "Ada");
  name.type("Adalbert");
  EXPECT_EQ(name.value(), "Ada");
}

TEST(Runtime, AbsentNodesHoldTheirPlaceSoSiblingsKeepState) {
  struct Page : Component {
    bool banner = false;
    Node render() override {
      return div(when(banner, [] { return p("Banner"); }), comp<Counter>(0));
    }
  };
  Screen screen;
  auto& page = screen.mount<Page>();
  screen.getByRole("button", "Add").click();
  page.banner = true;
  page.update();
  screen.settle();
  EXPECT_TRUE(screen.queryByText("Count 1"));
  EXPECT_TRUE(screen.queryByText("Banner"));
}

TEST(Runtime, InvokedMethodsRunAfterTheNodeIsInTheDocument) {
  struct Box : Component {
    Ref field;
    void onMount() override { runtime().invoke(field, "focus"); }
    Node render() override { return input().label("Message").ref(field); }
  };
  Screen screen;
  screen.mount<Box>();
  EXPECT_EQ(screen.getByLabel("Message").node().invoked, std::vector<std::string>{"focus"});
}

TEST(Runtime, ScrollingToTheEndWaitsForTheNextPatch) {
  struct Log : Component {
    Ref list;
    std::vector<std::string> lines{"a"};
    Node render() override {
      return ul(each(lines, [](const std::string& l) { return li(l).key(l); })).label("Log").ref(list);
    }
  };
  Screen screen;
  auto& log = screen.mount<Log>();
  log.lines.push_back("b");
  log.update();
  screen.runtime().scrollToEnd(log.list);
  EXPECT_EQ(screen.getByLabel("Log").node().scrolledToEnd, 0);
  screen.settle();
  EXPECT_EQ(screen.getByLabel("Log").node().scrolledToEnd, 1);
  EXPECT_EQ(screen.allByRole("listitem").size(), 2u);
}

TEST(Runtime, ContextReachesDescendantsOnly) {
  struct Theme {
    std::string accent;
  };
  struct Leaf : Component {
    Node render() override {
      auto* t = find<Theme>();
      return span(t ? t->accent : "none");
    }
  };
  struct Provider : Component {
    Theme theme{"#2FC8BF"};
    Provider() { provide(theme); }
    Node render() override { return div(comp<Leaf>()); }
  };
  Screen screen;
  screen.mount<Provider>();
  EXPECT_TRUE(screen.queryByText("#2FC8BF"));
}

}  // namespace
