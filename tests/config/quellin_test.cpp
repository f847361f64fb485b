// The configuration component: each value read anew from the store, opened
// when protected, unchanged when plain; a missing value fails.
#include <gtest/gtest.h>

#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "tests/config/config_test_util.h"

namespace lumora::config {
namespace {

constexpr const char* kText = "driver={sqlite};server=/srv/data;database=LumoraOA;uid=sa;pwd={p;w=d}";

class Quellin : public ::testing::Test {
 protected:
  std::filesystem::path root() const { return dir_.path() / "registry"; }
  void store(const std::string& name, const std::string& value) {
    sys::RegistryStore(root()).write(std::string(kQuellinKey) + name, value);
  }
  std::string protectedForm(const std::string& plain) {
    return sys::Protector(root() / kMachineKeyFile).protect(plain);
  }
  testing_config::TempFolder dir_;
};

TEST_F(Quellin, MissingValueFailsWithTheRegistryError) {
  const quellin q(root());
  try {
    q.ConnectString();
    FAIL() << "a missing value was read";
  } catch (const VbError& e) {
    EXPECT_EQ(e.number(), kRegistryValueMissing);
    EXPECT_NE(std::string(e.what()).find("HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString"),
              std::string::npos);
  }
  store("DataSource", "x");  // another value present: ConnectString is still missing
  EXPECT_THROW(q.ConnectString(), VbError);
}

// Each operation reads the value named after it; plain, protected and empty
// values come back as their plain text.
TEST_F(Quellin, EachOperationReadsItsOwnValue) {
  store("ConnectString", protectedForm(kText));
  store("DataSource", "dbhost");
  store("UserName", "");
  store("PassWord", protectedForm("秘密;="));
  const quellin q(root());
  EXPECT_EQ(q.ConnectString(), kText);
  EXPECT_EQ(q.DataSource(), "dbhost");
  EXPECT_EQ(q.UserName(), "");
  EXPECT_EQ(q.PassWord(), "秘密;=");
}

TEST_F(Quellin, PlainConnectStringIsReturnedUnchanged) {
  const std::string legacy = "driver={sql server};server=(local);database=LumoraOA;uid=sa;pwd=x";
  store("connectstring", legacy);  // written by hand, in another letter case
  EXPECT_EQ(quellin(root()).ConnectString(), legacy);
}

// A relative or empty folder of the embedded database is the data folder's,
// whatever the reader's working folder: the folder the server recorded, or
// else the one that holds the store.
TEST_F(Quellin, RelativeEmbeddedFolderIsTakenFromTheDataFolder) {
  const std::string data = dir_.path().string();
  const struct {
    std::string stored, read;
  } cases[] = {
      {"driver={sqlite};server=;database=LumoraOA;uid=;pwd=",
       "driver={sqlite};server=" + data + ";database=LumoraOA;uid=;pwd="},
      {"driver={sqlite};server=db/./x/;database=LumoraOA;uid=;pwd=",
       "driver={sqlite};server=" + data + "/db/x;database=LumoraOA;uid=;pwd="},
      {"driver={sqlite};server=/abs;database=LumoraOA;uid=;pwd=", "driver={sqlite};server=/abs;database=LumoraOA;uid=;pwd="},
      {"driver={postgresql};server=db;database=LumoraOA;uid=u;pwd=p",
       "driver={postgresql};server=db;database=LumoraOA;uid=u;pwd=p"},
  };
  quellin q(root());
  EXPECT_EQ(q.dataFolder(), dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    q.writeConnectString(c.stored);
    EXPECT_EQ(q.ConnectString(), c.read);
  }
  store("syspath", " /srv/lumora/ ");
  EXPECT_EQ(q.dataFolder(), "/srv/lumora");
  q.writeConnectString("driver={sqlite};server=.;database=LumoraOA;uid=;pwd=");
  EXPECT_EQ(q.ConnectString(), "driver={sqlite};server=/srv/lumora;database=LumoraOA;uid=;pwd=");
}

TEST_F(Quellin, TwoReadsAgreeUntilTheValueIsRewritten) {
  const quellin q(root());
  q.writeConnectString(kText);
  EXPECT_EQ(q.ConnectString(), kText);
  EXPECT_EQ(q.ConnectString(), kText);
  quellin(root()).writeConnectString("driver={sqlite};server=/other;database=LumoraOASample;uid=u;pwd=");
  EXPECT_EQ(q.ConnectString(), "driver={sqlite};server=/other;database=LumoraOASample;uid=u;pwd=");
}

TEST_F(Quellin, WrittenConnectStringIsStoredProtected) {
  quellin(root()).writeConnectString(kText);
  const auto raw = sys::RegistryStore(root()).read(std::string(kQuellinKey) + "ConnectString");
  ASSERT_TRUE(raw);
  EXPECT_TRUE(sys::Protector::isProtected(*raw));
  EXPECT_EQ(raw->find("p;w=d"), std::string::npos);
  EXPECT_EQ(testing_config::readFile(root() / "registry").find("p;w=d"), std::string::npos);
}

// A value that does not open reaches the caller as a VbError whose text
// holds no part of the stored value.
TEST_F(Quellin, DamagedValueFailsWithoutShowingIt) {
  std::string damaged = protectedForm(kText);
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  store("ConnectString", damaged);
  try {
    quellin(root()).ConnectString();
    FAIL() << "a damaged value opened";
  } catch (const VbError& e) {
    EXPECT_NE(e.number(), kRegistryValueMissing);
    EXPECT_EQ(std::string(e.what()).find(damaged.substr(19, 10)), std::string::npos);
  }
}

TEST_F(Quellin, FixedTextsAreTextAndNeedNoStore) {
  const quellin q(dir_.path() / "never-made");
  EXPECT_TRUE(q.GetAuthor().isText());
  EXPECT_TRUE(q.GetVersion().isText());
  EXPECT_FALSE(q.GetVersion().toText().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "never-made"));
}

}  // namespace
}  // namespace lumora::config
