/*
 * Drives small components through the runtime inside a Screen with a fake page, then checks the
 * resulting DOM, the patch operations sent and which component instances survived. A test mounts a
 * root, changes a component's fields, calls update() and then settle(), which lets the pending
 * frame render and patch. Clicks are checked without settle(), because dispatching an event
 * flushes by itself. Some components count in static members so that the numbers outlive their
 * instances; those totals run on between tests, so a test resets them or compares differences.
 * Failures climb to an ancestor whose onFailure returns true, which then renders an error view in
 * place of the failing child.
 */
#include "ui/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "ui/testing/screen.h"

using namespace ui;
using ui::testing::Screen;

namespace {

// The text is the sum of the prop and the component's own state: mounted with 10, one click gives
// "Count 11". A Counter that was rebuilt instead of kept would fall back to its prop, which other
// tests use to detect lost state.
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
  // One render for the mount and one for the click, although the handler calls update() twice.
  EXPECT_EQ(c.renders, 2);
}

// An event's own flush draws what its handlers change before the event returns; asking for an
// animation frame as well would make the browser produce one frame more after it.
TEST(Runtime, AnEventDrawsItsChangesWithoutAskingForAFrame) {
  Screen screen;
  screen.mount<Counter>(10);
  Event click;
  click.type = Atom::of("click");
  // The path holds just the target, with length 1, because the handler sits on the button itself
  // and nothing further up has to hear the click.
  const int32_t path[] = {screen.getByRole("button", "Add").node().id};
  screen.runtime().dispatch(click, path, 1);
  EXPECT_TRUE(screen.queryByText("Count 11"));
  EXPECT_EQ(screen.fakes.time.pendingFrames(), 0u);
}

// A list of keyed rows, each a stateful child component, to check identity across renders.
struct Row : Widget<std::string> {
  int mountedAt = ++counter;
  static inline int counter = 0;
  static inline int unmounted = 0;
  // Counted in a static member because the instance is gone by the time a test looks.
  void onUnmount() override { ++unmounted; }
  Node render() override { return li(props()); }
};

// The key is the number itself and the text is derived from it, so "row 7" identifies the same
// logical row before and after a reordering.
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

// Compares DOM node addresses across two random lists per round. Keys in both lists must keep
// their node; keys only in the second list have no entry in the map and are checked for text and
// order alone. The fixed seed makes a failing round repeatable.
TEST(Runtime, KeyedChildrenKeepTheirNodesAndStateAcrossAnyReordering) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Screen screen;
    auto& list = screen.mount<List>();
    auto draw = [&] {
      std::vector<int> keys;
      // Each of the 12 keys is kept unless the draw is divisible by 3, so about 8 remain on
      // average. Two draws therefore differ in members as well as order, which mixes removals,
      // insertions and moves in one patch.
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
  // Drops the operations of the initial build, so that the counts below cover the swap alone.
  screen.dom.resetCounts();
  list.set(keys);
  screen.settle();
  // A placed node goes in either before a sibling or at the end, so both operations are summed.
  // Rows 1 and 998 move once each; the other 998 must stay untouched, and no element may be
  // created.
  EXPECT_EQ(screen.dom.count(Op::InsertBefore) + screen.dom.count(Op::Append), 2);
  EXPECT_EQ(screen.dom.count(Op::CreateElement), 0);
  EXPECT_EQ(itemsOf(screen)[1], "row 998");
}

// Rows built alike are copied from a template once the shape has been seen twice; each copy
// must carry its own texts (the template keeps the first row's), refs and handlers.
struct Card {
  int id;
  std::string title, note;
  bool operator==(const Card&) const = default;
};
// Every row has the same tags, classes and structure, while texts, labels, the click handler and
// the ref differ. That makes the rows eligible for one shared template and shows whether anything
// of one row leaks into another.
struct Cards : Component {
  std::vector<Card> cards;
  std::vector<int> clicked;
  Ref lastNote;
  Node render() override {
    return ul(each(cards, [this](const Card& c) {
      auto note = span(c.note).cls("note");
      // Gives the ref to the last row only, so it lands on a row that is copied from the template.
      // Reading back() is fine here because this callback runs only when there is at least one
      // card.
      if (c.id == cards.back().id) note = std::move(note).ref(lastNote);
      return li(strong(c.title), " · ", std::move(note),
                button("Open").label("Open " + std::to_string(c.id)).onClick([this, id = c.id] { clicked.push_back(id); }),
                svg(path().attr("d", "M0 0")))
          .cls("card")
          .key(c.id);
    }));
  }
};

