/*
 * Draws a full-window alert with the failure's message and two ways out. "Try again" hands control
 * back to the owner through onRetry, while "Reload" goes to the platform and starts the whole page
 * over. Fonts apart, the styles are written out in place, so the screen does not lean on the
 * client's style sheet.
 */
#include "app/error_screen.h"

#include "core/palette.h"

namespace mv::app {

using namespace ui;

Node ErrorScreen::render() {
  // Copied out so that the click handler holds its own callback and need not reach through this
  // widget, which a retry may replace.
  auto onRetry = props().onRetry;
  // The message keeps its line breaks, and long lines scroll sideways inside their box.
  return div()
      .role("alert")
      .css("width:100%;height:100%;display:flex;justify-content:center;background:#0D1014;color:#E4E7EB;padding:32px")
      .style("font-family", fonts::body)(
          div().css("width:100%;max-width:560px;display:flex;flex-direction:column;gap:14px;justify-content:center")(
              div("Something broke")
                  .style("font-family", fonts::mono)
                  .css("font-size:10.5px;letter-spacing:0.16em;text-transform:uppercase;color:#E05A4E"),
              h1("The app hit an error")
                  .style("font-family", fonts::display)
                  .css("margin:0;font-weight:700;font-size:26px;text-transform:uppercase"),
              el("pre")(props().message)
                  .style("font-family", fonts::mono)
                  .css("margin:0;font-size:12.5px;line-height:1.5;background:#151A21;border:1px solid #29323D;"
                       "border-left:3px solid #E05A4E;border-radius:5px;padding:14px 16px;overflow-x:auto;"
                       "color:#C9D3DC;white-space:pre"),
              div().css("display:flex;gap:8px")(
                  button("Try again")
                      .css("background:#2FC8BF;color:#07110F;border:1px solid #2FC8BF;border-radius:4px;"
                           "padding:9px 14px;font-weight:600")
                      .onClick([onRetry] {
                        // Without a callback the button does nothing; "Reload" still works.
                        if (onRetry) onRetry();
                      }),
                  button("Reload")
                      .css("background:#1C232C;color:#E4E7EB;border:1px solid #343E4B;border-radius:4px;"
                           "padding:9px 14px;font-weight:600")
                      .onClick([this] { platform().page.reload(); })),
              p("The full stack trace is in the developer console.").css("margin:0;font-size:12px;color:#4E5966")));
}

}  // namespace mv::app
