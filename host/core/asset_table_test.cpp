/*
 * Follows embedded files from the build to a reply: they are gathered into a bundle under hashed
 * names, stored as brotli streams with their original sizes, and served by request path with a
 * content type. The table tests run on small tables built in memory, the bundle tests on files in
 * a temporary folder. The last test reads the table linked into the program and compares it with
 * the sources under MV_TESTDATA.
 */
#include "asset_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "asset_bundle.h"
#include "brotli_codec.h"
#include "content_type.h"
#include "crypto.h"
#include "embedded_assets.h"
#include "error.h"
#include "test_support.h"

namespace mv::host {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A table built in memory from plain files, the way the generator lays it out.
struct MemoryTable {
  // The entries hold raw pointers into these strings, so this object must outlive their use, and a
  // copy's entries would still point into the original.
  std::vector<std::string> paths, packed;
  std::vector<AssetEntry> entries;
  MemoryTable(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (auto& [p, c] : files) {
      paths.push_back(p);
      packed.push_back(brotliCompress(c));
    }
    auto it = files.begin();
    // Entries are made only after both vectors have stopped growing: a push_back that reallocates
    // can move a short string's characters and leave earlier pointers dangling.
    for (std::size_t i = 0; i < paths.size(); ++i, ++it)
      entries.push_back({paths[i].c_str(), reinterpret_cast<const unsigned char*>(packed[i].data()),
                         packed[i].size(), it->second.size()});
  }
  AssetTable table() const { return AssetTable(entries); }
};

TEST(AssetTable, ServesByPathAndFallsBackToIndex) {
  // The wasm content is given with its length because it starts with a NUL byte, where a plain
  // literal would end.
  MemoryTable mem{{"/index.html", "<p>index</p>"},
                  {"/assets/app-1.js", "export{}"},
                  {"/assets/app-1.wasm", std::string("\0asm", 4)}};
  auto t = mem.table();
  // A query or fragment does not count for the lookup, so "/assets/app-1.js?v=0.1.14" finds the
  // script. A path without an entry, even one that differs only in letter case, gets the index
  // page and its type.
  struct Case {
    const char* request;
    const char* servedPath;
    const char* type;
  } cases[] = {
      {"/assets/app-1.js", "/assets/app-1.js", "text/javascript; charset=utf-8"},
      {"/assets/app-1.wasm", "/assets/app-1.wasm", "application/wasm"},
      {"/assets/app-1.js?v=0.1.14", "/assets/app-1.js", "text/javascript; charset=utf-8"},
      {"/", "/index.html", "text/html; charset=utf-8"},
      {"", "/index.html", "text/html; charset=utf-8"},
      {"/index.html#top", "/index.html", "text/html; charset=utf-8"},
      {"/missing.js", "/index.html", "text/html; charset=utf-8"},
      {"/matches/42", "/index.html", "text/html; charset=utf-8"},
      {"/../etc/passwd", "/index.html", "text/html; charset=utf-8"},
      {"/ASSETS/APP-1.JS", "/index.html", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto a = t.serve(c.request);
    EXPECT_EQ(a.path, c.servedPath);
    EXPECT_EQ(a.contentType, c.type);
  }
  EXPECT_EQ(t.serve("/nothing").body, "<p>index</p>");
  EXPECT_EQ(t.serve("/assets/app-1.wasm").body, std::string("\0asm", 4));
}

TEST(AssetTable, RefusesTableWithoutIndexAndCorruptEntries) {
  MemoryTable noIndex{{"/a.js", "x"}};
  // Without an index a miss has nothing to fall back to and throws, while a path that is present
  // is still served.
  EXPECT_THROW(noIndex.table().serve("/b.js"), Error);
  EXPECT_EQ(noIndex.table().serve("/a.js").body, "x");

  MemoryTable mem{{"/index.html", "hello hello hello"}};
  // The text is 17 bytes long, so a buffer of 5 cannot hold what the stream decodes to.
  mem.entries[0].originalSize = 5;  // recorded size disagrees with the stream
  EXPECT_THROW(mem.table().serve("/"), Error);
  std::string garbage = "not brotli at all";
  // 17 is the right size for the original text, so only the unreadable stream is left to cause the
  // refusal. The entry points into garbage, which must stay alive through the call.
  mem.entries[0] = {"/index.html", reinterpret_cast<const unsigned char*>(garbage.data()),
                    garbage.size(), 17};
  EXPECT_THROW(mem.table().serve("/"), Error);
}

TEST(ContentType, FollowsTheExtension) {
  // The last dot of the last path segment decides: "a.b.c.js" is a script, while the dot in
  // "/dir.d/file" belongs to a folder.
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/a.b.c.js", "text/javascript; charset=utf-8"},
      {"/assets/x.CSS", "text/css; charset=utf-8"},
      {"/assets/client.wasm", "application/wasm"},
      {"/icon.png", "image/png"},
      {"/download/latest.json", "application/json"},
      {"/icons.svg", "image/svg+xml"},
      {"/README", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"},
      {"/x.exe", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
}

TEST(AssetBundle, HashesHostModulesAndRewritesTheirImports) {
  TempDir dir;
  writeFile(dir / "dist/index.html", "<html></html>");
  writeFile(dir / "dist/assets/main-abc.js", "import('x')");
  writeFile(dir / "dist/assets/style-abc.css", "a{}");
  writeFile(dir / "mods/core.js", "export const a = 1;\n");
  writeFile(dir / "mods/window.js", "import { a } from \"./core.js\";\nimport b from './core.js';\n");
  auto bundle = makeBundle(dir / "dist", dir / "mods");

  std::string coreName = hashedModuleName("core", "export const a = 1;\n");
  ASSERT_EQ(bundle.hostModules.at("core"), "/assets/" + coreName);
  // The name of window is hashed from its source after the imports were rewritten, in both quote
  // styles, so a change to core also renames window.
  std::string windowSource = "import { a } from \"./" + coreName + "\";\nimport b from './" + coreName + "';\n";
  EXPECT_EQ(bundle.hostModules.at("window"), "/assets/" + hashedModuleName("window", windowSource));

  std::map<std::string, std::string> byPath;
  for (auto& f : bundle.files) byPath[f.path] = f.content;
  EXPECT_EQ(byPath.at(bundle.hostModules.at("window")), windowSource);
  EXPECT_EQ(byPath.at("/assets/style-abc.css"), "a{}");
  EXPECT_EQ(byPath.size(), 5u);

  // Every script module, client and host, has its digest; nothing else does.
  std::map<std::string, std::string> digests(bundle.digests.begin(), bundle.digests.end());
  EXPECT_EQ(digests.size(), 3u);
  for (auto& [path, digest] : digests) EXPECT_EQ(digest, integrityOf(byPath.at(path))) << path;
  EXPECT_EQ(digests.count("/assets/style-abc.css"), 0u);
}

TEST(AssetBundle, RefusesADistWithoutIndex) {
  TempDir dir;
  writeFile(dir / "dist/assets/main.js", "x");
  EXPECT_THROW(makeBundle(dir / "dist", dir / "mods"), Error);
  EXPECT_THROW(makeBundle(dir / "absent", dir / "mods"), Error);
}

// The fixture table below was written by the real generator during the build.
TEST(EmbeddedFixture, EveryEntryRoundTripsToItsSourceFile) {
  AssetTable table(embedded::assets());
  std::map<std::string, std::string> modules;
  for (auto& m : embedded::hostModules()) modules[m.name] = m.path;
  ASSERT_EQ(modules.size(), 2u);
  std::string coreSource = readFile(std::string(MV_TESTDATA) + "/modules/core.js");
  EXPECT_EQ(modules["core"], "/assets/" + hashedModuleName("core", coreSource));

  for (const char* rel : {"/index.html", "/assets/main-0f0f0f0f.js", "/assets/style-1a1a1a1a.css",
                          "/assets/client-2b2b2b2b.wasm"}) {
    SCOPED_TRACE(rel);
    auto a = table.serve(rel);
    // An unknown path is answered with the index page, so comparing the path tells a real hit from
    // the fallback.
    EXPECT_EQ(a.path, rel);
    EXPECT_EQ(a.body, readFile(std::string(MV_TESTDATA) + "/web" + rel));
  }
  // The four client files above and the two host modules.
  EXPECT_EQ(table.size(), 6u);
  EXPECT_EQ(table.serve("/assets/client-2b2b2b2b.wasm").contentType, "application/wasm");
  // substr(8) drops "/assets/" and leaves the hashed file name that the rewritten import must
  // contain.
  EXPECT_NE(table.serve(modules["window"]).body.find(modules["core"].substr(8)), std::string::npos);

  ASSERT_EQ(embedded::scriptDigests().size(), 3u);
  for (auto& d : embedded::scriptDigests())
    EXPECT_EQ(d.integrity, integrityOf(table.serve(d.path).body)) << d.path;
}

}  // namespace
}  // namespace mv::host