TEST(Runtime, RepeatedSubtreesAreCopiedFromATemplateWithTheirOwnTexts) {
  Screen screen;
  auto& cards = screen.mount<Cards>();
  // Empty titles and notes are mixed in on purpose: a copy that skipped an empty text would show
  // the text the template holds instead, so row 5 could end with a foreign note.
  cards.cards = {{1, "Alpha", "first"}, {2, "Beta", ""}, {3, "Gamma", "third"}, {4, "", "fourth"}, {5, "Epsilon", ""}};
  cards.update();
  screen.settle();
  // The first row is built, the second kept as the template, the others copied.
  EXPECT_EQ(screen.dom.count(Op::DefineShape), 1);
  EXPECT_EQ(screen.dom.count(Op::CloneShape), 3);
  auto rows = [&] {
    std::vector<std::string> out;
    for (auto& li : screen.allByRole("listitem")) out.push_back(li.node().textContent());
    return out;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha · firstOpen", "Beta · Open", "Gamma · thirdOpen", " · fourthOpen",
                                               "Epsilon · Open"}));
  for (auto& li : screen.allByRole("listitem")) {
    EXPECT_EQ(li.className(), "card");
    const auto* icon = li.node().children.back();
    EXPECT_TRUE(icon->svg && icon->children.at(0)->svg) << "a copied drawing stays in the SVG namespace";
  }
  // Row 4 is a copy and row 2 is the one kept as the template. Each must call its own handler, and
  // the log keeps the click order, hence {4, 2}.
  screen.getByRole("button", "Open 4").click();
  screen.getByRole("button", "Open 2").click();
  EXPECT_EQ(cards.clicked, (std::vector<int>{4, 2}));
  ASSERT_TRUE(cards.lastNote.attached());
  // The ref belongs to card 5, whose note is empty, so the text must be empty while the class from
  // the shape is still there.
  EXPECT_EQ(screen.dom.byId(cards.lastNote.dom)->textContent(), "");
  EXPECT_EQ(screen.dom.byId(cards.lastNote.dom)->className, "note");

  // A copy is patched like any other node afterwards.
  cards.cards[3].note = "changed";
  cards.cards.push_back({6, "Zeta", "sixth"});
  cards.update();
  screen.settle();
  EXPECT_EQ(rows().at(3), " · changedOpen");
  EXPECT_EQ(rows().at(5), "Zeta · sixthOpen");
  // The counts were not reset: three copies from the first frame plus one for card 6. Changing the
  // note of card 4 patches its existing row and adds no copy.
  EXPECT_EQ(screen.dom.count(Op::CloneShape), 4);
}

TEST(Runtime, RemovedChildrenUnmountAndReleaseTheirNodes) {
  Screen screen;
  auto& list = screen.mount<List>();
  list.set({1, 2, 3});
  screen.settle();
  size_t live = screen.dom.liveNodes();
  // The static total may already include rows from earlier tests, so only the difference counts.
  int unmounted = Row::unmounted;
  list.set({1, 3});
  screen.settle();
  EXPECT_EQ(Row::unmounted - unmounted, 1);
  EXPECT_EQ(screen.dom.liveNodes(), live - 1);
  list.set({});
  screen.settle();
  // Measured against the three-row state, so all three rows are gone while the list element itself
  // remains.
  EXPECT_EQ(screen.dom.liveNodes(), live - 3);
  EXPECT_EQ(screen.dom.count(Op::Empty), 1);  // dropped in one step, not row by row
}

