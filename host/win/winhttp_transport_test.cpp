// The updater's WinHTTP transport against a loopback server of the test's own: the contract
// every transport keeps, and how it resolves redirect targets.
#include "winhttp_transport.h"

#include "transport_contract_tests.h"

namespace mv::host::win {
namespace {

using namespace mv::host::testing;

struct WinHttpMaker {
  // WinHTTP is asked for no decoding: a compressed answer arrives as sent.
  static constexpr bool kDecodesCompressedAnswers = false;
  static std::unique_ptr<Transport> make(bool allowLoopbackHttp) {
    return std::make_unique<WinHttpTransport>(allowLoopbackHttp);
  }
};
INSTANTIATE_TYPED_TEST_SUITE_P(WinHttp, TransportContract, ::testing::Types<WinHttpMaker>);

TEST(WinHttpTransport, ResolvesRedirectTargets) {
  struct Case {
    const char* base;
    const char* location;
    const char* expected;
  } cases[] = {
      {"http://127.0.0.1:5/a/b?x=1", "https://h/p", "https://h/p"},
      {"http://127.0.0.1:5/a/b?x=1", "//other/p", "http://other/p"},
      {"http://127.0.0.1:5/a/b?x=1", "/root", "http://127.0.0.1:5/root"},
      {"http://127.0.0.1:5/a/b?x=1", "c", "http://127.0.0.1:5/a/c"},
      {"http://127.0.0.1:5", "c", "http://127.0.0.1:5/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(WinHttpTransport::resolve(c.base, c.location), c.expected) << c.location;
}

}  // namespace
}  // namespace mv::host::win
