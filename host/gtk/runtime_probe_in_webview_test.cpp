// The UI runtime's probe program in WebKitGTK: delegated events reach the WebAssembly code and
// a C++ exception thrown while rendering is caught there (native WebAssembly exceptions).
#include <gtest/gtest.h>

#include "harness.h"

namespace mv::host::gtk {
namespace {

using testing::runInPage;
using testing::TestHost;

TEST(RuntimeProbeInWebView, EventsArriveAndARenderFailureIsCaught) {
  auto& host = TestHost::get();
  host.reload();
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return runInPage(host.view(), "return !!document.getElementById('probe');") == true; }, 20000));
  runInPage(host.view(), R"JS(
    const button = (name) => [...document.querySelectorAll('button')].find((b) => b.textContent === name);
    button('Add').click();
    button('Add').click();
    button('Break').click();
    return null;
  )JS");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return runInPage(host.view(), "return !!document.getElementById('caught');") == true; }, 10000));
  auto seen = runInPage(host.view(), R"JS(
    return [document.getElementById('caught').textContent,
            [...document.querySelectorAll('li')].map((li) => li.textContent)];
  )JS");
  EXPECT_EQ(seen, (nlohmann::json{"Caught: deliberate failure", {"item 2", "item 1"}}));
}

}  // namespace
}  // namespace mv::host::gtk