// Owned asynchronous work ends with the component or its subject.
struct Poller : Widget<std::string> {
  mv::Promise<std::string, std::string>* pending = nullptr;
  std::string shown = "none";
  int ticks = 0;
  // Holds the work that belongs to the current prop value, apart from life(), which lasts as long
  // as the component. Ending this scope drops outstanding answers but leaves the 500 ms ticker
  // running.
  Scope subject;
  static inline int answersSeen = 0;
  void onMount() override {
    // Has to come before load(), which already awaits through this scope.
    subject.bind(platform().timers);
    life().every(500, [this] {
      ++ticks;
      update();
    });
    load();
  }
  // Runs when the parent hands over a different subject. The old scope is ended before load()
  // starts the new request; in the reverse order the new request would be dropped along with the
  // old one.
  void onProps(const std::string&) override {
    subject.end();  // answers for the previous subject are dropped
    load();
  }
  // Each call appends one promise, so the index in promises equals the order of the loads: 0 for
  // "a", 1 for "b", 2 for "c". The test uses these indexes to answer a particular request.
  void load() {
    auto p = std::make_shared<mv::Promise<std::string, std::string>>();
    promises.push_back(p);
    subject.await(p->future(), [this](std::string v) {
      ++answersSeen;
      shown = v;
      update();
    }, [](std::string) {});
  }
  // Static, so a promise outlives the component that asked and can still be resolved after the
  // unmount.
  static inline std::vector<std::shared_ptr<mv::Promise<std::string, std::string>>> promises;
  Node render() override { return p(props() + ":" + shown + ":" + std::to_string(ticks)); }
};

// The Poller carries no key, so a changed subject reaches the same instance through onProps
// instead of creating a new one. Its tick count therefore survives the change.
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
  // The ticker fires at 500 and at 1000 ms, hence 2, and no promise has been answered yet.
  EXPECT_EQ(screen.text(), "a:none:2");

  host.subject = "b";  // the answer for "a" arrives after the subject changed
  host.update();
  screen.settle();
  Poller::promises[0]->resolve("stale");
  Poller::promises[1]->resolve("fresh");
  screen.settle();
  EXPECT_EQ(screen.text(), "b:fresh:2");
  // Only "fresh" got through. A count of 2 would mean that the stale answer ran its callback, even
  // if the later one then covered its text.
  EXPECT_EQ(Poller::answersSeen, 1);

  host.subject = "c";
  host.update();
  screen.settle();
  host.show = false;
  host.update();
  screen.settle();
  Poller::promises[2]->resolve("too late");
  // The repeating timer would stay pending forever if life() did not end with the component.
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
  // Returning true marks the failure as handled here. The message is stored and an update
  // requested, since the next render has to switch to the error view.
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
    // Checked before anything else: boom is still true after the failure, so building the normal
    // content again would mount Exploding and throw once more.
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

// Covers both ways to give text, a string child and text(). The markup must be found as literal
// characters and must not have produced an img element.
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
          // Also called for a refused value, so the render passes the accepted name back to the
          // field.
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
  // click() returns whether the default action was cancelled. Cancelling does not stop the
  // bubbling, so "outer" is logged after "inner"; stopPropagation() does the reverse, so "stop"
  // stands alone and the result is false.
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
  name.fill("Ada");
  EXPECT_EQ(name.value(), "Ada");
  name.fill("Adalbert");
  EXPECT_EQ(name.value(), "Adalb");  // typed one character at a time, the state keeps five
}

// An unshown when() still takes up the first child position. The unkeyed Counter is thus second in
// both trees and gets matched with itself, keeping its count of 1 when the banner appears.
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
    // The element does not exist in the document until the mount's patch is applied, so the call
    // is queued and runs after that patch.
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
  // Requested while the new line is not yet in the DOM. Scrolling at once would stop at the old
  // end, so the count stays 0 until the frame has added "b".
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
      // The lookup goes by type through the ancestors, and a null result is shown as "none".
      // Provider registers its theme in the constructor, before its first render creates the Leaf.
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

