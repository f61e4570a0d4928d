/*
 * Drives a live window from both sides: scripts go into the page through runInPage and pointer
 * input through clickAt, while results come back as the script's return value, as GTK and WebKit
 * state, or as entries in host.opened, which collects the addresses handed to the system. The
 * cases work on one TestHost, so the page is loaded afresh before each case, and native state that
 * a case depends on is put right by the case itself. Expected effects are awaited with pumpUntil;
 * where nothing may happen, pumpFor runs the main loop for a fixed time first, because an
 * immediate look would pass before the effect could arrive.
 */
#include "shell.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace mv::host::gtk {
namespace {

using testing::runInPage;
using testing::TestHost;

// Holds the host by reference, so window, session store and opened list outlive a single test.
// Whatever a test changes outside the page is still there for the next one.
class ShellTest : public ::testing::Test {
 protected:
  TestHost& host = TestHost::get();
  // A fresh load drops the elements, listeners and globals of the previous test. Loops that call
  // reload between their rows also count on it to empty host.opened, since they compare that list
  // with exactly one address.
  void SetUp() override { host.reload(); }
  // Copies the address, because WebKit owns the returned string and may replace it on the next
  // navigation. A page must have been loaded, since the view gives null before that and
  // std::string cannot be built from null; SetUp sees to it.
  std::string uri() { return webkit_web_view_get_uri(host.view()); }
};

TEST_F(ShellTest, WindowMatchesItsSettings) {
  GtkWindow* w = host.shell->window();
  EXPECT_STREQ(gtk_window_get_title(w), "Marvolt");
  EXPECT_FALSE(gtk_window_get_resizable(w));
  EXPECT_TRUE(gtk_window_get_decorated(w));
  EXPECT_TRUE(gtk_window_get_deletable(w));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(w)));
  EXPECT_FALSE(gtk_window_is_maximized(w));
  // GTK allocates sizes from the main loop, some time after the window is shown. The result of the
  // wait is dropped on purpose: on a timeout the next two expectations report the size that was
  // really there.
  testing::pumpUntil([&] { return gtk_widget_get_allocated_width(GTK_WIDGET(host.view())) == 1320; });
  EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(host.view())), 1320);
  EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(host.view())), 940);
  // The page has to see the same 1320 by 940 that GTK gave the view. These are the view's
  // measures, so a title bar around it does not count.
  EXPECT_EQ(runInPage(host.view(), "return [innerWidth, innerHeight];"), (nlohmann::json{1320, 940}));
  EXPECT_EQ(uri(), "marvolt://app/index.html");
  WebKitSettings* s = webkit_web_view_get_settings(host.view());
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(s));
}

TEST_F(ShellTest, SchemeServesTheTableAndTheIndexForUnknownPaths) {
  // The paths are relative to the loaded address, so each fetch goes through the private scheme.
  // Every get answers [status, content type, body], which makes r[0][2] the body of the first
  // request, while r[3] is text from the page already on display.
  auto r = runInPage(host.view(), R"JS(
    const get = async (p) => { const res = await fetch(p); return [res.status, res.headers.get('content-type'), await res.text()]; };
    return [await get('/no/such/file.js'), await get('/assets/client-2b2b2b2b.wasm'),
            await get('/assets/main-0f0f0f0f.js'), document.getElementById('root').textContent];
  )JS");
  // A path outside the table gets the index with status 200, not a 404, even when it ends in .js.
  // Anything that asks for a missing script therefore receives HTML, which the content type
  // reveals.
  EXPECT_EQ(r[0][0], 200);
  EXPECT_EQ(r[0][1], "text/html; charset=utf-8");
  EXPECT_NE(r[0][2].get<std::string>().find("fixture index"), std::string::npos);
  EXPECT_EQ(r[1][1], "application/wasm");
  EXPECT_EQ(r[2][1], "text/javascript; charset=utf-8");
  // The body is compared whole, final newline included, so text added to or cut from a served
  // asset would show up here.
  EXPECT_EQ(r[2][2], "export const fixture = \"main\";\n");
  EXPECT_EQ(r[3], "fixture index");
  // The private scheme answers for the app's host only.
  EXPECT_EQ(runInPage(host.view(), "try { await fetch('marvolt://other/index.html'); return 'served'; } catch { return 'refused'; }"),
            "refused");
}

