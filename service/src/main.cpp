// The sandbox service's entry point: flags, then one io_context until SIGINT/SIGTERM.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "server.hpp"

namespace {
// Turns the command line into options for the world, the API and the server, then runs all three
// on one io_context until a signal arrives. Defaults that depend on other flags are filled in
// after the whole line is read, so flags may come in any order. A bad flag or value prints the
// usage text and returns 2, a failure while starting or running returns 1, and help or a normal
// stop returns 0.
const char* kUsage = R"(mv_service: the Marvolt sandbox service on loopback

  --port N                 service port (default 8787; 0 picks a free one)
  --web                    also serve the web client (web mode)
  --web-port N             web client port (default 5173)
  --web-root DIR           built web files (default build/web)
  --origins A,B            the client's origins: CORS with credentials, cookie sessions
                           and where web sign-in may return
                           (default http://127.0.0.1:<web port>,marvolt://app)
  --web-return URL         where web sign-in returns by default
                           (default the first http origin, with the path /)
  --state-file FILE        keep sessions (hashed) here, so they outlive a restart
  --max-connections N      open connections at most (default 512)
  --min-version V          lowest X-Client-Version accepted (default 0.1.0)
  --release-dir DIR        serve /download/latest.json and packages from DIR
  --data FILE              world seed file (default: the one beside the sources)
  --seed N                 random seed of the simulation (default 7)
  --time-scale X           run the service clock X times faster (default 1)
  --manual-clock           the clock moves only through /test/advance (implies --test-mode)
  --test-mode              enable the /test/* controls
  --no-bots                simulated players do nothing on their own
  --bot-miss-rate P        chance a simulated player misses an accept (default 0.03)
  --bot-dispute-rate P     chance a simulated side reports the other winner (default 0.08)
  --quiet                  no request log
)";

// Empty items are dropped, so "a,,b" gives two entries and an empty string gives none. Spaces
// around an item are kept.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  mv::Options world;
  mv::ApiOptions api;
  mv::ServerOptions server;
  double scale = 1.0;
  bool manual = false, originsGiven = false;
  std::string webReturn;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      // Moves i on to the value, so the loop does not read it as a flag next. A flag at the end of
      // the line with no value throws and ends in the usage text.
      auto val = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
        return argv[++i];
      };
      // std::stoi throws when the text does not start with a number, and the catch below reports
      // it like an unknown flag.
      if (a == "--port") server.port = static_cast<unsigned short>(std::stoi(val()));
      else if (a == "--web") server.webEnabled = true;
      else if (a == "--web-port") server.webPort = static_cast<unsigned short>(std::stoi(val()));
      else if (a == "--web-root") server.webRoot = val();
      else if (a == "--origins") {
        api.origins = split(val());
        // Noted separately because the default origin is built from the web port, which may still
        // follow on the command line.
        originsGiven = true;
      } else if (a == "--web-return") webReturn = val();
      else if (a == "--state-file") world.sessionFile = val();
      else if (a == "--max-connections") server.maxConnections = static_cast<std::size_t>(std::stoul(val()));
      else if (a == "--min-version") api.minimumVersion = val();
      else if (a == "--release-dir") api.releaseDir = val();
      else if (a == "--data") world.dataFile = val();
      else if (a == "--seed") world.seed = static_cast<unsigned>(std::stoul(val()));
      else if (a == "--time-scale") scale = std::stod(val());
      else if (a == "--manual-clock") manual = api.testMode = true;
      else if (a == "--test-mode") api.testMode = true;
      else if (a == "--no-bots") world.bots = false;
      else if (a == "--bot-miss-rate") world.botMissRate = std::stod(val());
      else if (a == "--bot-dispute-rate") world.botDisputeRate = std::stod(val());
      else if (a == "--quiet") server.log = false;
      else if (a == "--help" || a == "-h") {
        std::cout << kUsage;
        return 0;
      } else throw std::runtime_error("unknown flag " + a);
    }
    // The upper limit itself is accepted: 10000 passes, 0 does not.
    if (scale <= 0 || scale > 10000) throw std::runtime_error("--time-scale must be above 0 and at most 10000");
    if (server.maxConnections < 1) throw std::runtime_error("--max-connections must be at least 1");
    // The web client's origin follows its port unless the origins are named outright.
    if (!originsGiven) api.origins = {"http://127.0.0.1:" + std::to_string(server.webPort), "marvolt://app"};
    if (webReturn.empty())
      for (auto& o : api.origins)
        if (o.rfind("http://", 0) == 0 || o.rfind("https://", 0) == 0) {
          webReturn = o + "/";
          break;
        }
    // When no origin is http or https, the value already in api.webReturn stays.
    if (!webReturn.empty()) api.webReturn = webReturn;
  } catch (const std::exception& e) {
    std::cerr << "mv_service: " << e.what() << "\n" << kUsage;
    return 2;
  }
  try {
    world.minimumVersion = api.minimumVersion;
    boost::asio::io_context ioc;
    // Locals are destroyed in reverse order, so the clock outlives the world that gets its
    // address, and the world outlives the handler and server built on it.
    mv::Clock clock(scale, manual);
    mv::World w(world, &clock);
    mv::Api handler(w, api);
    mv::Server srv(ioc, w, handler, server);
    srv.start();
    // The sign-in pages name the address actually bound (the system may have picked the port).
    handler.setPublicBase("http://" + server.host + ":" + std::to_string(srv.port()));
    // The port is asked of the running server, since with --port 0 the option still reads 0.
    // std::endl flushes, so a program reading this output gets the address at once.
    std::cout << "sandbox service on http://" << server.host << ":" << srv.port() << std::endl;
    if (server.webEnabled) std::cout << "web client on http://" << server.host << ":" << srv.webPort() << "/" << std::endl;
    boost::asio::signal_set signals(ioc, SIGINT, SIGTERM);
    // The handler runs inside ioc.run() below. It stops the server first, then the context, which
    // makes run() return.
    signals.async_wait([&](auto, int) {
      srv.stop();
      ioc.stop();
    });
    ioc.run();
  } catch (const std::exception& e) {
    std::cerr << "mv_service: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
