// The service takes the installation's places from the store at each run,
// through the real service, tools and a real host on the engine under test:
// while this build's service waits, the upload folder is moved to another
// disk as the README's "Uploads on another disk" says (the host stopped,
// the folder moved, the host started with LUMORA_UPLOAD_DIR), the store's
// connection text is switched to another database, or the archive path is
// changed (--auto with the new path). Then --next-run, the window's first
// box or --auto answers status 0 with the due time, and the due run of the
// service that waited is made from the places as they stand then. A store
// that names another upload folder than its host serves is told, and the
// restart the tellers print ends in the run made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "backup/cli.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/restore_fixture.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;

enum class Change { UploadsMovedToAnotherDisk, DatabasesSwitched, ArchivePathChanged };
enum class Teller { NextRun, Window, Auto, TheDueRunAlone };
constexpr const char* kChangeNames[] = {"UploadsMovedToAnotherDisk", "DatabasesSwitched", "ArchivePathChanged"};
constexpr const char* kTellerNames[] = {"NextRun", "Window", "Auto", "TheDueRunAlone"};

const std::string kDue = "2004-7-17 2:00:00";

class HostedService : public ServiceFixture {
 protected:
  void TearDown() override {
    host_.reset();
    ServiceFixture::TearDown();
  }
  // A host of the installation, serving; `uploads` its LUMORA_UPLOAD_DIR.
  void startHost(const std::optional<fs::path>& uploads = std::nullopt) {
    std::vector<std::pair<std::string, std::string>> env;
    if (uploads) env.emplace_back("LUMORA_UPLOAD_DIR", uploads->string());
    host_.emplace(where_.systemFolder, tmp_.path() / ("host" + std::to_string(++hosts_) + ".log"), where_.registryRoot,
                  env);
    ASSERT_NE(host_->waitServing(), "") << host_->log();
  }
  std::set<std::string> namesIn(const fs::path& archive) {
    std::set<std::string> out;
    for (const Entry& e : listArchive(archive)) out.insert(e.name);
    return out;
  }

  std::optional<ServerProcess> host_;
  int hosts_ = 0;
};

class PlacesAtEachRun : public HostedService, public ::testing::WithParamInterface<std::tuple<Change, Teller>> {};