TEST_F(ShellTest, BridgeIsInThePageButItsChannelIsNot) {
  // Assigning to a locked property throws in strict code and is silently ignored otherwise. The
  // script accepts both: the catch sets replaced to false, and without a throw the identity
  // comparison does.
  auto r = runInPage(host.view(), R"JS(
    const h = window.__MARVOLT_HOST__;
    let replaced = true;
    try { window.__MARVOLT_HOST__ = {}; replaced = window.__MARVOLT_HOST__ !== h; } catch { replaced = false; }
    return [typeof h.invoke, Object.keys(h.modules).sort(), h.version,
            !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.marvolt), replaced];
  )JS");
  EXPECT_EQ(r[0], "function");
  // The names are sorted in the page, so this depends on the set of modules and not on the order
  // in which the host lists them. A new host module has to be added here.
  EXPECT_EQ(r[1], (nlohmann::json{"core", "opener", "process", "session", "updater", "window"}));
  EXPECT_EQ(r[2], "0.1.14");
  EXPECT_EQ(r[3], false) << "the host's message channel must not be reachable from page scripts";
  EXPECT_EQ(r[4], false);
}

TEST_F(ShellTest, RefusesEveryOperationNotOnTheList) {
  // The size arguments matter for window.setSize: were it carried out, the view would shrink from
  // 1320 to 10 and the width expectation after the loop would notice. The other names simply
  // receive arguments they have no use for.
  for (const char* op : {"process.exit", "window.close", "window.setSize", "window.setPosition",
                         "window.setResizable", "window.maximize", "shell.execute", "fs.readFile"}) {
    SCOPED_TRACE(op);
    auto r = runInPage(host.view(), std::string("try { await window.__MARVOLT_HOST__.invoke('") + op +
                                        "', {width: 10, height: 10}); return 'done'; } catch (e) { return e.message; }");
    // An accepted call would return 'done' and fail here. The refusal names the operation, so the
    // text differs for each row.
    EXPECT_EQ(r, std::string("operation not permitted: ") + op);
  }
  // An error message alone does not prove that nothing happened, so the window is looked at too:
  // still visible after process.exit and window.close, still at its width after the resizing
  // calls.
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(host.shell->window())));
  EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(host.view())), 1320);
  // opener.open is a permitted operation, so this refusal comes from a second rule, the one on the
  // address. It must take effect before the address is handed on, hence the empty list below.
  auto bad = runInPage(host.view(),
      "try { await window.__MARVOLT_HOST__.invoke('opener.open', {url: 'file:///etc/passwd'}); return 'done'; } catch (e) { return e.message; }");
  EXPECT_NE(bad.get<std::string>().find("only http, https, mailto and tel"), std::string::npos);
  EXPECT_TRUE(host.opened.empty());
}

TEST_F(ShellTest, HostModulesLoadOnDemandAndReachTheHost) {
  // The hint belongs to the window and survives a reload. Without clearing it, the expectation
  // further down could pass on a hint set earlier, even if requestUserAttention did nothing.
  gtk_window_set_urgency_hint(host.shell->window(), FALSE);
  auto r = runInPage(host.view(), R"JS(
    const m = window.__MARVOLT_HOST__.modules;
    const win = await import(m.window);
    const opener = await import(m.opener);
    const session = await import(m.session);
    const answers = [await win.unminimize(), await win.setFocus(), await win.requestUserAttention()];
    await opener.open('https://example.com/profile?id=1');
    let refused = '';
    try { await opener.open('javascript:alert(1)'); } catch (e) { refused = e.message; }
    const before = await session.get();
    await session.set('tok-123');
    const during = await session.get();
    await session.remove();
    return [answers, refused, before, during, await session.get()];
  )JS");
  // The three window calls have no result of their own, and having none reaches C++ as null. A
  // failed call would have thrown in the page instead.
  EXPECT_EQ(r[0], (nlohmann::json{nullptr, nullptr, nullptr}));
  EXPECT_TRUE(gtk_window_get_urgency_hint(host.shell->window()));
  // Two addresses were tried but one is listed: the javascript: address was turned down without
  // reaching the opener.
  EXPECT_EQ(host.opened, (std::vector<std::string>{"https://example.com/profile?id=1"}));
  EXPECT_NE(r[1].get<std::string>().find("only http"), std::string::npos);
  // The first read needs a store without a token, and the script removes its own at the end. The
  // test of forged calls relies on the same empty store, so a token left behind here would make it
  // fail.
  EXPECT_EQ(r[2], nullptr);
  EXPECT_EQ(r[3], "tok-123");
  EXPECT_EQ(r[4], nullptr);
}

