#include "asset_bundle.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "brotli_codec.h"
#include "crypto.h"
#include "error.h"

namespace fs = std::filesystem;

namespace mv::host {

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw Error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool isScript(std::string_view path) {
  return path.ends_with(".js") || path.ends_with(".mjs");
}

std::string cString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) throw Error("control character in a file name");
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string hashedModuleName(std::string_view stem, std::string_view content) {
  auto d = sha256(content);
  return std::string(stem) + "-" + hexOf(d.data(), 4) + ".js";
}

std::string rewriteModuleImports(std::string content,
                                 const std::map<std::string, std::string>& hashedByFile) {
  for (const auto& [file, hashed] : hashedByFile) {
    for (char quote : {'"', '\''}) {
      std::string from = std::string(1, quote) + "./" + file + quote;
      std::string to = std::string(1, quote) + "./" + hashed + quote;
      for (auto pos = content.find(from); pos != std::string::npos;
           pos = content.find(from, pos + to.size()))
        content.replace(pos, from.size(), to);
    }
  }
  return content;
}

Bundle makeBundle(const fs::path& dist, const fs::path& hostModulesDir) {
  if (!fs::is_regular_file(dist / "index.html"))
    throw Error("no index.html in the client's built files at " + dist.string() +
                " (run ./dev build, or set MV_WEB_DIST)");
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    std::string rel = fs::relative(entry.path(), dist).generic_string();
    files["/" + rel] = readFile(entry.path());
  }

  // The bridge core first: the other modules import it, so its hashed name must be known.
  std::vector<fs::path> modules;
  if (fs::is_directory(hostModulesDir))
    for (const auto& entry : fs::directory_iterator(hostModulesDir))
      if (entry.is_regular_file() && entry.path().extension() == ".js") modules.push_back(entry.path());
  std::sort(modules.begin(), modules.end(), [](const fs::path& a, const fs::path& b) {
    bool ac = a.filename() == "core.js", bc = b.filename() == "core.js";
    return ac != bc ? ac : a.filename() < b.filename();
  });

  Bundle bundle;
  std::map<std::string, std::string> hashedByFile;
  for (const auto& m : modules) {
    std::string content = rewriteModuleImports(readFile(m), hashedByFile);
    std::string stem = m.stem().string();
    std::string hashed = hashedModuleName(stem, content);
    std::string path = "/assets/" + hashed;
    if (files.count(path)) throw Error("two embedded files share the path " + path);
    files[path] = std::move(content);
    hashedByFile[m.filename().string()] = hashed;
    bundle.hostModules[stem] = path;
  }

  for (auto& [path, content] : files) {
    if (isScript(path)) bundle.digests.emplace_back(path, integrityOf(content));
    bundle.files.push_back({path, std::move(content)});
  }
  return bundle;
}

std::string emitSource(const Bundle& bundle) {
  std::ostringstream o;
  o << "// Written by mv_asset_gen at build time. Do not edit.\n"
       "#include \"embedded_assets.h\"\n\nnamespace mv::host::embedded {\nnamespace {\n";
  std::vector<std::pair<std::size_t, std::size_t>> sizes;
  for (std::size_t i = 0; i < bundle.files.size(); ++i) {
    std::string packed = brotliCompress(bundle.files[i].content);
    sizes.emplace_back(packed.size(), bundle.files[i].content.size());
    o << "const unsigned char kData" << i << "[] = {";
    for (std::size_t j = 0; j < packed.size(); ++j) {
      if (j % 24 == 0) o << "\n";
      o << static_cast<unsigned>(static_cast<unsigned char>(packed[j])) << ",";
    }
    if (packed.empty()) o << "0";
    o << "};\n";
  }
  o << "const AssetEntry kAssets[] = {\n";
  for (std::size_t i = 0; i < bundle.files.size(); ++i)
    o << "  {" << cString(bundle.files[i].path) << ", kData" << i << ", " << sizes[i].first << ", "
      << sizes[i].second << "},\n";
  if (bundle.files.empty()) o << "  {\"\", nullptr, 0, 0},\n";
  o << "};\nconst ScriptDigest kDigests[] = {\n";
  for (const auto& [path, digest] : bundle.digests)
    o << "  {" << cString(path) << ", " << cString(digest) << "},\n";
  o << "  {nullptr, nullptr},\n};\nconst HostModule kModules[] = {\n";
  for (const auto& [name, path] : bundle.hostModules)
    o << "  {" << cString(name) << ", " << cString(path) << "},\n";
  o << "  {nullptr, nullptr},\n};\n}  // namespace\n\n"
    << "std::span<const AssetEntry> assets() { return {kAssets, " << bundle.files.size() << "}; }\n"
    << "std::span<const ScriptDigest> scriptDigests() { return {kDigests, " << bundle.digests.size()
    << "}; }\n"
    << "std::span<const HostModule> hostModules() { return {kModules, " << bundle.hostModules.size()
    << "}; }\n\n}  // namespace mv::host::embedded\n";
  return o.str();
}

}  // namespace mv::host