namespace {

// A keyed component at the root of what its parent renders: a new key is a new instance.
struct Room : Widget<std::string> {
  static inline int created = 0;
  // Fixed at construction, so the number in the text tells which instance is being shown: an
  // update keeps it, a new instance raises it.
  int serial = ++created;
  Node render() override { return p(props() + " #" + std::to_string(serial)); }
};

// The keyed node is the whole render result and not an item in a child list, so its key has to be
// compared when the root node is patched as well.
struct RoomHost : Component {
  std::string matchId = "m1";
  Node render() override { return comp<Room>(std::string("room")).key(matchId); }
};

TEST(Runtime, ANewKeyOnARootNodeMakesANewInstance) {
  Room::created = 0;
  Screen screen;
  auto& host = screen.mount<RoomHost>();
  EXPECT_EQ(screen.text(), "room #1");
  host.update();
  screen.settle();
  EXPECT_EQ(screen.text(), "room #1");  // same key, same instance
  host.matchId = "m2";
  host.update();
  screen.settle();
  EXPECT_EQ(screen.text(), "room #2");
}

TEST(Runtime, ANewKeyOnARootElementMakesANewElement) {
  struct Keyed : Component {
    int generation = 0;
    Node render() override { return div("content").key(generation); }
  };
  Screen screen;
  auto& k = screen.mount<Keyed>();
  // The content is identical for every key, so only the node's address can show whether the
  // element was kept or replaced.
  auto* before = &screen.getByText("content").node();
  k.update();
  screen.settle();
  EXPECT_EQ(&screen.getByText("content").node(), before);
  k.generation = 1;
  k.update();
  screen.settle();
  EXPECT_NE(&screen.getByText("content").node(), before);
  EXPECT_EQ(screen.text(), "content");
}

}  // namespace

namespace {

// Catches what reaches it and shows it, as the application root does.
struct Boundary : Component {
  // Shared by the tests below, which set content in a derived constructor. Once a failure is
  // recorded the content is no longer built, so the failing subtree is unmounted and cannot fail
  // again until failures is cleared.
  std::vector<std::string> failures;
  std::function<Node()> content;
  bool onFailure(std::exception_ptr e) override {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      failures.push_back(ex.what());
    }
    update();
    return true;
  }
  Node render() override {
    if (!failures.empty()) return div(h1("Something went wrong"), p(failures.back()));
    return content ? content() : Node();
  }
};

// Records which instances are alive, so a render of a freed one shows even without a sanitizer.
struct Tracked : Component {
  // Holds addresses, which can be looked up without touching the object they point to. The
  // constructor and destructor keep it in step with the live instances.
  static inline std::set<Tracked*> alive;
  static inline int badRenders = 0;
  Tracked() { alive.insert(this); }
  ~Tracked() override { alive.erase(this); }
  Node render() override {
    if (!alive.count(this)) ++badRenders;
    return span("tracked");
  }
};

TEST(Runtime, AChildDroppedByItsParentInTheFrameItUpdatedIsNeverRendered) {
  struct Parent : Component {
    bool show = true;
    Tracked* child = nullptr;
    Node render() override { return div(when(show, [] { return comp<Tracked>(); })); }
  };
  Tracked::badRenders = 0;
  Screen screen;
  auto& parent = screen.mount<Parent>();
  // Must be an ASSERT, because the next line dereferences begin(), which is invalid on an empty
  // set.
  ASSERT_EQ(Tracked::alive.size(), 1u);
  auto* child = *Tracked::alive.begin();
  // The child is queued before its parent. Whatever the order of rendering, the parent's new tree
  // destroys the child, and its queue entry must not lead to a render afterwards.
  child->update();  // a match event updates the dialog …
  parent.show = false;  // … and the root closes it in the same frame
  parent.update();
  screen.settle();
  EXPECT_EQ(Tracked::badRenders, 0);
  EXPECT_TRUE(Tracked::alive.empty());
  EXPECT_EQ(screen.text(), "");
}

