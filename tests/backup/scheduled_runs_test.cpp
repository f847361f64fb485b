// The automatic backup's service when a due run cannot make its archive, or
// makes one that lacks files: the run is kept as such with its reason in the
// state, the log and the words of `--next-run` until a backup by hand
// completes, and the next due time, with the cause mended, runs whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "backup/cli.h"
#include "backup/restore_journal.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/daily_schedule.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kListed = {"20260101120000.doc", "zhangwei/17/附件.txt", "20261231165705sunhao.png"};

class ScheduledRuns;
struct RunCase {
  std::string name;
  std::function<void(ScheduledRuns&)> spoil, mend;
  std::string result;  // the state's word for the spoiled run
  std::string reason;  // what the state, the log and --next-run say of it
  int nextRunExit;
  bool archived;  // the spoiled run wrote its archive
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ScheduledRuns : public Installed, public ::testing::WithParamInterface<RunCase> {
 protected:
  void SetUp() override {
    Installed::SetUp();
    writeFile(where_.uploadFolder / kListed[2], "a picture");
    // The three files as the pictures of meetings 1 to 3 list them.
    auto c = open(0);
    c->createTable("OA_PictureFile", {{"SourceID", db::ColumnType::Int},
                                      {"Source", db::ColumnType::VarChar, 10},
                                      {"PictureName", db::ColumnType::VarChar, 255},
                                      {"Shown", db::ColumnType::VarChar, 1}});
    for (std::size_t i = 0; i < kListed.size(); ++i)
      c->execute("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (?, 'M', ?, '1')",
                 {Value(static_cast<long long>(i + 1)), kListed[i]});
    fs::create_directories(where_.databaseFolder());
    for (const std::string& f : kListed) fs::copy_file(where_.uploadFolder / f, kept(f));
    // Daily at 02:00, started on the 16th.
    const Date now = *Date::parse("2004-7-16 15:00:00");
    startAutomaticBackup(where_, dailyAtTwoSavedAt(now), archive(), now);
    clock_ = tmp_.path() / "clock";
    setClock("2004-7-16 15:00:00");
    // The tools judge the service against the clock it runs by.
    ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
  }
  void TearDown() override {
    if (service_ > 0) {
      ::kill(service_, SIGTERM);
      int status = 0;
      ::waitpid(service_, &status, 0);
    }
    ::unsetenv("LUMORA_BACKUP_CLOCK");
    Installed::TearDown();
  }
  fs::path archive() const { return tmp_.path() / "scheduled.tar.zst"; }
  fs::path kept(const std::string& f) const { return tmp_.path() / ("kept-" + std::to_string(std::hash<std::string>{}(f))); }
  void setClock(const std::string& text) {
    std::ofstream(clock_.string() + ".new") << text << "\n";
    fs::rename(clock_.string() + ".new", clock_);
  }
  // The service with the test's databases, up once it waits.
  void startService() {
    service_ = ::fork();
    if (service_ == 0) {
      ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
      ::dup2(::open((tmp_.path() / "service.err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
      ::execl(BACKUP_TOOL_RUNNER_PATH, BACKUP_TOOL_RUNNER_PATH, where_.registryRoot.c_str(), dbName(0).c_str(),
              dbName(1).c_str(), "-", "--", "--service", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(waitUntil([&] { return readFile(logFileOf(where_)).find(std::string(kServiceStarted)) != std::string::npos; }))
        << readFile(tmp_.path() / "service.err");
  }
  // Waits while the service runs (two minutes at most, a safety net).
  bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 12000; ++i) {
      if (done()) return true;
      int status = 0;
      if (::waitpid(service_, &status, WNOHANG) == service_) {
        service_ = -1;
        return done();
      }
      ::usleep(10000);
    }
    return false;
  }
  // The run due at `due` made: its state saved.
  std::string runDue(const std::string& due, const std::string& tick) {
    setClock(tick);
    const std::string last = "last " + due + "\n";
    EXPECT_TRUE(waitUntil([&] { return readFile(stateFileOf(where_)).find(last) != std::string::npos; }))
        << readFile(stateFileOf(where_)) << readFile(tmp_.path() / "service.err");
    return readFile(stateFileOf(where_));
  }
  int uploadsIn(const fs::path& a) {
    int n = 0;
    for (const Entry& e : listArchive(a)) n += e.name.rfind("Lumora/Quellin/file/", 0) == 0;
    return n;
  }

 public:
  // What the cases spoil and mend.
  void removeListed(std::size_t from) {
    for (std::size_t i = from; i < kListed.size(); ++i) fs::remove(where_.uploadFolder / kListed[i]);
  }
  void putListedBack() {
    for (const std::string& f : kListed)
      fs::copy_file(kept(f), where_.uploadFolder / f, fs::copy_options::overwrite_existing);
  }
  void markSampleAsAnotherInstallations() {
    auto c = open(1);
    c->createTable(config::kStoreMarkTable, {{"StoreID", db::ColumnType::VarChar, 64}});
    c->execute(std::string("INSERT INTO ") + config::kStoreMarkTable + " (StoreID) VALUES ('another-store')");
  }
  void unmarkSample() { open(1)->dropTable(config::kStoreMarkTable); }
  fs::path journal() const { return RestoreJournal::pathOf(where_); }

 protected:
  fs::path clock_;
  pid_t service_ = -1;
};

TEST_P(ScheduledRuns, ARunThatDidNotCompleteIsToldAndTheNextDueTimeRunsWhole) {
  const RunCase& c = GetParam();
  startService();
  if (HasFatalFailure()) return;
  c.spoil(*this);
  const std::string state = runDue("2004-7-17 2:00:00", "2004-7-17 2:00:01");
  EXPECT_THAT(state, HasSubstr("result " + c.result + "\n"));
  EXPECT_THAT(state, HasSubstr(c.reason));
  EXPECT_EQ(fs::exists(archive()), c.archived);
  const std::string log = readFile(logFileOf(where_));
  EXPECT_THAT(log, HasSubstr("自动备份开始：2004-7-17 2:00:00"));
  EXPECT_THAT(log, HasSubstr(c.reason));
  EXPECT_THAT(log, HasSubstr("下次：2004-7-18 2:00:00"));
  ToolRun next = runTool("-", {"--next-run"});
  EXPECT_EQ(next.exit(), c.nextRunExit) << next.err;
  EXPECT_EQ(next.out, "2004-7-18 2:00:00\n");
  EXPECT_THAT(next.err, HasSubstr("上次自动备份（2004-7-17 2:00:00）"));
  EXPECT_THAT(next.err, HasSubstr(c.reason));

  // Mended and backed up by hand, the failure is told no more (the log
  // keeps it); the next due time runs, whole.
  c.mend(*this);
  const ToolRun byHand = runTool("-", {"--backup", archive().string()});
  EXPECT_EQ(byHand.exit(), kExitDone) << byHand.err;
  next = runTool("-", {"--next-run"});
  EXPECT_EQ(next.exit(), kExitDone) << next.err;
  EXPECT_THAT(next.err, Not(HasSubstr("上次自动备份")));
  EXPECT_THAT(readFile(logFileOf(where_)), HasSubstr(c.reason));
  fs::remove(archive());
  const std::string after = runDue("2004-7-18 2:00:00", "2004-7-18 2:00:01");
  EXPECT_THAT(after, HasSubstr("result done\n"));
  EXPECT_THAT(after, Not(HasSubstr("reason")));
  ASSERT_TRUE(fs::exists(archive()));
  EXPECT_EQ(uploadsIn(archive()), 3);
  next = runTool("-", {"--next-run"});
  EXPECT_EQ(next.exit(), kExitDone) << next.err;
  EXPECT_EQ(next.out, "2004-7-19 2:00:00\n");
  EXPECT_THAT(next.err, Not(HasSubstr("上次自动备份")));
}

INSTANTIATE_TEST_SUITE_P(
    Service, ScheduledRuns,
    ::testing::Values(
        RunCase{"EveryListedFileMissing", [](ScheduledRuns& t) { t.removeListed(0); },
                [](ScheduledRuns& t) { t.putListedBack(); }, "failed", "数据库列出的 3 个文件不在上传文件夹",
                kExitFailed, false},
        RunCase{"OneOfThreeListedFilesMissing", [](ScheduledRuns& t) { t.removeListed(2); },
                [](ScheduledRuns& t) { t.putListedBack(); }, "incomplete",
                "缺少文件 20261231165705sunhao.png：OA_MeetingReg OAID=3，OA_PictureFile Source=M", kExitIncomplete,
                true},
        RunCase{"AStandingJournal",
                // a folder in its place: unreadable, it stands until removed
                [](ScheduledRuns& t) { writeFile(t.journal() / "note.txt", "not a journal"); },
                [](ScheduledRuns& t) { fs::remove_all(t.journal()); }, "failed",
                std::string(kJournalUnreadable), kExitFailed, false},
        RunCase{"AnotherInstallationsDatabase", [](ScheduledRuns& t) { t.markSampleAsAnotherInstallations(); },
                [](ScheduledRuns& t) { t.unmarkSample(); }, "failed", "属于另一个安装",
                kExitFailed, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::backup::testing_backup
