#pragma once
// The dialog over everything when the service has formed a match: the countdown ring, one bar
// per player, Accept and Decline. It hands the match to the room on "PARTY_UP" and reports a
// decline; the root closes it on "match.cancelled".
#include <cstdint>
#include <optional>

#include "core/play_records.h"
#include "core/records.h"
#include "ui/component.h"

namespace mv::play {

// The ring is laid out for this window; longer waits show a full ring.
inline constexpr int64_t kAcceptWindowMs = 20000;

struct AcceptDialogProps {
  MatchRecord match;
  bool operator==(const AcceptDialogProps&) const = default;
};

class AcceptDialog : public ui::Widget<AcceptDialogProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void onEvent(const MatchEvent& event);
  // The fixed deadline once the dialog is open, else the match's (or the window from now).
  int64_t deadline() const;
  void accept();
  void decline();
  int64_t remaining() const;

  std::optional<int64_t> deadline_;
  int64_t progress_ = 0;
  bool mine_ = false;
  bool settled_ = false;
};

}  // namespace mv::play
