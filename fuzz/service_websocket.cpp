// The sandbox service's WebSocket: the input is the bytes a signed-in client sends after the
// handshake (masked frames, as browsers send them), read with the server's message limit;
// every message is handled as the server handles it. Nothing throws.
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server.hpp"
#include "service_world.hpp"

namespace beast = boost::beast;
namespace websocket = beast::websocket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mv::fuzz::FuzzWorld fw;
  static boost::asio::io_context ioc;
  const std::string input = fw.withTokens(std::string(reinterpret_cast<const char*>(data), size));
  fw.withTokens("@ME@");  // the player is signed in even when the input holds no token

  beast::test::stream client(ioc), peer(ioc);
  client.connect(peer);
  client.append(
      "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  client.append(input);
  websocket::stream<beast::test::stream&> ws(client);
  ws.read_message_max(16 * 1024);
  beast::error_code ec;
  ws.accept(ec);
  if (ec) __builtin_trap();  // the handshake is fixed; only what follows is fuzzed
  peer.close();              // past the input the client has gone
  int budget = 3;            // the socket's chat allowance, as a burst would leave it
  beast::flat_buffer buffer;
  for (;;) {
    ws.read(buffer, ec);
    if (ec) break;
    auto answer = mv::socketMessage(fw.world(), fw.playerId(), beast::buffers_to_string(buffer.data()),
                                    [&] { return budget-- > 0; });
    buffer.consume(buffer.size());
    if (answer) ws.write(boost::asio::buffer(answer->dump()), ec);
  }
  return 0;
}
