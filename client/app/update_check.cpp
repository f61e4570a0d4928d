/*
 * Asks the host for an update, installs one, and keeps the state the gate is drawn from.
 * UpdateChecker::start() leads to run(), whose answer goes through set(), the one place where
 * state_ changes and the owner is told. Failures retry on attempt_, while a clear result starts
 * the period on recheck_; entering another phase ends that period.
 */
#include "app/update_check.h"

#include <algorithm>
#include <memory>

#include "core/json_read.h"
#include "core/text.h"
#include "net/url.h"

namespace mv::app {

Future<std::optional<UpdateHandle>, std::string> checkForUpdate(const Platform& platform) {
  using Result = std::optional<UpdateHandle>;
  // Without a bridge there is no updater to ask: this resolves to none, which run() turns into
  // Clear.
  if (!platform.bridge) return Future<Result, std::string>::resolved(std::nullopt);
  return platform.bridge->invoke("updater.check", Json::object()).map([](Json answer) -> Result {
    if (!answer.is_object()) return std::nullopt;
    const Json& version = json::field(answer, "version");
    if (!version.is_string()) return std::nullopt;
    UpdateHandle h;
    h.version = version.get<std::string>();
    if (const Json& b = json::field(answer, "body"); b.is_string()) h.notes = b.get<std::string>();
    if (const Json& d = json::field(answer, "date"); d.is_string()) h.date = d.get<std::string>();
    // Kept as raw JSON and handed back unchanged by installUpdate().
    h.rid = json::field(answer, "rid");
    return h;
  });
}

Future<Unit, std::string> installUpdate(const Platform& platform, const UpdateHandle& update,
                                        mv::Function<void(std::optional<double>)> progress) {
  if (!platform.bridge) return Future<Unit, std::string>::rejected("The updater is not available");
  HostBridge& bridge = *platform.bridge;
  struct Counts {
    double total = 0, received = 0;
  };
  auto counts = std::make_shared<Counts>();
  // Listens before the install is invoked, so that early events are not missed. The counts and the
  // unsubscriber are shared because the callbacks outlive this call; each install counts from
  // zero.
  auto unlisten = std::make_shared<Unsubscribe>(bridge.listen("updater.progress", [counts, progress](const Json& e) {
    const Json& kind = json::field(e, "event");
    if (!kind.is_string() || !progress) return;
    auto number = [&](const char* key) {
      const Json& v = json::field(e, key);
      return v.is_number() ? std::max(0.0, v.get<double>()) : 0.0;
    };
    if (kind == "Started") {
      counts->total = number("contentLength");
      // Without a usable size the fraction stays none until Finished reports 1.
      progress(counts->total > 0 ? std::optional<double>(0) : std::nullopt);
    } else if (kind == "Progress") {
      counts->received += number("chunkLength");
      // With a total of 1000, a chunk of 250 gives 0.25; a further 5000 would make 5.25 and is
      // capped to 1.
      progress(counts->total > 0 ? std::optional<double>(std::min(1.0, counts->received / counts->total)) : std::nullopt);
    } else if (kind == "Finished") {
      progress(1.0);
    }
  }));
  Promise<Unit, std::string> done;
  bridge.invoke("updater.downloadAndInstall", Json{{"rid", update.rid}})
      .then(
          [&bridge, done, unlisten](Json) {
            (*unlisten)();
            // The future settles only after the relaunch call answers, so a failed relaunch is
            // reported like a failed install.
            bridge.invoke("process.relaunch", Json::object())
                .then([done](Json) { done.resolve({}); }, [done](std::string e) { done.reject(std::move(e)); });
          },
          [done, unlisten](std::string e) {
            (*unlisten)();
            done.reject(std::move(e));
          });
  return done.future();
}

UpdateChecker::UpdateChecker(Platform platform, mv::Function<void()> changed)
    : platform_(platform), changed_(std::move(changed)), attempt_(&platform.timers), recheck_(&platform.timers) {}

void UpdateChecker::set(UpdateCheck next) {
  // An equal state ends here: a retry that fails with the same text does not notify again.
  if (next == state_) return;
  bool wasClear = state_.phase == UpdatePhase::Clear;
  state_ = std::move(next);
  if (state_.phase == UpdatePhase::Clear && !wasClear) scheduleRecheck();
  if (state_.phase != UpdatePhase::Clear) recheck_.end();
  if (changed_) changed_();
}

void UpdateChecker::start() {
  attempt_.end();
  failures_ = 0;
  set({.phase = UpdatePhase::Checking});
  run();
}

void UpdateChecker::run() {
  attempt_.await(
      checkForUpdate(platform_),
      [this](std::optional<UpdateHandle> found) {
        if (found) set({.phase = UpdatePhase::Found, .update = std::move(found)});
        else set({.phase = UpdatePhase::Clear});
      },
      [this](std::string message) {
        ++failures_;
        set({.phase = UpdatePhase::Failed,
             .error = message.empty() ? localize("Could not reach the update service") : message});
        // Failures 1 to 4 wait 2000, 4000, 8000 and 16000 ms; the fifth gives 32000, cut to 30000.
        // The shift stops at 5, so a long run of failures cannot overflow it.
        int64_t wait = std::min<int64_t>(kMaxRetryMs, kFirstRetryMs << std::min(failures_ - 1, 5));
        attempt_.after(wait, [this] { run(); });
      });
}

void UpdateChecker::scheduleRecheck() {
  recheck_.end();
  recheck_.every(kRecheckMs, [this] {
    recheck_.await(
        checkForUpdate(platform_),
        [this](std::optional<UpdateHandle> found) {
          if (found && state_.phase == UpdatePhase::Clear) set({.phase = UpdatePhase::Found, .update = std::move(found)});
        },
        [](std::string) {});  // failures of the re-check are silent
  });
}

void UpdateChecker::tooOld(const std::optional<std::string>& minimum) {
  if (!platform_.desktop() && minimum) {
    // The page's files are stale: load them anew, once per minimum version.
    std::string href = platform_.page.href();
    // An address without v differs too, so the first refusal reloads. Afterwards v equals the
    // minimum, and a repeated refusal goes on to Rejected instead of reloading again and again.
    if (queryParam(href, "v") != *minimum) {
      platform_.page.replacePage(withQueryParam(href, "v", *minimum));
      return;
    }
  }
  // The gate installs a found update by itself, and replacing the state would lose its handle.
  if (state_.phase == UpdatePhase::Found) return;
  attempt_.end();
  set({.phase = UpdatePhase::Rejected, .minimum = minimum});
}

void UpdateChecker::stop() {
  attempt_.end();
  recheck_.end();
}

}  // namespace mv::app
