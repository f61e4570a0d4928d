/*
 * Checks mv::Function from outside: which sources give an empty one, how arguments and results
 * pass, and when the shared target dies. The ownership tests capture a Tracked in a lambda and
 * read its count through a separately held pointer, which stays readable after the captures are
 * destroyed.
 */
#include "platform/function.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using mv::Function;

// Counts its live copies, to see when a target's captures are destroyed.
struct Tracked {
  // Shared by all copies of one Tracked, so the count outlives each of them.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  Tracked() { ++*alive; }
  Tracked(const Tracked& o) : alive(o.alive) { ++*alive; }
  // A move counts as one more, because the moved-from object still runs its destructor.
  Tracked(Tracked&& o) noexcept : alive(o.alive) { ++*alive; }
  ~Tracked() { --*alive; }
};

TEST(Function, EmptySourcesGiveAnEmptyFunctionAndCallingOneThrows) {
  void (*nullPointer)() = nullptr;
  std::function<void()> emptyStd;
  const Function<void()> cases[] = {Function<void()>(), Function<void()>(nullptr), Function<void()>(nullPointer),
                                    Function<void()>(emptyStd)};
  for (const auto& f : cases) {
    EXPECT_FALSE(f);
    EXPECT_TRUE(f == nullptr);
    EXPECT_THROW(f(), std::bad_function_call);
  }
  Function<void()> set = [] {};
  EXPECT_TRUE(set != nullptr);
  set = nullptr;
  EXPECT_FALSE(set);
}

TEST(Function, ArgumentsAndResultsPassAsTheSignatureSays) {
  Function<std::string(const std::string&, int)> repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  EXPECT_EQ(repeat("ab", 3), "ababab");

  // A move-only argument reaches the target moved, and a result is converted to R.
  Function<int(std::unique_ptr<int>)> take = [](std::unique_ptr<int> p) { return *p + 1; };
  EXPECT_EQ(take(std::make_unique<int>(41)), 42);
  // The reference reaches the caller's x, and the int result widens to long.
  Function<long(int&)> bump = [](int& x) { return ++x; };
  int x = 1;
  EXPECT_EQ(bump(x), 2);
  EXPECT_EQ(x, 2);

  // A void Function drops a target's result; a std::function converts in.
  Function<void()> drops = [] { return 7; };
  drops();
  Function<int()> fromStd = std::function<int()>([] { return 5; });
  EXPECT_EQ(fromStd(), 5);
}

TEST(Function, CopiesShareOneTargetWhichTheLastOwnerDestroys) {
  Tracked t;
  auto alive = t.alive;
  {
    Function<int()> a = [t, n = 0]() mutable { return ++n; };
    // Read once the lambda's temporaries are gone, as the baseline for the copies below.
    const int captured = *alive;
    Function<int()> b = a;
    Function<int()> c;
    c = b;
    EXPECT_EQ(*alive, captured) << "copying a Function copied its captures";
    EXPECT_EQ(a(), 1);
    EXPECT_EQ(b(), 2) << "copies share the target's state";
    Function<int()> moved = std::move(a);
    EXPECT_FALSE(a);
    // The third call overall: the counter moved along with the target.
    EXPECT_EQ(moved(), 3);
    // b and c let go here, leaving moved as the only owner.
    b = nullptr;
    c = [] { return 0; };
    EXPECT_EQ(*alive, captured) << "the target went while a copy still held it";
  }
  EXPECT_EQ(*alive, 1) << "the target outlived its last owner";  // t alone
}

TEST(Function, ACallbackThatClearsItselfFinishesItsCall) {
  Tracked t;
  auto alive = t.alive;
  Function<void()> slot;
  std::string seen;
  // The lambda's own t makes the count 2 while the target lives; it would read 1 if clearing slot
  // destroyed the captures mid-call.
  slot = [&slot, &seen, alive, t] {
    slot = nullptr;  // the only owner lets go mid-call
    seen = *alive == 2 ? "captures alive" : "captures gone";  // t and the lambda's copy
  };
  slot();
  EXPECT_EQ(seen, "captures alive");
  EXPECT_FALSE(slot);
  EXPECT_EQ(*alive, 1) << "the target outlived the call";
}

}  // namespace
