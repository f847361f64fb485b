// A service serves the folder it started in, through the real service and
// tools on the engine under test: an installation moved (`mv`) while its
// service waits, is in a run or is stopped; a copy (`cp -a`) whose original
// is kept with its service running; a copy whose original is then removed.
// Met at once and after the due time by the tellers in the folder the
// installation lies in now (--next-run, the window's first box), then by
// --auto there: the moved one is told at once and its run made once in the
// new folder by a new service, the original's service goes on untouched by
// the copy, and the copy's schedule is what the copy rule gives it.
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
using config::testing_config::quoted;
using config::testing_config::shell;

enum class Row { MovedWaiting, MovedMidRun, MovedStopped, MovedWithItsUnit, CopyOriginalKept, CopyOriginalRemoved };
enum class When { AtOnce, AfterTheDueTime };

struct PlaceCase {
  std::string name;
  Row row;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

const std::string kDue = "2004-7-17 2:00:00";
const std::string kNone = std::string(kNotServing) + "要启动它，请运行：QuellinBackUp --auto";

class ServicePlaces : public ServiceFixture, public ::testing::WithParamInterface<std::tuple<PlaceCase, When>> {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    // The archive in the data folder: it goes along with a move or a copy.
    startAutomaticBackup(where_, dailyAtTwoSavedAt(*Date::parse("2004-7-16 15:00:00")),
                         where_.systemFolder / "nightly.tar.zst", *Date::parse("2004-7-16 15:00:00"));
  }
  // Moved, or taken for moved: a copy whose original is gone at its first start.
  bool moved() const {
    const Row r = std::get<0>(GetParam()).row;
    return r != Row::CopyOriginalKept && r != Row::CopyOriginalRemoved;
  }
  bool takenForMoved() const { return std::get<0>(GetParam()).row != Row::CopyOriginalKept; }
  fs::path there() const { return tmp_.path() / (moved() ? "Moved" : "Copy"); }

