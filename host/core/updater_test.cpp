/*
 * Runs an Updater from manifest check to installed executable without network or waiting.
 * FakeTransport answers fetches from memory and moves a simulated clock, while UpdaterTest
 * supplies a temporary directory, a signing key and an old executable. A typical test publishes a
 * signed manifest, serves a package, calls check() for an offer and passes the offer's rid to
 * downloadAndInstall(). Results are judged by the emitted events, the error text and the files
 * left beside the executable. The manifest and package are separate resources, so a test can break
 * one and leave the other intact.
 */
#include "updater.h"

#include <gtest/gtest.h>

#include "error.h"
#include "install_plan.h"
#include "test_support.h"

namespace mv::host {
namespace {

using namespace mv::host::testing;

// Serves bodies from memory in small chunks; can announce a wrong length on purpose, and can
// play a slow peer: `pace` gives, per chunk, the seconds that pass before it arrives. Time is
// the watch's, moved on by hand, so nothing here sleeps.
class FakeTransport : public Transport {
 public:
  // Filled by position in the tests, so the member order matters: {package, 40} serves the whole
  // package but announces 40 bytes. With announce false no length is given, whatever announced
  // holds.
  struct Resource {
    std::string body;
    std::optional<std::uint64_t> announced{};
    bool announce = true;
    std::vector<std::pair<double, std::size_t>> pace{};  // (seconds before, chunk size); then the rest at once
  };
  std::map<std::string, Resource> resources;
  std::vector<std::string> fetched;

  void fetch(const std::string& url, TransferWatch& watch,
             const std::function<void(std::optional<std::uint64_t>)>& onStart,
             const std::function<void(std::string_view)>& onChunk) override {
    // Recorded before the lookup, so a request that ends in a 404 counts as a fetch too.
    fetched.push_back(url);
    auto it = resources.find(url);
    if (it == resources.end()) throw Error("HTTP 404 for " + url);
    const auto& r = it->second;
    auto length = r.announce ? std::optional<std::uint64_t>(r.announced.value_or(r.body.size())) : std::nullopt;
    // The watch learns the length before the first chunk, because the time allowed for the whole
    // transfer depends on it.
    watch.started(length);
    onStart(length);
    auto now = watch.start();
    std::vector<std::pair<double, std::size_t>> pieces = r.pace;
    std::size_t paced = 0;
    for (auto& p : pieces) paced += p.second;
    // Whatever the pace list leaves over follows in 7-byte pieces with no delay, the last one cut
    // to fit. The 119-byte test package without a pace makes 17 pieces; 5004 bytes after five
    // paced chunks of 1000 leave one piece of 4.
    for (std::size_t i = paced; i < r.body.size(); i += 7) pieces.emplace_back(0.0, std::min<std::size_t>(7, r.body.size() - i));
    std::size_t at = 0;
    for (auto [seconds, size] : pieces) {
      // Delays add up from the previous arrival, not from the start: five chunks of 9 s each put
      // the last one at 45 s.
      auto arrives = now + std::chrono::duration_cast<TransferWatch::Clock::duration>(std::chrono::duration<double>(seconds));
      // A real transport stops waiting at the deadline.
      if (arrives >= watch.deadline()) watch.check(watch.deadline());
      now = arrives;
      // A pace list may ask for more than the body holds; the cut keeps substr inside the body.
      size = std::min(size, r.body.size() - at);
      // The watch hears of the bytes before the receiver does, so an error it throws keeps this
      // chunk from being passed on.
      watch.received(size, now);
      onChunk(std::string_view(r.body).substr(at, size));
      at += size;
    }
  }
};

constexpr const char* kManifestUrl = "https://release.example/download/latest.json";
// The last path segment is the file name that the signatures' trusted comments have to carry.
constexpr const char* kPackageUrl = "https://release.example/download/marvolt-0.1.15";

class UpdaterTest : public ::testing::Test {
 protected:
  // Members are initialised in this order, and both the key and the executable's path are made
  // from dir, so it has to stay first.
  TempDir dir;
  MinisignKey key = makeMinisignKey(dir.path(), "release");
  FakeTransport transport;
  // The literal is split after \x7f because a hex escape takes in as many hex digits as follow,
  // and the E of ELF is one. The size is 4 + 100 + 15 = 119 bytes, which the size limits below
  // rely on.
  std::string package = std::string("\x7f" "ELF") + std::string(100, 'n') + " version 0.1.15";
  std::filesystem::path exe = dir / "bin/marvolt";

