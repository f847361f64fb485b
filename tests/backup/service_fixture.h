// The automatic backup's service through the real programs, on the engine
// under test: an installation whose daily 02:00 schedule was started at
// 15:00 on 16 July 2004, a clock of the test's own that every tool and
// service it starts reads, stand-in programs first on PATH, this build's
// service as a child of the test, and the window in tmux.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backup/run_log.h"
#include "config/terminal_text.h"
#include "backup/scheduler.h"
#include "platform/value/vb.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/daily_schedule.h"
#include "tests/config/config_test_util.h"
#include "tests/support/box_text.h"
#include "tests/support/pipe_listener.h"

namespace lumora::backup::testing_backup {

inline std::string oneSecondAfter(const std::string& text) {
  return vb::formatGeneral(dateOfSeconds(secondsOf(*Date::parse(text)) + 1));
}
// As a box shows a text: without its blanks and line breaks.
inline std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (const char ch : text)
    if (ch != ' ' && ch != '\n') out += ch;
  return out;
}
// What a box of the window, on a terminal 80 columns wide, shows of a
// text, its lines joined without their blanks: a command wider than its
// lines stands as the words that say where it is printed whole.
inline std::string boxSays(const std::string& text) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string out;
  for (const std::wstring& line :
       config::term::messageLines(text, config::term::boxLineWidth(80), kShownAfterWindowAndLogged).lines)
    out += config::term::narrow(line);
  return withoutBlanks(out);
}
// Every path below a folder: what a refusal must leave as it was.
inline std::set<std::string> namesBelow(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(e.path().string());
  return out;
}
// Gone, or a zombie.
inline bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const auto close = text.rfind(')');
  return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

