// The hosts list of a registry store: an entry counts only while its
// process is the server it names on this machine and it was written for
// this store, writers at once lose no entry, dead ones and lines no server
// writes go with the next write, and the hosts of one store serve one
// upload folder.
#include "platform/sys/registry_hosts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/process_ids.h"
#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {

namespace fs = std::filesystem;

using testsupport::startTicksOf;

// A child that waits until it is killed, named `name` (as the kernel shows
// it), with a second thread whose id it tells. Given a store, it adds
// itself to the store's list, serving `upload`, once a byte comes on `go`
// when that is given; the constructor waits until it has, unless told
// otherwise.
class Child {
 public:
  explicit Child(const char* name, const fs::path& store = {}, const fs::path& upload = {}, int go = -1) {
    EXPECT_EQ(::pipe(ready_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready_[0]);
      ::prctl(PR_SET_NAME, name, 0, 0, 0);
      const pid_t tid = testsupport::startWaitingThread();
      (void)!::write(ready_[1], &tid, sizeof tid);
      char c = 0;
      if (go >= 0) (void)!::read(go, &c, 1);
      if (!store.empty()) HostsList(store).add(thisHost(store, upload));
      (void)!::write(ready_[1], "x", 1);
      for (;;) ::pause();
    }
    ::close(ready_[1]);
    EXPECT_EQ(::read(ready_[0], &thread_, sizeof thread_), static_cast<ssize_t>(sizeof thread_));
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
  int waitForEnd() {
    if (pid_ > 0) {
      ::waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
    return WIFSIGNALED(status_) ? WTERMSIG(status_) : -1;
  }
  bool runs() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }
  pid_t pid() const { return pid_; }
  pid_t thread() const { return thread_; }
  // Its entry in the list of `store`, serving `upload`.
  ListedHost entry(const fs::path& store, const fs::path& upload) const {
    ListedHost h = thisHost(store, upload);
    h.pid = pid_;
    h.start = startTicksOf(pid_);
    return h;
  }

 private:
  pid_t pid_ = -1;
  pid_t thread_ = 0;
  int ready_[2] = {-1, -1};
  int status_ = 0;
};

class HostsListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(store_);
    fs::create_directories(other_);
    fs::create_directories(upload_);
  }
  std::string line(const ListedHost& h) const {
    return std::to_string(h.pid) + " " + h.start + " " + h.boot + " " + h.machine + " " + h.store + " " + h.upload +
           " " + h.uploadFolder.string();
  }
  std::vector<std::string> linesOfList() const {
    std::ifstream in(store_ / "hosts");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  void append(const std::string& text) const { std::ofstream(store_ / "hosts", std::ios::app) << text; }

  testsupport::TempFolder tmp_;
  const fs::path store_ = tmp_.path() / "a" / "registry", other_ = tmp_.path() / "b" / "registry";
  const fs::path upload_ = tmp_.path() / "a" / "file";
};

