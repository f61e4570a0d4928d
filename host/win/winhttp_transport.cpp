/*
 * Downloads one address over WinHTTP with blocking calls, passing the body to the caller in
 * chunks. fetch walks the redirect chain one request at a time, with each hop checked by
 * checkUpdateUrl and redirect targets made absolute by resolve, then reads the body of the final
 * answer. The TransferWatch bounds the transfer: armTimeouts turns its deadline into timeouts, and
 * fail lets it replace the plain Windows error. onStart runs once, before the first onChunk;
 * errors leave as exceptions, and the handles are closed by their destructors.
 */
#include "winhttp_transport.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>

#include "error.h"
#include "link_policy.h"
#include "release_manifest.h"
#include "win_text.h"

namespace mv::host::win {

namespace {

constexpr int kMaxRedirects = 5;

bool isRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Handle {
  HINTERNET h = nullptr;
  ~Handle() { close(); }
  void close() {
    if (h) WinHttpCloseHandle(h);
    h = nullptr;
  }
};

// Every blocking call is given until the watch's deadline, never longer: WinHTTP's own
// timeouts end it then, and the watch names the reason. (Closing the handle from another
// thread does not end a blocked call under every WinHTTP.)
void armTimeouts(HINTERNET h, const TransferWatch& watch) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(watch.deadline() - TransferWatch::Clock::now());
  // The clamp comes before the cast, so a distant deadline cannot overflow int, and a passed one
  // still gives 51 ms, since WinHTTP takes 0 as no limit. The extra 50 ms makes a timeout land
  // after the deadline: with 2000 ms left the call ends at about 2050, when the watch has already
  // run out.
  int ms = static_cast<int>(std::clamp<long long>(left.count(), 1, 24LL * 3600 * 1000)) + 50;
  WinHttpSetTimeouts(h, ms, ms, ms, ms);
  DWORD value = static_cast<DWORD>(ms);
  WinHttpSetOption(h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &value, sizeof(value));
}

[[noreturn]] void fail(const TransferWatch& watch, const std::string& what) {
  // Read first, because later calls may overwrite the thread's last error.
  DWORD code = GetLastError();
  watch.check(TransferWatch::Clock::now());  // the watch's reason when it ran out
  throw Error(what + "Windows error " + std::to_string(code));
}

std::wstring header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  // The first call only asks for the size, in bytes and with the terminator; the second reports it
  // without. For the value 12 that is 6 bytes, then 4, so the final resize drops the terminator.
  // An absent header gives an empty string.
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring out(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, out.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  out.resize(size / sizeof(wchar_t));
  return out;
}

}  // namespace

std::string WinHttpTransport::resolve(const std::string& base, const std::string& location) {
  if (schemeOf(location)) return location;
  auto schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return location;
  // Keeps the scheme and its colon, as in http: before //other/p.
  if (location.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + location;
  auto pathStart = base.find('/', schemeEnd + 3);
  std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (!location.empty() && location[0] == '/') return origin + location;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  // The query goes before the last slash is sought, as it may hold slashes itself: /a/b?x=/y
  // becomes /a/b, then /a/, and c resolves to /a/c.
  path = path.substr(0, path.find_first_of("?#"));
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

void WinHttpTransport::fetch(const std::string& url, TransferWatch& watch,
                             const std::function<void(std::optional<std::uint64_t>)>& onStart,
                             const std::function<void(std::string_view)>& onChunk) {
  Handle session{WinHttpOpen(L"Marvolt-Updater", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.h) fail(watch, "could not reach the update service: ");
  WinHttpSetTimeouts(session.h, 60000, 60000, 60000, 60000);
  // Redirects are followed here, not by WinHTTP, so that every hop meets the address rule
  // before anything is sent to it.
  std::string current = url;
  // Destroyed in reverse order, so the request closes before its connection, and both before the
  // session.
  Handle connection, request;
  DWORD status = 0;
  for (int hop = 0;; ++hop) {
    checkUpdateUrl(current, allowLoopbackHttp_);
    std::wstring wide = widen(current);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    // A length of -1 asks for pointers into wide instead of copies. They are not null-terminated
    // there, so the strings below are built from the lengths.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts))
      throw Error("update address is not valid: " + current.substr(0, 80));
    std::wstring hostName(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                          std::wstring(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
    if (object.empty()) object = L"/";
    // The last hop's handles must be closed before h is overwritten, or they would leak.
    request.close();
    connection.close();
    connection.h = WinHttpConnect(session.h, hostName.c_str(), parts.nPort, 0);
    if (!connection.h) fail(watch, "could not reach the update service: ");
    request.h = WinHttpOpenRequest(connection.h, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES,
                                   parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    if (!request.h) fail(watch, "could not reach the update service: ");
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));
    armTimeouts(request.h, watch);
    bool sent = WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                                                0, 0, 0) &&
                WinHttpReceiveResponse(request.h, nullptr);
    if (!sent) fail(watch, "could not reach the update service: ");
    DWORD size = sizeof(status);
    WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    if (!isRedirect(status)) break;
    std::wstring location = header(request.h, WINHTTP_QUERY_LOCATION);
    if (location.empty()) break;  // reported as the status below
    // hop starts at 0, so five redirects are followed and a sixth throws.
    if (hop == kMaxRedirects) throw Error("the update service sent too many redirects for " + url);
    current = resolve(current, narrow(location));
  }
  if (status != 200) throw Error("the update service answered HTTP " + std::to_string(status) + " for " + url);
  std::optional<std::uint64_t> length;
  std::wstring announced = header(request.h, WINHTTP_QUERY_CONTENT_LENGTH);
  if (!announced.empty()) {
    wchar_t* end = nullptr;
    unsigned long long n = std::wcstoull(announced.c_str(), &end, 10);
    // Only a value that is a number to its end counts; otherwise the length stays unknown.
    if (end && *end == L'\0') length = n;
  }
  // The wire's length times the transfer; a compressed answer's is not the body's, so the
  // consumer is not told it.
  watch.started(length);
  onStart(header(request.h, WINHTTP_QUERY_CONTENT_ENCODING).empty() ? length : std::nullopt);
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    armTimeouts(request.h, watch);
    // Asks what has arrived first: a read for more than that may wait for all of it.
    DWORD available = 0, got = 0;
    if (!WinHttpQueryDataAvailable(request.h, &available)) fail(watch, "the download was interrupted: ");
    if (available == 0) break;
    DWORD want = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
    if (!WinHttpReadData(request.h, buffer.data(), want, &got)) fail(watch, "the download was interrupted: ");
    if (got == 0) break;
    watch.received(got, TransferWatch::Clock::now());
    // The view points into buffer, which the next read overwrites, so onChunk must use or copy it
    // before returning.
    onChunk(std::string_view(buffer.data(), got));
  }
}

}  // namespace mv::host::win