  void SetUp() override { writeFile(exe, "\x7f" "ELF running 0.1.14"); }

  // Returns a fresh copy, so a test can change a limit or a key without touching the next
  // Updater's settings.
  UpdaterSettings settings() {
    UpdaterSettings s;
    s.manifestUrl = kManifestUrl;
    s.publicKey = key.publicKeyBase64();
    s.currentVersion = "0.1.14";
    s.executable = exe;
    return s;
  }

  // Signs a file named like the published package. Without `by` the fixture's own key signs, which
  // is the one whose public half settings() hands to the Updater.
  std::string sign(const std::string& data, const std::string& comment, const MinisignKey* by = nullptr,
                   bool legacy = false) {
    auto f = dir / "signing/marvolt-0.1.15";
    writeFile(f, data);
    return minisignSign(by ? *by : key, f, comment, legacy);
  }

  // Replaces the manifest served so far; the package itself has to be added to the transport
  // separately.
  void publish(const std::string& version, const std::string& signature,
               const std::string& target = "linux-x86_64", const std::string& url = kPackageUrl) {
    // In nlohmann's list syntax a list made up of pairs that start with a string becomes an
    // object, hence the doubled braces around the target and its fields.
    nlohmann::json m = {{"version", version},
                        {"notes", "Notes for " + version},
                        {"pub_date", "2026-12-01T10:00:00Z"},
                        {"platforms", {{target, {{"url", url}, {"signature", signature}}}}}};
    transport.resources[kManifestUrl] = {m.dump()};
  }

