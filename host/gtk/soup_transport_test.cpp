// The updater's transport against a loopback HTTP server of the test's own, and the whole
// update path from the page: check, download with progress, verify, install.
#include "soup_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "error.h"
#include "harness.h"
#include "test_support.h"

namespace mv::host::gtk {
namespace {

using namespace mv::host::testing;
using gtk::testing::runInPage;
using gtk::testing::TestHost;

class LoopbackServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    bool sendLength = true;
  };

  LoopbackServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }

 private:
  void loop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
      std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
      Route r{404, "not here"};
      {
        std::lock_guard lock(mutex_);
        if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
      }
      std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
      if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
      std::string out = head + "\r\n" + r.body;
      for (std::size_t done = 0; done < out.size();) {
        ssize_t n = ::write(c, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(c);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
};

struct Fetched {
  bool started = false;
  std::optional<std::uint64_t> length;
  std::string body;
};

Fetched fetchAll(SoupTransport& t, const std::string& url) {
  Fetched f;
  t.fetch(url, [&](std::optional<std::uint64_t> l) { f.started = true; f.length = l; },
          [&](std::string_view c) { f.body.append(c); });
  return f;
}

TEST(SoupTransport, FetchesWithAndWithoutAnnouncedLength) {
  LoopbackServer server;
  std::string big(300 * 1024, 'b');
  big[12345] = 'x';
  server.route("/with", {200, big, true});
  server.route("/without", {200, "streamed body", false});
  SoupTransport t(true);
  auto a = fetchAll(t, server.url("/with"));
  EXPECT_TRUE(a.started);
  EXPECT_EQ(a.length, big.size());
  EXPECT_EQ(a.body, big);
  auto b = fetchAll(t, server.url("/without"));
  EXPECT_EQ(b.length, std::nullopt);
  EXPECT_EQ(b.body, "streamed body");
}

TEST(SoupTransport, RefusalsAreClearErrors) {
  LoopbackServer server;
  server.route("/gone", {410, "gone"});
  struct Case {
    std::string url;
    bool allowLoopback;
    const char* reason;
  } cases[] = {
      {server.url("/missing"), true, "HTTP 404"},
      {server.url("/gone"), true, "HTTP 410"},
      {server.url("/missing"), false, "only fetched over https"},
      {"http://example.com/latest.json", true, "only fetched over https"},
      {"https://127.0.0.1:1/latest.json", true, "could not reach the update service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    SoupTransport t(c.allowLoopback);
    try {
      fetchAll(t, c.url);
      ADD_FAILURE() << "fetched";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(SoupTransport, AnErrorFromTheConsumerEndsTheTransfer) {
  LoopbackServer server;
  server.route("/big", {200, std::string(1 << 20, 'z')});
  SoupTransport t(true);
  std::size_t received = 0;
  EXPECT_THROW(t.fetch(server.url("/big"), [](auto) {},
                       [&](std::string_view c) {
                         received += c.size();
                         if (received > 1000) throw Error("too large");
                       }),
               Error);
  EXPECT_LT(received, 1u << 20);
}

TEST(UpdaterEndToEnd, PageChecksDownloadsVerifiesAndInstalls) {
  TempDir dir;
  auto key = makeMinisignKey(dir.path(), "release");
  std::string package = std::string("\x7f" "ELF") + std::string(200 * 1024, 'p');
  writeFile(dir / "marvolt-0.1.15", package);
  std::string signature = minisignSign(key, dir / "marvolt-0.1.15", "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15");
  LoopbackServer server;
  nlohmann::json manifest = {
      {"version", "0.1.15"}, {"notes", "Better queue"}, {"pub_date", "2026-12-01T10:00:00Z"},
      {"platforms", {{"linux-x86_64", {{"url", server.url("/download/marvolt-0.1.15")}, {"signature", signature}}}}}};
  server.route("/download/latest.json", {200, manifest.dump()});
  server.route("/download/marvolt-0.1.15", {200, package});
  writeFile(dir / "bin/marvolt", "\x7f" "ELF 0.1.14");

  SoupTransport transport(true);
  UpdaterSettings s;
  s.manifestUrl = server.url("/download/latest.json");
  s.publicKey = key.publicKeyBase64();
  s.currentVersion = "0.1.14";
  s.allowLoopbackHttp = true;
  s.executable = dir / "bin/marvolt";
  Updater updater(s, transport);

  auto& host = TestHost::get();
  host.shell->services().updater = &updater;
  host.reload();
  auto r = runInPage(host.view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    const update = await updater.check();
    const events = [];
    const done = await updater.downloadAndInstall(update, (e) => events.push(e));
    let again = '';
    try { await updater.downloadAndInstall(update, () => {}); } catch (e) { again = e.message; }
    return [update, done, events[0], events[events.length - 1],
            events.filter((e) => e.event === 'Progress').reduce((n, e) => n + e.chunkLength, 0), again];
  )JS");
  host.shell->services().updater = nullptr;
  EXPECT_EQ(r[0]["version"], "0.1.15");
  EXPECT_EQ(r[0]["body"], "Better queue");
  EXPECT_EQ(r[0]["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(r[1], nullptr);
  EXPECT_EQ(r[2], (nlohmann::json{{"event", "Started"}, {"contentLength", package.size()}}));
  EXPECT_EQ(r[3], (nlohmann::json{{"event", "Finished"}}));
  EXPECT_EQ(r[4], package.size());
  EXPECT_NE(r[5].get<std::string>().find("check for updates again"), std::string::npos);
  EXPECT_EQ(readFile(dir / "bin/marvolt"), package);
  EXPECT_EQ(readFile(dir / "bin/marvolt.previous"), "\x7f" "ELF 0.1.14");
}

TEST(UpdaterEndToEnd, PageSeesATamperedPackageRefused) {
  TempDir dir;
  auto key = makeMinisignKey(dir.path(), "release");
  std::string package = std::string("\x7f" "ELF") + std::string(4096, 'p');
  writeFile(dir / "marvolt-0.1.15", package);
  std::string signature = minisignSign(key, dir / "marvolt-0.1.15", "file:marvolt-0.1.15 version:0.1.15");
  package[100] = 'X';
  LoopbackServer server;
  nlohmann::json manifest = {
      {"version", "0.1.15"},
      {"platforms", {{"linux-x86_64", {{"url", server.url("/marvolt-0.1.15")}, {"signature", signature}}}}}};
  server.route("/latest.json", {200, manifest.dump()});
  server.route("/marvolt-0.1.15", {200, package});
  writeFile(dir / "bin/marvolt", "\x7f" "ELF 0.1.14");
  SoupTransport transport(true);
  UpdaterSettings s;
  s.manifestUrl = server.url("/latest.json");
  s.publicKey = key.publicKeyBase64();
  s.currentVersion = "0.1.14";
  s.allowLoopbackHttp = true;
  s.executable = dir / "bin/marvolt";
  Updater updater(s, transport);
  auto& host = TestHost::get();
  host.shell->services().updater = &updater;
  host.reload();
  auto r = runInPage(host.view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    const update = await updater.check();
    try { await updater.downloadAndInstall(update, () => {}); return [update.body, 'installed']; }
    catch (e) { return [update.body, e.message]; }
  )JS");
  host.shell->services().updater = nullptr;
  EXPECT_EQ(r[0], nullptr);
  EXPECT_NE(r[1].get<std::string>().find("does not match the downloaded package"), std::string::npos) << r[1];
  EXPECT_EQ(readFile(dir / "bin/marvolt"), "\x7f" "ELF 0.1.14");
}

}  // namespace
}  // namespace mv::host::gtk
