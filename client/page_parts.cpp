// A build step, not part of the client: writes the parts of the web page that come from the
// client's own code, so that the page paints the first screen before the WebAssembly has
// arrived, compiled and run.
//   client.css          the client's style sheet: the palette's properties and the areas' style
//                       files (widgets/stylesheet.h), served as a file
//   first_screen.html   the client's first frame in web mode (the web-mode question), drawn by
//                       the client itself on the in-memory document; the client replaces it
//                       with its own identical frame when it starts
//   first_screen.css    the style sheet's rules that first screen uses, which the page carries
//                       itself so that it paints before the style sheet file has arrived
//   fatal_screen.html   the error screen, kept in the page for a failure that leaves the
//                       client's memory in doubt: the page shows it without the client
//
//   marvolt_page_parts <output folder> <the client's source folder>
//   marvolt_page_parts --check <style sheet or folder>   the sheet's rule check alone, on built
//                       files: the page's own rules and the client's, as the page loads them
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_root.h"
#include "app/error_screen.h"
#include "core/strings.h"
#include "platform/fake/fake_platform.h"
#include "ui/runtime.h"
#include "ui/testing/memory_dom.h"
#include "widgets/stylesheet.h"
#include "widgets/stylesheet_check.h"

namespace {

void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Prints what is wrong with a style sheet; true when nothing is.
bool sheetKeepsItsRule(const std::string& css, const std::string& name) {
  auto problems = mv::widgets::styleSheetProblems(css);
  for (const auto& problem : problems) std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
  return problems.empty();
}

bool checkFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "marvolt_page_parts: cannot read %s\n", file.string().c_str());
    return false;
  }
  std::string css((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!sheetKeepsItsRule(css, file.string())) return false;
  std::printf("%s: each selector is written once per context\n", file.string().c_str());
  return true;
}

int check(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) return checkFile(path) ? 0 : 1;
  bool ok = true;
  int sheets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    if (entry.path().extension() != ".css") continue;
    ++sheets;
    ok = checkFile(entry.path()) && ok;
  }
  if (sheets == 0) {
    std::fprintf(stderr, "marvolt_page_parts: no style sheet in %s\n", path.string().c_str());
    return 1;
  }
  return ok ? 0 : 1;
}

// The class names on node and on every element below it.
void addClasses(const ui::testing::DomNode& node, mv::widgets::ClassNames& out) {
  for (auto& name : mv::split(node.className, ' '))
    if (!name.empty()) out.insert(std::move(name));
  for (const auto* child : node.children) addClasses(*child, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--check") return check(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> <client source folder> | --check <style sheet>\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    // A first visit in web mode: no stored session, no answer from the service yet.
    mv::fake::FakePlatform fakes;
    mv::Platform platform = fakes.web();
    ui::testing::MemoryDom dom;
    ui::Runtime runtime(platform, dom);
    runtime.mount<mv::app::ClientCatcher>();
    // What the client focuses on its first frame has the focus from the page's start.
    if (auto* focused = dom.activeElement()) focused->attrs.emplace_back("autofocus", "");
    std::string html;
    for (const auto* child : dom.container().children) html += ui::testing::outerHtml(*child);
    mv::widgets::ClassNames firstScreenClasses;
    addClasses(dom.container(), firstScreenClasses);
    runtime.unmount();
    if (html.empty()) throw std::runtime_error("the client drew nothing");

    write(dir / "first_screen.html", html + "\n");

    // The message is the page's to fill in; the buttons are wired by the page.
    ui::testing::MemoryDom fatalDom;
    ui::Runtime fatalRuntime(platform, fatalDom);
    fatalRuntime.mount<mv::app::ErrorScreen>(mv::app::ErrorScreenProps{});
    std::string fatal;
    for (const auto* child : fatalDom.container().children) fatal += ui::testing::outerHtml(*child);
    fatalRuntime.unmount();
    if (fatal.empty()) throw std::runtime_error("the error screen drew nothing");
    write(dir / "fatal_screen.html", fatal + "\n");
    // A selector written twice lets one area's rule override another's: refused here.
    std::string css = mv::widgets::bundledStylesheet(argv[2]);
    if (!sheetKeepsItsRule(css, "client.css")) return 1;
    write(dir / "client.css", css);
    write(dir / "first_screen.css", mv::widgets::rulesForClasses(css, firstScreenClasses) + "\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marvolt_page_parts: %s\n", e.what());
    return 1;
  }
  return 0;
}
