// An installation's hosts list damaged in the ways the machine allows
// (emptied, random bytes, bare ids, another store's running entry, a
// thread's id, a link, a FIFO, /dev/zero, 108 MB, an entry three times),
// then a server's start, Resetweb.sh and a restore: none reaches a process
// outside the installation, each own host listed is reached, none hangs,
// and the start rewrites the list as a file of this store's live entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <random>

#include "backup/cli.h"
#include "platform/sys/registry_hosts.h"
#include "tests/backup/restore_fixture.h"
#include "tests/support/process_ids.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testsupport::startTicksOf;

// Forged and copied entries are written in this form: seven fields parted by blanks, the pid
// first, one entry to a line.
std::string lineOf(const sys::ListedHost& h) {
  return std::to_string(h.pid) + " " + h.start + " " + h.boot + " " + h.machine + " " + h.store + " " + h.upload +
         " " + h.uploadFolder.string() + "\n";
}

// A process named as a server, listed in a store's list, that counts the
// SIGHUPs it gets; a second thread of it waits too.
class FakeHost {
 public:
  FakeHost(const fs::path& store, const fs::path& upload) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    // Non-blocking, so that hups() can empty the pipe and return while the child still holds the
    // write end open.
    EXPECT_EQ(::pipe2(hups_, O_NONBLOCK), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::prctl(PR_SET_NAME, "lumora-server", 0, 0, 0);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGHUP);
      // Blocked before the second thread starts, which inherits the mask. Were SIGHUP open in
      // either thread, its default action would end the process before sigwait could count it.
      pthread_sigmask(SIG_BLOCK, &set, nullptr);
      const pid_t tid = testsupport::startWaitingThread();
      // Listed before the thread's id is written to the pipe, so once the constructor returns the
      // list holds this entry.
      sys::HostsList(store).add(sys::thisHost(store, upload));
      (void)!::write(ready[1], &tid, sizeof tid);
      // The child never leaves this loop and so never runs on into the test's code; the
      // destructor's SIGKILL ends it.
      for (int sig = 0;;)
        if (sigwait(&set, &sig) == 0) (void)!::write(hups_[1], "h", 1);
    }
    ::close(ready[1]);
    ::close(hups_[1]);
    // Waits for the child to be listed. This process has closed its own write end, so a child that
    // dies early gives a short read and a failure, not a hang.
    EXPECT_EQ(::read(ready[0], &thread_, sizeof thread_), static_cast<ssize_t>(sizeof thread_));
    ::close(ready[0]);
    // Built in the parent, so the pid and the start are then replaced by the child's; the other
    // fields are the same for both processes.
    entry_ = sys::thisHost(store, upload);
    entry_.pid = pid_;
    entry_.start = startTicksOf(pid_);
  }
  ~FakeHost() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(hups_[0]);
  }
  // The SIGHUPs it took so far, after a moment for any on their way.
  int hups() {
    ::usleep(300000);
    char buf[64];
    for (ssize_t n; (n = ::read(hups_[0], buf, sizeof buf)) > 0;) hups_seen_ += static_cast<int>(n);
    // The total since the host began, not since the last call, as each read takes the bytes out of
    // the pipe.
    return hups_seen_;
  }
  pid_t pid() const { return pid_; }
  pid_t thread() const { return thread_; }
  const sys::ListedHost& entry() const { return entry_; }
  // waitpid gives 0 only while the child has not ended.
  bool runs() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1, thread_ = 0;
  int hups_[2] = {-1, -1};
  int hups_seen_ = 0;
  sys::ListedHost entry_;
};

class HostsListDamage;
struct DamageCase {
  std::string name;
  std::function<void(HostsListDamage&)> damage;
  // Decides what the test expects: the entry kept by a start, exit 0 rather than 3 from
  // Resetweb.sh, no kNoHostReached from a restore, and one SIGHUP from either of these two.
  bool ownListed;  // the installation's own host is still listed within the bound
};
enum class Then { AStart, Resetweb, ARestore };

class HostsListDamage : public RestoreFailure, public ::testing::WithParamInterface<std::tuple<DamageCase, Then>> {
 protected:
  void SetUp() override {
    RestoreFailure::SetUp();
    // A fatal failure in the base's SetUp returns only from that function, so it is asked for here
    // before where_ is used.
    if (HasFatalFailure()) return;
    theirStore_ = tmp_.path() / "other" / "registry";
    fs::create_directories(theirStore_);
    fs::create_directories(tmp_.path() / "other" / "file");
    own_.emplace(where_.registryRoot, where_.uploadFolder);
    theirs_.emplace(theirStore_, tmp_.path() / "other" / "file");
  }
  void TearDown() override {
    // Also right after a SetUp that returned early: resetting an empty optional does nothing.
    own_.reset();
    theirs_.reset();
    RestoreFailure::TearDown();
  }

