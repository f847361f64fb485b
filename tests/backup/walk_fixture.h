// The installation of the walk's tests, with its tools, service and host run
// as the hosts' account (a test run as root takes the account the run made and
// gives it the installation), a schedule set, a clock of its own, and the
// production database's pictures listing names.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "backup/cli.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"
#include "backup/upload_walk.h"
#include "platform/value/vb.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/daily_schedule.h"
#include "tests/backup/hosts_account.h"
#include "tests/backup/restore_fixture.h"
#include "tests/config/config_test_util.h"

namespace lumora::backup::testing_backup {

class WalkFixture : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    const auto account = HostsAccount::get();
    if (!account) GTEST_SKIP() << "no account of the run's own";
    account_ = *account;
    clock_ = tmp_.path() / "clock";
    setClock("2004-7-16 15:00:00");
    ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
    const Date now = *Date::parse("2004-7-16 15:00:00");
    fs::create_directories(archive().parent_path());
    startAutomaticBackup(where_, dailyAtTwoSavedAt(now), archive(), now);
  }
  void TearDown() override {
    stopRemoving_ = true;
    if (remover_.joinable()) remover_.join();
    if (service_ > 0) {
      ::kill(service_, SIGTERM);
      int status = 0;
      ::waitpid(service_, &status, 0);
    }
    // One that --auto started, detached.
    if (const pid_t s = runningServiceOf(where_); s > 0) {
      ::kill(s, SIGTERM);
      waitUntil([&] { return runningServiceOf(where_) != s; });
    }
    // What the row made unreadable goes with the test's folder.
    for (const fs::path& p : locked_) ::chmod(p.c_str(), 0700);
    ::unsetenv("LUMORA_BACKUP_CLOCK");
    Installed::TearDown();
  }
  fs::path archive() const { return tmp_.path() / "out" / "scheduled.tar.zst"; }
  void setClock(const std::string& text) {
    std::ofstream(clock_.string() + ".new") << text << "\n";
    fs::rename(clock_.string() + ".new", clock_);
  }
  // The names the production database's pictures list, the table made by
  // the host's schema or here.
  void list(const std::vector<std::string>& names) {
    auto c = open(0);
    if (!c->tableExists("OA_PictureFile"))
      c->createTable("OA_PictureFile", {db::ColumnDef{"SourceID", db::ColumnType::Int},
                                        db::ColumnDef{"Source", db::ColumnType::VarChar, 10},
                                        db::ColumnDef{"PictureName", db::ColumnType::VarChar, 255},
                                        db::ColumnDef{"Shown", db::ColumnType::VarChar, 1}});
    for (const std::string& n : names)
      c->execute("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (?, 'M', ?, '1')",
                 {Value(static_cast<long long>(++listedRows_)), n});
  }
  // The installation, its archive folder and its database files the account's.
  void giveAll() {
    fs::create_directories(archive().parent_path());
    account_.give(tmp_.path());
  }
  // A folder or file the account cannot read: root's, or made so.
  void lock(const fs::path& p) {
    if (account_.own) {
      ::chown(p.c_str(), 0, 0);
      ::chmod(p.c_str(), fs::is_directory(p) ? 0700 : 0600);
    } else {
      ::chmod(p.c_str(), 0);
    }
    locked_.push_back(p);
  }
  // Follows the step a line names ("请以 root 运行：…", the line's end), as
  // root would: its sudo, printed to another account, is root's own here.
  void followStep(const std::string& said) {
    const std::string from = "请以 root 运行：";
    const auto a = said.find(from);
    ASSERT_NE(a, std::string::npos) << said;
    const auto b = std::min(said.find('\n', a), said.size());
    const std::string command = said.substr(a + from.size(), b - a - from.size());
    const fs::path sudo = tmp_.path() / "root-bin" / "sudo";
    writeFile(sudo, "#!/bin/sh\nexec \"$@\"\n");
    fs::permissions(sudo, fs::perms::owner_all);
    const std::string run = "PATH=" + config::testing_config::quoted(sudo.parent_path().string()) + ":\"$PATH\" sh -c " +
                            config::testing_config::quoted(command);
    ASSERT_EQ(std::system(run.c_str()), 0) << command;
    locked_.clear();
  }
  ToolRun tool(const std::vector<std::string>& flags, const std::string& step = "-") {
    return runTool(step, flags, [this] {
      for (const auto& [k, v] : environment_) ::setenv(k.c_str(), v.c_str(), 1);
      account_.become();
    });
  }
  // This build's service, as the account, up once it says so; `step` as
  // the runner takes it.
  void startService(const std::string& step = "-") {
    const std::string runner = reached(BACKUP_TOOL_RUNNER_PATH);
    service_ = ::fork();
    if (service_ == 0) {
      for (const auto& [k, v] : environment_) ::setenv(k.c_str(), v.c_str(), 1);
      ::dup2(::open((tmp_.path() / "service.err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666), 2);
      account_.become();
      ::execl(runner.c_str(), runner.c_str(), where_.registryRoot.c_str(), dbName(0).c_str(),
              dbName(1).c_str(), step.c_str(), "--", "--service", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(waitUntil([&] { return log().find(std::string(kServiceStarted)) != std::string::npos; }))
        << readFile(tmp_.path() / "service.err");
  }
  // A host's start as the account, until it serves; its words.
  std::string startAndStopHost() {
    const fs::path out = tmp_.path() / "host.log";
    const std::string server = reached(LUMORA_SERVER_PATH), web = reached(LUMORA_WEB_DIR);
    const pid_t host = ::fork();
    if (host == 0) {
      ::unsetenv("LUMORA_REGISTRY_ROOT");
      ::setenv("LUMORA_SA_PASSWORD", "backup1", 1);
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      account_.become();
      ::execl(server.c_str(), server.c_str(), "--port", "0", "--data", where_.systemFolder.c_str(), "--web",
              web.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    bool ended = false;
    EXPECT_TRUE(waitUntil([&] {
      if (::waitpid(host, &status, WNOHANG) == host) ended = true;
      return ended || readFile(out).find("Lumora serving ") != std::string::npos;
    })) << readFile(out);
    if (!ended) {
      ::kill(host, SIGTERM);
      ::waitpid(host, &status, 0);
    }
    EXPECT_THAT(readFile(out), ::testing::HasSubstr("Lumora serving ")) << readFile(out);
    return readFile(out);
  }
  // Waits for the event (two minutes at most, a safety net).
  static bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 12000; ++i) {
      if (done()) return true;
      ::usleep(10000);
    }
    return done();
  }
  std::string log() const { return readFile(logFileOf(where_)); }
  std::string state() const { return readFile(stateFileOf(where_)); }
  // The run due at `due` made by the service; the state it left.
  std::string runDue(const std::string& due) {
    setClock(vb::formatGeneral(dateOfSeconds(secondsOf(*Date::parse(due)) + 1)));
    EXPECT_TRUE(waitUntil([&] { return state().find("last " + due + "\nresult ") != std::string::npos; }))
        << state() << readFile(tmp_.path() / "service.err");
    return state();
  }
  std::set<std::string> uploadsIn(const fs::path& a) {
    std::set<std::string> out;
    for (const Entry& e : listArchive(a))
      if (e.name.rfind("Lumora/Quellin/file/", 0) == 0) out.insert(e.name.substr(20));
    return out;
  }

  // The path goes the moment a run comes to read it: held at the tests'
  // seam on it, it is removed with all it holds, and the run let go on.
  void removeOnRead(const fs::path& path) {
    const fs::path fifo = tmp_.path() / "read.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ::chmod(fifo.c_str(), 0666);
    environment_.push_back({"LUMORA_TEST_HOLD_CALL", path.string()});
    environment_.push_back({"LUMORA_TEST_HOLD_FIFO", fifo.string()});
    remover_ = std::thread([this, path, fifo] {
      int held = -1;
      while (!stopRemoving_ && (held = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) ::usleep(2000);
      if (held < 0) return;
      std::error_code ec;
      fs::remove_all(path, ec);
      ::close(held);
    });
  }

  HostsAccount account_;
  std::thread remover_;
  std::atomic<bool> stopRemoving_{false};
  fs::path clock_;
  pid_t service_ = -1;
  long long listedRows_ = 0;
  std::vector<fs::path> locked_;
  std::vector<std::pair<std::string, std::string>> environment_;
};

}  // namespace lumora::backup::testing_backup