// A constructor throws while the tree is being patched, before there is an instance that could
// take the failure. The first half expects it to reach the boundary above Page; the second half
// checks that a component which swallows it can go on rendering in later frames.
TEST(Runtime, AThrowingConstructorIsAFailureAndLaterFramesStillRender) {
  struct Refusing : Component {
    Refusing() { throw std::runtime_error("bad props"); }
    Node render() override { return p("never"); }
  };
  struct Page : Component {
    bool open = false;
    int clicks = 0;
    Node render() override {
      return div(button("Open " + std::to_string(clicks)).onClick([this] {
                   open = !open;
                   ++clicks;
                   update();
                 }),
                 when(open, [] { return comp<Refusing>(); }));
    }
  };
  struct Root : Boundary {
    Root() {
      content = [] { return comp<Page>(); };
    }
  };
  Screen screen;
  auto& root = screen.mount<Root>();
  root.failures.clear();
  // The page takes no failure itself: the boundary above shows it.
  screen.getByRole("button", "Open 0").click();
  EXPECT_TRUE(screen.queryByText("bad props"));

  // Accepts the failure but changes nothing, so open stays true and the label reads "Close" even
  // though the child was never made. The clicks below go through failure, recovery and failure
  // again.
  struct Quiet : Component {
    bool open = false;
    bool onFailure(std::exception_ptr) override { return true; }  // keeps showing what it can
    Node render() override {
      return div(button(open ? "Close" : "Open").onClick([this] {
                   open = !open;
                   update();
                 }),
                 when(open, [] { return comp<Refusing>(); }));
    }
  };
  Screen other;
  other.mount<Quiet>();
  other.getByRole("button", "Open").click();
  other.getByRole("button", "Close").click();  // the frame after the failure still renders
  other.getByRole("button", "Open").click();
  EXPECT_TRUE(other.queryByRole("button", "Close"));
}

// A root has no ancestor to take the failure, so mount() itself throws. The same screen must then
// accept another root, with nothing left over from the failed attempt.
TEST(Runtime, ARootThatCannotBeMadeFailsTheMount) {
  struct Refusing : Component {
    Refusing() { throw std::runtime_error("no root"); }
    Node render() override { return p("never"); }
  };
  Screen screen;
  EXPECT_THROW(screen.mount<Refusing>(), std::runtime_error);
  screen.mount<Counter>(1);
  EXPECT_EQ(screen.text(), "Count 1Add");
}

struct Spinner : Component {
  int renders = 0;
  Node render() override {
    ++renders;
    update();  // a render that asks for itself again
    return p("spinning");
  }
};

// Each render queues the next one, so the frame would never end without the limit of
// kMaxRendersPerFrame. The resulting failure must contain the component's name, and the boundary
// then replaces the spinner, which ends the loop.
TEST(Runtime, ARenderThatUpdatesItselfIsStoppedAndNamed) {
  struct Root : Boundary {
    Root() {
      content = [] { return comp<Spinner>(); };
    }
  };
  Screen screen;
  auto& root = screen.mount<Root>();
  screen.settle();
  ASSERT_FALSE(root.failures.empty());
  EXPECT_NE(root.failures[0].find("Spinner"), std::string::npos) << root.failures[0];
  EXPECT_TRUE(screen.queryByRole("heading", "Something went wrong"));
}

// Owned asynchronous work that throws while it reads an answer or runs a timer.
struct Reader : Component {
  static inline std::shared_ptr<mv::Promise<std::string, std::string>> answer;
  // Tied to the component on construction, so that a throw from its timer finds the way to
  // onFailure. The await in onMount takes the other route, through life().
  ui::Scope subject{*this};
  void onMount() override {
    // Replaced on every mount, so the static always refers to the request of the Reader mounted
    // last.
    answer = std::make_shared<mv::Promise<std::string, std::string>>();
    life().await(answer->future(), [](std::string v) { throw std::runtime_error("unreadable answer: " + v); },
                 [](std::string) {});
    subject.after(1000, [] { throw std::runtime_error("timer failed"); });
  }
  Node render() override { return p("reading"); }
};