 public:
  fs::path list() const { return where_.registryRoot / "hosts"; }
  void replaceList(const std::string& text) {
    // The old list is removed first, so the text goes into a new file.
    fs::remove(list());
    std::ofstream(list(), std::ios::binary) << text;
  }
  std::string ownLine() const { return lineOf(own_->entry()); }
  // An entry that names another installation's process as this store's.
  sys::ListedHost asOurs(pid_t pid) const {
    // All but the pid and the start is the own host's, and the start is the real one of that pid,
    // so neither the store nor a stale start gives the entry away.
    sys::ListedHost h = own_->entry();
    h.pid = pid;
    h.start = startTicksOf(pid);
    return h;
  }

  fs::path theirStore_;
  std::optional<FakeHost> own_, theirs_;
};

const DamageCase kDamages[] = {
    {"Emptied", [](HostsListDamage& t) { t.replaceList(""); }, false},
    {"RandomBytesBesideTheEntry",
     [](HostsListDamage& t) {
       // A fixed seed gives the same bytes at every run. Some may be newlines, so they can make
       // several broken lines after the whole one.
       std::mt19937 random(94);
       std::string bytes(4000, '\0');
       for (char& b : bytes) b = static_cast<char>(random() % 256);
       t.replaceList(t.ownLine() + bytes + "\n");
     },
     true},
    {"BareIds1To300000",
     [](HostsListDamage& t) {
       std::string text = t.ownLine();
       // These ids alone come to 1988895 bytes, and the low ones are likely to be running
       // processes; the own entry stands ahead of them.
       for (int pid = 1; pid <= 300000; ++pid) text += std::to_string(pid) + "\n";
       t.replaceList(text);
     },
     true},
    {"AnotherStoresRunningEntry",
     [](HostsListDamage& t) { t.replaceList(t.ownLine() + lineOf(t.theirs_->entry())); }, true},
    {"AThreadsIdAsOurs",
     [](HostsListDamage& t) { t.replaceList(t.ownLine() + lineOf(t.asOurs(t.theirs_->thread()))); }, true},
    {"ALinkToAnotherStoresList",
     [](HostsListDamage& t) {
       fs::remove(t.list());
       // The link leads to a well-formed list with a live entry, but of the other store.
       fs::create_symlink(t.theirStore_ / "hosts", t.list());
     },
     false},
    {"AFifo",
     [](HostsListDamage& t) {
       fs::remove(t.list());
       // A plain open for reading would wait here for a writer that never comes. A failed ASSERT
       // leaves only this lambda, so the test asks HasFatalFailure after the damage.
       ASSERT_EQ(::mkfifo(t.list().c_str(), 0600), 0);
     },
     false},
    {"ALinkToDevZero",
     [](HostsListDamage& t) {
       fs::remove(t.list());
       // Reading it meets neither an end nor a newline, so a reader without a bound would never
       // finish.
       fs::create_symlink("/dev/zero", t.list());
     },
     false},
    {"TwoMillionDeadEntries108MB",
     [](HostsListDamage& t) {
       sys::ListedHost dead = t.own_->entry();
       std::ofstream out(t.list(), std::ios::binary | std::ios::trunc);
       out << t.ownLine();
       dead.pid = 4194305;  // above any pid_max
       const std::string line = lineOf(dead);
       std::string block;
       for (int i = 0; i < 10000; ++i) block += line;
       // 108 << 20 is 113246208 bytes; the loop stops at the first block that reaches it, so the
       // entries pass it by less than one block.
       for (std::size_t written = 0; written < (std::size_t(108) << 20); written += block.size()) out << block;
     },
     true},
    {"AnEntryThreeTimes", [](HostsListDamage& t) { t.replaceList(t.ownLine() + t.ownLine() + t.ownLine()); }, true},
};

