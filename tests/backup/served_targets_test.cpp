// An archive path inside a folder any host of the installation serves (the
// web folder, a static root, a static root of the store's other host, a
// link to one of those), by each way a path comes to the tool (--backup,
// --auto, the saved schedule's path as a backup and a teller judge it):
// refused in one line naming the folder, the host's key and when its
// record was written, nothing written. Beside and above them the archive is
// written; a host that records its present folders frees the one it no
// longer serves; a store no host of this build recorded in keeps the web
// folder it records. (The window's field: screen_test.cpp.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/cli.h"
#include "backup/schedule.h"
#include "config/store_places.h"
#include "platform/sys/registry_served.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/daily_schedule.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;

std::string fileNames(const fs::path& folder) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) out += e.path().string() + "\n";
  return out;
}

class ServedTargets : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    for (const fs::path& f : {web(), staticRoot() / "sub", otherStatic(), otherData(), tmp_.path() / "out"})
      fs::create_directories(f);
    writeFile(web() / "default.htm", "<html></html>");
    fs::create_directory_symlink(web(), tmp_.path() / "link");
    // This host, and the store's other host with a data folder of its own.
    sys::ServedList(where_.registryRoot).record(config::realPlace(where_.systemFolder), {web(), staticRoot()});
    sys::ServedList(where_.registryRoot).record(config::realPlace(otherData()), {otherWeb(), otherStatic()});
  }
  fs::path web() const { return config::realPlace(tmp_.path() / "web"); }
  fs::path staticRoot() const { return config::realPlace(tmp_.path() / "static"); }
  fs::path otherWeb() const { return config::realPlace(tmp_.path() / "web2"); }
  fs::path otherStatic() const { return config::realPlace(tmp_.path() / "static2"); }
  fs::path otherData() const { return config::realPlace(tmp_.path() / "host-2"); }

  // The line the store's list gives the host of the data folder.
  std::string hostSaid(const fs::path& data) {
    const auto listed = sys::ServedList(where_.registryRoot).read();
    for (const sys::ServedEntry& e : listed.value())
      if (e.data == data) return e.said();
    ADD_FAILURE() << "no line for " << data;
    return "";
  }
  // One line naming the folder and the host, with when it recorded it.
  void expectRefusal(const std::string& err, const fs::path& folder, const fs::path& data) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_THAT(err, HasSubstr("提供网页的文件夹 " + folder.string() + " 之中"));
    EXPECT_THAT(err, HasSubstr(hostSaid(data)));
    EXPECT_THAT(err, HasSubstr(sys::thisMachine()));
  }
};

TEST_F(ServedTargets, AnArchiveInsideAnyServedFolderIsRefusedByEveryWay) {
  const struct {
    std::string name;
    fs::path archive, folder, data;
  } places[] = {
      {"TheWebFolder", tmp_.path() / "web" / "Quellin系统备份.tar.zst", web(), where_.systemFolder},
      {"AStaticRootBelowItsTop", tmp_.path() / "static" / "sub" / "a.tar.zst", staticRoot(), where_.systemFolder},
      {"TheOtherHostsStaticRoot", tmp_.path() / "static2" / "a.tar.zst", otherStatic(), otherData()},
      {"ALinkToTheWebFolder", tmp_.path() / "link" / "a.tar.zst", web(), where_.systemFolder},
  };
  const std::string kSaved = std::string(config::kQuellinKey) + std::string(kSysBackUpValue);
  sys::RegistryStore store(where_.registryRoot);
  const fs::path saved = tmp_.path() / "out" / "saved.tar.zst";
  store.write(kSaved, saved.string());
  const std::string before = fileNames(tmp_.path() / "web") + fileNames(tmp_.path() / "static") +
                             fileNames(tmp_.path() / "static2");
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    const fs::path data = config::realPlace(p.data);
    {
      SCOPED_TRACE("--backup");
      const ToolRun r = runTool("-", {"--backup", p.archive.string()});
      EXPECT_EQ(r.exit(), kExitFailed) << r.err;
      expectRefusal(r.err, p.folder, data);
    }
    {
      SCOPED_TRACE("--auto");
      const ToolRun r = runTool("-", {"--auto", p.archive.string()});
      EXPECT_EQ(r.exit(), kExitFailed) << r.err;
      expectRefusal(r.err, p.folder, data);
      EXPECT_EQ(store.read(kSaved), saved.string()) << "the refused path was saved";
    }
    // The schedule's saved path, as the due run and the tellers judge it.
    store.write(kSaved, p.archive.string());
    SaveXmlFile(where_.scheduleFile(), dailyAtTwoSavedAt(toolClock()()));
    {
      SCOPED_TRACE("saved, a backup without a path");
      const ToolRun r = runTool("-", {"--backup"});
      EXPECT_EQ(r.exit(), kExitFailed) << r.err;
      expectRefusal(r.err, p.folder, data);
    }
    {
      SCOPED_TRACE("saved, --next-run");
      const ToolRun r = runTool("-", {"--next-run"});
      EXPECT_EQ(r.exit(), kExitFailed) << r.err;
      EXPECT_THAT(r.err, HasSubstr("不会进行：备份文件 " + p.archive.string()));
      EXPECT_THAT(r.err, HasSubstr(hostSaid(data)));
    }
    store.write(kSaved, saved.string());
    fs::remove(where_.scheduleFile());
  }
  EXPECT_EQ(fileNames(tmp_.path() / "web") + fileNames(tmp_.path() / "static") + fileNames(tmp_.path() / "static2"),
            before);
  EXPECT_FALSE(fs::exists(where_.databaseFolder() / "QuellinOA.backup"));
}

