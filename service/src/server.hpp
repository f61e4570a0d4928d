// Sockets: the HTTP/WebSocket listener of the service and the optional static web server,
// both on one io_context, plus the heartbeat of the world's clock.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api.hpp"

namespace mv {

struct ServerOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 8787;   // 0 picks a free port
  bool webEnabled = false;
  unsigned short webPort = 5173;
  std::string webRoot = "build/web";
  bool log = true;
  std::function<void(const std::string&)> logSink;  // one request line each; standard error when empty
  std::size_t bodyLimit = 64 * 1024;
  std::size_t maxConnections = 512;  // beyond this, new connections are closed at once
  double chatBurst = 10, chatPerSecond = 2;  // per account: "chat.send" beyond this is refused
  std::size_t socketsPerAccount = 4;          // a further socket of the account closes its oldest
  std::chrono::milliseconds socketIdle{60000}; // a socket that answers no ping for this long is closed
};

// What a signed-in socket's message does: heartbeats and unknown types are ignored, a chat
// message goes to the world. Gives the frame to send back, if any; chatAllowed (the socket's
// rate limit) is asked for chat messages only.
std::optional<json> socketMessage(World& world, const std::string& uid, const std::string& text,
                                  const std::function<bool()>& chatAllowed);

class Server {
 public:
  Server(boost::asio::io_context& ioc, World& world, Api& api, ServerOptions opts);
  ~Server();
  void start();  // binds and starts accepting; throws when a port cannot be bound
  void stop();
  unsigned short port() const;
  unsigned short webPort() const;
  std::uint64_t acceptErrors() const;  // failed accepts so far (running out of descriptors, …)

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace mv
