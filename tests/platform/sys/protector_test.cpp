// Protection of secrets: protected values open again with the machine key,
// plain values pass unchanged, damaged ones fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/sys/registry.h"
#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {
namespace fs = std::filesystem;

// Protects strings, opens them again and checks that damaged values or a wrong or missing key end
// in an exception. The fixture gives each test its own temporary folder, so no key file exists
// until a first protect() makes one. Most checks build a new Protector for each step, so that the
// key file is what links them.
class Protection : public ::testing::Test {
 protected:
  // Nothing here creates the reg folder, so the first protect() has to make it along with the key.
  fs::path keyFile() const { return dir_.path() / "reg" / "machine.key"; }
  testsupport::TempFolder dir_;
};

TEST_F(Protection, ProtectedValuesOpenWithAFreshProtector) {
  using namespace std::string_literals;
  const std::vector<std::string> plains = {
      "", "driver={sqlite};server=/d;database=LumoraOA;uid=u;pwd={a;b=c}", "密码", "a\0\n\xff"s,
      std::string(5000, 'x')};
  for (const std::string& plain : plains) {
    const std::string stored = Protector(keyFile()).protect(plain);
    EXPECT_TRUE(Protector::isProtected(stored));
    // An empty string is found in any string at position 0, so the search would fail for it. The
    // four-byte value with the NUL is still checked.
    if (plain.size() > 3) {
      EXPECT_EQ(stored.find(plain), std::string::npos);
    }
    EXPECT_EQ(stored.find('\n'), std::string::npos);
    EXPECT_EQ(Protector(keyFile()).unprotect(stored), plain);
  }
}

TEST_F(Protection, KeyIsMadeOnceAndKeptPrivate) {
  const Protector p(keyFile());
  const std::string a = p.protect("same");
  const std::string b = p.protect("same");
  EXPECT_NE(a, b);  // a fresh nonce each time
  struct stat st {};
  ASSERT_EQ(::stat(keyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // Had the second protect() replaced the key, the first value would no longer open.
  EXPECT_EQ(p.unprotect(a), "same");
  EXPECT_EQ(p.unprotect(b), "same");
}

TEST_F(Protection, PlainValuesPassUnchanged) {
  const Protector p(keyFile());
  // The last two are near misses: the marker without its :1: part, and the whole marker after a
  // space.
  for (const std::string plain : {"", "driver={sqlite};server=x", "lumora-protected", " lumora-protected:1:x"}) {
    EXPECT_FALSE(Protector::isProtected(plain));
    EXPECT_EQ(p.unprotect(plain), plain);
  }
  EXPECT_FALSE(fs::exists(keyFile()));  // reading plain values needs no key
}

TEST_F(Protection, DamagedOrForeignValuesFail) {
  const std::string stored = Protector(keyFile()).protect("secret text");
  std::string flipped = stored;
  // Choosing between A and B makes sure the character really changes. In padded base64 the fifth
  // from the end lies before the last group, clear of padding and unused bits.
  flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == 'A' ? 'B' : 'A';
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"Flipped", flipped},
      {"Truncated", stored.substr(0, stored.size() - 8)},
      {"MarkerOnly", "lumora-protected:1:"},
      {"NotBase64", "lumora-protected:1:!!!!"},
  };
  for (const auto& [name, value] : damaged) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Protector(keyFile()).unprotect(value), std::runtime_error);
  }
  // Another machine's key does not open it.
  const fs::path otherKey = dir_.path() / "other" / "machine.key";
  // Called just to create the other key file; without it the next line would throw for a missing
  // key, not a wrong one.
  Protector(otherKey).protect("x");
  EXPECT_THROW(Protector(otherKey).unprotect(stored), std::runtime_error);
}

// Without its key a protected value fails, and no new key is made that
// would silently replace the lost one.
TEST_F(Protection, MissingKeyFailsWithoutMakingOne) {
  const std::string stored = Protector(keyFile()).protect("secret");
  fs::remove(keyFile());
  EXPECT_THROW(Protector(keyFile()).unprotect(stored), std::runtime_error);
  EXPECT_FALSE(fs::exists(keyFile()));
}

TEST_F(Protection, FailuresDoNotShowTheSecret) {
  std::string stored = Protector(keyFile()).protect("hunter2-password");
  stored.back() = stored.back() == 'A' ? 'B' : 'A';
  try {
    Protector(keyFile()).unprotect(stored);
    // Reached if nothing was thrown; without it the test would pass with its check never run.
    FAIL() << "a damaged value opened";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumora::sys
