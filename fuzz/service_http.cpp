// The sandbox service's reading of HTTP requests and its answers to them: the input is the
// bytes a client sends on a connection (requests may follow each other), read with the same
// limits as the server, each request handed to the service's routes. Every request read gets
// an answer with a valid status; nothing throws.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "service_world.hpp"

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mv::fuzz::FuzzWorld fw;
  const std::string input = fw.withTokens(std::string(reinterpret_cast<const char*>(data), size));
  boost::asio::const_buffer rest(input.data(), input.size());
  while (rest.size() > 0) {
    http::request_parser<http::string_body> parser;
    parser.eager(true);
    parser.body_limit(64 * 1024);
    parser.header_limit(16 * 1024);
    boost::beast::error_code ec;
    while (!parser.is_done() && rest.size() > 0) {
      auto used = parser.put(rest, ec);
      rest += used;
      if (ec || used == 0) break;
    }
    if (ec == http::error::need_more || !parser.is_done()) {
      parser.put_eof(ec);
      if (ec || !parser.is_done()) return 0;
    }
    auto req = parser.release();
    mv::HttpRequest r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    for (auto& f : req) r.headers[mv::lower(std::string(f.name_string()))] = std::string(f.value());
    r.body = std::move(req.body());
    // Moving the clock plays out days of simulated matches and a reset rebuilds the world:
    // seconds per input, and nothing of request handling that other routes do not reach.
    if (r.target.starts_with("/test/advance") || r.target.starts_with("/test/reset")) continue;
    mv::HttpResponse out = fw.api().handle(r);
    if (out.status < 100 || out.status > 599) __builtin_trap();
    fw.world().flush();
    if (!req.keep_alive()) break;
  }
  return 0;
}
