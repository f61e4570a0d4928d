#pragma once
// The one error of service access: the HTTP status (0 when no answer came or the failure is
// the client's own), an upper-snake-case code and a message for people.
#include <exception>
#include <optional>
#include <string>

#include "core/text.h"

namespace mv {

struct ApiError : std::exception {
  static constexpr const char* name = "ApiError";

  int status = 0;
  std::string code;
  std::string message;
  // Values for the placeholders of the code's own text, when a failure carries any.
  TextParams params;

  ApiError() = default;
  // An empty message falls back to the code, then to "Request failed (status)".
  ApiError(int status, std::string code, std::string message);

  const char* what() const noexcept override { return message.c_str(); }
  bool operator==(const ApiError& o) const {
    return status == o.status && code == o.code && message == o.message;
  }
};

FailureInfo failureInfo(const ApiError& error);

// The line shown for a failed call; see errorText in core/text.h.
std::string errorText(const ApiError& error, std::string_view fallback = kDefaultFailureText);
// Any failure: an ApiError, another exception (its message), or none at all.
std::string errorText(const std::exception_ptr& failure, std::string_view fallback = kDefaultFailureText);

}  // namespace mv