TEST(Runtime, AThrowInOwnedAsynchronousWorkReachesOnFailure) {
  struct Root : Boundary {
    Root() {
      content = [] { return comp<Reader>(); };
    }
  };
  Screen screen;
  auto& root = screen.mount<Root>();
  // The throw inside the callback must not escape to whoever resolves the promise; it has to
  // arrive at the boundary exactly once.
  EXPECT_NO_THROW(Reader::answer->resolve("{"));
  screen.settle();
  ASSERT_EQ(root.failures.size(), 1u);
  EXPECT_EQ(root.failures[0], "unreadable answer: {");
  EXPECT_TRUE(screen.queryByText("unreadable answer: {"));

  // The reader is gone with the error screen, so its timer never fires; a fresh one's does.
  Screen other;
  auto& again = other.mount<Root>();
  again.failures.clear();
  EXPECT_NO_THROW(other.advance(1000));
  ASSERT_EQ(again.failures.size(), 1u);
  EXPECT_EQ(again.failures[0], "timer failed");
}

}  // namespace

namespace {

TEST(Runtime, AControlledFieldShowsWhatTheStateAcceptedEvenWithoutAnUpdate) {
  struct Pin : Component {
    std::string code;
    bool agreed = false;
    Node render() override {
      return div(input().label("Code").value(code).onInput([this](const std::string& v) {
                   // Digits only, four at most; a refused edit changes nothing and asks for nothing.
                   if (v.size() <= 4 && v.find_first_not_of("0123456789") == std::string::npos) {
                     code = v;
                     update();
                   }
                 }),
                 input().type("checkbox").label("Agree").checked(agreed).on("change", [](Event&) {}));
    }
  };
  Screen screen;
  auto& pin = screen.mount<Pin>();
  // Typed one character at a time: "1" and "12" are accepted, "12a" is refused and the field
  // returns to "12", then "123" and "1234" are accepted. The remaining 5, 6 and 7 would each make
  // five characters and are refused, leaving "1234".
  screen.getByLabel("Code").type("12a34567");
  EXPECT_EQ(screen.getByLabel("Code").value(), "1234");
  EXPECT_EQ(pin.code, "1234");
  // The handler ignores the change and asks for no update, yet the box must return to the
  // unchecked state that was rendered.
  screen.getByLabel("Agree").click();  // the state never takes it
  EXPECT_FALSE(screen.getByLabel("Agree").checked());
}

TEST(Runtime, RepeatedKeysLeaveNoGhostNodesAndAreReportedOnce) {
  struct Keys : Component {
    std::vector<std::string> keys;
    Node render() override {
      return div(each(keys, [](const std::string& k) { return span(k).key(k); }));
    }
  };
  struct Case {
    std::vector<std::string> before, after;
    int reports;  // repeats that meet only their twin at the same end match one to one, unreported
  };
  // In the second case the first "a" meets its twin at the front and the other two are just
  // removed, so nothing is reported. In the third, "b" and then "a" match from the back and the
  // rest is inserted. The first case has no equal ends, so the repeated "a" has to be looked up by
  // key and is reported.
  const Case cases[] = {
      {{"x", "a", "a", "y"}, {"y", "a", "x"}, 1},
      {{"a", "a", "a"}, {"a"}, 0},
      {{"a", "b"}, {"b", "a", "a", "b"}, 0},
      {{"x", "a", "b", "a", "y"}, {"a", "y", "a", "x", "b"}, 1},
      {{"a", "a", "b", "b"}, {"b", "b", "a", "a"}, 1},
  };
  for (const auto& c : cases) {
    // The runtime remembers which keys it has already reported, so each case needs its own screen
    // for "a" to be reported again.
    Screen screen;
    auto& keys = screen.mount<Keys>();
    keys.keys = c.before;
    keys.update();
    screen.settle();
    keys.keys = c.after;
    keys.update();
    screen.settle();
    std::string expected;
    for (auto& k : c.after) expected += k;
    EXPECT_EQ(screen.text(), expected);
    // Counts the children of the rendered div, which also reveals a leftover node that has no
    // text.
    EXPECT_EQ(screen.dom.container().children[0]->children.size(), c.after.size());
    auto& logs = screen.fakes.page.logs;
    // Only messages about "a" are counted, so in the last case the repeated "b" does not matter
    // here.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.find("duplicate key \"a\"") != std::string::npos; }),
              c.reports)
        << expected;
  }
}

