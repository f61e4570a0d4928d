#pragma once
// UTF-8 <-> UTF-16 and Windows command lines, for the Windows-only parts of the host.
#ifdef _WIN32
#include <string>
#include <string_view>
#include <vector>

namespace mv::host {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// One argument quoted so that the C runtime's parser (CommandLineToArgvW) gives it back as is.
std::wstring quoteArgument(std::wstring_view arg);
std::wstring commandLineOf(const std::vector<std::string>& argv);

}  // namespace mv::host
#endif
