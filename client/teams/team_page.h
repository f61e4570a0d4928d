#pragma once
// TeamPage: the user's own team — header with the note and the team's buttons, the roster
// with what the user's role may do to each member, and the applications.
#include <string>

#include "core/team_records.h"
#include "platform/function.h"
#include "platform/json.h"
#include "teams/team_common.h"
#include "ui/component.h"

namespace mv::teams {

struct TeamPageProps {
  MyTeamState state;  // with a team
  std::string playerId;
  bool busy = false;
  RunAction run;
  mv::Function<void()> onRefresh;
  mv::Function<void(const Json& player)> onView;
  bool operator==(const TeamPageProps& o) const {
    return state == o.state && playerId == o.playerId && busy == o.busy;
  }
};

class TeamPage : public ui::Widget<TeamPageProps> {
 public:
  ui::Node render() override;

 private:
  ui::Node header();
  ui::Node noteLine();
  ui::Node rosterLine(const TeamMember& member);
  ui::Node applicationBlock(const TeamApplication& application);
  const Team& team() const;
  void act(Call call, std::string successText);

  bool editingNote_ = false;
  std::string noteDraft_;
  bool showApplications_ = false;
  bool confirmDisband_ = false;
};

}  // namespace mv::teams
