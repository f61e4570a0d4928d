#pragma once
// Covers everything while the update check is not clear: checking, a failed check with its
// retry, a refused version, or a found update that it installs by itself with its progress.
#include <optional>
#include <string>

#include "app/update_check.h"
#include "platform/function.h"
#include "ui/component.h"

namespace mv::app {

struct UpdateGateProps {
  UpdateCheck check;
  mv::Function<void()> onRetry;
  bool operator==(const UpdateGateProps& o) const { return check == o.check; }
};

class UpdateGate : public ui::Widget<UpdateGateProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override { maybeInstall(); }
  void onProps(const UpdateGateProps&) override { maybeInstall(); }

 private:
  void maybeInstall();
  void install();
  bool started_ = false;  // once per gate on screen, except by "Try again"
  std::optional<double> progress_;
  std::optional<std::string> installError_;
};

}  // namespace mv::app
