// What a backup no longer takes for granted, through the real tools on the
// engine under test: that its archive's path is a file's (a device, a FIFO,
// a socket, a folder, a link to each, refused by --backup, --auto and
// 自动备份 with the node unchanged and nothing beside it), that the
// database its connection text names is there to pack (gone, without our
// schema, out of reach, its sign-in refused: refused by hand and by the due
// run, nothing written), and that a healthy run whose phase reads for long
// is told as one while a run held in a read is told as hung.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "backup/cli.h"
#include "platform/sys/archive_record.h"
#include "config/tool_command.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_restarts.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;

// ---------------------------------------------------------------- targets

enum class Node { Device, Fifo, Socket, Folder, LinkToDevice, LinkToFifo, LinkToSocket, LinkToFolder };
enum class TargetAct { Backup, Auto, AutomaticBackupWindow };
constexpr const char* kNodeNames[] = {"Device",       "Fifo",       "Socket",       "Folder",
                                      "LinkToDevice", "LinkToFifo", "LinkToSocket", "LinkToFolder"};
constexpr const char* kTargetActNames[] = {"Backup", "Auto", "AutomaticBackupWindow"};

// What lies at a path, as far as a replacement would change it.
struct Identity {
  mode_t mode = 0;
  dev_t rdev = 0;
  ino_t inode = 0;
  std::string link;
  bool operator==(const Identity&) const = default;
};
Identity identityOf(const fs::path& p) {
  struct stat st {};
  Identity id;
  if (::lstat(p.c_str(), &st) != 0) return id;
  id = {st.st_mode, st.st_rdev, st.st_ino, ""};
  std::error_code ec;
  if (S_ISLNK(st.st_mode)) id.link = fs::read_symlink(p, ec).string();
  return id;
}

class ArchiveTargets : public ServiceFixture, public ::testing::WithParamInterface<std::tuple<Node, TargetAct>> {
 protected:
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    ServiceFixture::TearDown();
  }
  fs::path folder() const { return tmp_.path() / "targets"; }
  // The node the row names, in the test's own folder; empty when this
  // machine cannot make it (said in one line).
  fs::path make(Node n) {
    fs::create_directories(folder());
    const bool linked = n >= Node::LinkToDevice;
    const fs::path node = folder() / (linked ? "real" : "a.tar.zst");
    switch (linked ? static_cast<Node>(static_cast<int>(n) - 4) : n) {
      case Node::Device:
        if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return {};
        break;
      case Node::Fifo:
        if (::mkfifo(node.c_str(), 0600) != 0) return {};
        break;
      case Node::Socket: {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (node.string().size() >= sizeof a.sun_path) return {};
        std::strcpy(a.sun_path, node.c_str());
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {};
        break;
      }
      case Node::Folder:
        fs::create_directories(node / "inside");
        break;
      default:
        break;
    }
    if (!linked) return node;
    fs::create_symlink(node, folder() / "a.tar.zst");
    return folder() / "a.tar.zst";
  }
  static std::string kindSaid(Node n) {
    switch (static_cast<Node>(static_cast<int>(n) % 4)) {
      case Node::Device:
        return "是设备，不是文件";
      case Node::Fifo:
        return "是命名管道（FIFO），不是文件";
      case Node::Socket:
        return "是套接字，不是文件";
      default:
        return "是文件夹，不是文件";
    }
  }
  std::set<std::string> names() const { return namesBelow(folder()); }
  int socket_ = -1;
};

