#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "relaunch.h"
#include "release_manifest.h"
#include "transfer_watch.h"

namespace mv::host {

// Carries bytes from an address; the GTK backend supplies one over libsoup, tests a fake.
// fetch() blocks (it runs on a worker thread), calls onStart once with the announced length
// if any, then onChunk per piece; it throws mv::host::Error on failure. An exception thrown
// by a callback must end the transfer and propagate. The watch keeps time: the transport
// tells it the length announced on the wire (watch.started; for a compressed answer too, while
// onStart then gets none, the body's own length being unknown) and every read (watch.received,
// before onChunk), never waits past watch.deadline(), and then fails with watch.check().
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void fetch(const std::string& url, TransferWatch& watch,
                     const std::function<void(std::optional<std::uint64_t>)>& onStart,
                     const std::function<void(std::string_view)>& onChunk) = 0;
};

struct UpdaterSettings {
  std::string manifestUrl;
  std::string publicKey;  // Base64 of the minisign public key file
  std::string currentVersion;
  std::string target = kPlatformKey;
  bool allowLoopbackHttp = false;
  std::uint64_t maxManifestBytes = 1u << 20;
  std::uint64_t maxPackageBytes = 512ull << 20;
  TransferLimits limits;
  std::filesystem::path executable;
};

struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string rid;
  nlohmann::json toJson() const;  // {version, body, date, rid}
};

class Updater {
 public:
  using ProgressSink = std::function<void(const nlohmann::json& event)>;

  // Throws mv::host::Error when the settings cannot work (bad key, bad address, bad version).
  Updater(UpdaterSettings settings, Transport& transport);

  // Nullopt when the manifest offers nothing newer than the running version.
  std::optional<UpdateOffer> check();
  // Downloads, verifies and installs the update that check() named; throws with the reason.
  void downloadAndInstall(const std::string& rid, const ProgressSink& progress);
  // Ends every transfer in progress and refuses new ones: the process is going away.
  void cancel();
  // The version this updater installed, if it did; a relaunch then watches it start.
  std::optional<std::string> installedVersion();
  // Why this executable runs again after an update, if it does (read once at construction).
  const std::optional<RollbackNote>& rollbackNote() const { return rollback_; }

  const UpdaterSettings& settings() const { return settings_; }

 private:
  struct Pending {
    std::string version;
    PlatformPackage package;
  };
  std::string fetchAll(const std::string& url, std::uint64_t limit);
  void fetch(const std::string& url, const std::function<void(std::optional<std::uint64_t>)>& onStart,
             const std::function<void(std::string_view)>& onChunk);

  UpdaterSettings settings_;
  Transport& transport_;
  SemVer current_;
  std::mutex mutex_;
  std::map<std::string, Pending> pending_;
  bool installing_ = false;
  bool cancelled_ = false;
  std::optional<std::string> installed_;
  std::optional<RollbackNote> rollback_;
  bool rollbackReported_ = false;
  std::set<TransferWatch*> transfers_;
};

}  // namespace mv::host
