// Two installations on one machine, each with its own data folder and
// registry store. A restore of the one, a restore of it that fails after
// its first commit, and a connection set-up restart run with the tools'
// defaults restart each of its own hosts once and never reach the other
// installation's server, whether it serves, is in its start, or was killed
// and left an entry whose id a new process has taken. A server's own start
// takes a restart asked meanwhile once it serves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>

#include <tuple>

#include "backup/cli.h"
#include "config/dblinksetup_core.h"
#include "platform/sys/registry_hosts.h"
#include "tests/backup/restore_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Holds the lock of a registry store's values, as a writer does: a server
// in its first start waits on it to write its connection text, after it has
// blocked its signals and listed itself.
class StoreHeld {
 public:
  explicit StoreHeld(const fs::path& registry) {
    fs::create_directories(registry);
    fd_ = ::open((registry / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~StoreHeld() { release(); }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Waits, within a minute, until the store's hosts list names `pid`.
bool waitListed(const fs::path& registry, pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    for (const sys::ListedHost& h : sys::HostsList(registry).runningHere())
      if (h.pid == pid) return true;
    ::usleep(20000);
  }
  return false;
}

// A process that took the id of an ended server: named as a server, it
// ends at a SIGHUP as any program that does not take it.
class IdTaker {
 public:
  IdTaker() {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_NAME, "lumora-server", 0, 0, 0);
      for (;;) ::pause();
    }
  }
  ~IdTaker() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  bool runs() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

enum class Action { Restore, RestoreFailingAfterItsFirstCommit, SetUpRestartWithTheToolsDefaults };
enum class Other { Serving, Starting, KilledItsIdTaken };

class TwoInstallations : public RestoreFailure, public ::testing::WithParamInterface<std::tuple<Action, Other>> {
 protected:
  void SetUp() override {
    RestoreFailure::SetUp();
    if (HasFatalFailure()) return;
    // The tools' default store is data/registry in their working folder.
    fs::create_directories(work());
    fs::create_directory_symlink(where_.systemFolder, work() / "data");
    other_ = tmp_.path() / "other" / "data";
    fs::create_directories(other_);
  }
  fs::path work() const { return tmp_.path() / "a-work"; }
  fs::path otherRegistry() const { return other_ / "registry"; }
  // This installation's two hosts: one on its data folder, one on a data
  // folder of its own sharing the store and the upload folder.
  void startOwnHosts() {
    hosts_.clear();
    // One after the other: the first prepares the database for both.
    hosts_.push_back(std::make_unique<ServerProcess>(where_.systemFolder, tmp_.path() / "a1.log"));
    ASSERT_NE(hosts_.back()->waitServing(), "") << hosts_.back()->log();
    hosts_.push_back(std::make_unique<ServerProcess>(
        tmp_.path() / "a2", tmp_.path() / "a2.log", where_.registryRoot,
        std::vector<std::pair<std::string, std::string>>{{"LUMORA_UPLOAD_DIR", where_.uploadFolder.string()}}));
    ASSERT_NE(hosts_.back()->waitServing(), "") << hosts_.back()->log();
  }
  // The other installation's server in the state the case names.
  void prepareOther(Other state) {
    if (state == Other::Starting) held_.emplace(otherRegistry());
    other_server_ = std::make_unique<ServerProcess>(other_, tmp_.path() / "b.log");
    if (state == Other::Starting) {
      ASSERT_TRUE(waitListed(otherRegistry(), other_server_->pid())) << other_server_->log();
      return;
    }
    ASSERT_NE(other_server_->waitServing(), "") << other_server_->log();
    if (state != Other::KilledItsIdTaken) return;
    const sys::ListedHost killed = sys::HostsList(otherRegistry()).runningHere().at(0);
    other_server_->stop(SIGKILL);
    // Its entry stays, and another process has its id now; the same stale
    // entry in this installation's list.
    taker_.emplace();
    sys::ListedHost stale = killed;
    stale.pid = taker_->pid();
    for (const fs::path& list : {otherRegistry() / "hosts", where_.registryRoot / "hosts"}) {
      std::ofstream(list, std::ios::app) << stale.pid << " " << stale.start << " " << stale.boot << " "
                                         << stale.machine << " " << sys::folderIdentity(list.parent_path()) << " "
                                         << stale.upload << " " << stale.uploadFolder.string() << "\n";
    }
  }
  // The set-up tool as the README runs it, from the folder whose data it
  // serves, without LUMORA_REGISTRY_ROOT.
  std::string setUpRestart() {
    const fs::path out = tmp_.path() / "setup.out";
    const std::string command = "cd '" + work().string() + "' && env -u LUMORA_REGISTRY_ROOT '" DBLINKSETUP_PATH
                                "' --restart yes >'" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(out);
    return readFile(out);
  }

  fs::path other_;
  std::vector<std::unique_ptr<ServerProcess>> hosts_;
  std::unique_ptr<ServerProcess> other_server_;
  std::optional<StoreHeld> held_;
  std::optional<IdTaker> taker_;
};

TEST_P(TwoInstallations, OnlyTheOwnHostsAreRestartedOnceEach) {
  const auto& [action, other] = GetParam();
  startOwnHosts();
  if (HasFatalFailure()) return;
  prepareOther(other);
  if (HasFatalFailure()) return;

  std::string said;
  switch (action) {
    case Action::Restore: {
      const ToolRun r = runTool("-", {"--restore", archivePath().string(), "--yes"});
      EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
      said = r.out + r.err;
      break;
    }
    case Action::RestoreFailingAfterItsFirstCommit: {
      const ToolRun r = runTool(stepFor("fail:database:{1}"), {"--restore", archivePath().string(), "--yes"});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_THAT(r.err, HasSubstr(std::string(kRestoreUnfinished)));
      said = r.out + r.err;
      break;
    }
    case Action::SetUpRestartWithTheToolsDefaults:
      said = setUpRestart();
      EXPECT_THAT(said, HasSubstr(std::string(config::dblink::kDoneRestarted)));
      break;
  }
  EXPECT_THAT(said, Not(HasSubstr(std::string(kNoHostReached))));
  for (auto& h : hosts_) {
    EXPECT_TRUE(h->waitRestarts(1)) << h->log();
    EXPECT_TRUE(h->runs());
  }
  // The other installation's server: neither restarted nor ended.
  if (other == Other::KilledItsIdTaken) {
    EXPECT_TRUE(taker_->runs());
  } else {
    EXPECT_TRUE(other_server_->runs()) << other_server_->log();
    if (other == Other::Starting) {
      EXPECT_FALSE(other_server_->serves());
      held_->release();
      ASSERT_NE(other_server_->waitServing(), "") << other_server_->log();
    }
  }
  // A restart asked is taken at once once a server serves; a second look
  // after a while finds none more.
  ::usleep(500000);
  for (auto& h : hosts_) EXPECT_EQ(h->restarts(), 1) << h->log();
  if (other_server_ && other_server_->runs()) EXPECT_EQ(other_server_->restarts(), 0) << other_server_->log();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Action, Other>>& info) {
  static const char* const kActions[] = {"Restore", "RestoreFailingAfterItsFirstCommit",
                                         "SetUpRestartWithTheToolsDefaults"};
  static const char* const kOthers[] = {"OtherServing", "OtherStarting", "OtherKilledItsIdTaken"};
  return std::string(kActions[static_cast<int>(std::get<0>(info.param))]) + "_" +
         kOthers[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Hosts, TwoInstallations,
                         ::testing::Combine(::testing::Values(Action::Restore, Action::RestoreFailingAfterItsFirstCommit,
                                                              Action::SetUpRestartWithTheToolsDefaults),
                                            ::testing::Values(Other::Serving, Other::Starting, Other::KilledItsIdTaken)),
                         caseName);

// With no host of the installation running, a restore says that its hosts
// must be started for it to take, and signals no process at all.
TEST_F(TwoInstallations, ARestoreWithNoHostRunningSaysSo) {
  prepareOther(Other::Serving);
  const ToolRun r = runTool("-", {"--restore", archivePath().string(), "--yes"});
  EXPECT_EQ(r.exit(), kExitDone) << r.err;
  EXPECT_THAT(r.out + r.err, HasSubstr(std::string(kNoHostReached)));
  ::usleep(300000);
  EXPECT_TRUE(other_server_->runs());
  EXPECT_EQ(other_server_->restarts(), 0);
}

// A SIGHUP while a server starts is a restart made once it serves, however
// many came; a SIGTERM then ends it at once, its entry taken out of the list.
TEST_F(TwoInstallations, ASignalDuringTheStartIsTakenAsItsServerWould) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    const fs::path data = tmp_.path() / ("start-" + std::to_string(sig));
    StoreHeld held(data / "registry");
    ServerProcess server(data, tmp_.path() / ("start-" + std::to_string(sig) + ".log"));
    ASSERT_TRUE(waitListed(data / "registry", server.pid())) << server.log();
    ::kill(server.pid(), sig);
    ::kill(server.pid(), sig);
    if (sig == SIGTERM) {
      for (int i = 0; i < 3000 && server.runs(); ++i) ::usleep(20000);
      EXPECT_TRUE(WIFSIGNALED(server.status()) && WTERMSIG(server.status()) == SIGTERM) << server.log();
      EXPECT_THAT(readFile(data / "registry" / "hosts"), Not(HasSubstr(std::to_string(server.pid()) + " ")));
      continue;
    }
    ::usleep(200000);
    ASSERT_TRUE(server.runs()) << server.log();
    EXPECT_FALSE(server.serves());
    held.release();
    ASSERT_NE(server.waitServing(), "") << server.log();
    EXPECT_TRUE(server.waitRestarts(1)) << server.log();
    ::usleep(300000);
    EXPECT_EQ(server.restarts(), 1) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
    EXPECT_TRUE(sys::HostsList(data / "registry").runningHere().empty());
  }
}

}  // namespace
}  // namespace lumora::backup::testing_backup