TEST_P(ArchiveTargets, AnythingButAFileIsRefusedBeforeAnythingIsWritten) {
  const auto [node, act] = GetParam();
  if (act == TargetAct::AutomaticBackupWindow && config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  const fs::path target = make(node);
  if (target.empty()) GTEST_SKIP() << "this machine cannot make a " << kNodeNames[static_cast<int>(node)] << " here";
  const bool linked = node >= Node::LinkToDevice;
  const std::string said =
      "备份文件 " + target.string() + " " +
      (linked ? "是符号链接，指向的 " + fs::weakly_canonical(folder() / "real").string() + " " : std::string()) +
      kindSaid(node);
  const Identity before = identityOf(target), realBefore = identityOf(folder() / "real");
  const std::set<std::string> around = names();
  const std::string schedule = readFile(where_.scheduleFile()), saved = savedArchive();

  switch (act) {
    case TargetAct::Backup: {
      const ToolRun r = tool({"--backup", target.string()});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_THAT(r.err, HasSubstr(said)) << r.err;
      EXPECT_THAT(r.out, Not(HasSubstr(std::string(kBackupDone))));
      break;
    }
    case TargetAct::Auto: {
      const ToolRun r = tool({"--auto", target.string()});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_THAT(r.err, HasSubstr(said)) << r.err;
      EXPECT_EQ(runningServiceOf(where_), 0);
      EXPECT_EQ(savedArchive(), saved);
      break;
    }
    case TargetAct::AutomaticBackupWindow:
      // The path the window shows is the saved one, become the row's node.
      saveArchive(target);
      autoBackupInANewWindow();
      if (HasFatalFailure()) return;
      EXPECT_THAT(windowSaid(), HasSubstr(boxSays(said))) << windowSaid();
      EXPECT_EQ(runningServiceOf(where_), 0);
      break;
  }
  EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
  EXPECT_TRUE(identityOf(target) == before);
  EXPECT_TRUE(identityOf(folder() / "real") == realBefore);
  EXPECT_EQ(names(), around);
  EXPECT_FALSE(fs::exists(fs::symlink_status(sys::archivePartialOf(target))));
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, ArchiveTargets,
    ::testing::Combine(::testing::Values(Node::Device, Node::Fifo, Node::Socket, Node::Folder, Node::LinkToDevice,
                                         Node::LinkToFifo, Node::LinkToSocket, Node::LinkToFolder),
                       ::testing::Values(TargetAct::Backup, TargetAct::Auto, TargetAct::AutomaticBackupWindow)),
    [](const auto& info) {
      return std::string(kNodeNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kTargetActNames[static_cast<int>(std::get<1>(info.param))];
    });

// ---------------------------------------------------------------- the named database

enum class Named { Gone, WithoutOurSchema, OutOfReach, SignInRefused };
enum class Run { ByHand, DueRun };
struct NamedCase {
  std::string name;
  Named how;
  std::string why;  // what the line says after the database's name
  bool serverOnly;  // a database server's own failure
};
void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }

class NamedDatabase : public ServiceFixture, public ::testing::WithParamInterface<std::tuple<NamedCase, Run>> {
 protected:
  void breakIt(Named how) {
    switch (how) {
      case Named::Gone:
        dropDatabase(dbName(0));
        return;
      case Named::WithoutOurSchema:
        open(0)->execute("DROP TABLE OA_SchemaVersion");
        return;
      case Named::OutOfReach:
      case Named::SignInRefused: {
        db::ConnectionText t = text_;
        t.database = dbName(0);
        if (how == Named::OutOfReach) t.server = "127.0.0.1:1";
        else t.uid = "no_such_role_of_ours";
        config::quellin(where_.registryRoot).writeConnectString(t.str());
        return;
      }
    }
  }
  fs::path byHand() const { return tmp_.path() / "by-hand.tar.zst"; }
  std::string recorded() const { return readFile(where_.registryRoot / std::string(sys::ArchiveRecord::kFileName)); }
};

TEST_P(NamedDatabase, ABackupWithoutItFailsBeforeAnythingIsWritten) {
  const auto& [c, run] = GetParam();
  if (c.serverOnly && !onPostgres()) GTEST_SKIP() << "a database server's own failure";
  const std::string said = "注册表存储中连接字符串指定的数据库 " + dbName(0) + " " + c.why;
  if (run == Run::ByHand) {
    const std::string before = recorded();
    breakIt(c.how);
    const ToolRun r = tool({"--backup", byHand().string()});
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr(said)) << r.err;
    EXPECT_THAT(r.err, HasSubstr(std::string(kNothingBackedUp)));
    EXPECT_THAT(r.err, Not(HasSubstr("Form1::cmdZip_Click")));
    EXPECT_THAT(r.out, Not(HasSubstr(std::string(kBackupDone))));
    EXPECT_FALSE(fs::exists(byHand()));
    EXPECT_FALSE(fs::exists(sys::archivePartialOf(byHand())));
    // Nothing recorded: the run ended before it named its archive.
    EXPECT_EQ(recorded(), before);
    EXPECT_THAT(recorded(), Not(HasSubstr(byHand().string())));
    return;
  }
  const ToolRun started = tool({"--auto"});
  ASSERT_EQ(started.exit(), kExitDone) << started.err;
  breakIt(c.how);
  setClock("2004-7-17 2:00:01");
  ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult failed\n") != std::string::npos; }))
      << state() << log();
  EXPECT_FALSE(fs::exists(archive()));
  EXPECT_FALSE(fs::exists(sys::archivePartialOf(archive())));
  const std::string ran = log().substr(log().rfind(std::string(kRunBegins)));
  EXPECT_THAT(ran, HasSubstr(said)) << ran;
  EXPECT_THAT(ran, Not(HasSubstr(std::string(kBackupDone))));
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitFailed) << next.err;
  EXPECT_THAT(next.err, HasSubstr(said)) << next.err;
}

