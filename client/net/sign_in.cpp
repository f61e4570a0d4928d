/*
 * Signs the user in by one of two routes. In web mode the page navigates to the service. In
 * desktop mode the service gives out a handoff id and a URL, the URL is opened outside the client,
 * and a loop polls until the token is ready, the deadline passes, the attempt is cancelled or the
 * service refuses it. The token is written to the session before the future resolves, so the bus
 * connection that follows can use it.
 */
#include "net/sign_in.h"

#include "core/json_read.h"
#include "net/url.h"

namespace mv {

// Asks the host to open the URL and falls back to a page window when there is no bridge, the call
// throws or it reports failure. The future is never rejected, so a caller cannot tell which way
// was taken.
Future<Unit, Unit> openExternal(const Platform& platform, const std::string& url) {
  Promise<Unit, Unit> done;
  PageServices& page = platform.page;
  // May run after this function has returned. It copies the URL but refers to the page services,
  // which must outlive the call.
  auto fallback = [&page, url, done] {
    page.openWindow(url);
    done.resolve({});
  };
  if (!platform.bridge) {
    fallback();
    return done.future();
  }
  try {
    platform.bridge->invoke("opener.open", Json{{"url", url}})
        .then([done](Json) { done.resolve({}); }, [fallback](std::string) { fallback(); });
  } catch (...) {
    fallback();
  }
  return done.future();
}

namespace {

// One attempt's loop state, kept alive by the callbacks that continue it.
struct Handoff : std::enable_shared_from_this<Handoff> {
  Platform platform;
  // The client and the session are held by reference and must outlive the attempt; the platform is
  // a copy.
  const ApiClient& api;
  SessionStore& session;
  CancelSignal signal;
  int64_t pollMs;
  std::string handoffId;
  // Set from the start answer before the first round; left at 0, round() would time out at once.
  int64_t deadline = 0;
  Promise<std::string, ApiError> result;

  Handoff(Platform p, const ApiClient& a, SessionStore& s, CancelSignal c, int64_t ms)
      : platform(p), api(a), session(s), signal(std::move(c)), pollMs(ms) {}

  // Decides whether to go on, then waits pollMs before the next poll. The deadline is tested
  // first, so an attempt both expired and cancelled reports LOGIN_TIMEOUT. Cancelling is noticed
  // here only, after any wait and poll already under way.
  void round() {
    if (platform.clock.nowMs() >= deadline) {
      result.reject(ApiError(0, "LOGIN_TIMEOUT", "Login timed out"));
      return;
    }
    if (signal.cancelled()) {
      result.reject(ApiError(0, "CANCELLED", "Login cancelled"));
      return;
    }
    // The callback's shared pointer keeps the attempt alive during the wait.
    platform.timers.setTimeout(pollMs, [self = shared_from_this()] { self->poll(); });
  }

  void poll() {
    // Sent without the bearer token, as the handoff id alone names the attempt. Encoding keeps the
    // id within one path segment.
    api.request("/auth/desktop/poll/" + encodePathSegment(handoffId), {"GET", std::nullopt, false})
        .then(
            [self = shared_from_this()](Json answer) {
              // "ready" without a non-empty text token is treated as not ready yet and polled
              // again.
              if (answer.is_object() && answer.value("status", Json()) == "ready") {
                auto it = answer.find("token");
                if (it != answer.end() && it->is_string() && !it->get<std::string>().empty()) {
                  std::string token = it->get<std::string>();
                  // Written before resolving, because a waiting caller may connect the bus at once
                  // and that reads the session.
                  self->session.write(token);
                  self->result.resolve(token);
                  return;
                }
              }
              self->round();
            },
            [self = shared_from_this()](ApiError e) {
              // These two statuses end the attempt. Other errors, including status 0 for an
              // unreachable service, lead to another round, so a short outage does not spoil the
              // sign-in.
              if (e.status == 401 || e.status == 410) {
                self->result.reject(std::move(e));
                return;
              }
              self->round();
            });
  }
};

}  // namespace

Future<std::string, ApiError> desktopHandoff(const Platform& platform, const ApiClient& api, SessionStore& session,
                                             Opener opener, CancelSignal signal, int64_t pollMs) {
  auto h = std::make_shared<Handoff>(platform, api, session, std::move(signal), pollMs);
  api.request("/auth/desktop/start", {"POST", std::nullopt, false})
      .then(
          [h, opener = std::move(opener)](Json answer) {
            // The object test comes first because looking up a key in any other kind of JSON value
            // would throw.
            std::string url = answer.is_object() && answer.value("url", Json()).is_string() ? answer["url"].get<std::string>() : "";
            Json id = answer.is_object() ? answer.value("handoffId", Json()) : Json();
            if (url.empty() || !id.is_string()) {
              h->result.reject(ApiError(0, "BAD_ANSWER", "The sign-in service sent an unreadable answer"));
              return;
            }
            h->handoffId = id.get<std::string>();
            double seconds = 0;
            Json expires = answer.value("expiresInSeconds", Json());
            if (expires.is_number()) seconds = expires.get<double>();
            // An answer of 300 puts the deadline 300000 ms ahead. A missing or non-numeric value
            // leaves 0, so the first round already reports a timeout.
            h->deadline = h->platform.clock.nowMs() + int64_t(seconds * 1000);
            auto open = opener ? opener(url) : openExternal(h->platform, url);
            // The loop starts once the browser has the page, whatever the opener reports.
            open.then([h](Unit) { h->round(); }, [h](Unit) { h->round(); });
          },
          [h](ApiError e) { h->result.reject(std::move(e)); });
  return h->result.future();
}

Future<std::string, ApiError> signIn(const Platform& platform, const ApiClient& api, SessionStore& session,
                                     RealtimeBus& bus, CancelSignal signal) {
  if (!platform.desktop()) {
    platform.page.navigate(api.baseUrl() + "/auth/discord/start");
    // This future never settles: the page is being left, so nobody remains to take a result.
    return Promise<std::string, ApiError>().future();
  }
  // Copied because the opener runs later, when the caller's reference may no longer be valid.
  Platform p = platform;
  return desktopHandoff(platform, api, session, [p](const std::string& url) { return openExternal(p, url); },
                        std::move(signal))
      .map([&bus](std::string token) {
        // Runs on success only, with the token already in the session, so the new socket's address
        // carries it. The bus is held by reference and must outlive the attempt.
        bus.connect();
        return token;
      });
}

}  // namespace mv
