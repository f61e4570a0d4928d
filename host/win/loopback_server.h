/*
 * Serves scripted answers on one background thread, one connection at a time. Tests fill the route
 * table and read the request log from their own thread, so both sit behind one mutex, while an
 * atomic flag ends the loop. Each connection carries a single request and is then closed. Routes
 * may be added or replaced while the server runs and apply from the next request on.
 */
#pragma once
// A loopback HTTP server of the tests' own, over Winsock: scripted answers per path.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mv::host::win::testing {

class LoopbackServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    // When false, no Content-Length is sent and the client learns the body's end from the closed
    // connection.
    bool sendLength = true;
    int dripMs = 0;        // the body one byte at a time, this far apart
    bool silent = false;   // take the request, never answer
    std::vector<std::string> headers{};
  };

  explicit LoopbackServer(const char* address = "127.0.0.1") : address_(address) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    fd_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("cannot listen on loopback");
    // The port was left at 0, so the system picked a free one; getsockname() tells which, for
    // url() to use.
    int len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, because the loop uses the listening socket set up above.
    thread_ = std::thread([this] { loop(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    // The thread must be gone before the socket closes, as the loop still polls it. An idle loop
    // sees the flag within about 50 ms.
    thread_.join();
    ::closesocket(fd_);
  }
  std::string url(const std::string& path) const { return "http://" + address_ + ":" + std::to_string(port_) + path; }
  void route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }
  std::vector<std::string> requested() {
    std::lock_guard lock(mutex_);
    return requested_;
  }

 private:
  static bool readable(SOCKET s, int ms) {
    // A closed or failed connection also counts as ready, so the recv() or accept() that follows
    // reports it.
    WSAPOLLFD p{s, POLLRDNORM, 0};
    return WSAPoll(&p, 1, ms) > 0;
  }
  void loop() {
    while (!stop_) {
      if (!readable(fd_, 50)) continue;
      SOCKET c = ::accept(fd_, nullptr, nullptr);
      if (c == INVALID_SOCKET) continue;
      // A client that stops reading without closing must not hold the server (and the test's
      // end, which joins it) for good.
      DWORD limitMs = 5000;
      ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof limitMs);
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof limitMs);
      std::string request;
      char buf[4096];
      // Reads up to the blank line that ends the headers; a request body is not waited for.
      while (request.find("\r\n\r\n") == std::string::npos) {
        int n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 2 characters from 4: "/a".
      // Without a space the path is empty.
      std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
      Route r{404, "not here"};
      {
        std::lock_guard lock(mutex_);
        // Logged before the lookup, so requests answered with 404 or not at all appear too. The
        // route is copied, which frees the lock before any slow sending.
        requested_.push_back(path);
        if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
      }
      if (r.silent) {
        // Until the client gives up (or the server stops).
        while (!stop_)
          if (readable(c, 50) && ::recv(c, buf, sizeof buf, 0) <= 0) break;
        ::closesocket(c);
        continue;
      }
      std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
      if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
      for (auto& h : r.headers) head += h + "\r\n";
      bool ok = send(c, head + "\r\n");
      if (r.dripMs == 0) {
        if (ok) send(c, r.body);
      } else {
        // Checks the stop flag between bytes so that a long drip does not hold up the destructor.
        for (std::size_t i = 0; ok && i < r.body.size() && !stop_; ++i) {
          ok = send(c, r.body.substr(i, 1));
          std::this_thread::sleep_for(std::chrono::milliseconds(r.dripMs));
        }
      }
      ::shutdown(c, SD_SEND);
      ::closesocket(c);
    }
  }
  static bool send(SOCKET c, const std::string& out) {
    // send() may take only part of the data, so it is repeated from where it stopped; an empty
    // string succeeds at once.
    for (std::size_t done = 0; done < out.size();) {
      int n = ::send(c, out.data() + done, static_cast<int>(out.size() - done), 0);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::string address_;
  SOCKET fd_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requested_;
};

}  // namespace mv::host::win::testing
