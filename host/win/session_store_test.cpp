#include "session_store.h"

#include <gtest/gtest.h>

#include "error.h"
#include "permissions.h"
#include "test_support.h"

namespace mv::host::win {
namespace {

using namespace mv::host::testing;

TEST(DpapiSessionStore, RoundTripsAndNeverWritesTheTokenInTheClear) {
  TempDir dir;
  auto file = dir / "gg.marvolt.Desktop/session.bin";
  DpapiSessionStore store(file, "gg.marvolt.Desktop");
  EXPECT_EQ(store.get(), std::nullopt);
  const std::string token = "tok_3f9a2c7e-secret-bearer";
  store.set(token);
  EXPECT_EQ(store.get(), token);
  std::string onDisk = readFile(file);
  EXPECT_FALSE(onDisk.empty());
  EXPECT_EQ(onDisk.find("secret-bearer"), std::string::npos);
  // A second store of the same file and identifier reads it; another identifier does not.
  EXPECT_EQ(DpapiSessionStore(file, "gg.marvolt.Desktop").get(), token);
  EXPECT_EQ(DpapiSessionStore(file, "another.App").get(), std::nullopt);
  store.set("tok_second");
  EXPECT_EQ(store.get(), "tok_second");
  store.remove();
  EXPECT_EQ(store.get(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DpapiSessionStore, ReadsDamagedFilesAsNoTokenAndRefusesImpossibleTokens) {
  TempDir dir;
  auto file = dir / "session.bin";
  DpapiSessionStore store(file, "gg.marvolt.Desktop");
  for (const std::string& junk : {std::string("not sealed"), std::string(100000, 'x')}) {
    writeFile(file, junk);
    EXPECT_EQ(store.get(), std::nullopt);
  }
  EXPECT_THROW(store.set(""), Error);
  EXPECT_THROW(store.set(std::string(kMaxTokenLength + 1, 't')), Error);
  // The damaged file is left to be replaced by the next sign-in, not lost silently.
  store.set("tok_fresh");
  EXPECT_EQ(store.get(), "tok_fresh");
}

}  // namespace
}  // namespace mv::host::win