TEST_P(PlacesAtEachRun, TheDueRunIsMadeFromThePlacesAsTheyStandThen) {
  const auto [change, teller] = GetParam();
  if (teller == Teller::Window && config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  fs::path archive = this->archive();
  if (change == Change::UploadsMovedToAnotherDisk) {
    startHost();
    if (HasFatalFailure()) return;
  }
  if (change == Change::DatabasesSwitched) {
    options_.databases.push_back({dbName(0) + "_other", "QuellinOA.backup"});
    makeDatabase(2, 7);
  }
  service_ = startService("-");
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();

  // What changes while it waits.
  const fs::path disk = tmp_.path() / "disk", moved = disk / "uploads";
  switch (change) {
    case Change::UploadsMovedToAnotherDisk:
      host_->stop();
      fs::create_directories(disk);
      fs::rename(where_.uploadFolder, moved);
      writeFile(moved / "20260501090000.doc", "stored on the new disk");
      startHost(moved);
      if (HasFatalFailure()) return;
      break;
    case Change::DatabasesSwitched:
      config::quellin(where_.registryRoot).writeConnectString(textFor(2));
      break;
    case Change::ArchivePathChanged: {
      archive = tmp_.path() / "elsewhere" / "nightly.tar.zst";
      fs::create_directories(archive.parent_path());
      const ToolRun r = tool({"--auto", archive.string()});
      ASSERT_EQ(r.exit(), kExitDone) << r.err;
      ASSERT_EQ(r.out, kDue + "\n");
      break;
    }
  }

  // The teller: status 0, the due time, nothing else said.
  const auto saysTheDueTime = [&](const std::vector<std::string>& flags) {
    const ToolRun r = tool(flags);
    EXPECT_EQ(r.exit(), kExitDone) << r.err;
    EXPECT_EQ(r.out, kDue + "\n");
    EXPECT_EQ(r.err, "");
  };
  switch (teller) {
    case Teller::NextRun:
      saysTheDueTime({"--next-run"});
      break;
    case Teller::Window:
      openTheWindow();
      if (HasFatalFailure()) return;
      expectFirstBox("");
      tmux("send-keys -t w Escape");
      ASSERT_TRUE(waitFor([&] { return tmux("has-session -t w") != 0; })) << screen();
      break;
    case Teller::Auto:
      saysTheDueTime({"--auto"});
      break;
    case Teller::TheDueRunAlone:
      break;
  }

  // The due run, by the service that waited.
  fs::remove(archive);
  setClock(oneSecondAfter(kDue));
  ASSERT_TRUE(waitFor([&] { return state().find("last " + kDue + "\nresult ") != std::string::npos; }))
      << state() << log();
  EXPECT_THAT(state(), HasSubstr("last " + kDue + "\nresult done\n")) << log();
  EXPECT_EQ(runningServiceOf(where_), service_);
  ASSERT_TRUE(fs::exists(archive)) << log();
  const std::set<std::string> names = namesIn(archive);
  const std::string manifest = memberText(archive, "Lumora/QuellinBackUp.manifest");
  switch (change) {
    case Change::UploadsMovedToAnotherDisk:
      EXPECT_TRUE(names.count("Lumora/Quellin/file/20260501090000.doc")) << manifest;
      EXPECT_TRUE(names.count("Lumora/Quellin/file/zhangwei/17/附件.txt")) << manifest;
      break;
    case Change::DatabasesSwitched:
      EXPECT_THAT(manifest, HasSubstr("\ndatabase " + dbName(2) + " database/QuellinOA.backup "));
      break;
    case Change::ArchivePathChanged:
      EXPECT_FALSE(fs::exists(this->archive()));
      break;
  }
  const ToolRun after = tool({"--next-run"});
  EXPECT_EQ(after.exit(), kExitDone) << after.err;
  EXPECT_EQ(after.out, "2004-7-18 2:00:00\n");
}

// A store that names another upload folder than its running host serves
// (its record written back by hand): the tellers say that the due run will
// not be made, with the restart that makes the host record its folder; the
// restart run as printed, from another folder, ends in the run made from
// the folder the host serves.
TEST_F(HostedService, TheRestartTheTellersPrintEndsInTheRunMadeFromTheHostsFolder) {
  const fs::path recorded = where_.uploadFolder, moved = tmp_.path() / "disk" / "uploads";
  fs::create_directories(moved.parent_path());
  fs::rename(recorded, moved);
  writeFile(moved / "20260501090000.doc", "stored on the new disk");
  startHost(moved);
  if (HasFatalFailure()) return;
  service_ = startService("-");
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  sys::RegistryStore(where_.registryRoot)
      .write(std::string(config::kQuellinKey) + std::string(config::kUploadFolderValue), recorded.string());

  const ToolRun told = tool({"--next-run"});
  EXPECT_EQ(told.exit(), kExitFailed) << told.err;
  EXPECT_THAT(told.err, HasSubstr("到期时的自动备份（" + kDue + "）不会进行：注册表存储记录的上传文件夹 " +
                                  recorded.string() + " " + std::string(kUploadFolderDiffers) + moved.string()));
  // The restart ends the line that names it.
  const std::string restart = config::testing_config::commandAfter(
      told.err, "要重新启动本安装的Web服务器，让它们重新记录所用的文件夹，请运行：");
  ASSERT_FALSE(restart.empty()) << told.err;
  ASSERT_EQ(config::testing_config::shell("cd / && " + restart + " >/dev/null"), 0) << restart;
  ASSERT_TRUE(host_->waitRestarts(1)) << host_->log();

  const ToolRun after = tool({"--next-run"});
  EXPECT_EQ(after.exit(), kExitDone) << after.err;
  EXPECT_EQ(after.out, kDue + "\n");
  fs::remove(archive());
  setClock(oneSecondAfter(kDue));
  ASSERT_TRUE(waitFor([&] { return state().find("last " + kDue + "\nresult ") != std::string::npos; })) << state();
  EXPECT_THAT(state(), HasSubstr("last " + kDue + "\nresult done\n")) << log();
  EXPECT_TRUE(namesIn(archive()).count("Lumora/Quellin/file/20260501090000.doc"));
}

INSTANTIATE_TEST_SUITE_P(
    Service, PlacesAtEachRun,
    ::testing::Combine(::testing::Values(Change::UploadsMovedToAnotherDisk, Change::DatabasesSwitched,
                                         Change::ArchivePathChanged),
                       ::testing::Values(Teller::NextRun, Teller::Window, Teller::Auto, Teller::TheDueRunAlone)),
    [](const auto& info) {
      return std::string(kChangeNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kTellerNames[static_cast<int>(std::get<1>(info.param))];
    });

}  // namespace
}  // namespace lumora::backup::testing_backup
