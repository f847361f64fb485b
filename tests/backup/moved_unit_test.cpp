// A service that systemd's unit ran, through the real service and tools on
// the engine under test, with a stand-in systemctl that loads the unit from
// its file as systemd does: the installation moved (`mv`), the unit still
// given the old store. The tellers in the new folder say so before the due
// time, with the step that gives the unit this store; --auto starts a
// service of its own and says the same, status 1; the step followed as
// printed, --auto starts the unit and ends its own service, or says, status
// 1, that the unit did not start. An installation whose service was never
// the unit's (one beside another installation's unit, a copy of one the
// unit ran) is told nothing of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "backup/cli.h"
#include "config/tool_command.h"
#include "platform/sys/registry_hosts.h"
#include "platform/sys/registry.h"
#include "tests/backup/service_fixture.h"
#include "tests/support/tmux_window.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;
using config::testing_config::shell;

const std::string kDue = "2004-7-17 2:00:00";
const std::string kWasTheUnits = "本安装的自动备份服务原来由 systemd 的 quellin-backup 服务运行";
const std::string kFellBack = "已改为启动一个独立的自动备份服务";

class TheUnitsService : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    // The store has its id and records its place, as the hosts' first
    // start leaves it, so that a move is told from a copy.
    sys::RegistryStore(where_.registryRoot)
        .write(std::string(config::kQuellinKey) + std::string(config::kStoreIdValue), "0123456789abcdef0123456789abcdef");
    ASSERT_EQ(startIn(where_.systemFolder), "");
    // The archive in the data folder: it goes along with a move or a copy,
    // and a copy keeps its schedule.
    startAutomaticBackup(where_, dailyAtTwoSavedAt(*Date::parse("2004-7-16 15:00:00")), nightly(),
                         *Date::parse("2004-7-16 15:00:00"));
  }
  fs::path nightly() const { return where_.systemFolder / "nightly.tar.zst"; }
  fs::path unitFile() const { return tmp_.path() / "units" / "quellin-backup.service"; }
  fs::path mainFile() const { return tmp_.path() / "unit.main"; }
  pid_t unitMain() const { return static_cast<pid_t>(std::atoll(readFile(mainFile()).c_str())); }
  // The unit's file as the README's step installs it, given `store`.
  void installUnit(const fs::path& store) {
    writeFile(unitFile(), "[Service]\nUser=lumora\nEnvironment=LUMORA_REGISTRY_ROOT=" + store.string() +
                              "\nExecStart=" + std::string(BACKUP_TOOL_RUNNER_PATH) + " --service\n");
  }
  // systemctl as systemd answers it with the unit loaded from its file:
  // its start runs the program for the store the file gives, with an
  // invocation id, as systemd runs a service; one that does not `start`
  // fails.
  void standInSystemd(bool starts = true) {
    if (!fs::exists(mainFile())) writeFile(mainFile(), "0\n");
    const std::string m = quoted(mainFile().string()), file = quoted(unitFile().string());
    const std::string runner = BACKUP_TOOL_RUNNER_PATH;
    const std::string store = "$(sed -n 's/^Environment=LUMORA_REGISTRY_ROOT=//p' " + file + ")";
    const std::string alive =
        "p=$(cat " + m + "); [ \"$p\" -gt 0 ] && kill -0 \"$p\" 2>/dev/null && ! grep -q '^State:.*Z' /proc/$p/status";
    const std::string start =
        starts ? "BACKUP_TOOL_RUNNER=\"" + store + "|" + dbName(0) + "|" + dbName(1) + "|-\" INVOCATION_ID=stand-in " +
                     quoted(runner) + " --service </dev/null >/dev/null 2>>" +
                     quoted((tmp_.path() / "unit.err").string()) + " & echo $! >" + m + "; exit 0"
               : "exit 1";
    writeFile(bin_ / "systemctl",
              "#!/bin/sh\necho \"$*\" >>" + quoted(calls().string()) + "\ncase \"$1\" in\n"
              "  is-active) " + alive + " && exit 0; exit 3 ;;\n"
              "  show) echo \"MainPID=$(cat " + m + ")\"; echo LoadState=loaded; echo FragmentPath=" + file +
              "; echo \"Environment=LUMORA_REGISTRY_ROOT=" + store + "\"; echo 'ExecStart={ path=" + runner +
              " ; argv[]=" + runner + " --service ; }'; exit 0 ;;\n"
              "  daemon-reload) exit 0 ;;\n"
              "  reload) kill -HUP \"$(cat " + m + ")\"; exit 0 ;;\n"
              "  stop) " + alive + " || exit 0; kill \"$p\"; kill -CONT \"$p\"; while kill -0 \"$p\" 2>/dev/null && "
              "! grep -q '^State:.*Z' /proc/$p/status; do sleep 0.02; done; exit 0 ;;\n"
              "  start) " + start + " ;;\nesac\nexit 1\n");
    fs::permissions(bin_ / "systemctl", fs::perms::owner_all);
  }
  // The unit started by the administrator, up once its service says in its
  // account that it serves.
  pid_t startTheUnit() {
    EXPECT_EQ(shell(quoted((bin_ / "systemctl").string()) + " start quellin-backup"), 0);
    const pid_t main = unitMain();
    children_.push_back(main);
    EXPECT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == main; }))
        << state() << readFile(tmp_.path() / "unit.err");
    return main;
  }
  std::size_t startsAsked() const {
    const std::string text = readFile(calls());
    std::size_t n = 0;
    for (auto at = text.find("start quellin-backup\n"); at != std::string::npos; at = text.find("start quellin-backup\n", at + 1))
      if (at == 0 || text[at - 1] == '\n') ++n;
    return n;
  }
  // The commands of the step a text prints, each at the end of its line,
  // from the line that mends the unit on.
  static std::vector<std::string> stepLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("中的 LUMORA_REGISTRY_ROOT 改为本安装现在的注册表存储，请运行：") != std::string::npos) in = true;
      if (!in) continue;
      const auto at = config::commandIn(line);
      if (!at) break;
      out.push_back(line.substr(*at));
    }
    return out;
  }
  // The run due at kDue made by the service `by`, with its archive.
  void dueRunMadeBy(pid_t by) {
    setClock(oneSecondAfter(kDue));
    EXPECT_TRUE(waitFor([&] { return state().find("last " + kDue + "\nresult done\n") != std::string::npos; }))
        << state() << log();
    EXPECT_TRUE(fs::exists(nightly()));
    EXPECT_EQ(loadState(stateFileOf(where_)).account.pid, by);
  }
};

