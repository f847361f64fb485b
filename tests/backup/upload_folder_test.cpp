// The hosts of one registry store serve one upload folder. A stray server
// started on another installation's store, and a second host of a
// deployment started without LUMORA_UPLOAD_DIR, do not start and say why
// in one line, and the installation's backup keeps every file. A store
// whose recorded upload folder is not the one its running hosts serve is
// told by a backup and a restore, which do nothing, until a restart
// records it again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/archive.h"
#include "backup/cli.h"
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

  const fs::path script = fs::path(DBLINKSETUP_PATH).parent_path() / "Resetweb.sh";
  const std::string command = "LUMORA_REGISTRY_ROOT='" + where_.registryRoot.string() + "' sh '" + script.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(host_->waitRestarts(1)) << host_->log();
  const ToolRun again = runTool("-", {"--backup", archive.string()});
  EXPECT_EQ(again.exit(), kExitDone) << again.out << again.err;
  EXPECT_EQ(filesIn(archive), 22);
}

}  // namespace
}  // namespace lumora::backup::testing_backup
