// A backup by hand cut while it runs: `--backup` on a terminal and the
// window's 立即备份, each cut by its terminal closing and by SIGTERM (the
// window by Ctrl-C too), while the database copy is written and while the
// archive is. No partial file is left (the archive's, the copy's), the
// archive before stays as it was, the log has the backup's start and its
// cut, and the program ends by the signal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>

#include <fstream>
#include <functional>

#include "backup/hand_backup.h"
#include "backup/run_log.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/pty_terminal.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;

enum class Where { CommandLine, Window };
enum class Cut { TerminalClosed, Term, CtrlC };
struct CutCase {
  std::string name;
  Where where;
  Cut cut;
  std::string step;  // where the run stops until it is cut; {0}: the production database
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutHandBackups : public Installed, public ::testing::WithParamInterface<CutCase> {
 protected:
  void SetUp() override {
    Installed::SetUp();
    archive_ = tmp_.path() / "out" / "hand.tar.zst";
    fs::create_directories(archive_.parent_path());
    sys::RegistryStore(where_.registryRoot).write(std::string(config::kQuellinKey) + "SysBackUp", archive_.string());
    // The archive before, which the cut run leaves as it was.
    const ToolRun first = runTool("-", {"--backup", archive_.string()});
    ASSERT_EQ(first.exit(), 0) << first.err;
    before_ = sha256OfFile(archive_);
    addRows(0, 30, "later");
    step_ = GetParam().step;
    if (const auto at = step_.find("{0}"); at != std::string::npos) step_.replace(at, 3, dbName(0));
  }
  // The run's partial files: the archive's and each database copy's.
  std::vector<fs::path> partialFiles() const {
    std::vector<fs::path> out;
    for (const fs::path& folder : {archive_.parent_path(), where_.databaseFolder()})
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tmp") out.push_back(e.path());
    return out;
  }

  // Whether the signal waits in the stopped process, or it went on (a
  // hang-up continues its session's leader).
  static bool reached(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool stopped = false, pending = false;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("State:", 0) == 0) stopped = line.find("(stopped)") != std::string::npos;
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        pending = pending || (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return !stopped || pending;
  }

  fs::path archive_;
  std::string before_, step_;
};

TEST_P(CutHandBackups, LeaveNothingAndSaySo) {
  const CutCase& c = GetParam();
  const int signal = c.cut == Cut::Term ? SIGTERM : c.cut == Cut::CtrlC ? SIGINT : SIGHUP;
  // The tool on a terminal of its own, as its session's leader.
  int master = -1;
  std::vector<std::string> words = {where_.registryRoot.string(), dbName(0), dbName(1), "stop:" + step_, "--"};
  if (c.where == Where::CommandLine) words.push_back("--backup");
  const pid_t pid = runOnTerminal(master, words);
  ASSERT_GE(pid, 0);
  Terminal terminal(master);
  if (c.where == Where::Window) ASSERT_TRUE(pressBackupNow(terminal)) << terminal.shown();
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, pid, &info, WSTOPPED | WEXITED | WNOWAIT), 0);
  ASSERT_EQ(info.si_code, CLD_STOPPED) << "the run never reached " << step_ << "\n" << terminal.shown();
  EXPECT_FALSE(partialFiles().empty()) << "nothing partial to remove at " << step_;

  if (c.cut == Cut::Term) ::kill(pid, SIGTERM);
  else if (c.cut == Cut::CtrlC) terminal.type("\x03");
  else terminal.close();
  // The terminal sends its Ctrl-C a moment after the key: the tool goes on
  // only once it has it, or the run could end first.
  for (int i = 0; i < 12000 && !reached(pid, signal); ++i) ::usleep(10000);
  ::kill(pid, SIGCONT);
  terminal.drain();
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << terminal.shown();

  EXPECT_EQ(partialFiles(), std::vector<fs::path>{});
  EXPECT_EQ(sha256OfFile(archive_), before_);
  const std::string log = readFile(logFileOf(where_));
  const auto begun = log.rfind(std::string(kHandBackupBegins) + archive_.string());
  ASSERT_NE(begun, std::string::npos) << log;
  EXPECT_THAT(log.substr(begun), HasSubstr(cutText(signal, archive_))) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Backup, CutHandBackups,
    ::testing::Values(
        CutCase{"TheCommandLinesTerminalClosedDuringTheArchive", Where::CommandLine, Cut::TerminalClosed,
                "archive:Quellin/file/20260101120000.doc"},
        CutCase{"TheCommandLineTermedDuringTheArchive", Where::CommandLine, Cut::Term,
                "archive:Quellin/file/20260101120000.doc"},
        CutCase{"TheCommandLinesTerminalClosedDuringTheCopy", Where::CommandLine, Cut::TerminalClosed, "copied:{0}"},
        CutCase{"TheCommandLineTermedDuringTheCopy", Where::CommandLine, Cut::Term, "copied:{0}"},
        CutCase{"TheWindowsTerminalClosedDuringTheArchive", Where::Window, Cut::TerminalClosed,
                "archive:Quellin/file/20260101120000.doc"},
        CutCase{"TheWindowTermedDuringTheArchive", Where::Window, Cut::Term, "archive:Quellin/file/20260101120000.doc"},
        CutCase{"TheWindowsTerminalClosedDuringTheCopy", Where::Window, Cut::TerminalClosed, "copied:{0}"},
        CutCase{"TheWindowTermedDuringTheCopy", Where::Window, Cut::Term, "copied:{0}"},
        CutCase{"TheWindowsCtrlCDuringTheArchive", Where::Window, Cut::CtrlC,
                "archive:Quellin/file/20260101120000.doc"},
        CutCase{"TheWindowsCtrlCDuringTheCopy", Where::Window, Cut::CtrlC, "copied:{0}"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::backup::testing_backup
