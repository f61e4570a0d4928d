#include "install_plan.h"

#include <cstdint>

namespace fs = std::filesystem;

namespace mv::host {

InstallPlan planInstall(const fs::path& executable) {
  fs::path dir = executable.parent_path();
  std::string name = executable.filename().string();
#ifdef _WIN32
  // A name the installer can be started by: Windows runs only what ends in .exe.
  std::string stem = executable.stem().string();
  return {executable, dir / (stem + "-update-setup.exe"), dir / (name + ".previous"),
          dir / (name + ".rollback.json")};
#else
  return {executable, dir / ("." + name + ".update"), dir / (name + ".previous"), dir / (name + ".rollback.json")};
#endif
}

bool isPlatformExecutable(std::string_view package) {
#ifdef _WIN32
  // "MZ", and at the offset it names, the PE signature.
  if (package.size() < 0x40 || package.substr(0, 2) != "MZ") return false;
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(package[i])); };
  std::uint32_t pe = b(0x3c) | b(0x3d) << 8 | b(0x3e) << 16 | b(0x3f) << 24;
  return pe <= package.size() - 4 && package.substr(pe, 4) == std::string_view("PE\0\0", 4);
#else
  return package.size() >= 4 && package.substr(0, 4) == std::string_view("\x7f" "ELF", 4);
#endif
}

}  // namespace mv::host
