// The hosts of one registry store serve one upload folder. A stray server
// started on another installation's store, and a second host of a
// deployment started without LUMORA_UPLOAD_DIR, do not start and say why
// in one line, and the installation's backup keeps every file. A store
// whose recorded upload folder is not the one its running hosts serve is
// told by a backup and a restore, which do nothing, until a restart
// records it again. Folders replaced while the installation runs, or a stray
// server on its stopped store: a backup holds every file the databases list
// or, missing all, says how many it missed where; one file lost from the
// folder the hosts serve is named and the rest packed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/archive.h"
#include "backup/cli.h"
#include "config/tool_command.h"
#include "platform/sys/registry_hosts.h"
#include "tests/backup/restore_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class UploadFolders : public RestoreFailure {
 protected:
  void SetUp() override {
    RestoreFailure::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 20; ++i) writeFile(where_.uploadFolder / ("file-" + std::to_string(i) + ".doc"), "upload");
    host_ = std::make_unique<ServerProcess>(where_.systemFolder, tmp_.path() / "a.log");
    ASSERT_NE(host_->waitServing(), "") << host_->log();
  }
  std::string storedUploadFolder() const {
    return sys::RegistryStore(where_.registryRoot)
        .read(std::string(config::kQuellinKey) + std::string(config::kUploadFolderValue))
        .value_or("");
  }
  // The upload files an archive holds.
  int filesIn(const fs::path& archive) {
    int n = 0;
    fs::create_directories(tmp_.path() / "read");
    const ReadResult read = readArchive(archive, std::uint64_t(1) << 30, [&](const std::string& name, std::uint64_t) {
      if (name.rfind("Quellin/file/", 0) == 0) ++n;
      return StagedMember{tmp_.path() / "read" / "member", {}};
    });
    return n;
  }

  std::unique_ptr<ServerProcess> host_;
};

struct StrayCase {
  std::string name;
  std::string data;  // the stray server's data folder, below the test's
};
class StrayServers : public UploadFolders, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StrayServers, DoNotStartAndTheBackupKeepsEveryFile) {
  const fs::path data = tmp_.path() / GetParam().data;
  const std::string before = storedUploadFolder();
  ServerProcess stray(data, tmp_.path() / "stray.log", where_.registryRoot);
  EXPECT_EQ(stray.waitServing(), "");
  EXPECT_TRUE(WIFEXITED(stray.status()) && WEXITSTATUS(stray.status()) == 1) << stray.log();
  const std::string said = stray.log();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_THAT(said, HasSubstr(where_.uploadFolder.string()));
  EXPECT_THAT(said, HasSubstr((data / "file").string()));
  EXPECT_THAT(said, HasSubstr("LUMORA_UPLOAD_DIR"));
  EXPECT_EQ(storedUploadFolder(), before);
  EXPECT_TRUE(host_->runs());

  const fs::path archive = tmp_.path() / "kept.tar.zst";
  const ToolRun r = runTool("-", {"--backup", archive.string()});
  ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
  EXPECT_EQ(filesIn(archive), 22);  // the fixture's two and twenty more
}

INSTANTIATE_TEST_SUITE_P(Uploads, StrayServers,
                         ::testing::Values(StrayCase{"AServerOnAnotherInstallationsStore", "other/data"},
                                           StrayCase{"ASecondHostWithoutLUMORA_UPLOAD_DIR", "host-2"}),
                         [](const auto& info) { return info.param.name; });

// The store names another upload folder than the running host serves: a
// backup and a restore say so and do nothing; the host's restart writes
// the folder again, and the backup runs.
TEST_F(UploadFolders, AStoreNamingAnotherFolderThanItsHostsServeIsToldAndLeftAlone) {
  const fs::path elsewhere = tmp_.path() / "elsewhere" / "file";
  fs::create_directories(elsewhere);
  sys::RegistryStore(where_.registryRoot)
      .write(std::string(config::kQuellinKey) + std::string(config::kUploadFolderValue), elsewhere.string());
  const fs::path archive = tmp_.path() / "refused.tar.zst";
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--backup", archive.string()},
        std::vector<std::string>{"--restore", archivePath().string(), "--yes"}}) {
    SCOPED_TRACE(flags[0]);
    const ToolRun r = runTool("-", flags);
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("注册表存储记录的上传文件夹 " + elsewhere.string() + " " +
                                 std::string(kUploadFolderDiffers) + where_.uploadFolder.string()));
    EXPECT_THAT(r.out + r.err, Not(HasSubstr("备份完成")));
    EXPECT_THAT(r.out + r.err, Not(HasSubstr("系统成功还原")));
  }
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_EQ(rowsOf(0), liveRows_[0]);
  EXPECT_EQ(hashesBelow(where_.uploadFolder).size(), liveFiles_.size() + 20);

  // The step as the backup printed it, run from a folder of no installation.
  const ToolRun told = runTool("-", {"--backup", archive.string()});
  // It ends its line, after the words that say what it does.
  const std::string before = "要重新启动本安装的Web服务器，让它们重新记录所用的文件夹，请运行：";
  const auto from = told.err.find(before), to = told.err.find('\n', from);
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << told.err;
  const std::string command = told.err.substr(from + before.size(), to - from - before.size());
  EXPECT_EQ(command, config::commandLine("Resetweb.sh", where_.registryRoot)) << told.err;
  const fs::path empty = tmp_.path() / "elsewhere-run";
  fs::create_directories(empty);
  ASSERT_EQ(std::system(("cd " + empty.string() + " && sh -c " + config::shellWord(command)).c_str()), 0)
      << command;
  ASSERT_TRUE(host_->waitRestarts(1)) << host_->log();
  const ToolRun again = runTool("-", {"--backup", archive.string()});
  EXPECT_EQ(again.exit(), kExitDone) << again.out << again.err;
  EXPECT_EQ(filesIn(archive), 22);
}

