/*
 * Runs a small HTTP server on a thread of its own and answers each path with a scripted Route, or
 * with 404 when there is none. The loopback helpers cover the differences between Winsock and
 * POSIX sockets, so the class is written once. A test constructs the server, sets its routes,
 * gives url(path) to the client and reads requested() afterwards. Connections are served one after
 * the other, one request each. The test's thread and the server's share the routes and the request
 * list under a mutex, and the destructor stops and joins the thread.
 */
#pragma once
// A loopback HTTP server of the tests' own, for the updater's transports on either platform:
// scripted answers per path.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mv::host::testing {

namespace loopback {
#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket kNone = INVALID_SOCKET;
// Winsock refuses socket calls until WSAStartup has run. It counts its calls, so several servers
// in one process may each make one.
inline void start() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
}
inline void close(Socket s) { ::closesocket(s); }
inline void endSending(Socket s) { ::shutdown(s, SD_SEND); }
// Also true when the peer hung up or an error is pending, because poll reports those unasked. So
// true means the next accept or recv has something to report, not that data is there.
inline bool readable(Socket s, int ms) {
  WSAPOLLFD p{s, POLLRDNORM, 0};
  return WSAPoll(&p, 1, ms) > 0;
}
inline void limitWaits(Socket s, int ms) {
  DWORD limit = static_cast<DWORD>(ms);
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
}
inline int send(Socket s, const char* data, std::size_t n) { return ::send(s, data, static_cast<int>(n), 0); }
#else
using Socket = int;
inline constexpr Socket kNone = -1;
inline void start() {}
inline void close(Socket s) { ::close(s); }
inline void endSending(Socket s) { ::shutdown(s, SHUT_WR); }
inline bool readable(Socket s, int ms) {
  pollfd p{s, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}
inline void limitWaits(Socket s, int ms) {
  // Seconds and microseconds: 1500 ms becomes {1, 500000}.
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}
// MSG_NOSIGNAL makes a write to a closed connection return an error. Without it SIGPIPE would end
// the whole test process.
inline int send(Socket s, const char* data, std::size_t n) { return static_cast<int>(::send(s, data, n, MSG_NOSIGNAL)); }
#endif
}  // namespace loopback


class LoopbackServer {
 public:
  // Filled by position, as in {404, "not here"}, so the order of the fields matters to callers.
  struct Route {
    int status = 200;
    std::string body;
    // When false, the client can tell the end of the body only by the connection closing.
    bool sendLength = true;
    int dripMs = 0;        // the body one byte at a time, this far apart
    bool silent = false;   // take the request, never answer
    // Whole lines such as "Name: value", without the line break, which the loop adds.
    std::vector<std::string> headers{};
  };

  // The port is left at zero, so the system picks a free one and getsockname reads it back. The
  // socket listens before the thread starts, so a client can connect as soon as the constructor
  // returns.
  explicit LoopbackServer(const char* address = "127.0.0.1") : address_(address) {
    loopback::start();
    fd_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
  }
  // The socket is closed only after the join, because the loop still uses it until then.
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    loopback::close(fd_);
  }
  std::string url(const std::string& path) const { return "http://" + address_ + ":" + std::to_string(port_) + path; }
  void route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }
  // A copy, in order of arrival. Paths without a route are in it too.
  std::vector<std::string> requested() {
    std::lock_guard lock(mutex_);
    return requested_;
  }

 private:
  void loop() {
    while (!stop_) {
      // Waiting at most 50 ms at a time lets the loop notice stop_ while no client comes; a plain
      // accept would block the destructor's join.
      if (!loopback::readable(fd_, 50)) continue;
      loopback::Socket c = ::accept(fd_, nullptr, nullptr);
      if (c == loopback::kNone) continue;
      // A client that stops reading without closing must not hold the server (and the test's
      // end, which joins it) for good.
      loopback::limitWaits(c, 5000);
      std::string request;
      char buf[4096];
      // Reads up to the blank line that ends the headers; a request body isn't waited for. A
      // close, an error or the time limit also ends the loop.
      while (request.find("\r\n\r\n") == std::string::npos) {
        int n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives "/a". A query string stays
      // part of the path, so a route must include it.
      auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
      std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
      Route r{404, "not here"};
      {
        // The route is copied out, so the lock isn't held during a slow answer and the test can
        // still call route() and requested().
        std::lock_guard lock(mutex_);
        requested_.push_back(path);
        if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
      }
      if (r.silent) {
        // Until the client gives up (or the server stops).
        while (!stop_)
          if (loopback::readable(c, 50) && ::recv(c, buf, sizeof buf, 0) <= 0) break;
        loopback::close(c);
        continue;
      }
      std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
      if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
      for (auto& h : r.headers) head += h + "\r\n";
      bool ok = send(c, head + "\r\n");
      if (r.dripMs == 0) {
        if (ok) send(c, r.body);
      } else {
        // A body of 3 bytes at 100 ms takes about 300 ms. stop_ is checked before each byte, so
        // the destructor needn't wait for the whole body.
        for (std::size_t i = 0; ok && i < r.body.size() && !stop_; ++i) {
          ok = send(c, r.body.substr(i, 1));
          std::this_thread::sleep_for(std::chrono::milliseconds(r.dripMs));
        }
      }
      loopback::endSending(c);
      loopback::close(c);
    }
  }
  // The system may take only part of the data, so sending goes on from where it stopped: if 4 of
  // 10 bytes went out, the next call starts at the fifth. False means an error or the time limit.
  static bool send(loopback::Socket c, const std::string& out) {
    for (std::size_t done = 0; done < out.size();) {
      int n = loopback::send(c, out.data() + done, out.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::string address_;
  loopback::Socket fd_ = loopback::kNone;
  int port_ = 0;
  // Atomic because the destructor sets it while the loop reads it without the mutex.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requested_;
};

}  // namespace mv::host::testing
