#include "soup_transport.h"

#include <libsoup/soup.h>

#include <memory>
#include <thread>

#include "error.h"
#include "release_manifest.h"

namespace mv::host::gtk {

namespace {
struct Unref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Ref = std::unique_ptr<T, Unref>;

constexpr int kMaxRedirects = 5;

bool isRedirect(guint status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Cancels the transfer's I/O once its watch expires; stops with the transfer.
class Watchdog {
 public:
  explicit Watchdog(TransferWatch& watch) : watch_(watch), cancel_(g_cancellable_new()) {
    thread_ = std::thread([this] {
      if (watch_.waitForExpiry()) g_cancellable_cancel(cancel_.get());
    });
  }
  ~Watchdog() {
    watch_.finish();
    thread_.join();
  }
  GCancellable* cancellable() const { return cancel_.get(); }

  // The reason a failed operation failed: the watch's when it ran out, else the error's.
  [[noreturn]] void fail(GError* error, const std::string& what) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    if (cancelled) watch_.check(TransferWatch::Clock::now());
    throw Error(what + reason);
  }

 private:
  TransferWatch& watch_;
  Ref<GCancellable> cancel_;
  std::thread thread_;
};

std::string uriText(GUri* uri) {
  char* text = g_uri_to_string(uri);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

void SoupTransport::fetch(const std::string& url, TransferWatch& watch,
                          const std::function<void(std::optional<std::uint64_t>)>& onStart,
                          const std::function<void(std::string_view)>& onChunk) {
  Watchdog watchdog(watch);
  // A session of this thread's own: libsoup sessions belong to the thread that made them.
  Ref<SoupSession> session(soup_session_new_with_options("timeout", 60u, "idle-timeout", 60u,
                                                         "user-agent", "Marvolt-Updater", nullptr));
  // Redirects are followed here, not by libsoup, so that every hop meets the address rule
  // before anything is sent to it.
  std::string current = url;
  Ref<SoupMessage> msg;
  Ref<GInputStream> in;
  for (int hop = 0;; ++hop) {
    checkUpdateUrl(current, allowLoopbackHttp_);
    msg.reset(soup_message_new("GET", current.c_str()));
    if (!msg) throw Error("update address is not valid: " + current.substr(0, 80));
    soup_message_add_flags(msg.get(), SOUP_MESSAGE_NO_REDIRECT);
    GError* error = nullptr;
    in.reset(soup_session_send(session.get(), msg.get(), watchdog.cancellable(), &error));
    if (!in) watchdog.fail(error, "could not reach the update service: ");
    auto status = soup_message_get_status(msg.get());
    if (!isRedirect(status)) break;
    const char* location =
        soup_message_headers_get_one(soup_message_get_response_headers(msg.get()), "Location");
    if (!location) break;  // reported as the status below
    if (hop == kMaxRedirects) throw Error("the update service sent too many redirects for " + url);
    GUri* next = g_uri_parse_relative(soup_message_get_uri(msg.get()), location, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (!next) throw Error("the update service redirected to an invalid address");
    current = uriText(next);
    g_uri_unref(next);
    g_input_stream_close(in.get(), nullptr, nullptr);
  }
  auto status = soup_message_get_status(msg.get());
  if (status != SOUP_STATUS_OK)
    throw Error("the update service answered HTTP " + std::to_string(status) + " for " + url);

  auto* headers = soup_message_get_response_headers(msg.get());
  std::optional<std::uint64_t> length;
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
    length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
  // The wire's length times the transfer even when compressed; but a compressed answer's length
  // is not the length of what we read.
  watch.started(length);
  onStart(soup_message_headers_get_one(headers, "Content-Encoding") ? std::nullopt : length);

  std::string buffer(64 * 1024, '\0');
  for (;;) {
    GError* error = nullptr;
    gssize n = g_input_stream_read(in.get(), buffer.data(), buffer.size(), watchdog.cancellable(), &error);
    if (n < 0) watchdog.fail(error, "the download was interrupted: ");
    if (n == 0) break;
    watch.received(static_cast<std::uint64_t>(n), TransferWatch::Clock::now());
    onChunk(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  g_input_stream_close(in.get(), nullptr, nullptr);
}

}  // namespace mv::host::gtk
