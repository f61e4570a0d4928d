/*
 * Looks up whether the user holds a report on the player, then draws the button and, while open,
 * the dialog that sends, updates or withdraws it. load fills report_ and sets known_, without
 * which render draws an empty slot. send and withdraw both go through change, which runs the call
 * in action_ and writes report_ only on success. The lookup and the changes share the scope
 * subject_, so a switch to another player ends them together.
 */
#include "players/report_button.h"

#include "core/player_records.h"
#include "core/strings.h"
#include "core/text.h"
#include "net/api_error.h"
#include "players/name_rules.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::players {

using namespace ui;
using namespace widgets;

session::Action ReportButton::newAction() {
  // The root context is looked up when a toast is due, not here, because the initializer of
  // action_ calls this while the widget is still being constructed.
  return session::Action([this] { update(); },
                         [this](std::string text) { find<session::RootContext>()->actions->notify(std::move(text)); });
}

void ReportButton::onMount() { load(); }

void ReportButton::onProps(const ReportButtonProps& previous) {
  // A redraw with the same player must keep the open dialog and its draft.
  if (previous.playerId == props().playerId) return;
  // Ended before the fields are reset, so that an answer about the previous player cannot fill
  // them again.
  subject_.end();
  known_ = false;
  report_.reset();
  open_ = false;
  // A dropped call never lowers its action's running count, so keeping the old action would leave
  // busy() true and the buttons disabled.
  action_ = newAction();  // the dropped call's action ends with it
  draft_.clear();
  load();
}

void ReportButton::load() {
  auto* ctx = find<session::RootContext>();
  // Without services nothing is asked, known_ stays false and the slot stays empty.
  if (!ctx || !ctx->services) return;
  auto held = [this](std::optional<std::string> reason) {
    report_ = std::move(reason);
    known_ = true;
    update();
  };
  subject_.await(
      ctx->services->api.myReportOf(props().playerId), [held](Json answer) { held(heldReportReason(answer)); },
      [held](ApiError) { held(std::nullopt); });  // a failure counts as none held
}

// Closing does not stop a running call: its success still updates report_ and shows the toast.
void ReportButton::close() {
  open_ = false;
  update();
}

void ReportButton::send() {
  const std::string reason = trim(draft_);
  // Measures the trimmed text, the same text that is sent, so spaces cannot make up the minimum.
  if (unitLength(reason) >= kReportMin) change(reason);
}

void ReportButton::withdraw() { change(std::nullopt); }

// Sends the reason given, or withdraws the report without one.
void ReportButton::change(std::optional<std::string> reason) {
  auto* ctx = find<session::RootContext>();
  const std::string id = props().playerId;
  // A second click while a call runs is ignored, so a send and a withdrawal cannot overlap. After
  // a failure done is not called, which leaves report_, the draft and the dialog as they were.
  action_.runIfIdle(
      subject_,
      [ctx, id, reason] {
        return reason ? ctx->services->api.reportPlayer(id, *reason) : ctx->services->api.withdrawPlayerReport(id);
      },
      {.failure = reason ? "Could not send that report" : "Could not withdraw that report",
       .done = [this, ctx, reason](Json stored) {
         report_ = reason ? std::optional(storedReportReason(stored, *reason)) : std::nullopt;
         // Needs no update() here: Action redraws right after done returns.
         open_ = false;
         ctx->actions->notify(reason ? localize("Reported. A Game Master will look.") : localize("Report withdrawn"));
       }});
}

Node ReportButton::dialog() {
  const bool held = report_.has_value();
  // Counted as send() counts it, so the counter and the disabled state match what would be sent,
  // while draft_ keeps the spaces as typed.
  const size_t length = unitLength(trim(draft_));
  const std::string title = held ? localize("Your report") : localize("Report this player");
  return Overlay(
      {.layer = layer::dialog, .onClose = [this] { close(); }, .label = title, .width = 460},
      Panel({.padding = 16},
            div().cls("mv-players-report-head")(Eyebrow(title), Spacer(),
                                        Button({.icon = Symbol::X,
                                                .kind = ButtonKind::Quiet,
                                                .size = ButtonSize::Sm,
                                                .tooltip = localize("Close"),
                                                .onClick = [this] { close(); }})),
            p(localize("Say what happened. This goes to a Game Master to read; it does nothing on its own."))
                .cls("mv-players-report-text"),
            TextArea()
                .cls("mv-players-report-area")
                .attr("rows", "3")
                .attr("maxlength", std::to_string(kReportMax))
                .value(draft_)
                .autofocus()
                .label(localize("What happened"))
                .onInput([this](const std::string& v) {
                  // Cut here as well as by maxlength, since a longer value can still arrive: 520
                  // letters become 500, and the redraw puts the cut text back in the area.
                  draft_ = cutToUnits(v, kReportMax);
                  update();
                }),
            div().cls("mv-players-report-actions")(
                Button({.label = held ? localize("Update report") : localize("Send report"),
                        .kind = ButtonKind::Primary,
                        .size = ButtonSize::Sm,
                        .disabled = length < kReportMin || action_.busy(),
                        .onClick = [this] { send(); }}),
                Button({.label = localize("Cancel"), .size = ButtonSize::Sm, .disabled = action_.busy(), .onClick = [this] {
                          close();
                        }}),
                Spacer(),
                held ? std::optional<Node>(Button({.label = localize("Withdraw"),
                                                   .kind = ButtonKind::Danger,
                                                   .size = ButtonSize::Sm,
                                                   .disabled = action_.busy(),
                                                   .onClick = [this] { withdraw(); }}))
                     : std::nullopt,
                span(std::to_string(length) + "/" + std::to_string(kReportMax)).cls("mv-players-report-count"))));
}

Node ReportButton::render() {
  if (!known_) return span().cls("mv-players-report-slot");
  const bool held = report_.has_value();
  Node button = Button({.label = held ? localize("Reported") : localize("Report"),
                        .icon = Symbol::TriangleAlert,
                        .size = ButtonSize::Sm,
                        .onClick =
                            [this] {
                              // Each opening starts from the held reason, so text left behind by
                              // an earlier close is dropped.
                              draft_ = report_.value_or("");
                              open_ = true;
                              update();
                            }});
  if (held) button = std::move(button).cls("mv-players-report-held");
  return span().cls("mv-players-report-slot")(std::move(button), open_ ? std::optional<Node>(dialog()) : std::nullopt);
}

}  // namespace mv::players
