/*
 * Tables of addresses and expected answers for four rules: which addresses may be opened outside
 * the app, what origin an address has, what becomes of a navigation, and in what form an address
 * is handed on. The table tests loop with EXPECT_EQ, which doesn't stop at a failure, and print
 * the address, so one bad row doesn't hide the rest. The tests share no state and work on text
 * alone, so they can run in any order. A change to the policy usually means a new row here.
 */
#include "link_policy.h"

#include <gtest/gtest.h>

namespace mv::host {
namespace {

// The accepted rows show that the scheme's case doesn't matter. The refused ones cover a web
// address without "//" or without a host, a mailto with nothing after the colon, a scheme that
// starts with a digit, and a space or line break anywhere, even in front.
TEST(LinkPolicy, OpensOnlyWebMailAndPhoneAddresses) {
  struct Case {
    const char* url;
    bool openable;
  } cases[] = {
      {"https://discord.com/oauth2/authorize?x=1", true},
      {"HTTP://Example.com", true},
      {"mailto:gm@marvolt.gg", true},
      {"tel:+4912345", true},
      {"https:", false},
      {"https:///nohost", false},
      {"http:example.com", false},
      {"mailto:", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"marvolt://app/index.html", false},
      {"data:text/html,hi", false},
      {"ftp://example.com/x", false},
      {"/relative/path", false},
      {"", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nx", false},
      {" https://example.com", false},
      {"1https://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isExternallyOpenable(c.url), c.openable) << c.url;
}

TEST(LinkPolicy, OriginOfAddresses) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"marvolt://app/index.html", "marvolt://app"},
      {"MARVOLT://APP/", "marvolt://app"},
      {"marvolt://app", "marvolt://app"},
      {"marvolt://app.evil.com/", "marvolt://app.evil.com"},
      {"marvolt://user@app/", "marvolt://app"},
      {"http://localhost:1420/x?y#z", "http://localhost:1420"},
      {"about:blank", ""},
      {"nonsense", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(originOf(c.url), c.origin) << c.url;
}

TEST(LinkPolicy, WindowNeverLeavesItsOrigin) {
  using K = NavigationKind;
  using V = NavigationVerdict;
  const char* app = "marvolt://app";
  struct Case {
    const char* url;
    K kind;
    // Whether a user's action started the navigation. Each row that expects OpenExternally has it
    // set, while Allow for the app's own origin doesn't depend on it.
    bool gesture;
    V verdict;
  } cases[] = {
      {"marvolt://app/index.html", K::TopLevel, false, V::Allow},
      {"marvolt://app/matches/3?x=1", K::TopLevel, true, V::Allow},
      {"marvolt://app.attacker/index.html", K::TopLevel, true, V::Drop},
      {"marvolt://other/", K::TopLevel, true, V::Drop},
      {"https://discord.com/login", K::TopLevel, true, V::OpenExternally},
      {"mailto:a@b.c", K::TopLevel, true, V::OpenExternally},
      {"javascript:alert(1)", K::TopLevel, true, V::Drop},
      {"file:///etc/passwd", K::TopLevel, true, V::Drop},
      {"about:blank", K::TopLevel, true, V::Drop},
      {"data:text/html,x", K::TopLevel, true, V::Drop},
      {"blob:marvolt://app/1b2c", K::TopLevel, true, V::Drop},
      {"https://example.com/", K::NewWindow, true, V::OpenExternally},
      {"tel:123", K::NewWindow, true, V::OpenExternally},
      {"marvolt://app/index.html", K::NewWindow, true, V::Drop},
      {"data:text/html,x", K::NewWindow, true, V::Drop},
      // Without a user gesture nothing leaves, whatever started it.
      {"https://discord.com/login", K::TopLevel, false, V::Drop},
      {"mailto:a@b.c", K::TopLevel, false, V::Drop},
      {"https://example.com/", K::NewWindow, false, V::Drop},
      // Frames show the app's own pages or empty ones, and send nothing anywhere.
      {"https://example.com/ad", K::SubFrame, false, V::Drop},
      {"https://example.com/ad", K::SubFrame, true, V::Drop},
      {"mailto:a@b.c", K::SubFrame, true, V::Drop},
      {"data:text/html,x", K::SubFrame, false, V::Drop},
      {"marvolt://app/frame.html", K::SubFrame, false, V::Allow},
      {"about:blank", K::SubFrame, false, V::Allow},
      {"about:srcdoc", K::SubFrame, true, V::Allow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decideNavigation(c.url, app, c.kind, c.gesture), c.verdict) << c.url << (c.gesture ? " (click)" : "");
}

// Only subject, body, to, cc and bcc survive, with their names in lower case. A field with an
// empty value stays ("subject="), one without "=" goes ("body"). Encoding may be nested:
// "x%2526attach%253D" decodes to "x%26attach%3D" and then to "x&attach=", so the value is cut to
// "x".
TEST(LinkPolicy, MailAddressesKeepOnlyTheFieldsOfAMessage) {
  struct Case {
    const char* url;
    // The exact text expected. The scheme keeps the case it came in, so MAILTO stays MAILTO.
    const char* handedOn;
  } cases[] = {
      {"mailto:gm@marvolt.gg", "mailto:gm@marvolt.gg"},
      {"mailto:gm@marvolt.gg?attach=/etc/passwd", "mailto:gm@marvolt.gg"},
      {"mailto:gm@marvolt.gg?subject=Ban%20appeal&attach=/etc/passwd&body=Hi",
       "mailto:gm@marvolt.gg?subject=Ban%20appeal&body=Hi"},
      {"mailto:a@b.c?To=x@y.z&CC=c@d.e&bcc=f@g.h", "mailto:a@b.c?to=x@y.z&cc=c@d.e&bcc=f@g.h"},
      // Names a mail client would decode are judged decoded.
      {"mailto:a@b.c?%61ttach=/etc/passwd&%73ubject=x", "mailto:a@b.c?subject=x"},
      {"mailto:a@b.c?Attachment=~/.ssh/id_rsa&X-Mailer=y&in-reply-to=z", "mailto:a@b.c"},
      {"mailto:?to=a@b.c&attach=x", "mailto:?to=a@b.c"},
      {"mailto:a@b.c?&&subject=&body", "mailto:a@b.c?subject="},
      {"mailto:a@b.c?subject=a?b=c&body=1", "mailto:a@b.c?subject=a?b=c&body=1"},
      {"mailto:a@b.c#attach=x", "mailto:a@b.c"},
      {"MAILTO:a@b.c?attach=x", "MAILTO:a@b.c"},
      // An encoded '?', '&' or '=' starts no field: some mail clients decode before they split.
      {"mailto:x@example.com%3Fattach=/etc/passwd", "mailto:x@example.com"},
      {"mailto:x@example.com%3fsubject=Hi%26attach=/etc/passwd", "mailto:x@example.com?subject=Hi"},
      {"mailto:a@b.c?subject=x%26attach%3D/etc/passwd&body=1", "mailto:a@b.c?subject=x&body=1"},
      {"mailto:a@b.c?subject=x%2526attach%253D/etc/passwd", "mailto:a@b.c?subject=x"},
      {"mailto:a@b.c%253Fattach=/etc/passwd", "mailto:a@b.c"},
      // What is kept is handed on encoded once, whatever it was before.
      {"mailto:a@b.c?subject=100%25%20sure&body=%C3%A9t%C3%A9", "mailto:a@b.c?subject=100%25%20sure&body=%C3%A9t%C3%A9"},
      {"mailto:a@b.c?subject=50%", "mailto:a@b.c?subject=50%25"},
      {"mailto:a@b.c?body=line%0D%0Anext", "mailto:a@b.c?body=line%0D%0Anext"},
      {"mailto:a@b.c,d@e.f?cc=g@h.i", "mailto:a@b.c,d@e.f?cc=g@h.i"},
      // Other addresses are handed on as they are.
      {"https://example.com/x?attach=y#z", "https://example.com/x?attach=y#z"},
      {"tel:+4912345", "tel:+4912345"},
  };
  // The second check feeds the expected text back in, so a new row's right-hand side must itself
  // come out unchanged. For example "50%" becomes "50%25", which reads as "50%" and is written as
  // "50%25" again.
  for (const auto& c : cases) {
    EXPECT_EQ(externalForm(c.url), c.handedOn) << c.url;
    // Read again, the handed-on address says the same: nothing in it decodes to more.
    EXPECT_EQ(externalForm(c.handedOn), c.handedOn) << c.url;
  }
}

TEST(LinkPolicy, DevelopmentServerOriginIsTheAppOrigin) {
  // The app origin is a parameter, so a local server's pages count as the app's own and need no
  // gesture.
  EXPECT_EQ(decideNavigation("http://localhost:1420/x", "http://localhost:1420", NavigationKind::TopLevel, false),
            NavigationVerdict::Allow);
  // The port is part of the origin. 1421 is not 1420, so this is a foreign web address, and the
  // gesture sends it outside.
  EXPECT_EQ(decideNavigation("http://localhost:1421/x", "http://localhost:1420", NavigationKind::TopLevel, true),
            NavigationVerdict::OpenExternally);
  // With an empty app origin not even the app's usual address matches, and its scheme isn't one
  // that may be opened externally, so it is dropped.
  EXPECT_EQ(decideNavigation("marvolt://app/", "", NavigationKind::TopLevel, true), NavigationVerdict::Drop);
}

}  // namespace
}  // namespace mv::host
