/*
 * Ties the first start of a new release to its rollback: a failed start leaves a small JSON note,
 * which a later call consumes to learn what failed.
 */
#include "relaunch.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace mv::host {

bool startInstalled(const InstallPlan& plan, const std::vector<std::string>& argv, const std::string& version,
                    std::chrono::milliseconds within) {
  auto started = startAndWatch(plan.target, argv, within);
  if (!started.failed()) return false;
  rollBack(plan);
  std::ofstream note(plan.note, std::ios::trunc);
  // failed() is true only when exitStatus is set, so the dereference holds. Version 0.1.15 exiting
  // with 3 leaves {"exitStatus":3,"failedVersion":"0.1.15"}.
  note << nlohmann::json{{"failedVersion", version}, {"exitStatus", *started.exitStatus}}.dump() << "\n";
  return true;
}

std::optional<RollbackNote> takeRollbackNote(const InstallPlan& plan) {
  std::ifstream in(plan.note);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // Closed first because Windows does not delete a file still open this way. Removal precedes
  // parsing, so a malformed note is discarded too.
  in.close();
  std::error_code ec;
  std::filesystem::remove(plan.note, ec);
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto version = j.find("failedVersion");
  auto status = j.find("exitStatus");
  if (version == j.end() || !version->is_string() || status == j.end() || !status->is_number_integer())
    return std::nullopt;
  return RollbackNote{version->get<std::string>(), status->get<int>()};
}

}  // namespace mv::host