TEST_F(TheUnitsService, MovedItIsToldBeforeTheDueTimeAndTheStepPrintedStartsTheUnitForTheNewFolder) {
  const fs::path from = where_.systemFolder, there = tmp_.path() / "Moved";
  installUnit(where_.registryRoot);
  standInSystemd();
  const pid_t first = startTheUnit();
  // It says in the state that the unit runs it, for its folder; a unit that
  // serves this store is no problem.
  EXPECT_EQ(loadState(stateFileOf(where_)).unitFor, sys::folderIdentity(from));
  const ToolRun before = tool({"--next-run"});
  EXPECT_EQ(before.exit(), kExitDone) << before.err;

  fs::rename(from, there);
  // The unit's service finds its folder moved and ends.
  ASSERT_TRUE(waitFor([&] { return ended(first); }));
  EXPECT_THAT(startIn(there), HasSubstr("本安装的文件夹已从 "));
  actOn(there / "registry");
  const std::string notOurs = "它的 LUMORA_REGISTRY_ROOT 不是本安装现在的注册表存储 " + where_.registryRoot.string();

  // Told at once in the folder it lies in now: no service runs, and the
  // unit would start one for the old store at the next boot.
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitFailed) << next.out << next.err;
  EXPECT_THAT(next.err, HasSubstr(printed(std::string(kNotServing) + "要启动它，请运行：QuellinBackUp --auto")));
  EXPECT_THAT(next.err, HasSubstr(kWasTheUnits + "，" + notOurs));
  if (shell("command -v tmux >/dev/null 2>&1") == 0) {
    openTheWindow();
    if (HasFatalFailure()) return;
    expectFirstBox("系统重启后它不会为这里备份");
    tmux("send-keys -t w Escape");
    ASSERT_TRUE(waitFor([&] { return tmux("has-session -t w") != 0; })) << screen();
    // The box cannot show the sed command whole: after the window every step
    // of the sequence is printed, on the terminal and in the log, and the
    // terminal is as it was.
    const std::vector<std::string> steps = stepLines(next.err);
    ASSERT_EQ(steps.size(), 3u) << next.err;
    testsupport::TmuxWindow pane(
        tmp_.path() / "pane", "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color LUMORA_BACKUP_CLOCK=" +
                                  quoted(clock_.string()) + " BACKUP_TOOL_RUNNER=" + quoted(std::as_const(runnerWords_)) +
                                  " PATH=" + quoted(std::getenv("PATH")) + " " + quoted(BACKUP_TOOL_RUNNER_PATH));
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.waitFor(std::string(kMessageTitle))) << pane.screen();
    pane.send("\r");
    ASSERT_TRUE(pane.waitForGone(std::string(kMessageTitle))) << pane.screen();
    pane.send("\x1b");
    EXPECT_EQ(pane.ended(), 0) << pane.screen();
    EXPECT_EQ(pane.modesNow(), pane.modesBefore());
    const std::string after = withoutBlanks(pane.printed());
    for (const std::string& command : steps) {
      EXPECT_THAT(after, HasSubstr(withoutBlanks(command))) << pane.printed();
      EXPECT_THAT(log(), HasSubstr(command));
    }
  }

  // --auto: a service of its own serves, said with status 1 and the step.
  const ToolRun fellBack = tool({"--auto"});
  EXPECT_EQ(fellBack.exit(), kExitFailed) << fellBack.err;
  EXPECT_THAT(fellBack.err, HasSubstr("quellin-backup 服务没有启动（" + notOurs + "）：" + kFellBack));
  const pid_t own = runningServiceOf(where_);
  ASSERT_GT(own, 0);
  EXPECT_EQ(startsAsked(), 1u) << "the unit of the old store was started again";
  // Until the unit is mended, told before the due time, with its due time.
  const ToolRun meanwhile = tool({"--next-run"});
  EXPECT_EQ(meanwhile.exit(), kExitFailed) << meanwhile.err;
  EXPECT_EQ(meanwhile.out, kDue + "\n");
  EXPECT_THAT(meanwhile.err, HasSubstr(kWasTheUnits));
  EXPECT_THAT(meanwhile.err, Not(HasSubstr(std::string(kNotServing))));

  // The step as printed, each command on a line of its own, from another
  // folder; its last one is this tool's --auto.
  const std::vector<std::string> step = stepLines(fellBack.err);
  ASSERT_EQ(step.size(), 3u) << fellBack.err;
  EXPECT_EQ(step, stepLines(meanwhile.err));
  EXPECT_EQ(step[2], toolCommand(where_, "--auto"));
  for (std::size_t i = 0; i < 2; ++i) ASSERT_EQ(shell("cd / && " + step[i]), 0) << step[i];
  EXPECT_THAT(readFile(unitFile()), HasSubstr("\nEnvironment=LUMORA_REGISTRY_ROOT=" + where_.registryRoot.string() + "\n"));

  // A unit that does not start: said, status 1, and a service of its own
  // serves on.
  standInSystemd(false);
  const ToolRun unstarted = tool({"--auto"});
  EXPECT_EQ(unstarted.exit(), kExitFailed) << unstarted.err;
  EXPECT_THAT(unstarted.err, HasSubstr("quellin-backup 服务没有启动（exit status 1）：" + kFellBack));
  const pid_t ownAgain = runningServiceOf(where_);
  ASSERT_GT(ownAgain, 0);

  // It starts: --auto ends the service of its own, and the unit's serves.
  standInSystemd();
  const ToolRun mended = tool({"--auto"});
  EXPECT_EQ(mended.exit(), kExitDone) << mended.err;
  EXPECT_EQ(mended.out, kDue + "\n");
  EXPECT_TRUE(waitFor([&] { return ended(ownAgain); }));
  const pid_t unit = unitMain();
  children_.push_back(unit);
  EXPECT_EQ(runningServiceOf(where_), unit);
  const ToolRun served = tool({"--next-run"});
  EXPECT_EQ(served.exit(), kExitDone) << served.err;
  EXPECT_EQ(served.out, kDue + "\n");
  EXPECT_EQ(served.err, "");
  dueRunMadeBy(unit);
}

