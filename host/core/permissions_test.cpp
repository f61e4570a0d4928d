/*
 * Drives admitCall with one table of messages that must be admitted and one that must be refused,
 * then checks the token limit separately. Both tables go through the text overload, so JSON
 * parsing is covered along with the checks behind it, while the token test builds a json value and
 * uses the other overload. Refusals are recognised by a fragment of the Error text, so rewording a
 * message means changing its row here.
 */
#include "permissions.h"

#include <gtest/gtest.h>

#include "error.h"

namespace mv::host {
namespace {

// The rows cover each value of Operation, but nothing derives them from the enum, so a new
// operation stays untested until it gets a row. Rows that leave args out or pass null still expect
// an object back.
TEST(Permissions, AdmitsEveryListedOperation) {
  struct Case {
    const char* message;
    Operation op;
  } cases[] = {
      {R"({"op":"opener.open","args":{"url":"https://example.com"}})", Operation::OpenerOpen},
      {R"({"op":"opener.open","args":{"url":"mailto:x@y.z"}})", Operation::OpenerOpen},
      {R"({"op":"updater.check","args":{}})", Operation::UpdaterCheck},
      {R"({"op":"updater.check"})", Operation::UpdaterCheck},
      {R"({"op":"updater.downloadAndInstall","args":{"rid":"ab12"}})", Operation::UpdaterDownloadAndInstall},
      {R"({"op":"process.relaunch","args":null})", Operation::ProcessRelaunch},
      {R"({"op":"window.unminimize","args":{}})", Operation::WindowUnminimize},
      {R"({"op":"window.setFocus","args":{}})", Operation::WindowSetFocus},
      {R"({"op":"window.requestUserAttention","args":{"kind":"critical"}})", Operation::WindowRequestUserAttention},
      {R"({"op":"window.requestUserAttention","args":{}})", Operation::WindowRequestUserAttention},
      {R"({"op":"session.get","args":{}})", Operation::SessionGet},
      {R"({"op":"session.set","args":{"token":"t0k"}})", Operation::SessionSet},
      {R"({"op":"session.remove"})", Operation::SessionRemove},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A bare const char* would convert to json as well as to string_view; the cast picks the
    // overload that parses text.
    auto call = admitCall(std::string_view(c.message));
    EXPECT_EQ(call.op, c.op);
    EXPECT_TRUE(call.args.is_object());
    EXPECT_EQ(operationNamed(nameOf(c.op)), c.op);
  }
}

// Names must match exactly: a capital letter or a trailing space is enough for a refusal. The
// javascript row needs the raw-string delimiter j because its text contains a parenthesis followed
// by a quote, which would end a plain raw string.
TEST(Permissions, RefusesEverythingElseWithAReason) {
  struct Case {
    const char* message;
    const char* reason;
  } cases[] = {
      {R"({"op":"process.exit","args":{"code":0}})", "operation not permitted: process.exit"},
      {R"({"op":"window.close"})", "operation not permitted: window.close"},
      {R"({"op":"window.setSize","args":{"width":10,"height":10}})", "operation not permitted: window.setSize"},
      {R"({"op":"window.setPosition"})", "operation not permitted"},
      {R"({"op":"shell.execute","args":{"cmd":"rm"}})", "operation not permitted"},
      {R"({"op":"Opener.Open","args":{"url":"https://x.y"}})", "operation not permitted"},
      {R"({"op":"opener.open ","args":{"url":"https://x.y"}})", "operation not permitted"},
      {R"({"op":"opener.open","args":{"url":"file:///etc/passwd"}})", "only http, https, mailto and tel"},
      {R"j({"op":"opener.open","args":{"url":"javascript:alert(1)"}})j", "only http, https, mailto and tel"},
      {R"({"op":"opener.open","args":{}})", "url must be text"},
      {R"({"op":"opener.open","args":{"url":7}})", "url must be text"},
      {R"({"op":"opener.open","args":"https://x.y"})", "arguments must be an object"},
      {R"({"op":"updater.downloadAndInstall","args":{}})", "rid must name"},
      {R"({"op":"updater.downloadAndInstall","args":{"rid":""}})", "rid must name"},
      {R"({"op":"window.requestUserAttention","args":{"kind":"informational"}})", "only the critical kind"},
      {R"({"op":"session.set","args":{}})", "token must be non-empty text"},
      {R"({"op":"session.set","args":{"token":""}})", "token must be non-empty text"},
      {R"({"op":"session.set","args":{"token":{"a":1}}})", "token must be non-empty text"},
      {R"({"args":{}})", "names no operation"},
      {R"({"op":12})", "names no operation"},
      {R"(["opener.open"])", "not an object"},
      {R"(not json)", "not JSON"},
      {"", "not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      admitCall(std::string_view(c.message));
      // Reached only when nothing was thrown; unlike FAIL, it lets the remaining rows run.
      ADD_FAILURE() << "admitted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// The limit is inclusive: 8193 characters are refused and 8192 admitted. The search is for a run
// of four k's because a single one also occurs in the word "token".
TEST(Permissions, RefusesOversizeTokenAndNeverEchoesIt) {
  std::string token(kMaxTokenLength + 1, 'k');
  nlohmann::json m = {{"op", "session.set"}, {"args", {{"token", token}}}};
  try {
    admitCall(m);
    FAIL() << "admitted";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).find("kkkk"), std::string::npos);
  }
  m["args"]["token"] = std::string(kMaxTokenLength, 'k');
  EXPECT_NO_THROW(admitCall(m));
}

}  // namespace
}  // namespace mv::host