// Should the host's answer to a download overtake its last progress events, the page still
// hands every event on before the answer: through the module's own call and through invoke,
// which the client uses. The page plays the host here: it answers a call at once and sends the
// events after.
TEST_F(ShellTest, UpdaterAnswerWaitsForTheLastProgressEvents) {
  // The reply repeats the id of the call, which is how it is matched to the waiting promise, and
  // the two events follow 20 ms later. An answer passed on at once would thus be recorded before
  // Progress. The call is made twice, through downloadAndInstall and through invoke with a
  // listener of its own.
  auto r = runInPage(host.view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    const core = await import(window.__MARVOLT_HOST__.modules.core);
    const send = (name, detail) => document.dispatchEvent(new CustomEvent(name, { detail: JSON.stringify(detail) }));
    const answerEarly = (e) => {
      const { id, op } = JSON.parse(e.detail);
      if (op !== 'updater.downloadAndInstall') return;
      send('marvolt:reply', { id, ok: true, value: null });
      setTimeout(() => {
        send('marvolt:event', { event: 'updater.progress', payload: { event: 'Progress', chunkLength: 5 } });
        send('marvolt:event', { event: 'updater.progress', payload: { event: 'Finished' } });
      }, 20);
    };
    document.addEventListener('marvolt:call', answerEarly);
    const seen = [];
    const viaModule = await updater.downloadAndInstall({ rid: 'r1' }, (e) => seen.push(['module', e.event]));
    seen.push(['module', 'answer']);
    const stop = core.listen('updater.progress', (e) => seen.push(['invoke', e.event]));
    const viaInvoke = await updater.invoke('updater.downloadAndInstall', { rid: 'r2' });
    seen.push(['invoke', 'answer']);
    stop();
    document.removeEventListener('marvolt:call', answerEarly);
    return [viaModule, viaInvoke, seen];
  )JS");
  // Null is the value the played host put in its reply, so the delayed answer still arrives
  // unchanged.
  EXPECT_EQ(r[0], nullptr);
  EXPECT_EQ(r[1], nullptr);
  // Builds the six expected entries: Progress, Finished, answer for the module, then the same
  // three for invoke. Comparing the whole list also catches a module listener that stays
  // registered after its download, since the second round would then add further 'module' entries.
  nlohmann::json order = nlohmann::json::array();
  for (const char* via : {"module", "invoke"})
    for (const char* what : {"Progress", "Finished", "answer"}) order.push_back(nlohmann::json::array({via, what}));
  EXPECT_EQ(r[2], order);
}

TEST_F(ShellTest, MailAddressesReachTheMailClientWithTheMessageFieldsOnly) {
  // The first address carries a field beyond the subject. The second hides its question mark as
  // %3F, so the attach part looks like a piece of the recipient until it is decoded.
  runInPage(host.view(), R"JS(
    await window.__MARVOLT_HOST__.invoke('opener.open', {url: 'mailto:gm@example.com?subject=Hi&attach=/etc/passwd'});
    await window.__MARVOLT_HOST__.invoke('opener.open', {url: 'mailto:gm@example.com%3Fattach=/etc/passwd'});
    return null;
  )JS");
  // Neither call is refused; the addresses are cut down instead. Of the first, subject stays and
  // attach goes; of the second, everything from the encoded question mark on is dropped, leaving
  // the bare recipient.
  EXPECT_EQ(host.opened, (std::vector<std::string>{"mailto:gm@example.com?subject=Hi", "mailto:gm@example.com"}));
}