INSTANTIATE_TEST_SUITE_P(
    Databases, NamedDatabase,
    ::testing::Combine(
        ::testing::Values(NamedCase{"Gone", Named::Gone, "不存在", false},
                          NamedCase{"WithoutOurSchema", Named::WithoutOurSchema,
                                    "中没有本系统的数据表（没有 OA_SchemaVersion）", false},
                          NamedCase{"OutOfReach", Named::OutOfReach, "无法连接或读取（", true},
                          NamedCase{"SignInRefused", Named::SignInRefused, "无法连接或读取（", true}),
        ::testing::Values(Run::ByHand, Run::DueRun)),
    [](const auto& info) {
      return std::get<0>(info.param).name + (std::get<1>(info.param) == Run::ByHand ? "_ByHand" : "_DueRun");
    });

// The sample installation (its text names the sample) backs up whatever
// the pair's other database is: absent, it is recorded as such.
TEST_F(NamedDatabase, ASampleInstallationWithoutItsProductionDatabaseBacksUp) {
  config::quellin(where_.registryRoot).writeConnectString(textFor(1));
  dropDatabase(dbName(0));
  const ToolRun r = tool({"--backup", byHand().string()});
  ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr(std::string(kBackupDone)));
  const std::string manifest = memberText(byHand(), "Lumora/QuellinBackUp.manifest");
  EXPECT_THAT(manifest, HasSubstr("database " + dbName(0) + " - -"));
  EXPECT_THAT(manifest, HasSubstr("database " + dbName(1) + " database/QuellinOASample.backup"));
}

// A stored text the hosts kept away from at their last restart: the line
// says which database they serve, and the step back ends its line: the
// switch's own way back when the record names the database as the hosts
// write it, else the switch's window.
TEST_F(NamedDatabase, AStoredTextTheHostsKeptAwayFromSaysWhatTheyServe) {
  const db::ConnectionText served = db::ConnectionText::parse(textFor(1));
  const std::string hostsForm =
      served.driver == "sqlite"
          ? served.database + "（文件夹 " + served.server + "）"
          : served.database + "（PostgreSQL服务器 " + served.server + (served.uid.empty() ? "" : "，用户 " + served.uid) + "）";
  const std::string program = config::commandLine("DbLinkSetup", where_.registryRoot);
  struct Row {
    std::string recorded, step;
  };
  const std::vector<Row> rows = {
      {hostsForm, "要回到现在的数据库并重新启动Web服务"},
      {dbName(1), "要在 DbLinkSetup 的窗口中把连接改回Web服务器使用的数据库 " + dbName(1)},
  };
  dropDatabase(dbName(0));
  for (const Row& row : rows) {
    fs::remove(where_.registryRoot / "restarts");
    sys::RestartRecords(where_.registryRoot)
        .record({sys::thisProcess(), "", "", false, "http://127.0.0.1:1/", row.recorded, "无法打开数据库"});
    const ToolRun r = tool({"--backup", byHand().string()});
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("注册表存储中连接字符串指定的数据库 " + dbName(0) + " 不存在")) << r.err;
    EXPECT_THAT(r.err, HasSubstr("本安装的Web服务器没有改用这个连接字符串，仍在使用数据库 " + row.recorded)) << r.err;
    EXPECT_THAT(r.err, HasSubstr(row.step)) << r.err;
    // The step's command, from after its "：" to the end of its line.
    const std::string mark = "：" + program;
    const std::size_t at = r.err.find(mark);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::size_t from = at + std::string("：").size();
    const std::string command = r.err.substr(from, r.err.find('\n', from) - from);
    if (row.recorded == hostsForm) EXPECT_THAT(command, ::testing::EndsWith(" --restart yes")) << r.err;
    EXPECT_FALSE(fs::exists(byHand()));
  }
}

