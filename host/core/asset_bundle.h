#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Build-time half of the asset table: gathers the client's built files and the host's page
// modules, names the modules by content hash, and writes the table as C++ source.
namespace mv::host {

struct BundleFile {
  std::string path;  // absolute, begins with "/"
  std::string content;
};

struct Bundle {
  std::vector<BundleFile> files;                           // sorted by path
  std::vector<std::pair<std::string, std::string>> digests;  // script path → 'sha256-…'
  std::map<std::string, std::string> hostModules;          // module name → served path
};

// "core" + content → "core-1a2b3c4d.js"
std::string hashedModuleName(std::string_view stem, std::string_view content);
// Replaces the modules' relative imports of each other ("./core.js") with their hashed names.
std::string rewriteModuleImports(std::string content,
                                 const std::map<std::string, std::string>& hashedByFile);
// Throws mv::host::Error on a missing index page, a path clash or an unreadable file.
Bundle makeBundle(const std::filesystem::path& dist, const std::filesystem::path& hostModulesDir);
std::string emitSource(const Bundle& bundle);

}  // namespace mv::host
