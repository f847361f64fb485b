// A folder whose file server does not answer: every road of the tool ends
// at its bound with the folder named, Ctrl-C ends it at any time, and a
// finished hand backup returns whatever a later look would do. A seam holds
// one call (the test knows it is held when its own open of the FIFO
// returns) and the tool's clock is stepped past the bound, so no row waits
// for real time; bindfs mirrors whose daemon is stopped are the real thing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backup/archive.h"
#include "backup/hand_backup.h"
#include "backup/scheduler.h"
#include "backup/watcher.h"
#include "config/store_places.h"
#include "platform/sys/registry_served.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/daily_schedule.h"
#include "tests/backup/pty_terminal.h"
#include "tests/backup/service_fixture.h"
#include "tests/support/fuse_mirror.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Road { NextRun, Backup, Restore, DueRun };
enum class Place { Archive, Upload, Database };

// The tool as a child of the test, its words in files.
struct Running {
  pid_t pid = -1;
  fs::path out, err;
  int status = 0;
  bool ended(bool wait = false) {
    if (pid < 0) return true;
    if (::waitpid(pid, &status, wait ? 0 : WNOHANG) == pid) pid = -1;
    return pid < 0;
  }
  int exit() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

class HeldCalls : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    // The schedule's archive in a folder of its own, apart from the data folder.
    fs::create_directories(savedArchive().parent_path());
    startAutomaticBackup(where_, dailyAtTwoSavedAt(*Date::parse("2004-7-16 15:00:00")), savedArchive(),
                         *Date::parse("2004-7-16 15:00:00"));
    fifo_ = tmp_.path() / "hold.fifo";
  }
  void TearDown() override {
    if (writer_ >= 0) ::close(writer_);
    for (Running* r : {&tool_})
      if (!r->ended()) {
        ::kill(r->pid, SIGKILL);
        r->ended(true);
      }
    ServiceFixture::TearDown();
  }
  fs::path savedArchive() const { return tmp_.path() / "archives" / "saved.tar.zst"; }
  fs::path handArchive() const { return tmp_.path() / "hand" / "by-hand.tar.zst"; }
  fs::path folderOf(Place p, Road road) const {
    switch (p) {
      case Place::Archive:
        return road == Road::NextRun || road == Road::DueRun ? savedArchive().parent_path()
                                                             : handArchive().parent_path();
      case Place::Upload:
        return where_.uploadFolder;
      case Place::Database:
        return where_.databaseFolder();
    }
    return {};
  }

  // The tool with `flags`, the first call on `held` (when given) held
  // once the FIFO is there.
  Running start(const std::vector<std::string>& flags, const fs::path& held = {}) {
    Running r;
    r.out = tmp_.path() / ("run" + std::to_string(++runs_) + ".out");
    r.err = tmp_.path() / ("run" + std::to_string(runs_) + ".err");
    std::vector<std::string> args = {BACKUP_TOOL_RUNNER_PATH, where_.registryRoot.string(), dbName(0), dbName(1),
                                     step_, "--"};
    args.insert(args.end(), flags.begin(), flags.end());
    r.pid = ::fork();
    if (r.pid == 0) {
      ::dup2(::open(r.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(::open(r.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      if (!held.empty()) {
        ::setenv("LUMORA_TEST_HOLD_CALL", held.c_str(), 1);
        ::setenv("LUMORA_TEST_HOLD_FIFO", fifo_.c_str(), 1);
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return r;
  }
  void makeFifo() { ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0); }
  // Whether the tool came to hold its call: our open of the FIFO returns
  // once the held call has opened its end. False when `r` ended first.
  bool held(Running& r) {
    return waitFor([&] {
      writer_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return writer_ >= 0 || r.ended();
    }) && writer_ >= 0;
  }
  std::string said(const Running& r) const { return readFile(r.out) + readFile(r.err); }
  // The clock stepped past the bound until `done`: the watcher counts a
  // call from the look that first saw it, which may come after a step.
  bool pastTheBound(long long bound, const std::function<bool()>& done) {
    return waitFor([&] {
      passSeconds(bound + 1);
      return done();
    });
  }

  // The keys typed, the program on the terminal ends, its `last` words
  // and all it drew read.
  static bool endsOnceTyped(Terminal& terminal, Running& r, std::string_view keys, std::string_view last) {
    terminal.type(keys);
    const bool ended = waitFor([&] {
      terminal.shows(last);
      return r.ended();
    });
    terminal.drain();
    return ended;
  }
  // The window on a terminal of its own, its calls on the upload folder
  // held once the seam's FIFO is made.
  Running windowHeldAtTheUploadFolder(int& master) {
    Running window;
    window.pid = runOnTerminal(master, {where_.registryRoot.string(), dbName(0), dbName(1), "-", "--"}, [&] {
      ::setenv("LUMORA_TEST_HOLD_CALL", where_.uploadFolder.c_str(), 1);
      ::setenv("LUMORA_TEST_HOLD_FIFO", fifo_.c_str(), 1);
    });
    return window;
  }
  // The window drawn, its first box closed, then 立即备份's walk of the
  // upload folder held (the seam's FIFO made only now).
  bool heldInBackupNow(Running& window, Terminal& terminal) {
    if (!terminal.shows(std::string(kButtonAutoBackup)) || !terminal.shows(std::string(kMessageTitle))) return false;
    terminal.type("\r");
    makeFifo();
    return pressBackupNow(terminal) && held(window);
  }

  Running tool_;
  fs::path fifo_;
  int writer_ = -1;
  int runs_ = 0;
  std::string step_ = "-";  // the runner's step word
};

// The line every road ends with: the folder named, what was not done.
std::string unanswered(const fs::path& folder, long long seconds) {
  return "文件夹 " + folder.string() + " 没有回应：对它的一次文件操作超过 " + std::to_string(seconds) + " 秒没有返回";
}

struct RoadCase {
  std::string name;
  Road road;
  Place place;
};

class EachRoad : public HeldCalls, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(EachRoad, EndsAtTheBoundWithTheFolderNamed) {
  const RoadCase& c = GetParam();
  const fs::path folder = folderOf(c.place, c.road);
  fs::create_directories(handArchive().parent_path());
  // A restore needs an archive; the database folder is there after a backup.
  ASSERT_EQ(tool({"--backup", handArchive().string()}).exit(), 0);
  ASSERT_TRUE(fs::is_directory(where_.databaseFolder()));
  if (c.road == Road::DueRun) {
    tool_ = start({"--auto"}, folder);
    // --auto's service waits; then the call of its due run is held.
    ASSERT_TRUE(tool_.ended(true));
    ASSERT_EQ(tool_.exit(), 0) << said(tool_);
    ASSERT_GT(runningServiceOf(where_), 0);
    makeFifo();
    setClock("2004-7-17 2:00:01");
    Running service;  // the detached service is no child of ours
    ASSERT_TRUE(waitFor([&] {
      writer_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return writer_ >= 0;
    })) << log();
    ASSERT_TRUE(pastTheBound(kRunCallSeconds,
                             [&] { return state().find("unanswered " + folder.string()) != std::string::npos; }))
        << state() << log();
    EXPECT_THAT(state(), HasSubstr("result failed"));
    EXPECT_THAT(log(), HasSubstr(unanswered(folder, kRunCallSeconds)));
    EXPECT_THAT(log(), HasSubstr(toolCommand(where_, "--backup")));
    EXPECT_FALSE(fs::exists(savedArchive()));
    // The tellers say so at once, with the step that replaces the run:
    // the folder, still held, is not asked again.
    Running next = start({"--next-run"}, folder);
    ASSERT_TRUE(waitFor([&] { return next.ended(); })) << said(next);
    EXPECT_EQ(next.exit(), 1) << said(next);
    EXPECT_THAT(readFile(next.err), HasSubstr(unanswered(folder, kRunCallSeconds)));
    EXPECT_THAT(readFile(next.err), HasSubstr(toolCommand(where_, "--backup")));
    return;
  }
  std::vector<std::string> flags;
  long long bound = kRunCallSeconds;
  switch (c.road) {
    case Road::NextRun:
      flags = {"--next-run"};
      bound = kTellerCallSeconds;
      break;
    case Road::Backup:
      flags = {"--backup", handArchive().string()};
      fs::remove(handArchive());
      break;
    case Road::Restore:
      flags = {"--restore", handArchive().string(), "--yes"};
      break;
    case Road::DueRun:
      break;
  }
  makeFifo();
  tool_ = start(flags, folder);
  ASSERT_TRUE(held(tool_)) << said(tool_);
  ASSERT_TRUE(pastTheBound(bound, [&] { return tool_.ended(); }));
  EXPECT_EQ(tool_.exit(), 1) << said(tool_);
  EXPECT_THAT(readFile(tool_.err), HasSubstr(unanswered(folder, bound))) << said(tool_);
  EXPECT_THAT(said(tool_), Not(HasSubstr(std::string(kBackupDone))));
  EXPECT_THAT(said(tool_), Not(HasSubstr(std::string(kRestoreDone))));
  EXPECT_THAT(log(), HasSubstr(unanswered(folder, bound)));
  if (c.road == Road::Backup) EXPECT_FALSE(fs::exists(handArchive()));
  if (c.road == Road::Restore) {
    // A cut restore: the next run settles it by its journal.
    const ToolRun next = tool({"--next-run"});
    EXPECT_THAT(next.err, Not(HasSubstr(std::string(kJournalStands)))) << next.err;
    EXPECT_FALSE(fs::exists(where_.databaseFolder() / "restore.journal")) << next.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EachRoad,
    ::testing::Values(RoadCase{"NextRunArchiveFolder", Road::NextRun, Place::Archive},
                      RoadCase{"NextRunUploadFolder", Road::NextRun, Place::Upload},
                      RoadCase{"NextRunDatabaseFolder", Road::NextRun, Place::Database},
                      RoadCase{"BackupArchiveFolder", Road::Backup, Place::Archive},
                      RoadCase{"BackupUploadFolder", Road::Backup, Place::Upload},
                      RoadCase{"BackupDatabaseFolder", Road::Backup, Place::Database},
                      RoadCase{"RestoreArchiveFolder", Road::Restore, Place::Archive},
                      RoadCase{"RestoreUploadFolder", Road::Restore, Place::Upload},
                      RoadCase{"RestoreDatabaseFolder", Road::Restore, Place::Database},
                      RoadCase{"DueRunArchiveFolder", Road::DueRun, Place::Archive},
                      RoadCase{"DueRunUploadFolder", Road::DueRun, Place::Upload},
                      RoadCase{"DueRunDatabaseFolder", Road::DueRun, Place::Database}),
    [](const auto& info) { return info.param.name; });

TEST_F(HeldCalls, AFinishedHandBackupReturnsWhateverALaterLookWouldDo) {
  // The schedule's archive folder held: the hand backup to another folder
  // looks there no more once its archive is written.
  fs::create_directories(handArchive().parent_path());
  makeFifo();
  tool_ = start({"--backup", handArchive().string()}, savedArchive().parent_path());
  const bool wasHeld = held(tool_);
  ASSERT_TRUE(pastTheBound(kRunCallSeconds, [&] { return tool_.ended(); }));
  EXPECT_FALSE(wasHeld) << "the finished backup looked at the schedule's archive folder: " << said(tool_);
  EXPECT_EQ(tool_.exit(), 0) << said(tool_);
  EXPECT_THAT(readFile(tool_.out), HasSubstr(std::string(kBackupDone)));
  EXPECT_TRUE(fs::exists(handArchive()));
}

TEST_F(HeldCalls, SigintEndsACommandRunHeldInACall) {
  fs::create_directories(handArchive().parent_path());
  makeFifo();
  tool_ = start({"--backup", handArchive().string()}, where_.uploadFolder);
  ASSERT_TRUE(held(tool_)) << said(tool_);
  ::kill(tool_.pid, SIGINT);
  ASSERT_TRUE(waitFor([&] { return tool_.ended(); }));
  EXPECT_TRUE(WIFSIGNALED(tool_.status) && WTERMSIG(tool_.status) == SIGINT) << said(tool_);
  EXPECT_THAT(readFile(tool_.err), HasSubstr("手动备份被 SIGINT 中断")) << said(tool_);
  EXPECT_THAT(said(tool_), Not(HasSubstr(std::string(kBackupDone))));
  EXPECT_FALSE(fs::exists(handArchive()));
}

TEST_F(HeldCalls, TheWindowHeldInACallEndsAtEscWithTheTerminalRestored) {
  int master = -1;
  Running window = windowHeldAtTheUploadFolder(master);
  Terminal terminal(master);
  termios before{};
  ASSERT_EQ(::tcgetattr(master, &before), 0);
  ASSERT_TRUE(heldInBackupNow(window, terminal)) << terminal.shown();
  ASSERT_TRUE(endsOnceTyped(terminal, window, "\x1b", "窗口已关闭")) << terminal.shown();
  EXPECT_THAT(terminal.shown(), HasSubstr("窗口已关闭：它在等待文件夹 " + where_.uploadFolder.string()));
  EXPECT_THAT(terminal.shown(), Not(HasSubstr(std::string(kBackupDone))));
  EXPECT_NE(window.exit(), 0);
  termios after{};
  ASSERT_EQ(::tcgetattr(master, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// On a bindfs mirror whose daemon is stopped: the kernel holds the call.
class StoppedMirror : public HeldCalls {
 protected:
  void SetUp() override {
    HeldCalls::SetUp();
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || std::system("command -v bindfs >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "no /dev/fuse or bindfs: the mirror rows need them";
  }
  void TearDown() override {
    // Let go and unmounted, even when the row failed.
    for (const pid_t d : daemons_) ::kill(d, SIGCONT);
    while (!mirrors_.empty()) mirrors_.pop_back();
    HeldCalls::TearDown();
  }
  // `folder` becomes a mirror of what it held; its daemon.
  pid_t mirror(const fs::path& folder) {
    const fs::path source = folder.string() + ".source";
    fs::rename(folder, source);
    mirrors_.push_back(std::make_unique<testsupport::Mirror>(source, folder));
    EXPECT_TRUE(mirrors_.back()->mounted()) << folder;
    const pid_t d = mirrors_.back()->daemon();
    EXPECT_GT(d, 0) << folder;
    return d;
  }
  // `folder` a mirror of a mirror of what it held; the inner daemon, which
  // the outer one waits on once it has taken a request.
  pid_t mirrorOfMirror(const fs::path& folder) {
    const fs::path source = folder.string() + ".source", inner = folder.string() + ".inner";
    fs::rename(folder, source);
    mirrors_.push_back(std::make_unique<testsupport::Mirror>(source, inner));
    const pid_t d = mirrors_.back()->daemon();
    mirrors_.push_back(std::make_unique<testsupport::Mirror>(inner, folder));
    EXPECT_TRUE(mirrors_.back()->mounted()) << folder;
    EXPECT_GT(d, 0) << folder;
    return d;
  }
  void stop(pid_t daemon) {
    daemons_.push_back(daemon);
    ::kill(daemon, SIGSTOP);
  }
  std::vector<std::unique_ptr<testsupport::Mirror>> mirrors_;
  std::vector<pid_t> daemons_;
};

struct MirrorCase {
  std::string name;
  Place place;
  bool backup;
  bool mirrorOfMirror;
};

class MirrorRows : public StoppedMirror, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(MirrorRows, EndsWithTheFolderNamed) {
  const MirrorCase& c = GetParam();
  fs::create_directories(handArchive().parent_path());
  const fs::path folder = c.place == Place::Archive ? (c.backup ? handArchive() : savedArchive()).parent_path()
                                                    : where_.uploadFolder;
  stop(c.mirrorOfMirror ? mirrorOfMirror(folder) : mirror(folder));
  const long long bound = c.backup ? kRunCallSeconds : kTellerCallSeconds;
  tool_ = start(c.backup ? std::vector<std::string>{"--backup", handArchive().string()}
                         : std::vector<std::string>{"--next-run"});
  // The call waits in the kernel; the clock is stepped until the tool ends.
  ASSERT_TRUE(pastTheBound(bound, [&] { return tool_.ended(); })) << said(tool_);
  EXPECT_EQ(tool_.exit(), 1) << said(tool_);
  EXPECT_THAT(readFile(tool_.err), HasSubstr(unanswered(folder, bound))) << said(tool_);
}

INSTANTIATE_TEST_SUITE_P(Mirrors, MirrorRows,
                         ::testing::Values(MirrorCase{"NextRunArchiveFolder", Place::Archive, false, false},
                                           MirrorCase{"BackupArchiveFolder", Place::Archive, true, false},
                                           MirrorCase{"NextRunUploadFolder", Place::Upload, false, false},
                                           MirrorCase{"BackupUploadFolder", Place::Upload, true, false},
                                           MirrorCase{"NextRunArchiveFolderMirrored", Place::Archive, false, true},
                                           MirrorCase{"BackupArchiveFolderMirrored", Place::Archive, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StoppedMirror, SigintEndsABackupInAMirrorOfAMirror) {
  fs::create_directories(handArchive().parent_path());
  const fs::path folder = handArchive().parent_path();
  stop(mirrorOfMirror(folder));
  tool_ = start({"--backup", handArchive().string()});
  // Held once the tool's call waits in the kernel on the mirror.
  ASSERT_TRUE(waitFor([&] {
    std::string seen;
    std::getline(std::ifstream("/proc/" + std::to_string(tool_.pid) + "/task/" + std::to_string(tool_.pid) +
                               "/children"),
                 seen);
    const pid_t child = static_cast<pid_t>(std::atol(seen.c_str()));
    std::string call;
    if (child > 0) std::getline(std::ifstream("/proc/" + std::to_string(child) + "/stack"), call);
    return call.find("request_wait_answer") != std::string::npos || tool_.ended();
  })) << said(tool_);
  ::kill(tool_.pid, SIGINT);
  // The parent's wait returns.
  ASSERT_TRUE(tool_.ended(true));
  EXPECT_TRUE(WIFSIGNALED(tool_.status) && WTERMSIG(tool_.status) == SIGINT) << said(tool_);
  EXPECT_THAT(readFile(tool_.err), HasSubstr("手动备份被 SIGINT 中断")) << said(tool_);
}

}  // namespace
}  // namespace lumora::backup::testing_backup

namespace lumora::backup::testing_backup {
namespace {

// The hosts serve a web folder whose file server has stopped: a backup to a
// local archive needs nothing of it, and judges the archive by the paths
// the store records.
TEST_F(StoppedMirror, ALocalBackupCompletesWhileAServedFolderDoesNotAnswer) {
  const fs::path web = tmp_.path() / "web";
  fs::create_directories(web);
  writeFile(web / "default.htm", "<html></html>");
  sys::ServedList(where_.registryRoot).record(config::realPlace(where_.systemFolder), {config::realPlace(web)});
  stop(mirror(web));
  fs::create_directories(handArchive().parent_path());
  tool_ = start({"--backup", handArchive().string()});
  ASSERT_TRUE(pastTheBound(kRunCallSeconds, [&] { return tool_.ended(); })) << said(tool_);
  EXPECT_EQ(tool_.exit(), 0) << said(tool_);
  EXPECT_THAT(readFile(tool_.out), HasSubstr(std::string(kBackupDone))) << said(tool_);
  EXPECT_THAT(said(tool_), Not(HasSubstr(web.string())));
  EXPECT_TRUE(fs::exists(handArchive()));
}

}  // namespace
}  // namespace lumora::backup::testing_backup

namespace lumora::backup::testing_backup {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;

// A run held at the seam call by call: one byte of the FIFO lets one held
// call go on, the next waits again.
class CallByCall : public HeldCalls {
 protected:
  // A run cut before it took its byte leaves no reader: the write fails.
  void SetUp() override {
    HeldCalls::SetUp();
    pipeWas_ = ::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    HeldCalls::TearDown();
    ::signal(SIGPIPE, pipeWas_);
  }
  void (*pipeWas_)(int) = SIG_DFL;
  // Bytes written that no call has taken yet.
  int untaken() const {
    int n = 0;
    ::ioctl(writer_, FIONREAD, &n);
    return n;
  }
  // One held call let go: whether one took it before `r` ended.
  bool letOneGo(Running& r) {
    const char byte = 0;
    if (::write(writer_, &byte, 1) != 1) return false;
    return waitFor([&] { return untaken() == 0 || r.ended(); }) && untaken() == 0;
  }
  // Every call on the held path waits while the tool's clock moves
  // `seconds` on, until the run ends: how many calls were held.
  int slowEveryCall(Running& r, long long seconds) {
    if (!held(r)) return 0;
    int calls = 0;
    for (;;) {
      passSeconds(seconds);
      if (!letOneGo(r)) break;
      ++calls;
    }
    return calls;
  }
  // Its calls let go one by one until `file` is there: the run is then
  // held in a call on the file it made.
  bool heldOnceMade(Running& r, const fs::path& file) {
    if (!held(r)) return false;
    while (!fs::exists(file))
      if (!letOneGo(r)) return false;
    return true;
  }
  std::vector<std::string> archived(const fs::path& archive) {
    std::vector<std::string> names;
    for (const Entry& e : listArchive(archive)) names.push_back(e.name);
    return names;
  }
};

// Which of a backup's writes a row is about.
struct Written {
  std::string name;
  bool database;  // the database copy (its folder's calls), else the archive
};
const auto kEachWritten = ::testing::Values(Written{"TheDatabaseCopy", true}, Written{"TheArchive", false});

class SlowedCalls : public CallByCall, public ::testing::WithParamInterface<Written> {};

// Each call waits five seconds of the tool's clock, far within the bound,
// and all of them far longer than it: the run is never cut, however long
// since it began a copy, a pack or a flush.
TEST_P(SlowedCalls, ARunWhoseCallsGoOnCompletes) {
  const Written& c = GetParam();
  fs::create_directories(handArchive().parent_path());
  makeFifo();
  tool_ = start({"--backup", handArchive().string()},
                c.database ? where_.databaseFolder() : handArchive().parent_path());
  const int calls = slowEveryCall(tool_, 5);
  ASSERT_TRUE(waitFor([&] { return tool_.ended(); })) << said(tool_);
  EXPECT_GT(calls * 5, kRunCallSeconds) << "the run's calls on the folder were not each held: " << calls;
  EXPECT_EQ(tool_.exit(), 0) << said(tool_);
  EXPECT_THAT(readFile(tool_.out), HasSubstr(std::string(kBackupDone))) << said(tool_);
  const std::vector<std::string> names = archived(handArchive());
  EXPECT_THAT(names, Contains(EndsWith("database/QuellinOA.backup")));
  EXPECT_THAT(names, Contains(EndsWith("Quellin/file/20260101120000.doc")));
  EXPECT_FALSE(fs::exists(sys::archivePartialOf(handArchive())));
}

INSTANTIATE_TEST_SUITE_P(Slowed, SlowedCalls, kEachWritten, [](const auto& info) { return info.param.name; });

class LeftPartials : public CallByCall, public ::testing::WithParamInterface<Written> {};

// Cut in a call on the folder it writes its partial file in: the file is
// named with the step that removes it, the next teller says so, and the
// next run removes it.
TEST_P(LeftPartials, ACutOnAHeldFolderNamesItsPartialFileUntilARunRemovesIt) {
  const Written& c = GetParam();
  fs::create_directories(handArchive().parent_path());
  const fs::path partial = c.database ? databaseCopyPartialOf(where_.databaseFolder() / "QuellinOA.backup")
                                      : sys::archivePartialOf(handArchive());
  makeFifo();
  tool_ = start({"--backup", handArchive().string()}, partial);
  ASSERT_TRUE(heldOnceMade(tool_, partial)) << said(tool_);
  ASSERT_TRUE(pastTheBound(kRunCallSeconds, [&] { return tool_.ended(); }));
  EXPECT_EQ(tool_.exit(), 1) << said(tool_);
  const std::string err = readFile(tool_.err);
  EXPECT_THAT(err, HasSubstr(unanswered(partial.parent_path(), kRunCallSeconds))) << err;
  EXPECT_THAT(err, HasSubstr("未完成的文件 " + partial.string())) << err;
  EXPECT_THAT(err, HasSubstr("/bin/rm -f -- " + partial.string())) << err;
  EXPECT_THAT(log(), HasSubstr("/bin/rm -f -- " + partial.string()));
  EXPECT_TRUE(fs::exists(partial));
  // The folder answers again: the seam lets go.
  ::close(writer_);
  writer_ = -1;
  fs::remove(fifo_);
  const ToolRun told = tool({"--next-run"});
  EXPECT_THAT(told.err, HasSubstr("上次被中断的运行留下了未完成的文件")) << told.err;
  EXPECT_THAT(told.err, HasSubstr(partial.string())) << told.err;
  const fs::path other = tmp_.path() / "hand" / "another.tar.zst";
  const ToolRun next = tool({"--backup", other.string()});
  EXPECT_EQ(next.exit(), 0) << next.out << next.err;
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_THAT(state(), Not(HasSubstr(partial.string())));
  EXPECT_THAT(tool({"--next-run"}).err, Not(HasSubstr(partial.string())));
}

INSTANTIATE_TEST_SUITE_P(Left, LeftPartials, kEachWritten, [](const auto& info) { return info.param.name; });

// Cut in a call on another folder while its partial file stands (held in
// a read of an upload file as it packs): the archive's partial file, whose
// folder answers, is removed, and none is named as left.
TEST_F(CallByCall, ACutElsewhereRemovesThePartialFileWhoseFolderAnswers) {
  fs::create_directories(handArchive().parent_path());
  const fs::path partial = sys::archivePartialOf(handArchive());
  makeFifo();
  tool_ = start({"--backup", handArchive().string()}, where_.uploadFolder);
  ASSERT_TRUE(heldOnceMade(tool_, partial)) << said(tool_);
  ASSERT_TRUE(pastTheBound(kRunCallSeconds, [&] { return tool_.ended(); }));
  EXPECT_EQ(tool_.exit(), 1) << said(tool_);
  const std::string err = readFile(tool_.err);
  EXPECT_THAT(err, HasSubstr(unanswered(where_.uploadFolder, kRunCallSeconds))) << err;
  EXPECT_THAT(err, Not(HasSubstr("未完成的文件"))) << err;
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_FALSE(fs::exists(handArchive()));
  EXPECT_THAT(state(), Not(HasSubstr(partial.string())));
}

// A run whose watcher is killed removes its partial file as it ends.
TEST_F(CallByCall, AKilledWatchersRunRemovesItsPartialFile) {
  fs::create_directories(handArchive().parent_path());
  const fs::path partial = sys::archivePartialOf(handArchive());
  makeFifo();
  tool_ = start({"--backup", handArchive().string()}, partial);
  ASSERT_TRUE(heldOnceMade(tool_, partial)) << said(tool_);
  std::string seen;
  std::getline(std::ifstream("/proc/" + std::to_string(tool_.pid) + "/task/" + std::to_string(tool_.pid) + "/children"),
               seen);
  const pid_t child = static_cast<pid_t>(std::atol(seen.c_str()));
  ASSERT_GT(child, 0);
  ::kill(tool_.pid, SIGKILL);
  ASSERT_TRUE(tool_.ended(true));
  EXPECT_TRUE(waitFor([&] { return ended(child); })) << said(tool_);
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_FALSE(fs::exists(handArchive()));
}

struct SignalCase {
  std::string name;
  int signal;
  enum class When { HeldBeforeTheRun, HeldInTheRun, Healthy } when;
};

class Signals : public CallByCall, public ::testing::WithParamInterface<SignalCase> {};

// Every signal that ends a hand backup says the cut line, whatever the run
// was in when it came: a call held before the run took its signals, one
// held in the run, or a run that goes on.
TEST_P(Signals, EverySignalSaysTheCutLine) {
  const SignalCase& c = GetParam();
  fs::create_directories(handArchive().parent_path());
  using W = SignalCase::When;
  if (c.when == W::Healthy) {
    step_ = "signal:" + std::to_string(c.signal) + ":archive";
    tool_ = start({"--backup", handArchive().string()});
  } else {
    makeFifo();
    tool_ = start({"--backup", handArchive().string()},
                  c.when == W::HeldBeforeTheRun ? handArchive().parent_path() : where_.uploadFolder);
    ASSERT_TRUE(held(tool_)) << said(tool_);
    ::kill(tool_.pid, c.signal);
  }
  ASSERT_TRUE(waitFor([&] { return tool_.ended(); }));
  EXPECT_TRUE(WIFSIGNALED(tool_.status) && WTERMSIG(tool_.status) == c.signal) << tool_.status << said(tool_);
  EXPECT_THAT(readFile(tool_.err), HasSubstr("手动备份被 " + signalName(c.signal) + " 中断")) << said(tool_);
  EXPECT_THAT(said(tool_), Not(HasSubstr(std::string(kBackupDone))));
  EXPECT_FALSE(fs::exists(handArchive()));
  EXPECT_FALSE(fs::exists(sys::archivePartialOf(handArchive())));
}

INSTANTIATE_TEST_SUITE_P(
    Cut, Signals,
    ::testing::Values(SignalCase{"TermHeldBeforeTheRun", SIGTERM, SignalCase::When::HeldBeforeTheRun},
                      SignalCase{"TermHeldInTheRun", SIGTERM, SignalCase::When::HeldInTheRun},
                      SignalCase{"TermHealthy", SIGTERM, SignalCase::When::Healthy},
                      SignalCase{"IntHeldBeforeTheRun", SIGINT, SignalCase::When::HeldBeforeTheRun},
                      SignalCase{"IntHealthy", SIGINT, SignalCase::When::Healthy},
                      SignalCase{"HupHeldBeforeTheRun", SIGHUP, SignalCase::When::HeldBeforeTheRun},
                      SignalCase{"QuitHeldBeforeTheRun", SIGQUIT, SignalCase::When::HeldBeforeTheRun}),
    [](const auto& info) { return info.param.name; });

// Ctrl-C typed on the terminal the backup runs on prints the line, not
// only the terminal's ^C.
TEST_F(HeldCalls, CtrlCOnTheTerminalPrintsTheCutLine) {
  fs::create_directories(handArchive().parent_path());
  makeFifo();
  int master = -1;
  const pid_t pid = runOnTerminal(
      master, {where_.registryRoot.string(), dbName(0), dbName(1), "-", "--", "--backup", handArchive().string()}, [&] {
        ::setenv("LUMORA_TEST_HOLD_CALL", handArchive().parent_path().c_str(), 1);
        ::setenv("LUMORA_TEST_HOLD_FIFO", fifo_.c_str(), 1);
      });
  Terminal terminal(master);
  Running backup;
  backup.pid = pid;
  ASSERT_TRUE(held(backup));
  ASSERT_TRUE(endsOnceTyped(terminal, backup, "\x03", "中断")) << terminal.shown();
  EXPECT_TRUE(WIFSIGNALED(backup.status) && WTERMSIG(backup.status) == SIGINT) << backup.status;
  EXPECT_THAT(terminal.shown(), HasSubstr("手动备份被 SIGINT 中断")) << terminal.shown();
}

// A signal that comes once the archive is whole (held in the call on the
// archive itself after its rename): done, the signal said in the line and
// the log, the archive kept, the run ended by the signal and counted.
TEST_F(CallByCall, ASignalAfterTheArchiveIsWholeSaysDoneAndEndsByIt) {
  fs::create_directories(handArchive().parent_path());
  updateState(where_, [](SchedulerState& s) {
    s.lastRun = Date::parse("2004-7-16 2:00:00");
    s.result = SchedulerState::Result::Failed;
    s.reasons = {"上一次自动备份的原因"};
  });
  makeFifo();
  tool_ = start({"--backup", handArchive().string()}, handArchive());
  ASSERT_TRUE(held(tool_)) << said(tool_);
  ASSERT_TRUE(fs::exists(handArchive()));
  ::kill(tool_.pid, SIGTERM);
  ASSERT_TRUE(waitFor([&] { return tool_.ended(); }));
  EXPECT_TRUE(WIFSIGNALED(tool_.status) && WTERMSIG(tool_.status) == SIGTERM) << tool_.status << said(tool_);
  const std::string line = std::string(kBackupDone) + "（" + afterWholeText(SIGTERM) + "）";
  EXPECT_THAT(readFile(tool_.out), HasSubstr(line)) << said(tool_);
  EXPECT_THAT(said(tool_), Not(HasSubstr("中断")));
  EXPECT_THAT(log(), HasSubstr(line));
  EXPECT_THAT(archived(handArchive()), Contains(EndsWith("database/QuellinOA.backup")));
  EXPECT_THAT(state(), HasSubstr("result done"));
  EXPECT_THAT(tool({"--next-run"}).err, Not(HasSubstr("上一次自动备份的原因")));
}

struct WindowCase {
  std::string name;
  bool program;  // the program itself, else the tests' runner
};

class HeldWindow : public HeldCalls, public ::testing::WithParamInterface<WindowCase> {};

// The window on a terminal while its first look is held: the tests'
// runner at the upload folder, the program itself at the data folder where
// its store lies. Drawn before it looks; Esc ends it naming that folder,
// with the terminal's modes as they were, the keypad's and the cursor
// keys' too.
TEST_P(HeldWindow, IsDrawnBeforeItsFirstLookAndEscEndsItAtAnyMoment) {
  const WindowCase& c = GetParam();
  const fs::path folder = c.program ? where_.systemFolder : where_.uploadFolder;
  makeFifo();
  int master = -1;
  const auto held = [&] {
    ::setenv("LUMORA_TEST_HOLD_CALL", folder.c_str(), 1);
    ::setenv("LUMORA_TEST_HOLD_FIFO", fifo_.c_str(), 1);
  };
  const pid_t pid =
      c.program ? runOnTerminal(master, {}, [&] {
        held();
        ::setenv("LUMORA_REGISTRY_ROOT", where_.registryRoot.c_str(), 1);
        ::execl(QUELLINBACKUP_PATH, QUELLINBACKUP_PATH, static_cast<char*>(nullptr));
      })
                : runOnTerminal(master, {where_.registryRoot.string(), dbName(0), dbName(1), "-", "--"}, held);
  Terminal terminal(master);
  termios before{};
  ASSERT_EQ(::tcgetattr(master, &before), 0);
  Running window;
  window.pid = pid;
  ASSERT_TRUE(this->held(window)) << terminal.shown();
  ASSERT_TRUE(terminal.shows(std::string(kButtonAutoBackup))) << terminal.shown();
  ASSERT_TRUE(endsOnceTyped(terminal, window, "\x1b", "窗口已关闭")) << terminal.shown();
  EXPECT_THAT(terminal.shown(), HasSubstr("窗口已关闭：它在等待文件夹 " + folder.string()));
  EXPECT_EQ(window.exit(), 1);
  termios after{};
  ASSERT_EQ(::tcgetattr(master, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // The keypad's and the cursor keys' modes the window set are put back.
  const std::string& shown = terminal.shown();
  const auto set = shown.rfind("\x1b[?1h"), reset = shown.rfind("\x1b[?1l");
  ASSERT_NE(set, std::string::npos) << shown;
  EXPECT_TRUE(reset != std::string::npos && reset > set) << shown;
  EXPECT_GT(shown.rfind("\x1b>"), shown.rfind("\x1b="));
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldWindow,
                         ::testing::Values(WindowCase{"TheRunnersAtTheUploadFolder", false},
                                           WindowCase{"TheProgramsAtTheDataFolder", true}),
                         [](const auto& info) { return info.param.name; });

// 立即备份 has a run's bound: its held call is cut at a minute, not at the
// tellers' ten seconds, with its own words.
TEST_F(HeldCalls, BackupNowInTheWindowHasARunsBound) {
  int master = -1;
  Running window = windowHeldAtTheUploadFolder(master);
  Terminal terminal(master);
  ASSERT_TRUE(heldInBackupNow(window, terminal)) << terminal.shown();
  ASSERT_TRUE(pastTheBound(kRunCallSeconds, [&] { return window.ended(); })) << terminal.shown();
  terminal.drain();
  EXPECT_THAT(terminal.shown(), HasSubstr(unanswered(where_.uploadFolder, kRunCallSeconds)));
  EXPECT_THAT(terminal.shown(), HasSubstr("立即备份没有完成"));
  EXPECT_EQ(window.exit(), 1);
}

// A caller that reads the tool's output to its end (a monitoring check's
// `$(QuellinBackUp --next-run 2>&1)`) returns when the watcher ends, though
// the cut child waits on in a mirror of a mirror; no descriptor of the
// caller's stays with it.
TEST_F(StoppedMirror, ACallerReadingTheOutputReturnsWhenTheWatcherEnds) {
  const fs::path folder = savedArchive().parent_path();
  stop(mirrorOfMirror(folder));
  int out[2], kept[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(kept), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(kept[0]);
    ::execl(BACKUP_TOOL_RUNNER_PATH, BACKUP_TOOL_RUNNER_PATH, where_.registryRoot.c_str(), dbName(0).c_str(),
            dbName(1).c_str(), "-", "--", "--next-run", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(kept[1]);
  tool_.pid = pid;
  std::string said;
  bool end = false;
  ASSERT_TRUE(pastTheBound(kTellerCallSeconds, [&] {
    pollfd p{out[0], POLLIN, 0};
    while (!end && ::poll(&p, 1, 0) > 0) {
      char buf[4096];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) end = true;
      else said.append(buf, static_cast<std::size_t>(n));
    }
    return end;
  })) << said;
  ::close(out[0]);
  ASSERT_TRUE(tool_.ended(true));
  EXPECT_EQ(tool_.exit(), 1) << said;
  EXPECT_THAT(said, HasSubstr(unanswered(folder, kTellerCallSeconds)));
  char byte = 0;
  EXPECT_EQ(::read(kept[0], &byte, 1), 0) << "the cut child kept a descriptor of the caller's";
  ::close(kept[0]);
}

}  // namespace
}  // namespace lumora::backup::testing_backup

