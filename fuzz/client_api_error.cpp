// The client's decoding of the service's answers to calls: the first two bytes pick the HTTP
// status, the rest is the body. Every answer settles the call, as a value or as an ApiError
// with a message fit to show.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/json_read.h"
#include "net/request.h"
#include "platform/fake/fake_platform.h"

#include "client_stack.hpp"

int fuzzClientInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int status = 100 + (data[0] << 8 | data[1]) % 500;
  const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);

  mv::fake::FakePlatform fakes;
  mv::SessionStore session(fakes.web());
  int events = 0;
  mv::ServiceAccess access{fakes.http, "http://127.0.0.1:8787", session, [&](const mv::Json&) { ++events; }};
  fakes.http.route("GET", "/me", status, body);
  bool settled = false;
  mv::request(access, "/me").then(
      [&](mv::Json value) {
        settled = true;
        value.dump();
      },
      [&](mv::ApiError error) {
        settled = true;
        if (error.message.empty()) __builtin_trap();  // a failure always says something
        mv::errorText(error);
        mv::errorText(std::make_exception_ptr(error));
      });
  if (!settled) __builtin_trap();
  return 0;
}