  std::string goodSignature() { return sign(package, "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15"); }
};

// One Updater sees a different manifest in each round, so check() has to fetch it anew. The order
// is that of semantic versioning: 0.1.14-rc.9 comes before 0.1.14, and the build tag in
// 0.1.14+rebuild does not make it newer.
TEST_F(UpdaterTest, OffersOnlyNewerReleases) {
  Updater updater(settings(), transport);
  struct Case {
    const char* version;
    bool offered;
  } cases[] = {{"0.1.15", true}, {"0.2.0-beta.1", true}, {"0.1.14", false},
               {"0.1.13", false}, {"0.1.14-rc.9", false}, {"0.1.14+rebuild", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The signature names 0.1.15 in every round, yet 0.2.0-beta.1 is offered: the signature is
    // judged at download, not by check().
    publish(c.version, goodSignature());
    auto offer = updater.check();
    EXPECT_EQ(offer.has_value(), c.offered);
    if (offer) {
      auto j = offer->toJson();
      EXPECT_EQ(j["version"], c.version);
      EXPECT_EQ(j["body"], std::string("Notes for ") + c.version);
      EXPECT_EQ(j["date"], "2026-12-01T10:00:00Z");
      EXPECT_EQ(j["rid"].get<std::string>().size(), 32u);
    }
  }
}

TEST_F(UpdaterTest, DownloadsVerifiesAndInstalls) {
  publish("0.1.15", goodSignature());
  transport.resources[kPackageUrl] = {package};
  Updater updater(settings(), transport);
  auto offer = updater.check();
  ASSERT_TRUE(offer);
  std::vector<nlohmann::json> events;
  updater.downloadAndInstall(offer->rid, [&](const nlohmann::json& e) { events.push_back(e); });

  // Started, at least one Progress and Finished. Stopping here on fewer events also keeps front()
  // and back() off an empty vector.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (nlohmann::json{{"event", "Started"}, {"contentLength", package.size()}}));
  EXPECT_EQ(events.back(), (nlohmann::json{{"event", "Finished"}}));
  std::size_t received = 0;
  // Skips the first and last event. Their chunk lengths must add up to the package size, however
  // the chunks are cut.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, package.size());
  EXPECT_EQ(readFile(exe), package);
  EXPECT_EQ(readFile(dir / "bin/marvolt.previous"), "\x7f" "ELF running 0.1.14");
  // The handle is used up.
  EXPECT_THROW(updater.downloadAndInstall(offer->rid, [](const nlohmann::json&) {}), Error);
}

TEST_F(UpdaterTest, StartedCarriesNoLengthWhenNoneWasAnnounced) {
  publish("0.1.15", goodSignature());
  transport.resources[kPackageUrl] = {package, std::nullopt, /*announce=*/false};
  Updater updater(settings(), transport);
  auto offer = updater.check();
  ASSERT_TRUE(offer);
  std::vector<nlohmann::json> events;
  updater.downloadAndInstall(offer->rid, [&](const nlohmann::json& e) { events.push_back(e); });
  EXPECT_EQ(events.front(), (nlohmann::json{{"event", "Started"}}));
  EXPECT_EQ(readFile(exe), package);
}

TEST_F(UpdaterTest, RefusesBadPackagesAndKeepsTheRunningExecutable) {
  auto other = makeMinisignKey(dir.path(), "other");
  std::string tampered = package;
  // Index 10 lies in the padding and turns an n into an o. The length stays 119, so only the
  // signature can tell the two packages apart.
  tampered[10] ^= 1;
  std::string comment = "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15";
  struct Case {
    const char* name;
    std::string signature;
    FakeTransport::Resource resource;
    // 1u << 20 is far above the 119 bytes, so those cases fail for another reason. A limit of 50
    // is refused at once when 119 is announced; unannounced, seven chunks make 49 bytes and the
    // eighth reaches 56. In the case announcing 40, the sixth chunk reaches 42.
    std::uint64_t maxBytes;
    const char* reason;
  } cases[] = {
      {"tampered byte", goodSignature(), {tampered}, 1u << 20, "does not match the downloaded package"},
      {"other key", sign(package, comment, &other), {package}, 1u << 20, "made by another key"},
      {"legacy signature", sign(package, comment, nullptr, true), {package}, 1u << 20, "legacy"},
      {"trusted comment names another version", sign(package, "file:marvolt-0.1.15\tversion:0.1.16"),
       {package}, 1u << 20, "another version"},
      {"trusted comment without version", sign(package, "timestamp:1\tfile:marvolt-0.1.15\thashed"),
       {package}, 1u << 20, "another version"},
      {"trusted comment names another file", sign(package, "file:marvolt-evil\tversion:0.1.15"),
       {package}, 1u << 20, "another file"},
      {"trusted comment names the file twice",
       sign(package, "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15\tfile:marvolt-evil"), {package}, 1u << 20,
       "more than once"},
      {"trusted comment's file name goes on after a space",
       sign(package, "file:marvolt-0.1.15 (evil)\tversion:0.1.15"), {package}, 1u << 20, "another file"},
      {"announced oversize", goodSignature(), {package}, 50, "larger than the allowed"},
      {"unannounced oversize", goodSignature(), {package, std::nullopt, false}, 50, "larger than the allowed"},
      {"more than announced", goodSignature(), {package, 40}, 1u << 20, "larger than its announced length"},
      {"less than announced", goodSignature(), {package, package.size() + 5}, 1u << 20, "ended before"},
      {"signature not base64", "%%%", {package}, 1u << 20, "not valid Base64"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    publish("0.1.15", c.signature);
    transport.resources[kPackageUrl] = c.resource;
    auto s = settings();
    s.maxPackageBytes = c.maxBytes;
    Updater updater(s, transport);
    auto offer = updater.check();
    // Even the signature that is not Base64 gets an offer, so the refusal has to come from
    // downloadAndInstall().
    ASSERT_TRUE(offer);
    std::vector<nlohmann::json> events;
    try {
      updater.downloadAndInstall(offer->rid, [&](const nlohmann::json& e) { events.push_back(e); });
      ADD_FAILURE() << "installed";
    } catch (const Error& e) {
      // Matching the reason keeps a case from passing because of some unrelated error.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    for (auto& e : events) EXPECT_NE(e["event"], "Finished");
    EXPECT_EQ(readFile(exe), "\x7f" "ELF running 0.1.14");
    // The backup appears when an update is installed, so its absence shows that the swap was not
    // begun.
    EXPECT_FALSE(std::filesystem::exists(dir / "bin/marvolt.previous"));
  }
}

TEST_F(UpdaterTest, SlowDownloadsAreGivenUpAndTheUpdateCanBeTriedAgain) {
  std::string big = std::string("\x7f" "ELF") + std::string(5000, 'b');
  auto signature = sign(big, "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15");
  using Pace = std::vector<std::pair<double, std::size_t>>;
  // Ten seconds bring 2 bytes, where a floor of 100 bytes/s asks for 1000.
  Pace drip(30, {5.0, 1});
  // 1000 bytes in 9 s is about 111 bytes/s. The five chunks end at 45 s and the 4 bytes added next
  // would arrive at 62 s, past the limit of 56 s.
  Pace steady(5, {9.0, 1000});
  steady.emplace_back(17.0, 4);  // in time for the floor, not for the whole transfer
  // Without an announced length the limit is 25 s: the second chunk arrives at 18 s, the third
  // would at 27 s.
  Pace atTheFloor(5, {9.0, 1000});  // then the last bytes at once, at 45 s
  struct Case {
    const char* name;
    FakeTransport::Resource resource;
    const char* reason;
  } cases[] = {
      {"a byte every five seconds", {big, std::nullopt, true, drip}, "too slow: less than 100 bytes/s over 10 s"},
      {"stalls after a fast start", {big, std::nullopt, true, {{0.0, 1500}, {25.0, 10}}}, "too slow"},
      {"keeps the floor but not the deadline", {big, std::nullopt, true, steady},
       "did not finish in time (56 s for 5004 bytes)"},
      {"stalls without an announced length", {big, std::nullopt, false, {{0.0, 2000}, {30.0, 10}}}, "too slow"},
      // Without a size, the manifest's limit (2000 bytes here) stands in for it: 5 s + 20 s.
      {"keeps the floor without an announced length", {big, std::nullopt, false, atTheFloor},
       "did not finish in time (25 s without an announced size)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    publish("0.1.15", signature);
    transport.resources[kPackageUrl] = c.resource;
    auto s = settings();
    // Floor rate, the span it is measured over, and a fixed allowance for the whole transfer. For
    // 5004 bytes that is 50.04 s + 5 s, which the message gives as 56 s.
    s.limits = {100, std::chrono::seconds(10), std::chrono::seconds(5)};
    s.maxManifestBytes = 2000;
    Updater updater(s, transport);
    auto offer = updater.check();
    ASSERT_TRUE(offer);
    try {
      updater.downloadAndInstall(offer->rid, [](const nlohmann::json&) {});
      ADD_FAILURE() << "installed";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(exe), "\x7f" "ELF running 0.1.14");
    // The failure leaves nothing behind that refuses the next attempt.
    transport.resources[kPackageUrl] = {big};
    // The same rid is used again: a failed download does not use up the offer, unlike a successful
    // one.
    EXPECT_NO_THROW(updater.downloadAndInstall(offer->rid, [](const nlohmann::json&) {}));
    EXPECT_EQ(readFile(exe), big);
    // The cases share one directory, so the old executable is put back and the backup removed
    // before the next round.
    writeFile(exe, "\x7f" "ELF running 0.1.14");
    std::filesystem::remove(dir / "bin/marvolt.previous");
  }
}

TEST_F(UpdaterTest, ADownloadAtTheFloorRateIsKept) {
  std::string big = std::string("\x7f" "ELF") + std::string(5000, 'b');
  publish("0.1.15", sign(big, "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15"));
  // About 101 bytes/s, just above the floor. The last paced chunk arrives at 49.5 s and the
  // remaining 4 bytes with it, inside the limit of about 55 s.
  std::vector<std::pair<double, std::size_t>> pace(5, {9.9, 1000});
  transport.resources[kPackageUrl] = {big, std::nullopt, true, pace};
  auto s = settings();
  s.limits = {100, std::chrono::seconds(10), std::chrono::seconds(5)};
  Updater updater(s, transport);
  auto offer = updater.check();
  ASSERT_TRUE(offer);
  EXPECT_NO_THROW(updater.downloadAndInstall(offer->rid, [](const nlohmann::json&) {}));
  EXPECT_EQ(readFile(exe), big);
}

TEST_F(UpdaterTest, CancelledUpdaterFetchesNothingMore) {
  publish("0.1.15", goodSignature());
  Updater updater(settings(), transport);
  updater.cancel();
  EXPECT_THROW(updater.check(), Error);
  // The error alone could come from a failed request; the empty list shows that the transport was
  // not asked.
  EXPECT_TRUE(transport.fetched.empty());
}

TEST_F(UpdaterTest, AReleaseThatDidNotStartIsReportedOnceAndInstalledWhenAskedAgain) {
  // The note has to be on disk before the Updater is made. Its path comes from planInstall(), so
  // the test follows the real layout.
  writeFile(planInstall(exe).note, R"({"failedVersion":"0.1.15","exitStatus":3})");
  publish("0.1.15", goodSignature());
  transport.resources[kPackageUrl] = {package};
  Updater updater(settings(), transport);
  ASSERT_TRUE(updater.rollbackNote());
  EXPECT_EQ(updater.rollbackNote()->failedVersion, "0.1.15");
  // The file is gone although the note could still be read above, so the Updater keeps it in
  // memory and a later start does not report it again.
  EXPECT_FALSE(std::filesystem::exists(planInstall(exe).note));
  auto offer = updater.check();
  ASSERT_TRUE(offer);
  try {
    updater.downloadAndInstall(offer->rid, [](const nlohmann::json&) {});
    ADD_FAILURE() << "installed without a word";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(
                  "version 0.1.15 did not start on this computer (exit status 3), so version 0.1.14 was put back"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(readFile(exe), "\x7f" "ELF running 0.1.14");
  EXPECT_EQ(updater.installedVersion(), std::nullopt);
  // The first attempt served as the warning; asking again with the same rid goes through.
  EXPECT_NO_THROW(updater.downloadAndInstall(offer->rid, [](const nlohmann::json&) {}));
  EXPECT_EQ(readFile(exe), package);
  EXPECT_EQ(updater.installedVersion(), "0.1.15");
}

TEST_F(UpdaterTest, CheckFailuresAreErrors) {
  Updater updater(settings(), transport);
  EXPECT_THROW(updater.check(), Error);  // nothing served
  transport.resources[kManifestUrl] = {"<html>bad gateway</html>"};
  EXPECT_THROW(updater.check(), Error);
  // A valid manifest without an entry for the running platform is an error, not a missing offer.
  publish("0.1.15", goodSignature(), "windows-x86_64");
  EXPECT_THROW(updater.check(), Error);
  publish("0.1.15", goodSignature(), "linux-x86_64", "http://release.example/marvolt-0.1.15");
  EXPECT_THROW(updater.check(), Error);
  transport.resources[kManifestUrl] = {std::string(2u << 20, ' ')};
  EXPECT_THROW(updater.check(), Error);
  EXPECT_THROW(updater.downloadAndInstall("no-such-rid", [](const nlohmann::json&) {}), Error);
}

TEST_F(UpdaterTest, RefusesUnusableSettings) {
  auto s = settings();
  s.publicKey = "garbage";
  EXPECT_THROW(Updater(s, transport), Error);
  // Starts from good settings again, so the bad key cannot be what makes the next constructor
  // throw.
  s = settings();
  s.manifestUrl = "http://release.example/download/latest.json";
  EXPECT_THROW(Updater(s, transport), Error);
  s.manifestUrl = "http://127.0.0.1:8787/download/latest.json";
  EXPECT_THROW(Updater(s, transport), Error);
  s.allowLoopbackHttp = true;
  EXPECT_NO_THROW(Updater(s, transport));
  // The loopback address is accepted by now, which leaves the two-part version as the only reason
  // to refuse.
  s.currentVersion = "0.1";
  EXPECT_THROW(Updater(s, transport), Error);
}

}  // namespace
}  // namespace mv::host