// Puts an element for a test on the page, at a known place, and clicks it as a user would.
void clickNew(WebKitWebView* view, const std::string& html, guint button = 1, guint state = 0) {
  // Dumping the HTML as JSON yields a quoted JavaScript string, so quotes inside it do no harm.
  // The click goes to the middle of the first element: a link of 120 by 30 at the corner is hit at
  // (60, 15). The html must contain at least one element, and a caller that does not reload has to
  // remove the box itself, as its id would otherwise occur twice.
  auto at = runInPage(view, "const box = document.createElement('div'); box.id = 'under-test';"
                            "box.style.cssText = 'position:fixed;left:0;top:0;z-index:9'; box.innerHTML = " +
                                nlohmann::json(html).dump() + "; document.body.append(box);"
                            "const r = box.firstElementChild.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];");
  // The box is fixed to the viewport, so the measured page coordinates can serve as coordinates
  // within the view.
  testing::clickAt(view, at[0].get<double>(), at[1].get<double>(), button, state);
}

TEST_F(ShellTest, LinkOpenerSendsNewContextLinksToTheSystemBrowser) {
  // Clicks the opener leaves alone keep their default action: a "_blank" one then reaches the
  // new-window policy, which is checked separately, so only the cancellation is asserted.
  enum Opened { None, Href, Any };
  // Each row separates two outcomes: whether the page's link opener cancelled the click, and what
  // reached the system. They can differ, because a click the opener leaves alone may still be
  // opened by the new-window policy.
  struct Case {
    const char* href;
    // Empty means an ordinary link; in those rows the held Ctrl or Shift key is what asks for a
    // new context.
    const char* target;
    guint button;          // GDK's: 2 is the middle one
    guint state;           // modifier keys held
    bool cancelFirst;      // an earlier handler cancelled the click
    // True if the link opener did the cancelling. A row with cancelFirst has false here although
    // the click ends up cancelled.
    bool intercepted;
    // Href wants exactly the link's address once, None wants nothing, and Any leaves the list
    // unexamined.
    Opened opened;
  } cases[] = {
      {"https://example.com/a", "_blank", 1, 0, false, true, Href},
      {"mailto:gm@example.com", "_blank", 1, 0, false, true, Href},
      {"tel:+4912345", "_blank", 1, 0, false, true, Href},
      {"https://example.com/b", "", 1, GDK_CONTROL_MASK, false, true, Href},
      {"https://example.com/c", "", 1, GDK_SHIFT_MASK, false, true, Href},
      {"https://example.com/d", "_blank", 1, GDK_META_MASK, false, false, Any},
      {"https://example.com/e", "_blank", 1, GDK_MOD1_MASK, false, false, Any},
      {"https://example.com/f", "_blank", 2, 0, false, false, Any},
      {"https://example.com/g", "_blank", 1, 0, true, false, None},
      {"ftp://example.com/h", "_blank", 1, 0, false, false, None},
      {"marvolt://app/other", "_blank", 1, 0, false, false, None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    // This loop does not reload between rows, so the list is emptied by hand and the clicked box
    // is taken out again at the end of the row.
    host.opened.clear();
    // A click bubbles to the window last, so this listener sees what handlers on the link and the
    // document decided. The flag starts as false, and a button that produces no click event
    // therefore counts as not cancelled.
    runInPage(host.view(), std::string("window.__seen = false; window.addEventListener('click', (e) => {"
                                       " window.__seen = e.defaultPrevented; }, {once: true}); return null;"));
    // The JSON quotes double as the attribute quotes in the HTML, which works as long as the
    // addresses and targets in the table contain no quotes or backslashes.
    clickNew(host.view(),
             "<a href=" + nlohmann::json(c.href).dump() + " target=" + nlohmann::json(c.target).dump() +
                 (c.cancelFirst ? " onclick='event.preventDefault()'" : "") +
                 " style='display:block;width:120px;height:30px'><span>x</span></a>",
             c.button, c.state);
    if (c.opened == Href) EXPECT_TRUE(testing::pumpUntil([&] { return !host.opened.empty(); }, 5000));
    // Leaves time for what should not come: a second opening of the same link, or a navigation of
    // the window.
    testing::pumpFor(150);
    // Takes the box away and reads the flag in one go. For the row with the onclick handler this
    // is false || true, so the page must report a cancelled click although the opener did nothing.
    EXPECT_EQ(runInPage(host.view(), "document.getElementById('under-test').remove(); return window.__seen;"),
              c.intercepted || c.cancelFirst);
    EXPECT_EQ(uri(), "marvolt://app/index.html");
    if (c.opened == Href) EXPECT_EQ(host.opened, std::vector<std::string>{c.href});
    // The text after << is evaluated only if the expectation fails, and then the list has an
    // entry, so reading element 0 is in order.
    if (c.opened == None) EXPECT_TRUE(host.opened.empty()) << host.opened[0];
  }
}

// Covers the ways to leave a page without a user's gesture: navigation, popup, form, refresh,
// frame and synthetic clicks. Both exits must stay shut, so neither may the address be handed on
// nor the window move to it.
TEST_F(ShellTest, ScriptsAndFramesNeverReachTheSystemBrowserWithoutAClick) {
  for (const char* script : {
           "location.href = 'https://example.com/away';",
           "setTimeout(() => { location.href = 'https://example.com/later'; }, 10);",
           "Promise.resolve().then(() => { location.href = 'https://example.com/microtask'; });",
           "window.open('https://example.com/popup');",
           "location.href = 'mailto:gm@example.com';",
           "const f = document.createElement('form'); f.action = 'https://example.com/form'; document.body.append(f); f.submit();",
           "const m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0;url=https://example.com/refresh'; document.head.append(m);",
           "const f = document.createElement('iframe'); f.src = 'https://example.com/frame'; document.body.append(f);",
           "const f = document.createElement('iframe'); f.src = 'mailto:gm@example.com'; document.body.append(f);",
           "const a = document.createElement('a'); a.href = 'https://example.com/scripted-click'; document.body.append(a); a.click();",
           // The link opener takes only a user's clicks, not ones a script makes.
           "const a = document.createElement('a'); a.href = 'https://example.com/scripted-blank'; a.target = '_blank'; document.body.append(a); a.click();",
           "const a = document.createElement('a'); a.href = 'mailto:gm@example.com'; a.target = '_blank'; document.body.append(a); a.click();",
           "const a = document.createElement('a'); a.href = 'https://example.com/scripted-ctrl'; document.body.append(a);"
           " a.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, button: 0, ctrlKey: true}));",
       }) {
    SCOPED_TRACE(script);
    // Earlier rows leave frames, forms and links behind, and a fresh page keeps them from acting
    // during this row.
    host.reload();
    // Scripts the test runs count as a user's (WebKit's rule for scripts from the embedder),
    // and so do timers they set for up to a second: the page's own code runs later than that.
    runInPage(host.view(), std::string("setTimeout(() => { ") + script + " }, 1100); return null;");
    // The script starts after 1100 ms, so about 400 ms remain for its effect, enough for the row
    // that waits another 10 ms. Shortening this below the delay would make the test pass without
    // running the script.
    testing::pumpFor(1500);
    EXPECT_TRUE(host.opened.empty()) << host.opened[0];
    EXPECT_EQ(uri(), "marvolt://app/index.html");
  }
}

TEST_F(ShellTest, AClickSendsWebAddressesToTheSystemBrowser) {
  // The expected address is the one after filtering, so the mail row differs from its link: attach
  // is gone, just as on the way through opener.open. The last two rows show that a real click does
  // not widen the set of accepted schemes.
  struct Case {
    const char* html;
    const char* opened;  // nullptr: nothing
  } cases[] = {
      {"<a href='https://example.com/link'>link</a>", "https://example.com/link"},
      {"<a href='mailto:gm@example.com?subject=Hi&attach=/etc/passwd'>mail</a>", "mailto:gm@example.com?subject=Hi"},
      {"<a href='https://example.com/blank' target='_blank'>new</a>", "https://example.com/blank"},
      {"<button onclick=\"window.open('https://example.com/opened')\">open</button>", "https://example.com/opened"},
      {"<button onclick=\"location.href = 'https://example.com/assigned'\">go</button>", "https://example.com/assigned"},
      {"<button onclick=\"window.open('file:///etc/passwd')\">file</button>", nullptr},
      {"<a href='ftp://example.com/x'>ftp</a>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    host.reload();
    clickNew(host.view(), c.html);
    // Rows that expect nothing skip this wait and rely on the fixed 200 ms that follow, which also
    // give a duplicate opening time to appear.
    if (c.opened) EXPECT_TRUE(testing::pumpUntil([&] { return !host.opened.empty(); }, 5000));
    testing::pumpFor(200);
    if (c.opened) EXPECT_EQ(host.opened, std::vector<std::string>{c.opened});
    else EXPECT_TRUE(host.opened.empty()) << host.opened[0];
    EXPECT_EQ(uri(), "marvolt://app/index.html");
  }
}

TEST_F(ShellTest, AClickInsideAFrameStaysThere) {
  // A frame of the app's own origin is the only kind that loads; a link clicked in it goes nowhere.
  runInPage(host.view(), R"JS(
    const f = document.createElement('iframe');
    f.src = '/index.html';
    f.style.cssText = 'position:fixed;left:0;top:0;width:400px;height:300px;border:0;z-index:9';
    document.body.append(f);
    await new Promise((resolve) => f.addEventListener('load', resolve, {once: true}));
    const a = f.contentDocument.createElement('a');
    a.href = 'https://example.com/from-frame';
    a.textContent = 'from the frame';
    a.style.cssText = 'position:fixed;left:10px;top:10px;width:200px;height:40px;display:block';
    f.contentDocument.body.append(a);
    return null;
  )JS");
  // The frame sits at the corner without a border, so its coordinates equal the window's. The link
  // covers 10 to 210 across and 10 to 50 down, and (50, 25) lies within it.
  testing::clickAt(host.view(), 50, 25);
  testing::pumpFor(500);
  EXPECT_TRUE(host.opened.empty()) << host.opened[0];
  EXPECT_EQ(uri(), "marvolt://app/index.html");
  // The frame could have followed the link even though the window stayed, so its own address is
  // read as well. That is possible because it shares the page's origin.
  EXPECT_EQ(runInPage(host.view(), "return document.querySelector('iframe').contentWindow.location.href;"),
            "marvolt://app/index.html");
  // The window's own links still work after a click in the frame.
  clickNew(host.view(), "<a href='https://example.com/after-frame' style='margin-left:600px'>after</a>");
  // The 600px margin moves this link clear of the 400px wide frame, so the click lands in the
  // window's own document.
  EXPECT_TRUE(testing::pumpUntil([&] { return !host.opened.empty(); }, 5000));
  EXPECT_EQ(host.opened, std::vector<std::string>{"https://example.com/after-frame"});
}

TEST_F(ShellTest, ForgedCallsFromThePageAreRefused) {
  // The page world can dispatch the bridge's own events; the host holds each call to the rules.
  auto r = runInPage(host.view(), R"JS(
    const replies = [];
    const listen = (e) => replies.push(e.detail);
    document.addEventListener('marvolt:reply', listen);
    const call = (detail) => document.dispatchEvent(new CustomEvent('marvolt:call', { detail }));
    call({ id: 900, op: 'opener.open', args: { url: 'https://example.com/object-detail' } });
    call(JSON.stringify({ id: 901, op: 'process.exit', args: {} }));
    call(JSON.stringify({ id: 902, op: 'opener.open', args: { url: 'file:///etc/passwd' } }));
    call(JSON.stringify({ id: 903, op: 'session.set', args: { token: 'x'.repeat(8193) } }));
    await new Promise((resolve) => setTimeout(resolve, 300));
    document.removeEventListener('marvolt:reply', listen);
    return replies.map((d) => JSON.parse(d)).sort((a, b) => a.id - b.id);
  )JS");
  // Four calls went out and three replies came back within the 300 ms the script waits. They are
  // sorted by id because replies may arrive in any order, so r[0] to r[2] belong to 901, 902 and
  // 903.
  ASSERT_EQ(r.size(), 3u) << r.dump();  // the object detail is not even read
  EXPECT_EQ(r[0]["error"], "operation not permitted: process.exit");
  EXPECT_NE(r[1]["error"].get<std::string>().find("only http, https, mailto and tel"), std::string::npos);
  // The token has 8193 characters and is refused as a whole, not shortened to fit.
  EXPECT_EQ(r[2]["error"], "session.set: token is too long");
  for (auto& reply : r) EXPECT_EQ(reply["ok"], false);
  EXPECT_TRUE(host.opened.empty()) << host.opened[0];
  // Reads the store directly, not through the page, to show that the refused token left no trace
  // in it.
  EXPECT_EQ(host.session->get(), std::nullopt);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(host.shell->window())));
}

