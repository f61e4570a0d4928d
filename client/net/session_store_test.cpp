/*
 * Runs SessionStore on fake key-value storage and a fake protected store, in desktop and web mode.
 * Tests seed the stores, load, and compare the token in memory with what the stores hold
 * afterwards. The standard fakes answer within the call, while the last test uses a store that
 * holds its answer back to place a write in the middle of a load.
 */
#include "net/session_store.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

using namespace mv;

namespace {

// Loads a store and reports whether the load settled.
bool load(SessionStore& s) {
  // Set by either outcome and captured by reference, so this helper suits only stores that answer
  // before load() returns.
  bool done = false;
  s.load().then([&](Unit) { done = true; }, [&](Unit) { done = true; });
  return done;
}

}  // namespace

TEST(SessionStore, DesktopLoadsTheProtectedTokenOnce) {
  fake::FakePlatform fakes;
  fakes.tokenStore.token = "secret";
  SessionStore s(fakes.desktop());
  EXPECT_FALSE(s.read()) << "nothing before the load";
  ASSERT_TRUE(load(s));
  EXPECT_EQ(s.read(), "secret");
  fakes.tokenStore.token = "changed elsewhere";
  EXPECT_EQ(s.read(), "secret") << "reads come from the copy in memory";
}

TEST(SessionStore, MovesALegacyClearTokenIntoTheProtectedStore) {
  fake::FakePlatform fakes;
  fakes.storage.items["mv_session_token"] = "old";
  SessionStore s(fakes.desktop());
  ASSERT_TRUE(load(s));
  EXPECT_EQ(s.read(), "old");
  // With nothing protected yet, the old token is adopted and also written to the protected store.
  EXPECT_EQ(fakes.tokenStore.token, "old");
  EXPECT_FALSE(fakes.storage.items.count("mv_session_token"));
}

TEST(SessionStore, ProtectedTokenWinsOverALegacyOneWhichIsStillRemoved) {
  fake::FakePlatform fakes;
  fakes.tokenStore.token = "new";
  fakes.storage.items["mv_session_token"] = "old";
  SessionStore s(fakes.desktop());
  ASSERT_TRUE(load(s));
  EXPECT_EQ(s.read(), "new");
  EXPECT_EQ(fakes.tokenStore.token, "new");
  EXPECT_FALSE(fakes.storage.items.count("mv_session_token"));
}

TEST(SessionStore, UnreadableStoresReadAsNoTokenAndLoadStillSettles) {
  fake::FakePlatform fakes;
  // A token is present on purpose: reading none afterwards then shows the failed read, not an
  // empty store.
  fakes.tokenStore.token = "secret";
  fakes.tokenStore.unreachable = true;
  fakes.storage.refuse = true;
  SessionStore s(fakes.desktop());
  ASSERT_TRUE(load(s));
  EXPECT_FALSE(s.read());
  EXPECT_TRUE(fakes.page.logs.empty());
}

TEST(SessionStore, WriteStoresNonEmptyAndRemovesOtherwise) {
  fake::FakePlatform fakes;
  SessionStore s(fakes.desktop());
  load(s);
  s.write("t1");
  EXPECT_EQ(s.read(), "t1");
  EXPECT_EQ(fakes.tokenStore.token, "t1");
  s.write("");
  EXPECT_FALSE(s.read());
  EXPECT_FALSE(fakes.tokenStore.token);
  // Stored again so that the nullopt write below has something to remove, as the empty string did
  // above.
  s.write("t2");
  s.write(std::nullopt);
  EXPECT_FALSE(fakes.tokenStore.token);
  EXPECT_TRUE(fakes.storage.items.empty()) << "the token never reaches key-value storage";
}

TEST(SessionStore, WriteSurvivesAFailingStore) {
  fake::FakePlatform fakes;
  fakes.tokenStore.unreachable = true;
  SessionStore s(fakes.desktop());
  load(s);
  // Memory is updated whatever the store answers, so the failure costs only the stored copy.
  s.write("t1");
  EXPECT_EQ(s.read(), "t1") << "the run keeps its sign-in even when the keyring refuses";
}

TEST(SessionStore, WebModeKeepsNoTokenAndClearsALegacyOne) {
  fake::FakePlatform fakes;
  fakes.storage.items["mv_session_token"] = "old";
  SessionStore s(fakes.web());
  ASSERT_TRUE(load(s));
  // Written after the load to show that web mode discards new tokens as well as old ones.
  s.write("t");
  EXPECT_FALSE(s.read());
  EXPECT_FALSE(fakes.storage.items.count("mv_session_token"));
  EXPECT_FALSE(fakes.tokenStore.token);
}

// A sign-in that finishes while the protected store is still answering is not overwritten.
TEST(SessionStore, WriteDuringLoadWins) {
  // Its get() stays unanswered until the test resolves pending.
  struct SlowStore : fake::MemoryTokenStore {
    Promise<std::optional<std::string>, std::string> pending;
    Future<std::optional<std::string>, std::string> get() override { return pending.future(); }
  } store;
  fake::FakePlatform fakes;
  Platform p = fakes.desktop();
  // Must happen before SessionStore is built, because it keeps its own copy of the platform.
  p.tokenStore = &store;
  SessionStore s(p);
  bool done = false;
  s.load().then([&](Unit) { done = true; });
  // Raises the write count from 0 to 1. The load noted 0, so the "stale" answer no longer matches
  // and is dropped, though the load still settles.
  s.write("fresh");
  store.pending.resolve(std::optional<std::string>("stale"));
  EXPECT_TRUE(done);
  EXPECT_EQ(s.read(), "fresh");
}