TEST_F(TheUnitsService, OneWhoseServiceWasNeverTheUnitsIsToldNothingOfIt) {
  // Beside a unit of another installation, which does not run: a service
  // of its own serves, status 0, and nothing is said of the unit.
  installUnit(tmp_.path() / "Other" / "registry");
  standInSystemd();
  const ToolRun own = tool({"--auto"});
  EXPECT_EQ(own.exit(), kExitDone) << own.err;
  EXPECT_THAT(own.err, Not(HasSubstr("quellin-backup")));
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitDone) << next.err;
  EXPECT_EQ(next.err, "");
  const pid_t serving = runningServiceOf(where_);
  ASSERT_GT(serving, 0);
  ::kill(serving, SIGTERM);
  ASSERT_TRUE(waitFor([&] { return ended(serving); }));

  // A copy of an installation whose service the unit runs: the copy's own
  // service was never the unit's.
  const fs::path from = where_.systemFolder, copy = tmp_.path() / "Copy";
  installUnit(where_.registryRoot);
  const pid_t unit = startTheUnit();
  ASSERT_EQ(shell("cp -a " + quoted(from.string()) + " " + quoted(copy.string())), 0);
  EXPECT_THAT(startIn(copy), HasSubstr("的副本："));
  actOn(copy / "registry");
  const ToolRun copied = tool({"--next-run"});
  EXPECT_EQ(copied.exit(), kExitFailed) << copied.err;
  EXPECT_THAT(copied.err, Not(HasSubstr(kWasTheUnits)));
  const ToolRun started = tool({"--auto"});
  EXPECT_EQ(started.exit(), kExitDone) << started.err;
  EXPECT_THAT(started.err, Not(HasSubstr("quellin-backup")));
  EXPECT_EQ(tool({"--next-run"}).err, "");
  EXPECT_EQ(startsAsked(), 1u);
  EXPECT_FALSE(ended(unit));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
