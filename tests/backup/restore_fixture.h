// A restore that fails or is killed part way, on an installation whose
// rows, files and key all changed after its backup: the fixture of the
// restore's failure and journal tests.
#pragma once

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backup/engines.h"
#include "backup/restore_journal.h"
#include "tests/backup/backup_fixture.h"

namespace lumora::backup::testing_backup {

// After the backup everything changes: rows, files and the machine key (as
// though the installation had been set up again), so old and new differ.
class RestoreFailure : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    makeBigger();
    backupRows_ = {rowsOf(0), rowsOf(1)};
    backupFiles_ = hashesBelow(where_.uploadFolder);
    ASSERT_TRUE(backup().ok);
    backupKey_ = sha256OfFile(where_.keyFile());
    addRows(0, 3, "later");
    addRows(1, 2, "later");
    writeFile(where_.uploadFolder / "20260101120000.doc", "changed");
    writeFile(where_.uploadFolder / "zhangwei" / "17" / "附件.txt", "changed too");
    fs::remove(where_.keyFile());
    config::quellin(where_.registryRoot).writeConnectString(textFor(0));  // under a new key
    liveRows_ = {rowsOf(0), rowsOf(1)};
    liveFiles_ = hashesBelow(where_.uploadFolder);
    liveKey_ = sha256OfFile(where_.keyFile());
  }
  // The store's connection text names a database that cannot be reached:
  // a closed port of the test server, or a folder below a file.
  void pointAtAnUnreachableDatabase() {
    db::ConnectionText away = text_;
    if (onPostgres()) {
      away.server = "127.0.0.1:1";
    } else {
      writeFile(tmp_.path() / "a-file", "");
      away.server = (tmp_.path() / "a-file" / "below").string();
    }
    config::quellin(where_.registryRoot).writeConnectString(away.str());
  }
  // A restore in a child of ours, killed (-9) while it replaces the
  // production database.
  void killDuringApply() { killAt("applying:" + dbName(0)); }
  // A restore in a child of ours, killed (-9) at the hook's step.
  void killAt(const std::string& step) {
    BackupTest::killAt(step, [&] { restore(); });
  }
  // What a whole restore leaves: the backup's rows, files and key, and this
  // installation's connection text still open.
  void expectRestoredWhole(const Outcome& o) {
    ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.details);
    EXPECT_EQ(rowsOf(0), backupRows_[0]);
    EXPECT_EQ(hashesBelow(where_.uploadFolder), backupFiles_);
    EXPECT_NE(sha256OfFile(where_.keyFile()), liveKey_);
    EXPECT_EQ(storedConnectString(), textFor(0));
  }
  // The whole installation as it was before the restore, or as the archive
  // has it: never some of each.
  void expectWhole(bool restored) {
    EXPECT_EQ(rowsOf(0), restored ? backupRows_[0] : liveRows_[0]);
    EXPECT_EQ(rowsOf(1), restored ? backupRows_[1] : liveRows_[1]);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(integrityOf(i), "ok");
      EXPECT_FALSE(open(i)->tableExists(kRestoreMarkTable)) << "the restore's mark stayed in " << dbName(i);
    }
    EXPECT_EQ(hashesBelow(where_.uploadFolder), restored ? backupFiles_ : liveFiles_);
    EXPECT_EQ(sha256OfFile(where_.keyFile()), restored ? backupKey_ : liveKey_);
    EXPECT_EQ(storedConnectString(), textFor(0));
  }
  bool journalStands() const { return fs::exists(RestoreJournal::pathOf(where_)); }
  // No journal, staging or aside copy is left.
  void expectNothingLeft() {
    EXPECT_FALSE(journalStands());
    for (const fs::path& folder : {where_.systemFolder, where_.databaseFolder(), where_.registryRoot})
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("restore"), std::string::npos) << e.path();
        EXPECT_EQ(name.find("aside"), std::string::npos) << e.path();
      }
  }
  // Enough pages in each database that its restore takes several steps.
  void makeBigger() {
    addRows(0, 6000, std::string(40, 'x'));
    addRows(1, 6000, std::string(40, 'y'));
  }

  std::string restoreFlagKilledAt(const std::string& step) {
    const ToolRun r = runTool(step, {"--restore", archivePath().string(), "--yes"});
    if (!r.killed()) return "not killed at " + step + ": " + r.out + r.err;
    return journalStands() ? "" : "the kill at " + step + " left no journal";
  }
  // A step of a table with {0} and {1} for the databases.
  std::string stepFor(std::string s) const {
    for (int i = 0; i < 2; ++i) {
      const std::string mark = "{" + std::to_string(i) + "}";
      if (const auto at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), dbName(i));
    }
    return s;
  }

  std::vector<std::string> backupRows_, liveRows_;
  std::map<std::string, std::string> backupFiles_, liveFiles_;
  std::string backupKey_, liveKey_;
};

