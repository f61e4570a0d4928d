#pragma once
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

// The operations the page may call, and the checks every call passes before it runs.
namespace mv::host {

enum class Operation {
  OpenerOpen,
  UpdaterCheck,
  UpdaterDownloadAndInstall,
  ProcessRelaunch,
  WindowUnminimize,
  WindowSetFocus,
  WindowRequestUserAttention,
  SessionGet,
  SessionSet,
  SessionRemove,
};

std::optional<Operation> operationNamed(std::string_view name);
std::string_view nameOf(Operation op);

struct AdmittedCall {
  Operation op;
  nlohmann::json args;  // always an object
};

// Admits a message {"op": name, "args": {...}} from the page, or throws mv::host::Error with
// the reason. Unknown operations, malformed messages and bad arguments are all refused here.
AdmittedCall admitCall(const nlohmann::json& message);
AdmittedCall admitCall(std::string_view messageText);

constexpr std::size_t kMaxTokenLength = 8192;

}  // namespace mv::host