// Folders replaced under an installation: the databases list the twenty
// files, and every backup holds all of them or does not say "备份完成".
class ReplacedFolders : public UploadFolders {
 protected:
  void SetUp() override {
    UploadFolders::SetUp();
    if (HasFatalFailure()) return;
    auto c = open(0);
    for (int i = 0; i < 20; ++i)
      c->execute("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (?, ?, ?, ?)",
                 {Value(static_cast<long long>(i + 1)), "M", "file-" + std::to_string(i) + ".doc", "1"});
  }
  // A backup that says it is done holds every listed file; one that does
  // not says how many it missed and where it looked, and writes nothing.
  void expectWholeOrTold(const fs::path& archive, const fs::path& lookedIn, bool done) {
    const ToolRun r = runTool("-", {"--backup", archive.string()});
    if (done) {
      ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
      EXPECT_EQ(filesIn(archive), 22);
      return;
    }
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_THAT(r.out + r.err, Not(HasSubstr("备份完成")));
    EXPECT_THAT(r.err, HasSubstr("数据库列出的 20 个文件不在上传文件夹 " + lookedIn.string() + " 中"));
    EXPECT_FALSE(fs::exists(archive));
  }
  void replaceByACopy(const fs::path& folder) {
    fs::copy(folder, folder.string() + ".copy", fs::copy_options::recursive);
    fs::rename(folder, folder.string() + ".replaced");
    fs::rename(folder.string() + ".copy", folder);
  }
};

// One of the twenty lost from the folder the running host serves: the
// backup packs the others, names the lost one with the meeting that shows
// it, and says it is incomplete with a status of its own.
TEST_F(ReplacedFolders, OneFileLostFromTheServedFolderIsNamedAndTheRestPacked) {
  fs::remove(where_.uploadFolder / "file-7.doc");
  const fs::path archive = tmp_.path() / "a.tar.zst";
  const ToolRun r = runTool("-", {"--backup", archive.string()});
  EXPECT_EQ(r.exit(), kExitIncomplete) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("缺少文件 file-7.doc：OA_MeetingReg OAID=8，OA_PictureFile Source=M"));
  EXPECT_THAT(r.err, HasSubstr(std::string(kBackupIncomplete)));
  EXPECT_THAT(r.out + r.err, Not(HasSubstr("备份完成")));
  EXPECT_EQ(filesIn(archive), 21);
}

// The upload folder replaced by a copy at its path while the host runs: the
// host serves the copy, and the backup packs it without a word; the
// restart records it again.
TEST_F(ReplacedFolders, TheUploadFolderReplacedByACopy) {
  replaceByACopy(where_.uploadFolder);
  expectWholeOrTold(tmp_.path() / "a.tar.zst", where_.uploadFolder, true);
  ASSERT_EQ(signalHosts(where_.registryRoot), 1);
  ASSERT_TRUE(host_->waitRestarts(1)) << host_->log();
  const auto listed = sys::HostsList(where_.registryRoot).runningHere();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].upload, sys::folderIdentity(where_.uploadFolder));
  expectWholeOrTold(tmp_.path() / "b.tar.zst", where_.uploadFolder, true);
}

// The store replaced by a copy while the host runs: its entry is no longer
// this store's, so a second host with a folder of its own starts and
// records that folder; the backup does not pack it as the installation's.
TEST_F(ReplacedFolders, TheRegistryStoreReplacedByACopy) {
  replaceByACopy(where_.registryRoot);
  const fs::path elsewhere = tmp_.path() / "elsewhere" / "file";
  fs::create_directories(elsewhere);
  ServerProcess second(tmp_.path() / "host-2", tmp_.path() / "host-2.log", where_.registryRoot,
                       {{"LUMORA_UPLOAD_DIR", elsewhere.string()}});
  ASSERT_NE(second.waitServing(), "") << second.log();
  expectWholeOrTold(tmp_.path() / "a.tar.zst", elsewhere, false);
  // As told: the hosts restarted (stopped and started) record their folder.
  second.stop();
  host_->stop();
  host_ = std::make_unique<ServerProcess>(where_.systemFolder, tmp_.path() / "a2.log");
  ASSERT_NE(host_->waitServing(), "") << host_->log();
  expectWholeOrTold(tmp_.path() / "b.tar.zst", where_.uploadFolder, true);
}

// A stray server on the store of a stopped installation records its own
// upload folder; the cold backup then says so, and a start of the
// installation's host makes it whole again.
TEST_F(ReplacedFolders, AStrayServerOnAStoppedInstallationsStore) {
  host_->stop();
  const fs::path elsewhere = tmp_.path() / "stray" / "file";
  fs::create_directories(elsewhere);
  {
    ServerProcess stray(tmp_.path() / "stray", tmp_.path() / "stray.log", where_.registryRoot,
                        {{"LUMORA_UPLOAD_DIR", elsewhere.string()}});
    ASSERT_NE(stray.waitServing(), "") << stray.log();
  }
  EXPECT_EQ(storedUploadFolder(), elsewhere.string());
  expectWholeOrTold(tmp_.path() / "a.tar.zst", elsewhere, false);
  host_ = std::make_unique<ServerProcess>(where_.systemFolder, tmp_.path() / "a2.log");
  ASSERT_NE(host_->waitServing(), "") << host_->log();
  host_->stop();
  expectWholeOrTold(tmp_.path() / "b.tar.zst", where_.uploadFolder, true);
}

}  // namespace
}  // namespace lumora::backup::testing_backup