// One request to the host serving at `base` (as it says so, ending in
// ":PORT") over loopback: the whole answer.
inline std::string exchangeWith(const std::string& base, const std::string& request) {
  const int port = std::atoi(base.c_str() + base.rfind(':') + 1);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    (void)!::write(fd, request.data(), request.size());
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reply;
}

// A lumora-server of its own on a data folder, its output in a log: the
// registry store is LUMORA_REGISTRY_ROOT when given, else the data folder's
// own; `environment` adds settings; `inChild` runs in its process before it
// starts (taking an account, say).
class ServerProcess {
 public:
  ServerProcess(const fs::path& data, fs::path log, const std::optional<fs::path>& registry = std::nullopt,
                const std::vector<std::pair<std::string, std::string>>& environment = {},
                const std::function<void()>& inChild = {})
      : log_(std::move(log)) {
    const std::string server = reached(LUMORA_SERVER_PATH), web = reached(LUMORA_WEB_DIR);
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::unsetenv("LUMORA_REGISTRY_ROOT");
    if (registry) ::setenv("LUMORA_REGISTRY_ROOT", registry->c_str(), 1);
    ::setenv("LUMORA_SA_PASSWORD", "backup1", 1);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (inChild) inChild();
    ::execl(server.c_str(), server.c_str(), "--port", "0", "--data", data.c_str(), "--web", web.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ~ServerProcess() { stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  pid_t pid() const { return pid_; }
  std::string log() const { return readFile(log_); }
  // Waits as long as it runs until it serves; its address, "" when it ended.
  std::string waitServing() {
    for (;;) {
      const std::string text = log();
      const auto at = text.find("Lumora serving ");
      if (at != std::string::npos && text.find('\n', at) != std::string::npos)
        return text.substr(at + 15, text.find('\n', at) - at - 15);
      if (!runs()) return "";
      ::usleep(20000);
    }
  }
  bool serves() const { return log().find("Lumora serving ") != std::string::npos; }
  // How many times it restarted its web application.
  int restarts() const {
    const std::string text = log();
    int n = 0;
    for (auto at = text.find("Lumora restarted"); at != std::string::npos; at = text.find("Lumora restarted", at + 1))
      ++n;
    return n;
  }
  // Waits, within a minute, until it has restarted `n` times.
  bool waitRestarts(int n) {
    for (int i = 0; i < 3000 && restarts() < n; ++i) ::usleep(20000);
    return restarts() >= n;
  }
  // Whether it still runs; reaped when it has ended.
  bool runs() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }
  // Sends SIGTERM (or `sig`) and waits; how it ended, as waitpid tells it.
  int stop(int sig = SIGTERM) {
    if (pid_ > 0) {
      ::kill(pid_, sig);
      ::waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
    return status_;
  }
  int status() const { return status_; }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  int status_ = 0;
};

}  // namespace lumora::backup::testing_backup