TEST_F(ServedTargets, BesideAndAboveAServedFolderTheArchiveIsWritten) {
  for (const fs::path& archive : {tmp_.path() / "beside.tar.zst", tmp_.path() / "out" / "a.tar.zst",
                                  where_.systemFolder / "Quellin系统备份.tar.zst"}) {
    SCOPED_TRACE(archive.string());
    const ToolRun r = runTool("-", {"--backup", archive.string()});
    EXPECT_EQ(r.exit(), kExitDone) << r.err;
    EXPECT_TRUE(fs::exists(archive));
  }
}

// The other host started again serving only its web folder: its static
// root is freed, this host's folders are not.
TEST_F(ServedTargets, AHostsNextStartWithItsPresentFoldersFreesTheOneItNoLongerServes) {
  sys::ServedList(where_.registryRoot).record(otherData(), {otherWeb()});
  const ToolRun freed = runTool("-", {"--backup", (tmp_.path() / "static2" / "a.tar.zst").string()});
  EXPECT_EQ(freed.exit(), kExitDone) << freed.err;
  EXPECT_TRUE(fs::exists(tmp_.path() / "static2" / "a.tar.zst"));
  const ToolRun kept = runTool("-", {"--backup", (tmp_.path() / "static" / "a.tar.zst").string()});
  EXPECT_EQ(kept.exit(), kExitFailed);
  expectRefusal(kept.err, staticRoot(), config::realPlace(where_.systemFolder));
  // A host of this machine whose data folder has gone serves nothing: the
  // next host to record drops its line.
  fs::remove_all(otherData());
  sys::ServedList(where_.registryRoot).record(config::realPlace(where_.systemFolder), {web(), staticRoot()});
  const auto listed = sys::ServedList(where_.registryRoot).read();
  for (const sys::ServedEntry& e : listed.value()) EXPECT_NE(e.data, otherData());
}

// A store whose hosts are of an earlier build has no list: the web folder
// it records stands for them.
TEST_F(ServedTargets, AStoreWithoutTheListKeepsTheWebFolderItRecords) {
  fs::remove(sys::ServedList(where_.registryRoot).file());
  sys::RegistryStore(where_.registryRoot).write(std::string(config::kQuellinKey) + "WebFolder", web().string());
  const ToolRun refused = runTool("-", {"--backup", (tmp_.path() / "link" / "a.tar.zst").string()});
  EXPECT_EQ(refused.exit(), kExitFailed);
  EXPECT_THAT(refused.err, HasSubstr("注册表存储记录的Web服务器提供网页的文件夹 " + web().string()));
  EXPECT_FALSE(fs::exists(web() / "a.tar.zst"));
  const ToolRun written = runTool("-", {"--backup", (tmp_.path() / "static2" / "a.tar.zst").string()});
  EXPECT_EQ(written.exit(), kExitDone) << written.err;
}

}  // namespace
}  // namespace lumora::backup::testing_backup
