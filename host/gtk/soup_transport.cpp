#include "soup_transport.h"

#include <libsoup/soup.h>

#include <memory>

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
}  // namespace

void SoupTransport::fetch(const std::string& url,
                          const std::function<void(std::optional<std::uint64_t>)>& onStart,
                          const std::function<void(std::string_view)>& onChunk) {
  checkUpdateUrl(url, allowLoopbackHttp_);
  // A session of this thread's own: libsoup sessions belong to the thread that made them.
  Ref<SoupSession> session(soup_session_new_with_options("timeout", 60u, "idle-timeout", 60u,
                                                         "user-agent", "Marvolt-Updater", nullptr));
  Ref<SoupMessage> msg(soup_message_new("GET", url.c_str()));
  if (!msg) throw Error("update address is not valid: " + url);
  GError* error = nullptr;
  Ref<GInputStream> in(soup_session_send(session.get(), msg.get(), nullptr, &error));
  if (!in) {
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw Error("could not reach the update service: " + reason);
  }
  char* finalUri = g_uri_to_string(soup_message_get_uri(msg.get()));
  std::string finalUrl = finalUri ? finalUri : "";
  g_free(finalUri);
  checkUpdateUrl(finalUrl, allowLoopbackHttp_);
  auto status = soup_message_get_status(msg.get());
  if (status != SOUP_STATUS_OK)
    throw Error("the update service answered HTTP " + std::to_string(status) + " for " + url);

  auto* headers = soup_message_get_response_headers(msg.get());
  std::optional<std::uint64_t> length;
  // A compressed answer's length is not the length of what we read.
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
      !soup_message_headers_get_one(headers, "Content-Encoding"))
    length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
  onStart(length);

  std::string buffer(64 * 1024, '\0');
  for (;;) {
    gssize n = g_input_stream_read(in.get(), buffer.data(), buffer.size(), nullptr, &error);
    if (n < 0) {
      std::string reason = error ? error->message : "unknown error";
      g_clear_error(&error);
      throw Error("the download was interrupted: " + reason);
    }
    if (n == 0) break;
    onChunk(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  g_input_stream_close(in.get(), nullptr, nullptr);
}

}  // namespace mv::host::gtk
