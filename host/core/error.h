#pragma once
#include <stdexcept>
#include <string>

namespace mv::host {

// Every refusal in the host carries a message fit to show the user as-is.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace mv::host