// ---------------------------------------------------------------- a schedule that never runs

// Written by hand so that it can never run when due: --auto refuses it as
// the window's number boxes do, starting and saving nothing.
struct NeverCase {
  std::string name;
  std::map<std::string, std::string> set;
  std::string said;
};
void PrintTo(const NeverCase& c, std::ostream* os) { *os << c.name; }
class NeverRunningSchedules : public ServiceFixture, public ::testing::WithParamInterface<NeverCase> {};

TEST_P(NeverRunningSchedules, AreRefusedByAuto) {
  XmlElement e = LoadXmlFile(where_.scheduleFile());
  for (const auto& [k, v] : GetParam().set) e.set(k, v);
  SaveXmlFile(where_.scheduleFile(), e);
  const std::string schedule = readFile(where_.scheduleFile()), before = state();
  const ToolRun r = tool({"--auto"});
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr(GetParam().said)) << r.err;
  EXPECT_THAT(r.err, HasSubstr("这个调度永远不会按时运行"));
  EXPECT_EQ(runningServiceOf(where_), 0);
  EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
  EXPECT_EQ(state(), before);
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, NeverRunningSchedules,
    ::testing::Values(NeverCase{"EveryZeroDays", {{"Occurs_DailyNum", "0"}}, "调度中的“每 0 天”不在 1 到 365 之间"},
                      NeverCase{"AWeekWithNoDay",
                                {{"Occurrence", "1"}, {"Occurs_WeeklyNum", "1"}},
                                "每周的调度没有选任何一天"},
                      NeverCase{"EveryZeroWeeks",
                                {{"Occurrence", "1"}, {"Occurs_WeeklyNum", "0"}, {"Monday", "1"}},
                                "调度中的“每 0 周”不在 1 到 52 之间"},
                      // A day of every 0 months, and a weekday of them: one run, then none.
                      NeverCase{"EveryZeroMonths",
                                {{"Occurrence", "2"}, {"Occurs_MonthlyOption", "0"}, {"Occurs_Monthly_Each_Day", "1"},
                                 {"Occurs_Monthly_Each_Num", "0"}},
                                "调度中的“每 0 月”不在 1 到 12 之间"},
                      NeverCase{"AWeekdayOfEveryZeroMonths",
                                {{"Occurrence", "2"}, {"Occurs_MonthlyOption", "1"}, {"Occurs_Monthly_Every_Week", "4"},
                                 {"Occurs_Monthly_Every_WeekDay", "7"}, {"Occurs_Monthly_Every_Num", "0"}},
                                "调度中的“每 0 月”不在 1 到 12 之间"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- a long phase

class LongPhases : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    setSteady(1000000);
    // A sparse file of a GiB: the measuring reads every byte of it.
    const fs::path big = where_.uploadFolder / "sparse.bin";
    writeFile(big, "");
    fs::resize_file(big, std::uintmax_t(1) << 30);
  }
  void TearDown() override {
    ::unsetenv("BACKUP_TOOL_AT_STEP");
    ::unsetenv("BACKUP_TOOL_RELEASE");
    ::unsetenv("BACKUP_TOOL_STEPS");
    ServiceFixture::TearDown();
  }
  long long stateNumber(const std::string& key) const {
    const std::string s = state();
    const auto at = s.find("\n" + key + " ");
    return at == std::string::npos ? -1 : std::atoll(s.c_str() + at + key.size() + 2);
  }
};

