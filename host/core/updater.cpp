/*
 * Finds a newer release, downloads its package, verifies it and installs it over the configured
 * executable. check() reads the manifest and files the offer under a random id;
 * downloadAndInstall() takes that id, hashes the package while collecting it in memory, and
 * installs it only after the signature checks. Both load through fetch(), which registers its
 * watch so that cancel() can end the transfer from another thread. mutex_ guards the offers, the
 * flags and the set of running transfers, and is not held while the transport runs.
 */
#include "updater.h"

#include "crypto.h"
#include "error.h"
#include "install_plan.h"
#include "minisign.h"

namespace mv::host {

nlohmann::json UpdateOffer::toJson() const {
  // Missing notes or date become null, so the four keys are present in either case.
  return {{"version", version},
          {"body", notes ? nlohmann::json(*notes) : nlohmann::json(nullptr)},
          {"date", date ? nlohmann::json(*date) : nlohmann::json(nullptr)},
          {"rid", rid}};
}

Updater::Updater(UpdaterSettings settings, Transport& transport)
    : settings_(std::move(settings)), transport_(transport) {
  auto current = parseSemVer(settings_.currentVersion);
  if (!current) throw Error("the running version is not a semantic version");
  current_ = *current;
  parseMinisignPublicKey(settings_.publicKey);  // fail at start, not at the first update
  checkUpdateUrl(settings_.manifestUrl, settings_.allowLoopbackHttp);
  if (!settings_.executable.empty()) rollback_ = takeRollbackNote(planInstall(settings_.executable));
}

std::optional<std::string> Updater::installedVersion() {
  std::lock_guard lock(mutex_);
  return installed_;
}

void Updater::fetch(const std::string& url, const std::function<void(std::optional<std::uint64_t>)>& onStart,
                    const std::function<void(std::string_view)>& onChunk) {
  // A transfer that announces no size gets the time the largest manifest takes at the floor
  // rate; the release host announces its packages' sizes.
  TransferLimits limits = settings_.limits;
  // With the defaults, 1 MiB at 4096 bytes/s takes 256 s, and 30 s of grace make 286 s. A package
  // without an announced size gets no more than that either.
  limits.unannouncedBytes = settings_.maxManifestBytes;
  TransferWatch watch(limits);
  {
    std::lock_guard lock(mutex_);
    // Testing the flag and registering the watch under one lock leaves no gap: cancel() either
    // finds this watch in the set or has set the flag before it is read here.
    if (cancelled_) throw Error("the updater is shutting down");
    transfers_.insert(&watch);
  }
  // The set holds a pointer to a local watch, so it must be removed on every exit, exceptions
  // included. Declared after the watch, this guard is destroyed first, and cancel() cannot reach a
  // dead one.
  struct Forget {
    Updater* u;
    TransferWatch* w;
    ~Forget() {
      std::lock_guard lock(u->mutex_);
      u->transfers_.erase(w);
    }
  } forget{this, &watch};
  transport_.fetch(url, watch, onStart, onChunk);
}

void Updater::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  for (auto* w : transfers_) w->cancel();
}

std::string Updater::fetchAll(const std::string& url, std::uint64_t limit) {
  std::string body;
  fetch(
      url,
      [&](std::optional<std::uint64_t> length) {
        // An oversized announced length fails before any of the body is kept. The count per chunk
        // is still needed, because a compressed or chunked answer announces none.
        if (length && *length > limit) throw Error("release manifest is too large");
      },
      [&](std::string_view chunk) {
        if (body.size() + chunk.size() > limit) throw Error("release manifest is too large");
        body.append(chunk);
      });
  return body;
}

std::optional<UpdateOffer> Updater::check() {
  auto manifest = parseReleaseManifest(fetchAll(settings_.manifestUrl, settings_.maxManifestBytes));
  // Tested before the platform lookup, so a release that is not newer raises no error for lacking
  // a package.
  if (compareSemVer(manifest.semver, current_) <= 0) return std::nullopt;
  auto it = manifest.platforms.find(settings_.target);
  if (it == manifest.platforms.end())
    throw Error("release " + manifest.version + " has no package for " + settings_.target);
  checkUpdateUrl(it->second.url, settings_.allowLoopbackHttp);
  UpdateOffer offer{manifest.version, manifest.notes, manifest.pubDate, randomHex(16)};
  // Locked only now: fetch() takes the same non-recursive mutex, so holding it across the manifest
  // download would deadlock.
  std::lock_guard lock(mutex_);
  pending_[offer.rid] = {manifest.version, it->second};
  return offer;
}