// Which entries run here: the process itself and a listed server, and
// neither entries that differ from one in one part, nor one written for
// another store, nor a thread's id, nor one of an ended process, nor the
// forms of earlier versions.
TEST_F(HostsListTest, AnEntryCountsOnlyWhileItsProcessIsTheServerItNamesForThisStore) {
  const std::string store = folderIdentity(store_);
  Child server("lumora-server");
  Child gone("lumora-server");
  const ListedHost goneEntry = gone.entry(store_, upload_);
  gone.stop();
  auto with = [&](auto change) {
    ListedHost h = server.entry(store_, upload_);
    change(h);
    return h;
  };
  struct Case {
    const char* name;
    ListedHost entry;
    bool runs;
  } cases[] = {
      {"ThisProcess", thisHost(store_, upload_), true},
      {"AServer", server.entry(store_, upload_), true},
      {"AnotherStart", with([](ListedHost& h) { h.start += "1"; }), false},
      {"AnotherBoot", with([](ListedHost& h) { h.boot = "0-0-0"; }), false},
      {"AnotherMachine", with([](ListedHost& h) { h.machine += "-b"; }), false},
      {"AnotherStore", server.entry(other_, upload_), false},
      {"AThreadOfIt", with([&](ListedHost& h) { h.pid = server.thread(), h.start = startTicksOf(server.thread()); }),
       false},
      {"Ended", goneEntry, false},
      {"ABareId", {server.pid(), "", "", "", "", "", ""}, false},
      {"OfTheVersionBefore", with([](ListedHost& h) { h.store = h.upload = "", h.uploadFolder.clear(); }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isRunningHere(c.entry, store), c.runs) << c.name;
}

// Writers replace the list whole under its lock: hosts that add themselves
// at once are all there; the next write keeps each running entry of this
// store once and another machine's entries, and drops dead entries, bare
// ids, entries of the version before, another store's and lines no server
// writes.
TEST_F(HostsListTest, WritersAtOnceLoseNothingAndKeepOnlyThisStoresRunningEntries) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<std::unique_ptr<Child>> hosts;
  for (int i = 0; i < 8; ++i) hosts.push_back(std::make_unique<Child>("lumora-server", store_, upload_, go[0]));
  ASSERT_EQ(::write(go[1], "xxxxxxxx", 8), 8);
  for (auto& h : hosts) h->waitReady();
  ::close(go[0]);
  ::close(go[1]);
  std::vector<pid_t> listed, all;
  for (const ListedHost& h : HostsList(store_).runningHere()) listed.push_back(h.pid);
  for (const auto& h : hosts) all.push_back(h->pid());
  std::sort(listed.begin(), listed.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(listed, all);
  EXPECT_EQ(fs::status(store_ / "hosts").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  Child legacy("lumora-server");
  Child theirs("lumora-server");
  ListedHost elsewhere = hosts[2]->entry(store_, upload_);
  elsewhere.machine = "another-machine";
  const ListedHost old = legacy.entry(store_, upload_);
  // A bare id, a dead one, an entry as the version before wrote it, another
  // machine's, another store's, a line no server writes and a host twice.
  append(std::to_string(legacy.pid()) + "\n999999999\n" + std::to_string(old.pid) + " " + old.start + " " +
         old.boot + " " + old.machine + "\n");
  append(line(elsewhere) + "\n" + line(theirs.entry(other_, upload_)) + "\nnot a line\n" +
         line(hosts[3]->entry(store_, upload_)) + "\n");
  hosts[0]->stop();
  hosts[1]->stop();
  const ListedHost self = thisHost(store_, upload_);
  HostsList(store_).add(self);
  std::vector<std::string> expected;
  for (std::size_t i = 2; i < hosts.size(); ++i) expected.push_back(line(hosts[i]->entry(store_, upload_)));
  expected.push_back(line(elsewhere));
  expected.push_back(line(self));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(linesOfList(), expected);

  HostsList(store_).remove(self);
  for (const ListedHost& h : HostsList(store_).runningHere()) EXPECT_NE(h.pid, self.pid);
}

// A host whose store's running hosts serve another upload folder is not
// listed, and the list names that folder; the same folder by another name
// is the same.
TEST_F(HostsListTest, TheHostsOfOneStoreServeOneUploadFolder) {
  Child first("lumora-server", store_, upload_);
  const fs::path elsewhere = tmp_.path() / "elsewhere", sameByLink = tmp_.path() / "link-to-file";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(upload_, sameByLink);
  try {
    HostsList(store_).add(thisHost(store_, elsewhere));
    ADD_FAILURE() << "a host with another upload folder was listed";
  } catch (const UploadFolderConflict& e) {
    EXPECT_EQ(e.served(), upload_);
  }
  ASSERT_EQ(HostsList(store_).runningHere().size(), 1u);
  HostsList(store_).add(thisHost(store_, sameByLink));
  EXPECT_EQ(HostsList(store_).runningHere().size(), 2u);
  // Once the first has gone, another folder may be served.
  first.stop();
  HostsList(store_).remove(thisHost(store_, sameByLink));
  EXPECT_NO_THROW(HostsList(store_).add(thisHost(store_, elsewhere)));
}

// A folder put in place of the upload folder at its path is the folder the
// hosts serve (they open files by path): a host started since is listed.
TEST_F(HostsListTest, AFolderPutInPlaceAtThePathIsTheSameFolder) {
  Child first("lumora-server", store_, upload_);
  const std::string before = folderIdentity(upload_);
  fs::rename(upload_, tmp_.path() / "replaced");
  fs::create_directories(upload_);
  ASSERT_NE(folderIdentity(upload_), before);
  EXPECT_NO_THROW(HostsList(store_).add(thisHost(store_, upload_)));
  EXPECT_EQ(HostsList(store_).runningHere().size(), 2u);
}

// A restart reaches each listed server that runs here once, and neither a
// process whose id an entry names with another start nor one of another
// list.
TEST_F(HostsListTest, SignalsReachEachRunningListedHostOnce) {
  Child listed("lumora-server", store_, upload_);
  Child another("lumora-server", other_, upload_);
  Child reused("lumora-server");
  ListedHost stale = reused.entry(store_, upload_);
  stale.start = "1";  // the entry of a process that had its id before
  append(line(stale) + "\n" + line(listed.entry(store_, upload_)) + "\n" + line(listed.entry(store_, upload_)) + "\n");
  EXPECT_EQ(signalRunningHosts(store_, SIGTERM), 1);
  EXPECT_EQ(listed.waitForEnd(), SIGTERM);
  EXPECT_TRUE(another.runs());
  EXPECT_TRUE(reused.runs());
  EXPECT_EQ(signalRunningHosts(tmp_.path() / "none", SIGTERM), 0);
}

// A record is in the list while it lives, and its removal is once only.
TEST_F(HostsListTest, ARecordTakesItselfOut) {
  const fs::path root = tmp_.path() / "registry";
  {
    HostRecord record(root, upload_);
    ASSERT_EQ(HostsList(root).runningHere().size(), 1u);
    EXPECT_EQ(HostsList(root).runningHere()[0], thisHost(root, upload_));
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_TRUE(HostsList(root).runningHere().empty());
  fs::remove_all(root);
  { std::ofstream(root) << "a file where the store should be"; }
  EXPECT_THROW(HostRecord record(root, upload_), std::runtime_error);
}

// A host that has not yet judged its upload folder (its file server may not
// answer) is listed by the folder's path alone, and so is one whose folder
// cannot be read: a restart reaches each. Against another host it is one
// folder by its path; once refreshed, by what the folder is.
TEST_F(HostsListTest, AHostNotYetJudgedIsListedByItsUploadFoldersPath) {
  const fs::path sameByLink = tmp_.path() / "link-to-file", elsewhere = tmp_.path() / "elsewhere";
  fs::create_directory_symlink(upload_, sameByLink);
  fs::create_directories(elsewhere);
  {
    HostRecord record(store_, tmp_.path() / "not-there");
    const auto listed = HostsList(store_).runningHere();
    ASSERT_EQ(listed.size(), 1u) << "a host whose upload folder cannot be read is not listed";
    EXPECT_EQ(listed[0].upload, kUnjudgedFolder);
  }
  Child first("lumora-server", store_, upload_);
  struct Case {
    const char* what;
    fs::path folder;
    bool sameFolder;
  };
  const Case cases[] = {
      {"the same path", upload_, true},
      {"another name of the same folder", sameByLink, true},
      {"another folder", elsewhere, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<HostRecord> record;
    ASSERT_NO_THROW(record.emplace(store_, c.folder, false));
    const auto listed = HostsList(store_).runningHere();
    const auto self = std::find_if(listed.begin(), listed.end(), [](const ListedHost& h) { return h.pid == ::getpid(); });
    ASSERT_NE(self, listed.end());
    EXPECT_EQ(self->upload, kUnjudgedFolder);
    EXPECT_EQ(self->uploadFolder, c.folder);
    // Judged by its path alone (its folder did not answer in time), another
    // name is another folder.
    if (c.folder == upload_) {
      EXPECT_NO_THROW(record->confirmByPath());
    } else {
      EXPECT_THROW(record->confirmByPath(), UploadFolderConflict);
    }
    if (c.sameFolder) {
      EXPECT_NO_THROW(record->refresh());
    } else {
      EXPECT_THROW(record->refresh(), UploadFolderConflict);
    }
  }
}

}  // namespace
}  // namespace lumora::sys
