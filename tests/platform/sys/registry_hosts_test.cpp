// The hosts list of a registry store: an entry counts only while its
// process is the server it names on this machine, writers at once lose no
// entry, and dead ones go with the next write.
#include "platform/sys/registry_hosts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {

namespace fs = std::filesystem;

// A child that waits until it is killed, named `name` (as the kernel shows
// it). Given a list, it adds itself there, once a byte comes on `go` when
// that is given; the constructor waits until it has, unless told otherwise.
class Child {
 public:
  explicit Child(const char* name, const fs::path& listIn = {}, int go = -1) {
    EXPECT_EQ(::pipe(ready_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready_[0]);
      ::prctl(PR_SET_NAME, name, 0, 0, 0);
      char c = 0;
      if (go >= 0) (void)!::read(go, &c, 1);
      if (!listIn.empty()) HostsList(listIn).add(thisHost());
      (void)!::write(ready_[1], "x", 1);
      for (;;) ::pause();
    }
    ::close(ready_[1]);
    if (go < 0) waitReady();
  }
  ~Child() { stop(); }
  void waitReady() {
    char c = 0;
    EXPECT_EQ(::read(ready_[0], &c, 1), 1);
    ::close(ready_[0]);
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitForEnd();
  }
  // Waits until the child has ended; the signal that ended it.
  int waitForEnd() {
    if (pid_ > 0) {
      ::waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
    return WIFSIGNALED(status_) ? WTERMSIG(status_) : -1;
  }
  // Whether the child runs yet, reaped when it has ended.
  bool runs() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }
  pid_t pid() const { return pid_; }
  ListedHost entry() const {
    ListedHost self = thisHost();
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i) rest >> field;
    return {pid_, field, self.boot, self.machine};
  }

 private:
  pid_t pid_ = -1;
  int ready_[2] = {-1, -1};
  int status_ = 0;
};

long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Which entries run here: the process itself, and entries that differ from
// a running one in one part, or name one that has ended.
TEST(HostsList, AnEntryCountsOnlyWhileItsProcessIsTheServerItNames) {
  const ListedHost self = thisHost();
  Child server("lumora-server");
  Child other("other-program");
  Child gone("lumora-server");
  const ListedHost goneEntry = gone.entry();
  gone.stop();
  auto with = [](ListedHost h, auto change) {
    change(h);
    return h;
  };
  const long long later = nowSeconds() + 5, earlier = nowSeconds() - 3600;
  struct Case {
    const char* name;
    ListedHost entry;
    long long written;
    bool runs;
  } cases[] = {
      {"ThisProcess", self, later, true},
      {"AServer", server.entry(), later, true},
      {"AnotherStart", with(server.entry(), [](ListedHost& h) { h.start += "1"; }), later, false},
      {"AnotherBoot", with(server.entry(), [](ListedHost& h) { h.boot = "0-0-0"; }), later, false},
      {"AnotherMachine", with(server.entry(), [](ListedHost& h) { h.machine += "-b"; }), later, false},
      {"Ended", goneEntry, later, false},
      {"BareIdOfAServer", {server.pid(), "", "", ""}, later, true},
      {"BareIdOfAServerStartedAfterTheList", {server.pid(), "", "", ""}, earlier, false},
      {"BareIdOfAnotherProgram", {other.pid(), "", "", ""}, later, false},
      {"BareIdEnded", {goneEntry.pid, "", "", ""}, later, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isRunningHere(c.entry, c.written), c.runs) << c.name;
}

// Writers replace the list whole under its lock: hosts that add themselves
// at once are all there; dead entries of this machine and bare ids that no
// longer run go with the next write, a running bare id is written whole,
// and another machine's entries stay.
TEST(HostsList, WritersAtOnceLoseNothingAndDropTheDead) {
  testsupport::TempFolder tmp;
  const fs::path root = tmp.path() / "registry";
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<std::unique_ptr<Child>> hosts;
  for (int i = 0; i < 8; ++i) hosts.push_back(std::make_unique<Child>("lumora-server", root, go[0]));
  // All start adding at once.
  ASSERT_EQ(::write(go[1], "xxxxxxxx", 8), 8);
  for (auto& h : hosts) h->waitReady();
  ::close(go[0]);
  ::close(go[1]);
  auto listed = [&] {
    std::vector<pid_t> pids;
    for (const ListedHost& h : HostsList(root).runningHere()) pids.push_back(h.pid);
    std::sort(pids.begin(), pids.end());
    return pids;
  };
  std::vector<pid_t> all;
  for (const auto& h : hosts) all.push_back(h->pid());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(listed(), all);
  EXPECT_EQ(fs::status(root / "hosts").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  Child legacy("lumora-server");
  const ListedHost elsewhere{4242, "77", "b-o-o-t", "another-machine"};
  {
    std::ofstream out(root / "hosts", std::ios::app);
    out << legacy.pid() << "\n999999999\n" << elsewhere.pid << " " << elsewhere.start << " " << elsewhere.boot << " "
        << elsewhere.machine << "\nnot a line\n";
  }
  hosts[0]->stop();
  hosts[1]->stop();
  const ListedHost self = thisHost();
  HostsList(root).add(self);
  std::ifstream in(root / "hosts");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto lineOf = [](const ListedHost& h) { return std::to_string(h.pid) + " " + h.start + " " + h.boot + " " + h.machine; };
  std::vector<std::string> expected;
  for (std::size_t i = 2; i < hosts.size(); ++i) expected.push_back(lineOf(hosts[i]->entry()));
  expected.push_back(lineOf(legacy.entry()));
  expected.push_back(lineOf(elsewhere));
  expected.push_back(lineOf(self));
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);

  HostsList(root).remove(self);
  for (const ListedHost& h : HostsList(root).runningHere()) EXPECT_NE(h.pid, self.pid);
}

// A restart reaches the listed servers that run here, and neither a process
// whose id an entry names with another start nor one of another list.
TEST(HostsList, SignalsReachOnlyTheRunningListedHosts) {
  testsupport::TempFolder tmp;
  const fs::path mine = tmp.path() / "a", theirs = tmp.path() / "b";
  Child listed("lumora-server", mine);
  Child another("lumora-server", theirs);
  Child reused("lumora-server");
  ListedHost stale = reused.entry();
  stale.start = "1";  // the entry of a process that had its id before
  HostsList(mine).add(stale);
  EXPECT_EQ(signalRunningHosts(mine, SIGTERM), 1);
  EXPECT_EQ(listed.waitForEnd(), SIGTERM);
  EXPECT_TRUE(another.runs());
  EXPECT_TRUE(reused.runs());
  EXPECT_EQ(signalRunningHosts(tmp.path() / "none", SIGTERM), 0);
}

// A record is in the list while it lives, and its removal is once only.
TEST(HostsList, ARecordTakesItselfOut) {
  testsupport::TempFolder tmp;
  const fs::path root = tmp.path() / "registry";
  {
    HostRecord record(root);
    ASSERT_EQ(HostsList(root).runningHere().size(), 1u);
    EXPECT_EQ(HostsList(root).runningHere()[0], thisHost());
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_TRUE(HostsList(root).runningHere().empty());
  fs::remove_all(root);
  { std::ofstream(root) << "a file where the store should be"; }
  EXPECT_THROW(HostRecord record(root), std::runtime_error);
}

}  // namespace
}  // namespace lumora::sys
