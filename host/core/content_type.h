#pragma once
#include <string_view>

namespace mv::host {

// The content type the private scheme answers for a path, by its extension.
std::string_view contentTypeFor(std::string_view path);

}  // namespace mv::host