TEST_F(ShellTest, WindowAndFramesKeepToTheAppsOwnPages) {
  // By script and by a user's click alike: none of these is shown, nor handed on.
  for (const char* target : {"data:text/html,<p>hi</p>", "about:blank", "file:///etc/passwd", "javascript:void(document.title = 'ran')",
                             "marvolt://evil/index.html", "marvolt://app@evil/index.html", "BLOB"}) {
    SCOPED_TRACE(target);
    host.reload();
    // BLOB is a marker, not an address: a blob address exists only once the page has made it, so
    // each load has to create its own.
    std::string make = std::string(target) == "BLOB"
                           ? "URL.createObjectURL(new Blob(['<p>made here</p>'], {type: 'text/html'}))"
                           : nlohmann::json(target).dump();
    // Keeps the address in a global so that the window, the frame and the link below all try the
    // same one.
    runInPage(host.view(), "window.__target = " + make + "; return null;");
    runInPage(host.view(), "location.href = window.__target; return null;");
    // Gives the navigation time to happen before the next step. Had the window moved, the global
    // would be gone along with its page.
    testing::pumpFor(200);
    runInPage(host.view(), R"JS(
      const f = document.createElement('iframe'); f.id = 'foreign'; f.src = window.__target; document.body.append(f);
      const a = document.createElement('a'); a.href = window.__target; a.textContent = 'go';
      a.style.cssText = 'position:fixed;left:500px;top:400px;width:100px;height:40px;display:block;z-index:9';
      document.body.append(a);
      return null;
    )JS");
    // The link spans 500 to 600 across and 400 to 440 down, so this is its centre, away from the
    // frame.
    testing::clickAt(host.view(), 550, 420);
    testing::pumpFor(300);
    EXPECT_TRUE(host.opened.empty()) << host.opened[0];
    EXPECT_EQ(uri(), "marvolt://app/index.html");
    // A file: frame is refused by WebKit itself, with a page of no origin that cannot be read.
    if (std::string(target).rfind("file:", 0) != 0)
      EXPECT_EQ(runInPage(host.view(), R"JS(
        try { return document.getElementById('foreign').contentWindow.location.href; } catch (e) { return 'loaded elsewhere'; }
      )JS"), "about:blank");
  }
}

TEST_F(ShellTest, DeniesEveryPermissionRequest) {
  // Both geolocation callbacks resolve the promise, so a refusal comes back as a value and does
  // not end the script. Error codes other than PERMISSION_DENIED turn into 'error' plus the code,
  // which keeps a machine without a position source from passing as a denial.
  auto r = runInPage(host.view(), R"JS(
    const notification = await Notification.requestPermission();
    const geo = await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
      () => resolve('granted'), (e) => resolve(e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code)));
    return [notification, geo];
  )JS");
  EXPECT_EQ(r[0], "denied");
  EXPECT_EQ(r[1], "denied");
}

}  // namespace
}  // namespace mv::host::gtk
