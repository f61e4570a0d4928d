#pragma once
// request: the one way the client calls the service. It adds the client version, the
// credentials and (when asked and held) the bearer token, decodes the answer, and turns every
// failure into an ApiError.
#include <optional>
#include <string>

#include "net/api_error.h"
#include "net/session_store.h"
#include "platform/function.h"
#include "platform/ports.h"

namespace mv {

struct RequestOptions {
  std::string method = "GET";
  std::optional<Json> body;
  bool auth = true;
};

// What request needs around it: the transport, the base URL, the token, and where to announce
// a refused client version ("client.tooOld").
struct ServiceAccess {
  HttpTransport& http;
  std::string baseUrl;
  const SessionStore& session;
  mv::Function<void(const Json& event)> emit;
};

Future<Json, ApiError> request(const ServiceAccess& access, const std::string& path, const RequestOptions& options = {});

}  // namespace mv
