#pragma once
// The client's style sheet, put together by the build (client/page_parts.cpp) into the web
// page's style sheet file, which the page loads before the client starts. Its rules live in one
// .css file per area beside the area's screens, scoped under the outermost element's class
// "mv"; colours and fonts are the palette's custom properties (core/palette.h).
#include <filesystem>
#include <string>

namespace mv::widgets {

// The area style files, relative to client/, in the order the sheet takes them: the base
// widgets first, so an area's rule wins over a base rule of the same weight.
inline constexpr const char* styleFiles[] = {
    "widgets/widgets.css", "app/app.css",   "players/players.css",
    "moderation/moderation.css", "play/play.css", "teams/teams.css",
};

// ":root { --mv-bg: #0D1014; … }": the palette as custom properties.
std::string paletteProperties();

// The whole sheet: the palette's properties, then each area's file. Throws std::runtime_error
// naming a file that cannot be read.
std::string bundledStylesheet(const std::filesystem::path& clientDir);

}  // namespace mv::widgets
