/*
 * Builds ApiError and turns failures into a line for people. The overloads reduce a failure to an
 * optional FailureInfo, which the errorText of core/text.h puts into words. An exception_ptr is
 * rethrown to learn its type.
 */
#include "net/api_error.h"

namespace mv {

ApiError::ApiError(int status, std::string code, std::string message)
    : status(status), code(std::move(code)), message(std::move(message)) {
  // The this-> matters: the parameters hide the members and have been moved from.
  if (this->message.empty())
    this->message = !this->code.empty() ? this->code : localize("Request failed ({status})", {{"status", status}});
}

FailureInfo failureInfo(const ApiError& error) { return FailureInfo{error.code, error.message, error.params}; }

std::string errorText(const ApiError& error, std::string_view fallback) {
  return errorText(std::optional(failureInfo(error)), fallback);
}

std::string errorText(const std::exception_ptr& failure, std::string_view fallback) {
  if (!failure) return errorText(std::optional<FailureInfo>(), fallback);
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& e) {
    return errorText(e, fallback);
  } catch (const std::exception& e) {
    return errorText(FailureInfo{std::nullopt, e.what(), {}}, fallback);
  } catch (...) {
  }
  return errorText(std::optional<FailureInfo>(), fallback);
}

}  // namespace mv
