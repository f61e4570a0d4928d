#pragma once
#include <optional>
#include <string>
#include <vector>

namespace mv::host {

// What --help and --version print (argv[0] first): answered before anything needs a window
// or a running instance. Nullopt for every other command line (it goes to the running instance).
std::optional<std::string> terminalAnswer(const std::vector<std::string>& args);

}  // namespace mv::host