// Each piece read moves the tool's clock a minute on; every 128th asks
// --next-run (status and what the state then holds), from inside the run.
TEST_F(LongPhases, AHealthyRunThatMeasuresForLongIsToldAsOne) {
  const fs::path asked = tmp_.path() / "asked", count = tmp_.path() / "count";
  const std::string clock = quoted(clock_.string()), c = quoted(count.string());
  ::setenv("BACKUP_TOOL_AT_STEP",
           ("awk '/^steady /{$2+=60} {print}' " + clock + " >" + clock + ".n && mv " + clock + ".n " + clock +
            "; n=$(( $(cat " + c + " 2>/dev/null || echo 0) + 1 )); echo $n >" + c +
            "; if [ $((n % 128)) -eq 0 ]; then " + quoted(BACKUP_TOOL_RUNNER_PATH) + " --next-run >/dev/null 2>&1; s=$?; "
            "echo \"$s $(grep -E '^(movedsteady|seensteady) ' " + quoted(stateFileOf(where_).string()) +
            " | tr '\\n' ' ')\" >>" + quoted(asked.string()) + "; fi")
               .c_str(),
           1);
  service_ = startService("at:read:Quellin/file/sparse.bin");
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  setClock("2004-7-17 2:00:01");
  ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult done\n") != std::string::npos; }))
      << state() << log() << readFile(tmp_.path() / "service.err");
  // 1,024 pieces: eight questions, each answered 0 by a state renewed since the last.
  const std::string answers = readFile(asked);
  std::istringstream lines(answers);
  long long lastMoved = 0;
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    std::istringstream words(line);
    int status = -1;
    std::string k1, k2;
    long long v1 = 0, v2 = 0;
    words >> status >> k1 >> v1 >> k2 >> v2;
    EXPECT_EQ(status, 0) << answers;
    const long long moved = k1 == "movedsteady" ? v1 : v2;
    EXPECT_GT(moved, lastMoved) << answers;
    lastMoved = moved;
  }
  EXPECT_EQ(n, 8) << answers;
  EXPECT_TRUE(fs::exists(archive()));
}

// Held in one read while the clock moves past the bound: told as hung.
TEST_F(LongPhases, ARunHeldInOneReadIsToldAsToday) {
  const fs::path steps = tmp_.path() / "steps", release = tmp_.path() / "release";
  ::setenv("BACKUP_TOOL_STEPS", steps.c_str(), 1);
  ::setenv("BACKUP_TOOL_RELEASE", release.c_str(), 1);
  service_ = startService("hold:read:Quellin/file/sparse.bin");
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  setClock("2004-7-17 2:00:01");
  ASSERT_TRUE(waitFor([&] { return readFile(steps).find("read:Quellin/file/sparse.bin") != std::string::npos; }));
  EXPECT_EQ(tool({"--next-run"}).exit(), kExitDone);
  setSteady(*steady_ + 11 * 60);
  const ToolRun hung = tool({"--next-run"});
  EXPECT_EQ(hung.exit(), kExitFailed) << hung.err;
  EXPECT_THAT(hung.err, HasSubstr("起没有任何进展（超过 10 分钟）")) << hung.err;
  writeFile(release, "");
  ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult done\n") != std::string::npos; }))
      << state() << log();
}

// A hand backup cut while it measures ends within the piece it reads.
TEST_F(LongPhases, ACutHandBackupEndsWithinAPiece) {
  const fs::path steps = tmp_.path() / "steps";
  ::setenv("BACKUP_TOOL_STEPS", steps.c_str(), 1);
  const fs::path target = tmp_.path() / "by-hand.tar.zst";
  const ToolRun r = runTool("int:read:Quellin/file/sparse.bin", {"--backup", target.string()});
  EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGINT) << r.status << r.err;
  EXPECT_THAT(r.err, HasSubstr("手动备份被 SIGINT 中断")) << r.err;
  const std::string said = readFile(steps);
  std::size_t reads = 0;
  for (auto at = said.find("read:Quellin/file/sparse.bin"); at != std::string::npos;
       at = said.find("read:Quellin/file/sparse.bin", at + 1))
    ++reads;
  // The piece the signal came in, or (taken by another thread) the next.
  EXPECT_GE(reads, 1u);
  EXPECT_LE(reads, 2u) << said.substr(said.size() > 2000 ? said.size() - 2000 : 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(sys::archivePartialOf(target)));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