void Updater::downloadAndInstall(const std::string& rid, const ProgressSink& progress) {
  Pending pending;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(rid);
    if (it == pending_.end()) throw Error("no checked update with this id; check for updates again");
    if (installing_) throw Error("an update is already being installed");
    // The first attempt at a release that did not start here reports that; a deliberate
    // second one goes ahead.
    if (rollback_ && !rollbackReported_ && rollback_->failedVersion == it->second.version) {
      rollbackReported_ = true;
      throw Error("version " + rollback_->failedVersion + " did not start on this computer (exit status " +
                  std::to_string(rollback_->exitStatus) + "), so version " + settings_.currentVersion +
                  " was put back; try again to install it once more");
    }
    installing_ = true;
    // A copy, while the entry stays in the map until the install succeeds, so a failed attempt can
    // be repeated with the same id.
    pending = it->second;
  }
  // Clears the flag on success and on any throw below. The lock taken at the end of the method is
  // declared later and so released first; otherwise this destructor would block on it.
  struct Done {
    Updater* u;
    ~Done() {
      std::lock_guard lock(u->mutex_);
      u->installing_ = false;
    }
  } done{this};

  // A release is never older than what runs, even if a manifest changed in between.
  auto offered = parseSemVer(pending.version);
  if (!offered || compareSemVer(*offered, current_) <= 0)
    throw Error("refusing to install version " + pending.version + ": it is not newer than " +
                settings_.currentVersion);
  // Both are parsed before the download, so whatever these calls reject costs no transfer.
  auto key = parseMinisignPublicKey(settings_.publicKey);
  auto signature = parseMinisignSignature(pending.package.signature);

  Blake2bHasher hasher;
  std::string package;
  std::optional<std::uint64_t> announced;
  const std::uint64_t limit = settings_.maxPackageBytes;
  fetch(
      pending.package.url,
      [&](std::optional<std::uint64_t> length) {
        if (length && *length > limit)
          throw Error("update package is larger than the allowed " + std::to_string(limit) + " bytes");
        announced = length;
        nlohmann::json e = {{"event", "Started"}};
        if (length) e["contentLength"] = *length;
        progress(e);
      },
      [&](std::string_view chunk) {
        std::uint64_t total = package.size() + chunk.size();
        if (total > limit)
          throw Error("update package is larger than the allowed " + std::to_string(limit) + " bytes");
        // With 1000 bytes announced, a chunk that brings the total to 1001 fails here before it is
        // hashed or kept; a body that stops at 999 fails after the fetch.
        if (announced && total > *announced)
          throw Error("update package is larger than its announced length");
        hasher.update(chunk);
        package.append(chunk);
        progress({{"event", "Progress"}, {"chunkLength", chunk.size()}});
      });
  if (announced && package.size() != *announced)
    throw Error("update package ended before its announced length");

  verifyMinisign(key, signature, hasher.finish());
  auto fields = trustedCommentFields(signature.trustedComment);
  std::string expectedFile = fileNameOf(pending.package.url);
  // A valid signature alone would also fit an older package signed with the same key, so the
  // trusted comment must name the offered version and file.
  if (fields["version"] != pending.version)
    throw Error("update signature is for another version than " + pending.version);
  if (fields["file"] != expectedFile)
    throw Error("update signature is for another file than " + expectedFile);

  // Sent once the package is verified but not yet installed, so an error can still follow this
  // event.
  progress({{"event", "Finished"}});
  installExecutable(planInstall(settings_.executable), package);
  std::lock_guard lock(mutex_);
  pending_.erase(rid);
  // current_ keeps the running version, so until a restart check() can offer this same release
  // again.
  installed_ = pending.version;
}

}  // namespace mv::host
