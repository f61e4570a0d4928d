/*
 * Sends one call to the service and settles a future with the outcome. The path is checked first,
 * then the request is built from the options, the base URL and the session, and the answer is
 * decoded: a 2xx status resolves with JSON, other statuses and transport failures reject with an
 * ApiError. A 426 is also announced through emit before the rejection, so listeners hear of it
 * first.
 */
#include "net/request.h"

#include "core/json_read.h"
#include "marvolt/identity.h"
#include "net/url.h"

namespace mv {

namespace {

ApiError networkError(const std::string& baseUrl) {
  // Status 0 marks a failure for which no HTTP answer exists.
  return ApiError(0, "NETWORK",
                  localize("Could not reach {baseUrl}. The server may be down, or blocking this origin.",
                           {{"baseUrl", baseUrl}}));
}

}  // namespace

Future<Json, ApiError> request(const ServiceAccess& access, const std::string& path, const RequestOptions& options) {
  // A path that a URL parser would fold into another one is never sent.
  if (hasDotSegment(path))
    return Future<Json, ApiError>::rejected(
        ApiError(0, "INVALID_PATH", localize("That address cannot be requested")));

  HttpRequest req;
  req.method = options.method;
  req.url = access.baseUrl + path;
  req.includeCredentials = true;
  if (options.body) {
    req.headers.emplace_back("Content-Type", "application/json");
    req.body = options.body->dump();
  }
  req.headers.emplace_back("X-Client-Version", identity::kVersion);
  if (options.auth)
    if (auto token = access.session.read()) req.headers.emplace_back("Authorization", "Bearer " + *token);

  Promise<Json, ApiError> result;
  // Starts out rejected, so if send throws, this value stays and the failure handler below reports
  // NETWORK.
  Future<HttpResponse, TransportFailure> sent = Future<HttpResponse, TransportFailure>::rejected({});
  try {
    sent = access.http.send(req);
  } catch (...) {
    // A transport that refuses outright is a transport failure like any other.
  }
  sent.then(
      [result, emit = access.emit](HttpResponse res) {
        if (res.status == 204) {
          result.resolve(nullptr);
          return;
        }
        // Empty and unparsable text both become null, so a 200 carrying an HTML page resolves with
        // null instead of failing.
        Json body = res.body.empty() ? Json() : json::parseOrNull(res.body);
        if (res.status < 200 || res.status > 299) {
          // The emit function may be empty, in which case a 426 is only an ordinary error.
          if (res.status == 426 && emit) {
            auto minimum = json::text(body, "minimum");
            emit(Json{{"type", "client.tooOld"}, {"minimum", minimum ? Json(*minimum) : Json()}});
          }
          auto code = json::text(body, "error");
          auto message = json::text(body, "message");
          // A missing, empty or non-text field falls back on its own: {"error":"FORBIDDEN"} keeps
          // its code and takes the status text as message.
          result.reject(ApiError(res.status, code && !code->empty() ? *code : "HTTP_ERROR",
                                 message && !message->empty() ? *message : res.statusText));
          return;
        }
        result.resolve(std::move(body));
      },
      [result, baseUrl = access.baseUrl](TransportFailure) { result.reject(networkError(baseUrl)); });
  return result.future();
}

}  // namespace mv
