/*
 * Joins the palette's properties and the area files, in the order of styleFiles, into one string.
 * A file that cannot be opened or is empty throws with its path, so no partial sheet is returned.
 */
#include "widgets/stylesheet.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/palette.h"

namespace mv::widgets {

std::string paletteProperties() {
  std::string css = "/* The palette (core/palette.h). */\n:root {";
  for (const auto& p : palette::styleProperties) css += std::string(" --mv-") + p.name + ": " + p.value + ";";
  return css + " }\n";
}

std::string bundledStylesheet(const std::filesystem::path& clientDir) {
  std::string css = paletteProperties();
  for (const char* name : styleFiles) {
    std::ifstream in(clientDir / name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the style file " + (clientDir / name).string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) throw std::runtime_error("the style file " + (clientDir / name).string() + " is empty");
    css += text;
    // Keeps a file without a final line break from running into the next one's first line.
    if (css.back() != '\n') css += '\n';
  }
  return css;
}

}  // namespace mv::widgets
