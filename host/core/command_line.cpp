/*
 * Scans the arguments from left to right and returns the text for the first option it knows, so
 * "--version --help" prints the version. Arguments it does not know are skipped.
 */
#include "command_line.h"

#include <marvolt/identity.h>

namespace mv::host {

std::optional<std::string> terminalAnswer(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options end here: "marvolt -- --help" gets no answer.
    if (a == "--") break;
    if (a == "--version") return std::string(mv::identity::kProductName) + " " + mv::identity::kVersion + "\n";
    if (a == "--help" || a == "-h")
      return std::string("Usage: marvolt [--help | --version]\n\n") + mv::identity::kProductName +
             " is the desktop client of the matchmaking service. Started while it already runs,\n"
             "it brings the running window forward instead of opening a second one.\n\n"
             "  -h, --help     show this help and exit\n"
             "      --version  show the version and exit\n";
  }
  return std::nullopt;
}

}  // namespace mv::host
