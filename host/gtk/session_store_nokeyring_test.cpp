// No Secret Service reachable: nothing is stored, get answers null, set says why.
#include "session_store.h"

#include <gtest/gtest.h>

#include "error.h"
#include "harness.h"

namespace mv::host::gtk {
namespace {

// Lookup and clear failures are only logged, so get gives nullopt and remove stays silent; set is
// the one call that throws, because the caller must learn that the token was not kept.
TEST(SessionStoreNoKeyring, GetIsNullAndSetFailsClearly) {
  SecretServiceStore store("gg.marvolt.Test");
  EXPECT_EQ(store.get(), std::nullopt);
  try {
    store.set("secret-token-value");
    FAIL() << "stored without a keyring";
  } catch (const Error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("keyring"), std::string::npos) << what;
    // The error text is passed on to the page, so it must not carry the token.
    EXPECT_EQ(what.find("secret-token-value"), std::string::npos);
  }
  EXPECT_NO_THROW(store.remove());
}

TEST(SessionStoreNoKeyring, PageSeesNullAndARejectedSet) {
  auto& host = testing::TestHost::get();
  SecretServiceStore store("gg.marvolt.Test");
  host.shell->services().session = &store;
  host.reload();
  // The rejected set arrives as a caught error, while get and remove still resolve, both to null.
  auto r = testing::runInPage(host.view(), R"JS(
    const session = await import(window.__MARVOLT_HOST__.modules.session);
    let error = '';
    try { await session.set('page-token'); } catch (e) { error = e.message; }
    return [await session.get(), error, await session.remove()];
  )JS");
  EXPECT_EQ(r[0], nullptr);
  EXPECT_NE(r[1].get<std::string>().find("could not be stored in the system keyring"), std::string::npos) << r[1];
  EXPECT_EQ(r[2], nullptr);
}

}  // namespace
}  // namespace mv::host::gtk
