/*
 * Draws a card for the current update phase and installs a found update without being asked.
 * maybeInstall() runs on mount and on new props and starts the install once; progress and failure
 * arrive later in progress_ and installError_, which render() turns into the bar or the error with
 * its button. The check itself is not run here: the buttons for a failed check or a refusal call
 * onRetry, while the one after a failed install calls install().
 */
#include "app/update_gate.h"

#include <cmath>

#include "app/gate_card.h"
#include "core/text.h"
#include "marvolt/identity.h"

namespace mv::app {

using namespace ui;
using namespace widgets;

void UpdateGate::maybeInstall() {
  // started_ blocks a second install when the props change while one is running or has failed.
  if (started_ || props().check.phase != UpdatePhase::Found || !props().check.update) return;
  started_ = true;
  install();
}

void UpdateGate::install() {
  // Clearing both matters on a second try: the old error would hide the bar, and the old fraction
  // would show until a new event came.
  installError_.reset();
  progress_.reset();
  life().await(
      installUpdate(platform(), *props().check.update,
                    life().guard([this](std::optional<double> fraction) {
                      progress_ = fraction;
                      update();
                    })),
      [](Unit) {},
      [this](std::string message) {
        installError_ = message.empty() ? localize("The update could not be installed") : message;
        update();
      });
  // On a second try this takes the old error off the screen without waiting for the first progress
  // event.
  update();
}

Node UpdateGate::render() {
  const UpdateCheck& c = props().check;
  auto retry = props().onRetry;
  auto onRetry = [retry] {
    if (retry) retry();
  };
  bool failed = c.phase == UpdatePhase::Failed || c.phase == UpdatePhase::Rejected ||
                (c.phase == UpdatePhase::Found && installError_);
  // Found and Rejected both leave updating as the only way on. Failed keeps the "Checking for
  // updates" heading, since it is not known whether an update exists.
  bool required = c.phase == UpdatePhase::Found || c.phase == UpdatePhase::Rejected;
  std::string heading = localize(required ? "Update required" : "Checking for updates");
  const char* dot = failed ? palette::danger : palette::accent;

  switch (c.phase) {
    case UpdatePhase::Failed:
      return gateCard(dot, !failed, heading,
                      p(localize("Cannot reach the update service, so there is no way to tell whether this copy is "
                                 "current. It will keep trying."))
                          .cls("mv-app-gate-text"),
                      p(c.error).cls("mv-app-gate-error").role("alert"),
                      div().cls("mv-app-gate-actions")(
                          Button({.label = localize("Try again"), .kind = ButtonKind::Primary, .onClick = onRetry})));
    case UpdatePhase::Rejected: {
      std::string text = c.minimum ? localize("The server is serving version {minimum} and will not accept version "
                                              "{current}. There is nothing to do here but update.",
                                              {{"minimum", *c.minimum}, {"current", identity::kVersion}})
                                   : localize("The server will not accept this version. There is nothing to do here "
                                              "but update.");
      return gateCard(dot, !failed, heading, p(std::move(text)).cls("mv-app-gate-text"),
                      div().cls("mv-app-gate-actions")(Button(
                          {.label = localize("Check for update"), .kind = ButtonKind::Primary, .onClick = onRetry})));
    }
    case UpdatePhase::Found: {
      std::string version = c.update ? c.update->version : "";
      Node intro = p(localize("Version {version} has to be installed before you can play. The app restarts itself "
                              "when it is done.",
                              {{"version", version}}))
                       .cls("mv-app-gate-text");
      // Tested before the progress, since a failed install may have left a fraction behind.
      if (installError_) {
        return gateCard(dot, false, heading, std::move(intro), p(*installError_).cls("mv-app-gate-error").role("alert"),
                        div().cls("mv-app-gate-actions")(Button({.label = localize("Try again"),
                                                             .kind = ButtonKind::Primary,
                                                             .onClick = [this] { install(); }})));
      }
      // A fraction of 0.25 gives 25. With no fraction the bar is drawn at full width with the
      // unsized class, and the text leaves the percentage out.
      int pct = progress_ ? static_cast<int>(std::lround(*progress_ * 100)) : 100;
      std::string line = progress_ ? localize("Downloading {version} — {pct}%", {{"version", version}, {"pct", pct}})
                                   : localize("Downloading {version}…", {{"version", version}});
      Node bar = div().cls("mv-app-progress").role("progressbar").label(localize("Download progress"));
      // With no fraction there is no aria-valuenow, so the full-width bar is not announced as 100
      // percent.
      if (progress_) {
        Node known = std::move(bar).attr("aria-valuenow", std::to_string(pct));
        bar = std::move(known);
      }
      return gateCard(dot, true, heading, std::move(intro),
                      std::move(bar)(div()
                                         .cls(progress_ ? "mv-app-progress-fill" : "mv-app-progress-fill mv-app-unsized")
                                         .style("width", std::to_string(pct) + "%")),
                      div(std::move(line)).cls("mv-app-progress-text"));
    }
    // Checking lands here, and Clear would too.
    default:
      return gateCard(dot, true, heading, p(localize("Making sure this copy is current.")).cls("mv-app-gate-muted"));
  }
}

}  // namespace mv::app
