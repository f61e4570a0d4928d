#pragma once
// The audit log: the latest moderation events, read-only, as the service records them.
#include <optional>
#include <vector>

#include "core/moderation_records.h"
#include "moderation/console_panel.h"

namespace mv::moderation {

struct AuditLogPanelProps {
  Notify notify;
};

inline constexpr int kAuditLimit = 200;

class AuditLogPanel : public ConsolePanel<AuditLogPanelProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void reload();
  std::optional<std::vector<AuditEntry>> list_;
};

}  // namespace mv::moderation
