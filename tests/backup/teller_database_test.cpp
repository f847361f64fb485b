// The tellers judge the named database as the due run would, through the
// real tools on the engine under test: once it is gone (or, on a server,
// out of reach), --next-run, --auto and the window's first box say that
// the due run will not be made, with the run's own reason, status 1, and
// never 0; the window is drawn while the look is held. A clock setting that is no small regular file (a FIFO, a
// folder, a file past the bound) is read as no setting, said in one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <tuple>

#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;

enum class Broken { Gone, OutOfReach };
enum class Teller { NextRun, Auto, Window };
constexpr const char* kBrokenNames[] = {"Gone", "OutOfReach"};
constexpr const char* kTellerNames[] = {"NextRun", "Auto", "Window"};

class TellersLookAtTheDatabase : public ServiceFixture,
                                 public ::testing::WithParamInterface<std::tuple<Broken, Teller>> {
 protected:
  void breakIt(Broken how) {
    if (how == Broken::Gone) {
      dropDatabase(dbName(0));
      return;
    }
    db::ConnectionText t = text_;
    t.database = dbName(0);
    t.server = "127.0.0.1:1";
    config::quellin(where_.registryRoot).writeConnectString(t.str());
  }
};

TEST_P(TellersLookAtTheDatabase, SayTheDueRunWillNotBeMade) {
  const auto [how, teller] = GetParam();
  if (how == Broken::OutOfReach && !onPostgres()) GTEST_SKIP() << "a database server's own failure";
  if (teller == Teller::Window && config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  ASSERT_EQ(tool({"--auto"}).exit(), kExitDone);
  breakIt(how);
  // The run's own reason, before the due time.
  const std::string said = "到期时的自动备份（2004-7-17 2:00:00）不会进行：注册表存储中连接字符串指定的数据库 " + dbName(0) +
                           (how == Broken::Gone ? " 不存在" : " 无法连接或读取（");
  switch (teller) {
    case Teller::NextRun: {
      const ToolRun r = tool({"--next-run"});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_THAT(r.err, HasSubstr(said)) << r.err;
      break;
    }
    case Teller::Auto: {
      const ToolRun r = tool({"--auto"});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_THAT(r.err, HasSubstr(said)) << r.err;
      // It serves: the run is made once the database is back.
      EXPECT_GT(runningServiceOf(where_), 0);
      break;
    }
    case Teller::Window:
      openTheWindow();
      if (HasFatalFailure()) return;
      expectFirstBox(said);
      break;
  }
  EXPECT_FALSE(fs::exists(archive()));
}

INSTANTIATE_TEST_SUITE_P(
    Databases, TellersLookAtTheDatabase,
    ::testing::Combine(::testing::Values(Broken::Gone, Broken::OutOfReach),
                       ::testing::Values(Teller::NextRun, Teller::Auto, Teller::Window)),
    [](const auto& info) {
      return std::string(kBrokenNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kTellerNames[static_cast<int>(std::get<1>(info.param))];
    });

// A database server that takes the connection and never answers holds the
// look: the window is drawn meanwhile, its box comes once the look ends.
TEST_F(TellersLookAtTheDatabase, TheWindowIsDrawnBeforeTheLookEnds) {
#ifdef LUMORA_WITH_POSTGRESQL
  if (config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length), 0);
  db::ConnectionText t;
  t.driver = "postgresql";
  t.server = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  t.database = dbName(0);
  t.uid = "nobody_of_ours";
  config::quellin(where_.registryRoot).writeConnectString(t.str());
  // Once the tool's connection is taken: the screen while it is held, then
  // the server gone.
  std::string held;
  std::thread server([&] {
    pollfd asked{listener, POLLIN, 0};
    const bool connected = waitFor([&] { return ::poll(&asked, 1, 0) == 1; });
    const int taken = connected ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (taken >= 0) waitFor([&] {
      const fs::path shot = tmp_.path() / "held-screen";
      config::testing_config::shell("tmux -u -f /dev/null -L " + socket_ + " capture-pane -p -t w >" +
                                    quoted(shot.string()) + " 2>/dev/null");
      held = readFile(shot);
      return held.find(std::string(kButtonAutoBackup)) != std::string::npos;
    });
    if (taken >= 0) ::close(taken);
    ::close(listener);
  });
  openTheWindow();
  server.join();
  if (HasFatalFailure()) return;
  EXPECT_THAT(held, HasSubstr(std::string(kButtonAutoBackup))) << held;
  EXPECT_THAT(held, Not(HasSubstr(std::string(kMessageTitle)))) << held;
  expectFirstBox("到期时的自动备份（2004-7-17 2:00:00）不会进行：注册表存储中连接字符串指定的数据库 " + dbName(0) +
                 " 无法连接或读取（");
#else
  GTEST_SKIP() << "built without PostgreSQL";
#endif
}

// ---------------------------------------------------------------- the clock setting

enum class ClockFile { Fifo, Folder, PastTheBound };
constexpr const char* kClockNames[] = {"Fifo", "Folder", "PastTheBound"};
class ClockSettings : public ServiceFixture, public ::testing::WithParamInterface<ClockFile> {};

// The clock file replaced: the tool ends with the system's clock and says
// so once. A FIFO's writer end is offered for every open while the tool
// runs, so that one read as a setting is seen, never waited on.
TEST_P(ClockSettings, AreReadAsNoSettingInOneLine) {
  const ClockFile kind = GetParam();
  fs::remove(clock_);
  std::string what;
  switch (kind) {
    case ClockFile::Fifo:
      ASSERT_EQ(::mkfifo(clock_.c_str(), 0600), 0);
      what = "是命名管道（FIFO），不是普通文件";
      break;
    case ClockFile::Folder:
      fs::create_directories(clock_);
      what = "是文件夹，不是普通文件";
      break;
    case ClockFile::PastTheBound:
      writeFile(clock_, "2004-7-17 2:00:01\n" + std::string(5000, '#') + "\n");
      what = "有 5019 字节，超过本程序写出的大小（4096 字节）";
      break;
  }
  std::atomic<bool> done{false};
  std::atomic<int> opened{0};
  std::thread writer;
  if (kind == ClockFile::Fifo)
    writer = std::thread([&] {
      for (;;) {
        const int fd = ::open(clock_.c_str(), O_WRONLY | O_CLOEXEC);
        if (done) {
          ::close(fd);
          return;
        }
        ++opened;
        ::close(fd);
      }
    });
  const ToolRun r = tool({"--next-run"});
  done = true;
  if (writer.joinable()) {
    // Its last open returns once a reader comes.
    const int reader = ::open(clock_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(reader);
  }
  EXPECT_EQ(opened, 0) << "the tool read the FIFO as its clock";
  EXPECT_TRUE(r.exit() == kExitDone || r.exit() == kExitFailed) << r.status << r.err;
  const std::string line = "设置 LUMORA_BACKUP_CLOCK 指定的时钟文件 " + clock_.string() + " " + what;
  EXPECT_THAT(r.err, HasSubstr(line + "：本程序不读它。按没有这个设置计时（系统时钟）。\n")) << r.err;
  EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << r.err;
  // The system's clock, not the file's first line: the schedule's due time
  // passed long ago, and the next is told in the clock's own year.
  EXPECT_THAT(r.out, Not(HasSubstr("2004-"))) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Files, ClockSettings,
                         ::testing::Values(ClockFile::Fifo, ClockFile::Folder, ClockFile::PastTheBound),
                         [](const auto& info) { return std::string(kClockNames[static_cast<int>(info.param)]); });

}  // namespace
}  // namespace lumora::backup::testing_backup