  // From now on the test's tools and the services they start act there.
  void actThere() { actOn(there() / "registry"); }
  // The original's service ended by itself: its status and what it said.
  int endedByItself() {
    int status = -1;
    EXPECT_TRUE(waitFor([&] { return ::waitpid(service_, &status, WNOHANG) == service_; }))
        << readFile(tmp_.path() / "service.err");
    service_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The runs the log says were made: each completed run says kBackupDone.
  std::size_t runsMade() const {
    const std::string text = log();
    std::size_t n = 0;
    for (auto at = text.find(std::string(kBackupDone)); at != std::string::npos;
         at = text.find(std::string(kBackupDone), at + 1))
      ++n;
    return n;
  }
  ToolRun toolAt(const Installation& at, const std::vector<std::string>& flags) {
    const Installation here = where_;
    where_ = at;
    const ToolRun r = tool(flags);
    where_ = here;
    return r;
  }
};

TEST_P(ServicePlaces, AServiceServesTheFolderItStartedIn) {
  const auto& [c, when] = GetParam();
  const Installation original = where_;
  const fs::path from = original.systemFolder;
  const std::string db = dbName(0);
  // The store has its id and records the place it was started in, as the
  // hosts' first start leaves it.
  sys::RegistryStore(where_.registryRoot)
      .write(std::string(config::kQuellinKey) + std::string(config::kStoreIdValue), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(startIn(from), "");
  // The original's service, waiting, in a run, or stopped.
  // The unit's service stands stopped for the test, so that it is there
  // when --auto comes.
  const bool unit = c.row == Row::MovedWithItsUnit;
  const bool stops = c.row == Row::MovedMidRun || c.row == Row::MovedStopped || unit;
  service_ = startService(c.row == Row::MovedMidRun ? "stop:copied:" + db : stops ? "stop:waiting" : "-");
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  if (c.row == Row::MovedMidRun) setClock("2004-7-17 2:00:01");
  if (stops) ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
  // A unit of the installation's first place, given its store then.
  if (unit) standInUnit(service_, BACKUP_TOOL_RUNNER_PATH, true);

  if (moved()) {
    fs::rename(from, there());
  } else {
    ASSERT_EQ(shell("cp -a " + quoted(from.string()) + " " + quoted(there().string())), 0);
    if (c.row == Row::CopyOriginalRemoved) {
      // The waiting service writes its state as its clock ticks: it is held
      // still while its folder goes, so that nothing is written into it
      // midway, and finds it gone once let go.
      ::kill(service_, SIGSTOP);
      ASSERT_TRUE(stopped(service_));
      fs::remove_all(from);
      ::kill(service_, SIGCONT);
    }
  }
  // A service that can tick finds its folder gone at once, says so and ends.
  if (c.row == Row::MovedWaiting || c.row == Row::CopyOriginalRemoved) {
    EXPECT_EQ(endedByItself(), kExitFailed);
    const std::string said = readFile(tmp_.path() / "service.err");
    if (c.row == Row::MovedWaiting) {
      EXPECT_THAT(said, HasSubstr(from.string() + " 已不在原处，它移到了 " + there().string()));
      // Said where the folder went, too.
      EXPECT_THAT(readFile(there() / "QuellinBackUp.log"), HasSubstr("它移到了 " + there().string()));
    } else {
      EXPECT_THAT(said, HasSubstr(from.string() + " 已被删除"));
    }
  }
  const std::string first = startIn(there());
  EXPECT_THAT(first, HasSubstr(takenForMoved() ? "本安装的文件夹已从 " : "的副本：")) << first;
  actThere();
  if (when == When::AfterTheDueTime) setClock("2004-7-17 2:05:00");

  // The tellers there, at once.
  std::string told = printed(kNone);
  if (stops)
    told = "服务的是数据文件夹 " + from.string() + "，不是本安装现在所在的 " + there().string();
  else if (when == When::AfterTheDueTime)
    told = std::string(kNoServiceThen);
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitFailed) << next.out << next.err;
  EXPECT_THAT(next.err, HasSubstr(told));
  if (shell("command -v tmux >/dev/null 2>&1") == 0) {
    openTheWindow();
    if (HasFatalFailure()) return;
    expectFirstBox(told);
    tmux("send-keys -t w Escape");
    ASSERT_TRUE(waitFor([&] { return tmux("has-session -t w") != 0; })) << screen();
  }

  // --auto there: a service of its own serves the folder; the moved one's
  // old service is ended, the original's is left alone.
  const ToolRun r = tool({"--auto"});
  // The unit would start the old place's service again: it is stopped, and
  // a service of its own serves until the unit is installed anew.
  ASSERT_EQ(r.exit(), unit ? kExitFailed : kExitDone) << r.err;
  if (unit) {
    EXPECT_THAT(r.err, HasSubstr("quellin-backup 服务没有启动（它的 LUMORA_REGISTRY_ROOT 不是本安装现在的注册表存储 " +
                                 where_.registryRoot.string() + "）：已改为启动一个独立的自动备份服务"));
    const std::string calls = readFile(this->calls());
    EXPECT_THAT(calls, HasSubstr("stop quellin-backup"));
    EXPECT_THAT(calls, Not(HasSubstr("start quellin-backup")));
  }
  if (stops) {
    EXPECT_THAT(r.err, HasSubstr("服务的是本安装原来的文件夹 " + from.string() + "，已结束它并为本安装现在的文件夹启动了新的服务"));
    int status = 0;
    EXPECT_EQ(::waitpid(service_, &status, WNOHANG), service_) << "the old service still runs";
    service_ = -1;
  } else {
    EXPECT_THAT(r.err, Not(HasSubstr("已结束它")));
  }
  const pid_t serving = runningServiceOf(where_);
  ASSERT_GT(serving, 0);
  EXPECT_NE(serving, service_);
  const SchedulerState s = loadState(stateFileOf(where_));
  EXPECT_EQ(s.account.pid, serving);
  EXPECT_EQ(s.account.folder, there().string());

  // Its run made once in the new folder, by the new service: made up at
  // once for a due time passed (or a run cut), else at the due time.
  if (*Date::parse(wall_) < *Date::parse(kDue)) setClock(oneSecondAfter(kDue));
  EXPECT_TRUE(waitFor([&] { return state().find("last " + kDue + "\nresult done\n") != std::string::npos; }))
      << state() << log();
  EXPECT_EQ(runsMade(), 1u) << log();
  EXPECT_TRUE(fs::exists(there() / "nightly.tar.zst"));
  EXPECT_EQ(tool({"--next-run"}).exit(), kExitDone);

  if (c.row == Row::CopyOriginalKept) {
    // The original's service serves the original: its tellers say so, and
    // it makes the original's run there.
    EXPECT_EQ(runningServiceOf(original), service_);
    int status = 0;
    EXPECT_EQ(::waitpid(service_, &status, WNOHANG), 0);
    EXPECT_TRUE(waitFor([&] {
      return readFile(stateFileOf(original)).find("last " + kDue + "\nresult done\n") != std::string::npos;
    })) << readFile(stateFileOf(original));
    EXPECT_TRUE(fs::exists(from / "nightly.tar.zst"));
    const ToolRun theirs = toolAt(original, {"--next-run"});
    EXPECT_EQ(theirs.exit(), kExitDone) << theirs.err;
    EXPECT_EQ(theirs.out, "2004-7-18 2:00:00\n");
  }
}

std::string placeCaseName(const ::testing::TestParamInfo<std::tuple<PlaceCase, When>>& info) {
  return std::get<0>(info.param).name + (std::get<1>(info.param) == When::AtOnce ? "_AtOnce" : "_AfterTheDueTime");
}

INSTANTIATE_TEST_SUITE_P(Places, ServicePlaces,
                         ::testing::Combine(::testing::Values(PlaceCase{"MovedWhileItsServiceWaits", Row::MovedWaiting},
                                                              PlaceCase{"MovedInARun", Row::MovedMidRun},
                                                              PlaceCase{"MovedWhileItsServiceIsStopped", Row::MovedStopped},
                                                              PlaceCase{"MovedWithTheUnitOfItsFirstPlace",
                                                                        Row::MovedWithItsUnit},
                                                              PlaceCase{"ACopyWithItsOriginalServing", Row::CopyOriginalKept},
                                                              PlaceCase{"ACopyWhoseOriginalIsRemoved",
                                                                        Row::CopyOriginalRemoved}),
                                            ::testing::Values(When::AtOnce, When::AfterTheDueTime)),
                         placeCaseName);

}  // namespace
}  // namespace lumora::backup::testing_backup
