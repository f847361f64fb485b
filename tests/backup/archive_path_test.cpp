// An archive path the backup could never write (a folder, or a path on
// which a file stands where a folder should be), through the real tools on
// the engine under test: refused when a schedule is saved with it (`--auto
// PATH`, the window's 自动备份), and told before the due time by every
// teller once a saved path became one (`--next-run`, the window's first
// box, `--auto`); the step the line gives, followed, makes the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "backup/cli.h"
#include "platform/sys/registry.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Shape { AFolder, ItsFolderAFile, AFileFurtherUp };
enum class Act { AutoWithThePath, AutoWithTheSavedPath, NextRun, Window };

struct PathCase {
  std::string name;
  Shape shape;
  std::string told;  // what every teller and refusal says of it
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class ArchivePaths : public ServiceFixture, public ::testing::WithParamInterface<std::tuple<PathCase, Act>> {
 protected:
  fs::path bad() const { return tmp_.path() / "archives" / "nightly" / "a.tar.zst"; }
  // The path made what the row says: the archive a folder, or a file
  // where one of its folders should be.
  void shape(Shape s) {
    fs::remove_all(tmp_.path() / "archives");
    switch (s) {
      case Shape::AFolder:
        fs::create_directories(bad() / "inside");
        return;
      case Shape::ItsFolderAFile:
        writeFile(bad().parent_path(), "a file");
        return;
      case Shape::AFileFurtherUp:
        writeFile(tmp_.path() / "archives", "a file");
        return;
    }
  }
  std::string savedArchive() const {
    return sys::RegistryStore(where_.registryRoot)
        .read(std::string(config::kQuellinKey) + std::string(kSysBackUpValue))
        .value_or("");
  }
  std::string savedSchedule() const { return readFile(where_.scheduleFile()); }
};

TEST_P(ArchivePaths, RefusedWhenSavedAndToldBeforeItsTime) {
  const auto& [c, act] = GetParam();
  if (act == Act::Window && config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  if (act == Act::AutoWithThePath) {
    // Nothing serves yet; the path given is refused before anything is saved or started.
    const std::string archiveBefore = savedArchive(), scheduleBefore = savedSchedule();
    shape(c.shape);
    const ToolRun r = tool({"--auto", bad().string()});
    EXPECT_EQ(r.exit(), kExitFailed) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.told));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(savedArchive(), archiveBefore);
    EXPECT_EQ(savedSchedule(), scheduleBefore);
    EXPECT_EQ(runningServiceOf(where_), 0);
  } else {
    // Saved while it was a file's path, served; then it became the row's shape.
    fs::create_directories(bad().parent_path());
    ASSERT_EQ(tool({"--auto", bad().string()}).exit(), kExitDone);
    const pid_t serving = runningServiceOf(where_);
    ASSERT_GT(serving, 0);
    shape(c.shape);
    const std::string scheduleBefore = savedSchedule();
    switch (act) {
      case Act::NextRun: {
        // Told before the due time, which it still names.
        const ToolRun r = tool({"--next-run"});
        EXPECT_EQ(r.exit(), kExitFailed) << r.err;
        EXPECT_EQ(r.out, "2004-7-17 2:00:00\n");
        EXPECT_THAT(r.err, HasSubstr("到期时的自动备份（2004-7-17 2:00:00）不会进行：备份文件 " + bad().string()));
        EXPECT_THAT(r.err, HasSubstr(c.told));
        break;
      }
      case Act::AutoWithTheSavedPath: {
        const ToolRun r = tool({"--auto"});
        EXPECT_EQ(r.exit(), kExitFailed) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.told));
        break;
      }
      case Act::Window:
        // The first box tells it; 自动备份 with it saves nothing.
        openTheWindow();
        if (HasFatalFailure()) return;
        expectFirstBox(c.told);
        pressAutoBackup();
        collectBoxes(false);
        if (HasFatalFailure()) return;
        EXPECT_THAT(windowSaid(), HasSubstr(boxSays(c.told)));
        EXPECT_THAT(windowSaid(), Not(HasSubstr("的那次不再运行")));
        break;
      case Act::AutoWithThePath:
        break;
    }
    EXPECT_EQ(savedSchedule(), scheduleBefore);
    EXPECT_EQ(savedArchive(), bad().string());
    // The service that served goes on: nothing was replaced.
    EXPECT_EQ(runningServiceOf(where_), serving);
  }
  // The step: another archive, and the run is made there.
  const ToolRun followed = tool({"--auto", archive().string()});
  ASSERT_EQ(followed.exit(), kExitDone) << followed.err;
  EXPECT_EQ(followed.out, "2004-7-17 2:00:00\n");
  const ToolRun after = nextDueRunMade();
  EXPECT_EQ(after.exit(), kExitDone) << after.err;
}

std::string pathCaseName(const ::testing::TestParamInfo<std::tuple<PathCase, Act>>& info) {
  static const char* const kActs[] = {"AutoWithThePath", "AutoWithTheSavedPath", "NextRun", "Window"};
  return std::get<0>(info.param).name + "_" + kActs[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ArchivePaths,
    ::testing::Combine(::testing::Values(PathCase{"AFolder", Shape::AFolder, "是文件夹，不是文件"},
                                         PathCase{"ItsFolderAFile", Shape::ItsFolderAFile,
                                                  "nightly 是文件，不是文件夹"},
                                         PathCase{"AFileFurtherUp", Shape::AFileFurtherUp,
                                                  "archives 是文件，不是文件夹"}),
                       ::testing::Values(Act::AutoWithThePath, Act::AutoWithTheSavedPath, Act::NextRun, Act::Window)),
    pathCaseName);

}  // namespace
}  // namespace lumora::backup::testing_backup
