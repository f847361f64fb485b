// The registry store: values survive the file, paths compare without letter
// case, writes replace the file whole and keep it private.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "platform/sys/registry.h"
#include "platform/sys/settings.h"
#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {
namespace fs = std::filesystem;

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\";

class Registry : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path() / "quellin"; }
  testsupport::TempFolder dir_;
};

TEST_F(Registry, EveryValueSurvivesTheFile) {
  using namespace std::string_literals;
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Empty", ""},
      {"Lines", "one\ntwo\r\nthree\r"},
      {"Backslashes", "C:\\new\\table\\"},
      {"EscapeLookalikes", "\\n \\t \\\\ \\"},
      {"Tab", "a\tb"},
      {"Nul", "a\0b"s},
      {"Chinese", "数据库服务器"},
      {"EdgeBlanks", "  x  "},
      {"ConnectionText", "driver={sqlite};server=/d;database=LumoraOA;uid=;pwd={a;b=c}"},
  };
  {
    RegistryStore store(root());
    for (const auto& [name, value] : values) store.write(std::string(kKey) + name, value);
  }
  const RegistryStore again(root());
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    EXPECT_EQ(again.read(std::string(kKey) + name), value);
  }
}

// A key path with a tab or newline must not split its line either.
TEST_F(Registry, OddPathsSurvive) {
  RegistryStore store(root());
  store.write("a\tb\nc\\d", "v");
  store.write("plain", "w");
  EXPECT_EQ(RegistryStore(root()).read("A\tB\nC\\D"), "v");
  EXPECT_EQ(RegistryStore(root()).read("plain"), "w");
}

TEST_F(Registry, PathsCompareWithoutLetterCase) {
  RegistryStore store(root());
  store.write(std::string(kKey) + "ConnectString", "first");
  store.write(std::string(kKey) + "DataSource", "other");
  EXPECT_EQ(store.read("hkey_local_machine\\software\\LUMORASOFT\\Quellin\\connectstring"), "first");
  // A write in another spelling replaces the value instead of adding one.
  store.write("HKEY_LOCAL_MACHINE\\SOFTWARE\\LUMORASOFT\\QUELLIN\\CONNECTSTRING", "second");
  EXPECT_EQ(store.read(std::string(kKey) + "ConnectString"), "second");
  store.remove(std::string(kKey) + "connectSTRING");
  EXPECT_EQ(store.read(std::string(kKey) + "ConnectString"), std::nullopt);
  EXPECT_EQ(store.read(std::string(kKey) + "DataSource"), "other");
}

TEST_F(Registry, MissingStoreAndValueReadAsNothing) {
  RegistryStore store(root());
  EXPECT_EQ(store.read("x"), std::nullopt);
  store.remove("x");  // removing from no store makes none
  EXPECT_FALSE(fs::exists(root() / "registry"));
  store.write("y", "1");
  EXPECT_EQ(store.read("x"), std::nullopt);
}

TEST_F(Registry, StoreIsPrivateAndLeavesNoTemporaryFiles) {
  RegistryStore store(root());
  for (int i = 0; i < 5; ++i) store.write("k" + std::to_string(i), "v");
  store.remove("k0");
  struct stat st {};
  ASSERT_EQ(::stat(root().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((root() / "registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock"}));
}

// Two writers of different values: neither write is lost.
TEST_F(Registry, ConcurrentWritersLoseNothing) {
  auto writer = [this](const std::string& prefix) {
    RegistryStore store(root());
    for (int i = 0; i < 15; ++i) store.write(prefix + std::to_string(i), prefix);
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  const RegistryStore store(root());
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(store.read("a" + std::to_string(i)), "a");
    EXPECT_EQ(store.read("b" + std::to_string(i)), "b");
  }
}

// A value made when missing is made once: writers that come at once, in
// processes of their own, all get the one the first wrote, and it stays.
TEST_F(Registry, AValueMadeWhenMissingIsMadeOnce) {
  int pipes[8][2];
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(::pipe(pipes[i]), 0);
    if (::fork() == 0) {
      const std::string got = RegistryStore(root()).readOrWrite("id", [i] { return "made by " + std::to_string(i); });
      (void)!::write(pipes[i][1], got.data(), got.size());
      ::_exit(0);
    }
    ::close(pipes[i][1]);
  }
  std::set<std::string> seen;
  for (auto& p : pipes) {
    char buf[64] = {};
    EXPECT_GT(::read(p[0], buf, sizeof buf - 1), 0);
    ::close(p[0]);
    seen.insert(buf);
  }
  while (::wait(nullptr) > 0) {
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(RegistryStore(root()).read("id"), *seen.begin());
  EXPECT_EQ(RegistryStore(root()).readOrWrite("id", [] { return std::string("later"); }), *seen.begin());
}

// A store that cannot be read is a failure, not a missing value.
TEST_F(Registry, UnreadableStoreFails) {
  fs::create_directories(root() / "registry");
  EXPECT_THROW(RegistryStore(root()).read("x"), std::runtime_error);
}

// One rule for the server, the tools and the scripts: the environment's
// store, else the data folder's own; a tool's data folder is the server's
// default one, in the working folder.
TEST(RegistryRoot, FromTheEnvironmentElseTheDataFoldersOwn) {
  const char* saved = std::getenv("LUMORA_REGISTRY_ROOT");
  const std::string keep = saved ? saved : "";
  ::setenv("LUMORA_REGISTRY_ROOT", "/srv/lumora/reg", 1);
  EXPECT_EQ(RegistryStore::rootFor("/srv/a"), fs::path("/srv/lumora/reg"));
  EXPECT_EQ(RegistryStore::defaultRoot(), fs::path("/srv/lumora/reg"));
  ::unsetenv("LUMORA_REGISTRY_ROOT");
  EXPECT_EQ(RegistryStore::rootFor("/srv/a"), fs::path("/srv/a/registry"));
  EXPECT_EQ(RegistryStore::defaultRoot(), fs::current_path() / kDefaultDataFolder / "registry");
  // Set, it names a folder: empty names none, and is refused rather than
  // taken for the data folder's own.
  ::setenv("LUMORA_REGISTRY_ROOT", "", 1);
  EXPECT_THROW(RegistryStore::rootFor("/srv/a"), SettingRefused);
  EXPECT_THROW(RegistryStore::defaultRoot(), SettingRefused);
  if (saved)
    ::setenv("LUMORA_REGISTRY_ROOT", keep.c_str(), 1);
  else
    ::unsetenv("LUMORA_REGISTRY_ROOT");
}

}  // namespace
}  // namespace lumora::sys