class ServiceFixture : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    clock_ = tmp_.path() / "clock";
    setClock("2004-7-16 15:00:00");
    startAutomaticBackup(where_, dailyAtTwoSavedAt(*Date::parse("2004-7-16 15:00:00")), archive(),
                         *Date::parse("2004-7-16 15:00:00"));
    // What every program of the test is given, and the services it starts.
    runnerWords_ = where_.registryRoot.string() + "|" + dbName(0) + "|" + dbName(1) + "|-";
    bin_ = tmp_.path() / "bin";
    fs::create_directories(bin_);
    ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
    ::setenv("BACKUP_TOOL_RUNNER", runnerWords_.c_str(), 1);
    path_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + path_).c_str(), 1);
  }
  void TearDown() override {
    if (!socket_.empty()) tmux("kill-server");
    for (const pid_t p : children_) ::kill(p, SIGCONT);
    for (int i = 0; i < 3; ++i)
      if (const pid_t s = runningServiceOf(where_); s > 0 && s != standIn_) {
        ::kill(s, SIGTERM);
        ::kill(s, SIGCONT);
        if (!waitFor([&] { return ended(s); })) ::kill(s, SIGKILL);
      }
    children_.push_back(service_);
    children_.push_back(standIn_);
    for (const pid_t p : children_)
      if (p > 0) {
        ::kill(p, SIGKILL);
        int status = 0;
        ::waitpid(p, &status, 0);
      }
    ::unsetenv("LUMORA_BACKUP_CLOCK");
    ::unsetenv("BACKUP_TOOL_RUNNER");
    ::setenv("PATH", path_.c_str(), 1);
    Installed::TearDown();
  }
  fs::path archive() const { return tmp_.path() / "scheduled.tar.zst"; }
  // The wall clock; the steady one stays where it was.
  void setClock(const std::string& text) {
    wall_ = text;
    std::ofstream(clock_.string() + ".new")
        << text << "\n" << (steady_ ? "steady " + std::to_string(*steady_) + "\n" : std::string());
    fs::rename(clock_.string() + ".new", clock_);
  }
  // The steady clock, apart from the wall clock from now on (until then it
  // follows the wall clock's seconds).
  void setSteady(long long seconds) {
    steady_ = seconds;
    setClock(wall_);
  }
  // Both clocks `seconds` on.
  void passSeconds(long long seconds) {
    if (steady_) steady_ = *steady_ + seconds;
    setClock(vb::formatGeneral(dateOfSeconds(secondsOf(*Date::parse(wall_)) + seconds)));
  }
  // Waits for the event (two minutes at most, a safety net).
  static bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 12000; ++i) {
      if (done()) return true;
      ::usleep(10000);
    }
    return done();
  }
  // An expected line with the tool's commands as it prints them for this
  // installation ("QuellinBackUp --auto" becomes the command to run).
  std::string printed(std::string text) const {
    for (const char* flag : {"--auto", "--next-run"}) {
      const std::string bare = std::string("QuellinBackUp ") + flag, full = toolCommand(where_, flag);
      for (auto at = text.find(bare); at != std::string::npos; at = text.find(bare, at + full.size()))
        text.replace(at, bare.size(), full);
    }
    return text;
  }
  // A program's start takes the folder its store lies in, as the hosts'
  // start does: the real tool, which says what it took.
  std::string startIn(const fs::path& folder) {
    using config::testing_config::quoted;
    const fs::path said = tmp_.path() / "first.err";
    config::testing_config::shell("env LUMORA_REGISTRY_ROOT=" + quoted((folder / "registry").string()) + " " +
                                  quoted(QUELLINBACKUP_PATH) + " --help >/dev/null 2>" + quoted(said.string()));
    return readFile(said);
  }
  // From now on the test's tools and the services they start act on the
  // installation of that store.
  void actOn(const fs::path& registry) {
    where_ = locateInstallation(registry);
    runnerWords_ = where_.registryRoot.string() + "|" + dbName(0) + "|" + dbName(1) + "|-";
    ::setenv("BACKUP_TOOL_RUNNER", runnerWords_.c_str(), 1);
  }
  std::string state() const { return readFile(stateFileOf(where_)); }
  // The archive path the store saves for the schedule (SysBackUp).
  std::string savedArchive() const {
    return sys::RegistryStore(where_.registryRoot)
        .read(std::string(config::kQuellinKey) + std::string(kSysBackUpValue))
        .value_or("");
  }
  void saveArchive(const fs::path& archive) {
    sys::RegistryStore(where_.registryRoot)
        .write(std::string(config::kQuellinKey) + std::string(kSysBackUpValue), archive.string());
  }
  std::string log() const { return readFile(logFileOf(where_)); }
  ToolRun tool(const std::vector<std::string>& flags) { return runTool("-", flags); }

  // The next due run, by the service that serves, completes and writes the
  // archive; what --next-run says afterwards.
  ToolRun nextDueRunMade() {
    const ToolRun next = tool({"--next-run"});
    const std::string due = next.out.substr(0, next.out.find('\n'));
    if (!Date::parse(due)) {
      ADD_FAILURE() << next.out << next.err;
      return next;
    }
    fs::remove(archive());
    setClock(oneSecondAfter(due));
    EXPECT_TRUE(waitFor([&] { return state().find("last " + due + "\nresult done\n") != std::string::npos; }))
        << state() << log() << readFile(tmp_.path() / "service.err");
    EXPECT_TRUE(fs::exists(archive()));
    return tool({"--next-run"});
  }

  // `--service` of this build as a child of the test, killed or stopped
  // by itself at `step`, in the folder `from` when one is given; up once it
  // holds the pid file, or once it ended.
  pid_t startService(const std::string& step, const fs::path& from = {}) {
    const std::string runner = reached(BACKUP_TOOL_RUNNER_PATH);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!from.empty() && ::chdir(from.c_str()) != 0) ::_exit(127);
      ::dup2(::open((tmp_.path() / "service.err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
      ::execl(runner.c_str(), runner.c_str(), where_.registryRoot.c_str(), dbName(0).c_str(),
              dbName(1).c_str(), step.c_str(), "--", "--service", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    waitFor([&] {
      siginfo_t info{};
      return runningServiceOf(where_) == pid ||
             (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid);
    });
    return pid;
  }
  // A unit quellin-backup of this installation whose main process is `main`
  // (0: none yet), stopped and started as systemd does: a stop waits until
  // the main process has ended, a start runs `program --service`, which its
  // ExecStart names when `showsExecStart`. Its stop sends SIGTERM and
  // SIGCONT, as systemd's does.
  void standInUnit(pid_t main, const fs::path& program, bool showsExecStart) {
    using config::testing_config::quoted;
    const fs::path mainPid = tmp_.path() / "unit.main";
    writeFile(mainPid, std::to_string(main) + "\n");
    const std::string m = quoted(mainPid.string());
    const std::string execStart = showsExecStart ? "; echo \"ExecStart={ path=" + program.string() + " ; argv[]=" +
                                                       program.string() + " --service ; }\""
                                                 : "";
    writeFile(bin_ / "systemctl",
              "#!/bin/sh\necho \"$*\" >>" + quoted(calls().string()) +
                  "\ncase \"$1\" in\n  is-active) exit 0 ;;\n"
                  "  show) echo \"MainPID=$(cat " + m + ")\"; echo 'Environment=LUMORA_REGISTRY_ROOT=" +
                  where_.registryRoot.string() + "'" + execStart + "; exit 0 ;;\n"
                  "  reload) kill -HUP \"$(cat " + m + ")\"; exit 0 ;;\n"
                  "  stop) p=$(cat " + m + "); kill \"$p\"; kill -CONT \"$p\"; while kill -0 \"$p\" 2>/dev/null && "
                  "! grep -q '^State:.*Z' /proc/$p/status; do sleep 0.02; done; exit 0 ;;\n"
                  "  start) " + quoted(program.string()) + " --service </dev/null >/dev/null 2>>" +
                  quoted((tmp_.path() / "unit.err").string()) + " & echo $! >" + m + "; exit 0 ;;\nesac\nexit 1\n");
    fs::permissions(bin_ / "systemctl", fs::perms::owner_all);
  }
  // What the stand-in systemctl was asked, one call a line.
  fs::path calls() const { return tmp_.path() / "systemctl.calls"; }
  // Waits until the child has stopped itself (SIGSTOP).
  static bool stopped(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, child, &info, WSTOPPED | WNOWAIT) == 0 && info.si_code == CLD_STOPPED;
  }

  // The window of the test's databases in tmux: its first box (empty when
  // none), then, pressed, 自动备份 and each box it says on the way.
  std::string windowBox_;
  std::vector<std::string> windowBoxes_;
  void openTheWindow() {
    windowBox_.clear();
    socket_ = "lumora-life-" + std::to_string(::getpid()) + "-" + std::to_string(id_);
    keyWaits_.emplace(tmp_.path() / "key-waits");
    const std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color LUMORA_BACKUP_CLOCK=" +
                                config::testing_config::quoted(clock_.string()) + " LUMORA_TEST_KEY_WAITS=" +
                                config::testing_config::quoted(keyWaits_->path().string()) + " BACKUP_TOOL_RUNNER=" +
                                config::testing_config::quoted(std::as_const(runnerWords_)) +
                                " PATH=" + config::testing_config::quoted(std::getenv("PATH")) + " " +
                                config::testing_config::quoted(reached(BACKUP_TOOL_RUNNER_PATH));
    ASSERT_EQ(tmux("new-session -d -s w -x 80 -y 25 " + config::testing_config::quoted(command)), 0);
    ASSERT_TRUE(waitFor([&] { return screen().find(std::string(kButtonAutoBackup)) != std::string::npos; }))
        << screen();
    // Drawn before its telling looks at the databases: its first box, if
    // any, is there once it first waits for a key.
    ASSERT_TRUE(waitFor([&] { return keyWaits_->said().find("wait\n") != std::string::npos; })) << screen();
    const std::string first = settledScreen();
    if (first.find(std::string(kMessageTitle)) != std::string::npos) {
      windowBox_ = first;
      tmux("send-keys -t w Enter");
      ASSERT_TRUE(waitFor([&] { return screen().find(std::string(kMessageTitle)) == std::string::npos; }))
          << screen();
    }
  }
  // The window's first box says `told`, or there is none when it is empty.
  void expectFirstBox(const std::string& told) const {
    if (told.empty()) {
      EXPECT_EQ(windowBox_, "");
    } else {
      EXPECT_THAT(boxText(windowBox_), ::testing::HasSubstr(boxSays(told))) << windowBox_;
    }
  }
  // 自动备份 pressed in a window just opened: each box it says until the
  // window stays open, which is then closed (windowSaid() has them).
  void autoBackupInANewWindow() {
    openTheWindow();
    if (HasFatalFailure()) return;
    pressAutoBackup();
    collectBoxes(false);
  }
  void pressAutoBackup() {
    // From 每天[D] back past the browse button and the tabs to 关闭, then 自动备份.
    tmux("send-keys -t w M-d");
    for (int i = 0; i < 5; ++i) tmux("send-keys -t w BTab");
    tmux("send-keys -t w Enter");
  }
  // Each box 自动备份 says, until the window hides (`hides`) or, after the
  // last box, stays open, when it is closed.
  void collectBoxes(bool hides) {
    const auto gone = [&] { return tmux("has-session -t w") != 0; };
    const auto boxed = [&](const std::string& shot) {
      return shot.find(std::string(kMessageTitle)) != std::string::npos;
    };
    std::size_t atEnter = 0;
    for (int boxes = 0; boxes < 6; ++boxes) {
      ASSERT_TRUE(waitFor([&] {
        const std::string shot = screen();
        return gone() || boxed(shot) || (boxes > 0 && shot.find(std::string(kButtonAutoBackup)) != std::string::npos);
      })) << screen();
      if (boxes > 0) {
        // The window may work between two boxes with none shown: what it
        // shows is known once it took the Enter and waits for a key again.
        ASSERT_TRUE(waitFor([&] { return gone() || waitsAgainAfter(atEnter); })) << screen();
      }
      const std::string shot = settledScreen();
      if (gone() || !boxed(shot)) break;
      windowBoxes_.push_back(shot);
      atEnter = keyWaits_->said().size();
      tmux("send-keys -t w Enter");
      ASSERT_TRUE(waitFor([&] { return gone() || screen() != shot; }));
    }
    if (!hides) tmux("send-keys -t w Escape");
    ASSERT_TRUE(waitFor(gone)) << screen();
  }
  // Where the window says when it waits for a key and when it took one.
  std::optional<testsupport::PipeListener> keyWaits_;
  bool waitsAgainAfter(std::size_t at) {
    const std::string said = keyWaits_->said();
    if (said.size() <= at) return false;
    const std::size_t got = said.find("got\n", at);
    return got != std::string::npos && said.find("wait\n", got) != std::string::npos;
  }
  // The boxes' texts, one after another.
  std::string windowSaid() const {
    std::string all;
    for (const std::string& b : windowBoxes_) all += boxText(b) + "|";
    return all;
  }
  int tmux(const std::string& args) {
    return config::testing_config::shell("tmux -u -f /dev/null -L " + socket_ + " " + args + " >/dev/null 2>&1");
  }
  std::string screen() {
    const fs::path shot = tmp_.path() / "screen";
    config::testing_config::shell("tmux -u -f /dev/null -L " + socket_ + " capture-pane -p -t w >" +
                                  config::testing_config::quoted(shot.string()) + " 2>/dev/null");
    return readFile(shot);
  }
  // The screen once two captures in a row agree: the window has drawn it all.
  std::string settledScreen() {
    std::string last = screen();
    for (int i = 0; i < 250; ++i) {
      ::usleep(20000);
      const std::string now = screen();
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  static std::string boxText(const std::string& shot) { return testsupport::boxTextOf(shot); }

  fs::path clock_, bin_;
  std::string wall_;
  std::optional<long long> steady_;
  std::string path_, runnerWords_, socket_;
  pid_t service_ = -1, standIn_ = -1;
  std::vector<pid_t> children_;  // more of the test's children, ended and reaped at its end
};

// The fixture with the previous build's service at hand.
class WithThePreviousBuild : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    ::setenv("EARLIER_SYSTEM", where_.systemFolder.c_str(), 1);
    ::setenv("EARLIER_TERMED", termed().c_str(), 1);
  }
  void TearDown() override {
    ServiceFixture::TearDown();
    ::unsetenv("EARLIER_SYSTEM");
    ::unsetenv("EARLIER_TERMED");
    ::unsetenv("EARLIER_DUE");
  }
  fs::path termed() const { return tmp_.path() / "termed"; }
  fs::path checkoutProgram() const { return tmp_.path() / "checkout" / "build" / "bin" / "QuellinBackUp"; }
  // Puts `from`'s bytes at `to` as a build does: a new file renamed in.
  static void build(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to.string() + ".new", fs::copy_options::overwrite_existing);
    fs::rename(to.string() + ".new", to);
  }
  // Up once its service holds the pid file and, when it keeps one, has
  // written its account.
  void startTheUnit(bool accounted) {
    ASSERT_EQ(config::testing_config::shell(config::testing_config::quoted((bin_ / "systemctl").string()) + " start quellin-backup"), 0);
    ASSERT_TRUE(waitFor([&] {
      const pid_t s = runningServiceOf(where_);
      return s > 0 && (!accounted || loadState(stateFileOf(where_)).account.pid == s);
    }));
  }
  // The previous build's service as a child of the test, in a run when `due`.
  pid_t previousBuild(const std::string& due) {
    const fs::path program = tmp_.path() / "earlier" / "QuellinBackUp";
    build(EARLIER_SERVICE_PATH, program);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("EARLIER_DUE", due.c_str(), 1);
      ::execl(program.c_str(), "QuellinBackUp", "--service", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    EXPECT_TRUE(waitFor([&] { return runningServiceOf(where_) == pid; }));
    return pid;
  }
};

}  // namespace lumora::backup::testing_backup
