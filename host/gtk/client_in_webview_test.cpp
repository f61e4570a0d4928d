// The real client in WebKitGTK: it starts in desktop mode and draws its root. Linked with the
// client's own embedded files.
#include <gtest/gtest.h>

#include "harness.h"

namespace mv::host::gtk {
namespace {

using testing::runInPage;
using testing::TestHost;

TEST(ClientInWebView, StartsInDesktopModeAndDrawsItsRoot) {
  auto& host = TestHost::get();
  host.reload();
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return runInPage(host.view(), "return !!document.querySelector('#root > .mv');") == true; }, 20000));
  auto look = runInPage(host.view(), R"JS(
    const mv = document.querySelector('#root > .mv');
    return [getComputedStyle(mv).backgroundColor, getComputedStyle(mv).fontSize,
            getComputedStyle(document.querySelector('.mv-refusal')).display,
            typeof window.__MARVOLT_HOST__];
  )JS");
  EXPECT_EQ(look, (nlohmann::json{"rgb(13, 16, 20)", "13px", "none", "object"}));
}

TEST(ClientInWebView, TheWindowCarriesTheClientsIcon) {
  GdkPixbuf* icon = gtk_window_get_icon(TestHost::get().shell->window());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 128);
}

}  // namespace
}  // namespace mv::host::gtk
