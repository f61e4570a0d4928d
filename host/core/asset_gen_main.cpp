// mv_asset_gen DIST HOST_MODULES OUT.cpp [DIGESTS.json]
// Writes the embedded asset table; leaves OUT untouched when nothing changed, so an
// unchanged client does not relink the host.
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "asset_bundle.h"

namespace {
void writeIfChanged(const std::string& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream s;
    s << in.rdbuf();
    if (s.str() == content) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: mv_asset_gen DIST HOST_MODULES OUT.cpp [DIGESTS.json]\n";
    return 2;
  }
  try {
    auto bundle = mv::host::makeBundle(argv[1], argv[2]);
    writeIfChanged(argv[3], mv::host::emitSource(bundle));
    if (argc > 4) {
      nlohmann::json j = {{"scripts", nlohmann::json::object()}, {"hostModules", bundle.hostModules}};
      for (const auto& [path, digest] : bundle.digests) j["scripts"][path] = digest;
      writeIfChanged(argv[4], j.dump(2) + "\n");
    }
  } catch (const std::exception& e) {
    std::cerr << "mv_asset_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