TEST(Runtime, FocusGivenThroughInvokeOrAutofocusIsTheScreensFocus) {
  struct Editor : Component {
    bool editing = false;
    Node render() override {
      if (!editing)
        return button("Edit name").onClick([this] {
          editing = true;  // the field is created in the frame this click asks for
          update();
        });
      return div(input().label("Name").autofocus(), input().label("Other"));
    }
  };
  Screen screen;
  auto& editor = screen.mount<Editor>();
  screen.getByRole("button", "Edit name").click();
  EXPECT_TRUE(screen.getByLabel("Name").focused());
  screen.getByLabel("Other").focus();
  editor.update();  // focus once, after creation: a later render leaves the focus alone
  screen.settle();
  EXPECT_TRUE(screen.getByLabel("Other").focused());
  // Exactly one call on the node: the autofocus at creation. The second render did not repeat it,
  // which would have taken the focus away from "Other".
  EXPECT_EQ(screen.getByLabel("Name").node().invoked.size(), 1u);

  struct Box : Component {
    Ref field;
    void onMount() override { runtime().invoke(field, "focus"); }
    Node render() override { return input().label("Message").ref(field); }
  };
  Screen other;
  other.mount<Box>();
  EXPECT_TRUE(other.getByLabel("Message").focused());
}

TEST(Runtime, ALateEventForARemovedNodeReachesNothing) {
  struct Swap : Component {
    bool first = true;
    std::vector<std::string> log;
    Node render() override {
      // The different keys force a new button element; without them the old one could be patched
      // and keep its id.
      return div(first ? button("Old").key("old").onClick([this] { log.push_back("old"); })
                       : button("New").key("new").onClick([this] { log.push_back("new"); }));
    }
  };
  Screen screen;
  auto& swap = screen.mount<Swap>();
  // The path an event raised while the next patch is applied carries, delivered afterwards.
  std::vector<int32_t> path;
  // Collects ids from the button upwards and stops before the container, whose id is 0. This must
  // happen before the swap, while the old button still exists.
  for (auto* n = &screen.getByRole("button", "Old").node(); n->id > 0; n = n->parent) path.push_back(n->id);
  swap.first = false;
  swap.update();
  screen.settle();
  Event click;
  click.type = Atom::of("click");
  // The first id in the path was released by the patch. It must not yet belong to the new button,
  // or this click would log "new".
  screen.runtime().dispatch(click, path.data(), path.size());
  EXPECT_TRUE(swap.log.empty());
  screen.getByRole("button", "New").click();
  EXPECT_EQ(swap.log, std::vector<std::string>{"new"});
}

TEST(Runtime, SvgElementsAreMadeInTheSvgNamespace) {
  struct Dot : Component {
    // The circle is the root of its own component, so it can only learn from the surrounding svg
    // element that it belongs in that namespace.
    Node render() override { return circle().attr("r", "2"); }
  };
  struct Icons : Component {
    bool shown = false;
    Node render() override {
      return div(span("label"), svg(path().attr("d", "M0 0"), comp<Dot>()).label("icon"),
                 shown ? svg(line()).label("late") : span("none"));
    }
  };
  Screen screen;
  auto& icons = screen.mount<Icons>();
  icons.shown = true;
  icons.update();
  screen.settle();
  auto icon = screen.getByLabel("icon");
  EXPECT_TRUE(icon.svg());
  for (auto* child : icon.node().children) EXPECT_TRUE(child->svg) << child->tag;
  EXPECT_TRUE(screen.getByLabel("late").svg());
  EXPECT_TRUE(screen.getByLabel("late").node().children[0]->svg);
  EXPECT_FALSE(screen.getByText("label").svg());
}

}  // namespace