TEST_P(HostsListDamage, NoProcessOutsideTheInstallationIsReachedAndNoneHangs) {
  const auto& [c, then] = GetParam();
  // Read before the damage, to be compared byte for byte at the end.
  const std::string theirList = readFile(theirStore_ / "hosts");
  c.damage(*this);
  if (HasFatalFailure()) return;
  switch (then) {
    case Then::AStart: {
      const auto began = std::chrono::steady_clock::now();
      ServerProcess server(tmp_.path() / "a2", tmp_.path() / "a2.log", where_.registryRoot,
                           {{"LUMORA_UPLOAD_DIR", where_.uploadFolder.string()}});
      bool listed = false;
      // Waits up to 20 s though 10 s is the limit below, so a slow start fails with its time and
      // not as a server never listed. A server that dies ends the wait at once.
      while (!listed && server.runs() && std::chrono::steady_clock::now() - began < std::chrono::seconds(20)) {
        // This reads the damaged list too until the server has rewritten it, so runningHere must
        // itself get past the FIFO and /dev/zero.
        for (const sys::ListedHost& h : sys::HostsList(where_.registryRoot).runningHere())
          listed = listed || h.pid == server.pid();
        if (!listed) ::usleep(10000);
      }
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
      ASSERT_TRUE(listed) << server.log();
      // 31 s before the bound on a 108 MB list; a loaded machine takes its time to start a process at all.
      EXPECT_LT(took.count(), 10000) << "listed after " << took.count() << " ms";
      // The list is this store's file again: its own live entries, each once.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(list())));
      const std::string now = readFile(list());
      EXPECT_LT(now.size(), sys::HostsList::kMaxListBytes);
      std::istringstream lines(now);
      std::vector<pid_t> pids;
      // stol stops at the first blank, so a line starting "4242 " gives 4242; a line that starts
      // with no number throws and fails the test.
      for (std::string l; std::getline(lines, l);) pids.push_back(static_cast<pid_t>(std::stol(l)));
      std::vector<pid_t> expected = {server.pid()};
      // The own host comes first, as it was listed before the server: with pids 4100 and 4200 the
      // list must read 4100, 4200, or 4200 alone where the damage lost the entry.
      if (c.ownListed) expected.insert(expected.begin(), own_->pid());
      EXPECT_EQ(pids, expected) << now.substr(0, 500);
      server.stop();
      break;
    }
    case Then::Resetweb: {
      const fs::path script = fs::path(DBLINKSETUP_PATH).parent_path() / "Resetweb.sh";
      const fs::path out = tmp_.path() / "reset.out";
      // A script that hangs is ended by timeout with status 124, which is neither of the two
      // expected below.
      const std::string command = "LUMORA_REGISTRY_ROOT='" + where_.registryRoot.string() + "' timeout 30 sh '" +
                                  script.string() + "' >'" + out.string() + "' 2>&1";
      const int status = std::system(command.c_str());
      EXPECT_EQ(WEXITSTATUS(status), c.ownListed ? 0 : 3) << readFile(out);
      if (!c.ownListed) EXPECT_THAT(readFile(out), HasSubstr("没有找到本安装在本机运行的Web服务器"));
      break;
    }
    case Then::ARestore: {
      const ToolRun r = runTool("-", {"--restore", archivePath().string(), "--yes"});
      // The restore succeeds whether or not a host was reached; only its words differ.
      EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
      EXPECT_THAT(r.out, HasSubstr("还原成功完成"));
      if (c.ownListed)
        EXPECT_THAT(r.out + r.err, Not(HasSubstr(std::string(kNoHostReached))));
      else
        EXPECT_THAT(r.out + r.err, HasSubstr(std::string(kNoHostReached)));
      break;
    }
  }
  // A start signals nobody. Resetweb.sh and a restore signal a listed host once, even when its
  // entry stands there three times.
  EXPECT_EQ(own_->hups(), then != Then::AStart && c.ownListed ? 1 : 0);
  EXPECT_EQ(theirs_->hups(), 0);
  // Asked besides the count, as a signal other than SIGHUP would end the process without being
  // counted.
  EXPECT_TRUE(theirs_->runs());
  // Holds for the link as well: the start must replace the link, not write through it into the
  // other store's list.
  EXPECT_EQ(readFile(theirStore_ / "hosts"), theirList);
}

// Indexed by the value of Then, so both must keep the same order.
constexpr const char* kThenNames[] = {"AStart", "Resetweb", "ARestore"};

// Ten damages by three actions make 30 tests, with names such as AFifo_Resetweb.
INSTANTIATE_TEST_SUITE_P(Hosts, HostsListDamage,
                         ::testing::Combine(::testing::ValuesIn(kDamages),
                                            ::testing::Values(Then::AStart, Then::Resetweb, Then::ARestore)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" +
                                  kThenNames[static_cast<int>(std::get<1>(info.param))];
                         });

}  // namespace
}  // namespace lumora::backup::testing_backup
