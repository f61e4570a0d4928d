// The session token in a real Secret Service (gnome-keyring on a private bus).
#include "session_store.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace mv::host::gtk {
namespace {

TEST(SessionStoreKeyring, KeepsOneTokenInTheKeyring) {
  SecretServiceStore store("gg.marvolt.Test");
  store.remove();
  EXPECT_EQ(store.get(), std::nullopt);
  store.set("first-token");
  EXPECT_EQ(store.get(), "first-token");
  store.set("second-token");
  // A fresh instance finds the same single item.
  EXPECT_EQ(SecretServiceStore("gg.marvolt.Test").get(), "second-token");
  // Another application's schema does not see it.
  EXPECT_EQ(SecretServiceStore("gg.marvolt.Other").get(), std::nullopt);
  store.remove();
  EXPECT_EQ(store.get(), std::nullopt);
  EXPECT_NO_THROW(store.remove());
}

TEST(SessionStoreKeyring, PageStoresThroughTheBridge) {
  auto& host = testing::TestHost::get();
  SecretServiceStore store("gg.marvolt.Test");
  auto* previous = host.shell->services().session;
  host.shell->services().session = &store;
  host.reload();
  auto r = testing::runInPage(host.view(), R"JS(
    const session = await import(window.__MARVOLT_HOST__.modules.session);
    await session.remove();
    await session.set('bridge-token');
    return await session.get();
  )JS");
  EXPECT_EQ(r, "bridge-token");
  EXPECT_EQ(store.get(), "bridge-token");
  store.remove();
  host.shell->services().session = previous;
}

}  // namespace
}  // namespace mv::host::gtk
