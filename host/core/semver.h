#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::host {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
  std::string build;             // ignored for ordering
};

// Semantic Versioning 2.0.0, strictly: no leading "v", no leading zeros.
std::optional<SemVer> parseSemVer(std::string_view text);
// Negative, zero or positive as a is older than, as old as, or newer than b.
int compareSemVer(const SemVer& a, const SemVer& b);

}  // namespace mv::host
