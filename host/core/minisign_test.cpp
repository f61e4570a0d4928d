/*
 * Runs the minisign code against keys and signatures made afresh for each test: a good signature
 * passes, and each kind of damage is refused for its own reason. The fixture provides a temporary
 * directory, a release key and a package file to sign. The tests then parse the signature, hash
 * the package's bytes from memory and verify. The trusted comment tests need no key and work on
 * plain strings.
 */
#include "minisign.h"

#include <gtest/gtest.h>

#include "crypto.h"
#include "error.h"
#include "test_support.h"

namespace mv::host {
namespace {

using namespace mv::host::testing;

// The 23 bytes of the fixture's package go in as 11 and 12. The result must not depend on where
// the cut falls.
Blake2b512 hashOf(const std::string& data) {
  Blake2bHasher h;
  // In two pieces, as a download arrives.
  h.update(std::string_view(data).substr(0, data.size() / 2));
  h.update(std::string_view(data).substr(data.size() / 2));
  return h.finish();
}

// Members are initialised in the order they are declared, so dir must stay ahead of key and file,
// which use it.
class Minisign : public ::testing::Test {
 protected:
  TempDir dir;
  MinisignKey key = makeMinisignKey(dir.path(), "release");
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the E
  // would belong to it.
  std::string package = "\x7f" "ELF fake package bytes";
  std::filesystem::path file = dir / "marvolt-0.1.15";
  // Signing reads the file while verifying hashes the string, so both must hold the same bytes.
  void SetUp() override { writeFile(file, package); }
};

TEST_F(Minisign, AcceptsPrehashedSignatureByTheKey) {
  auto sig = parseMinisignSignature(minisignSign(key, file, "version:0.1.15\tfile:marvolt-0.1.15"));
  auto pub = parseMinisignPublicKey(key.publicKeyBase64());
  // 'D' as the second letter marks the prehashed form, the only one verifyMinisign accepts.
  EXPECT_EQ(sig.algorithm[1], 'D');
  EXPECT_EQ(sig.keyId, pub.keyId);
  EXPECT_NO_THROW(verifyMinisign(pub, sig, hashOf(package)));
  auto fields = trustedCommentFields(sig.trustedComment);
  EXPECT_EQ(fields["version"], "0.1.15");
  EXPECT_EQ(fields["file"], "marvolt-0.1.15");
}

// Each case spoils one thing and names a part of the expected message. A bare check that something
// was thrown could pass for the wrong reason, for instance when the key id is refused before the
// signature is looked at.
TEST_F(Minisign, RefusesWhatDoesNotVerify) {
  auto pub = parseMinisignPublicKey(key.publicKeyBase64());
  auto goodSig = parseMinisignSignature(minisignSign(key, file, "version:0.1.15\tfile:marvolt-0.1.15"));

  std::string tampered = package;
  // Flips one bit, turning the 'a' of "fake" into another character. The signature stays the good
  // one, over the original bytes.
  tampered[6] ^= 1;
  auto other = makeMinisignKey(dir.path(), "other");
  auto otherSig = parseMinisignSignature(minisignSign(other, file, "version:0.1.15\tfile:marvolt-0.1.15"));
  auto legacySig = parseMinisignSignature(minisignSign(key, file, "version:0.1.15", /*legacy=*/true));
  auto forgedComment = goodSig;
  // The package signature is still good, so this case gets past the first Ed25519 check and must
  // fail at the second, which covers the comment.
  forgedComment.trustedComment = "version:9.9.9\tfile:marvolt-0.1.15";
  auto flippedSig = goodSig;
  flippedSig.signature[0] ^= 0x80;
  // Another key that happens to carry our key id still cannot sign for us.
  auto sameIdOtherKey = otherSig;
  // This gets past the comparison of key ids, so the refusal has to come from Ed25519 itself.
  sameIdOtherKey.keyId = pub.keyId;

  struct Case {
    const char* name;
    MinisignSignature sig;
    std::string data;
    const char* reason;
  } cases[] = {
      {"tampered byte", goodSig, tampered, "does not match the downloaded package"},
      {"other key", otherSig, package, "made by another key"},
      {"other key, our id", sameIdOtherKey, package, "does not match"},
      {"legacy", legacySig, package, "legacy"},
      {"forged trusted comment", forgedComment, package, "trusted comment is not signed"},
      {"flipped signature", flippedSig, package, "does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      verifyMinisign(pub, c.sig, hashOf(c.data));
      // Reached only when nothing was thrown. An exception of another type isn't caught here and
      // fails the test as well.
      ADD_FAILURE() << "verified";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST_F(Minisign, RefusesMalformedKeysAndSignatures) {
  auto keyFile = readFile(key.pub);
  auto sigB64 = minisignSign(key, file, "version:0.1.15");
  // The outer Base64 is taken off so that the file's text can be cut and wrapped again below.
  auto sigFile = *base64Decode(sigB64);
  // In turn: no Base64 at all, one line where two are needed, a key line cut short, two proper
  // lines with a key of at most 3 bytes instead of 42, and empty input.
  for (const std::string& bad : {std::string("not base64!"), base64Encode("just one line\n"),
                                 base64Encode(keyFile.substr(0, keyFile.size() - 10)),
                                 base64Encode("untrusted comment: x\nRWQ=\n"), std::string()})
    EXPECT_THROW(parseMinisignPublicKey(bad), Error) << bad;
  EXPECT_NO_THROW(parseMinisignPublicKey(base64Encode(keyFile)));
  EXPECT_EQ(key.publicKeyBase64().size(), 152u);  // the build setting's documented form

  // Starting at size - 2 skips the file's final line break, so this finds the one before the last
  // line. Cutting there removes the global signature and leaves three lines of four.
  auto lastLine = sigFile.rfind('\n', sigFile.size() - 2);
  for (const std::string& bad : {std::string("@@@"), base64Encode("untrusted comment: x\n"),
                                 base64Encode(sigFile.substr(0, lastLine)),
                                 base64Encode("untrusted comment: a\nRUQ=\ntrusted comment: b\nAA==\n")})
    EXPECT_THROW(parseMinisignSignature(bad), Error) << bad;
}

// The row with a space between "file" and "version" is the one to keep in mind: without a tab it
// is a single field, and the version is part of the file's value. A key with nothing after the
// colon stays, with an empty value.
TEST(TrustedComment, FieldsAreTabSeparatedAndReadWhole) {
  struct Case {
    const char* comment;
    std::map<std::string, std::string> fields;
  } cases[] = {
      {"timestamp:1797331951\tfile:marvolt-0.1.15\tversion:0.1.15",
       {{"timestamp", "1797331951"}, {"file", "marvolt-0.1.15"}, {"version", "0.1.15"}}},
      // A value is everything up to the next tab: spaces and colons belong to it.
      {"file:marvolt 0.1.15\tversion:0.1.15", {{"file", "marvolt 0.1.15"}, {"version", "0.1.15"}}},
      {"file:marvolt-0.1.15 version:0.1.16", {{"file", "marvolt-0.1.15 version:0.1.16"}}},
      {"note:a:b\tversion:", {{"note", "a:b"}, {"version", ""}}},
      // Words without a key (minisign's own "hashed") carry nothing.
      {"timestamp:1\tfile:x\thashed", {{"timestamp", "1"}, {"file", "x"}}},
      {"", {}},
      {":x\tnothing", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(trustedCommentFields(c.comment), c.fields) << c.comment;
}

// Repeating the same value is refused too, as in "file:a" twice: the rule is about the key, not
// about whether the values disagree.
TEST(TrustedComment, AKeyNamedTwiceIsRefused) {
  for (const char* comment : {"file:marvolt-0.1.15\tversion:0.1.15\tfile:marvolt-evil",
                              "version:0.1.15\tversion:0.1.15", "file:a\tfile:a"}) {
    try {
      trustedCommentFields(comment);
      ADD_FAILURE() << "read " << comment;
    } catch (const Error& e) {
      // The message is checked because parsing could also throw for another cause.
      EXPECT_NE(std::string(e.what()).find("more than once"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace mv::host
