// What --auto saves is what the service finds, through the real tools: an
// archive path given relative, in the installation's folder, is saved
// absolute, and the due run of a service whose working folder is / writes
// it there. The window's box of the months of a weekday refuses every 0
// months, as the boxes of days, weeks and a day's months do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "backup/schedule_editor.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;

class SavedArchivePath : public ServiceFixture {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove(fs::path("/") / name(), ec);  // where the service's folder would have put it
    ServiceFixture::TearDown();
  }
  std::string name() const { return "rel-" + std::to_string(::getpid()) + "-" + std::to_string(id_) + ".tar.zst"; }
};

TEST_F(SavedArchivePath, ARelativePathIsSavedAsTheServiceWillFindIt) {
  const fs::path folder = where_.systemFolder;
  const ToolRun r = runTool("-", {"--auto", name()}, [&] {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
  });
  ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
  EXPECT_EQ(savedArchive(), (folder / name()).string());
  // The service as systemd runs it, from /.
  const pid_t started = runningServiceOf(where_);
  ASSERT_GT(started, 0);
  ::kill(started, SIGTERM);
  ASSERT_TRUE(waitFor([&] { return runningServiceOf(where_) == 0; }));
  service_ = startService("-", "/");
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  setClock("2004-7-17 2:00:01");
  ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult ") != std::string::npos; }))
      << state() << log();
  EXPECT_THAT(state(), HasSubstr("result done\n")) << state() << log();
  EXPECT_TRUE(fs::is_regular_file(folder / name()));
  EXPECT_FALSE(fs::exists(fs::path("/") / name()));
}

// The number box of "每 … 月" for a weekday of the months, as for a day of them.
TEST(MonthsOfAWeekday, EveryZeroMonthsIsRefusedInTheBox) {
  const struct {
    std::string typed;
    bool refused;
  } rows[] = {{"0", true}, {"", true}, {"13", true}, {"1", false}, {"12", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    EditorControls c;
    c.optOccurs = 2;
    c.optMonthly = 1;
    c.lstMonthlyEvery = row.typed;
    const auto problem = numberBoxProblem(c);
    EXPECT_EQ(problem.has_value(), row.refused);
    if (problem) EXPECT_THAT(*problem, HasSubstr("“每 … 月”须是 1 到 12 之间的整数，现在是“" + row.typed + "”"));
  }
}

}  // namespace
}  // namespace lumora::backup::testing_backup
