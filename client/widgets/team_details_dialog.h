#pragma once
// TeamDetailsDialog: any team's roster and note, with an "Apply to this team" button for a
// player who is not in it. Opened from the team directory and from a player profile:
//
//   comp<widgets::TeamDetailsDialog>({.teamId = id, .playerId = me.id, .onClose = close})
#include <optional>
#include <string>

#include "core/team_records.h"
#include "platform/function.h"
#include "ui/component.h"

namespace mv::widgets {

struct TeamDetailsDialogProps {
  std::string teamId;
  std::string playerId;  // the signed-in player
  // The team of the user's own pending application (to any team), or none.
  std::optional<std::string> pendingApplication;
  bool busy = false;
  // Opens a member's profile; none: members are not clickable.
  mv::Function<void(const TeamMember& member)> onView;
  mv::Function<void()> onClose;
  // Receives the loaded team; none: the apply button only closes the dialog.
  mv::Function<void(const Team& team)> onApply;

  bool operator==(const TeamDetailsDialogProps& o) const {
    return teamId == o.teamId && playerId == o.playerId && pendingApplication == o.pendingApplication &&
           busy == o.busy && bool(onView) == bool(o.onView) && bool(onApply) == bool(o.onApply);
  }
};

class TeamDetailsDialog : public ui::Widget<TeamDetailsDialogProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  std::optional<Team> team_;
  std::optional<std::string> error_;
};

}  // namespace mv::widgets
