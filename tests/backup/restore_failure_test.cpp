// A restore that fails or is killed part way: each database stays whole,
// old or new; the files it replaced come back; the connection text opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/backup/backup_fixture.h"
#include "testkit/cases.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using lumora::testkit::PrintTo;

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
  // Enough pages that a database restore takes several steps.
  void makeBigger() { addRows(0, 6000, std::string(40, 'x')); }

  std::vector<std::string> backupRows_, liveRows_;
  std::map<std::string, std::string> backupFiles_, liveFiles_;
  std::string liveKey_;
};

struct FailureCase {
  std::string name;
  std::string step;  // the hook's step, with {0} and {1} for the databases
  bool productionNew, sampleNew;
  std::string shownStatus;
};
class FailureTable : public RestoreFailure, public ::testing::WithParamInterface<FailureCase> {
 protected:
  std::string stepName() const {
    std::string s = GetParam().step;
    for (int i = 0; i < 2; ++i) {
      const std::string mark = "{" + std::to_string(i) + "}";
      if (const auto at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), dbName(i));
    }
    return s;
  }
};

TEST_P(FailureTable, LeavesEachDatabaseWholeAndPutsFilesBack) {
  const std::string failAt = stepName();
  options_.hook = [&](std::string_view step) {
    if (step == failAt) throw std::runtime_error("injected failure at " + failAt);
  };
  std::vector<std::string> statuses;
  const Outcome o = restore(&statuses);
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(o.messages, ElementsAre("还原失败！"));
  EXPECT_THAT(o.details, Contains("injected failure at " + failAt));
  EXPECT_THAT(statuses, Contains(GetParam().shownStatus));
  EXPECT_EQ(rowsOf(0), GetParam().productionNew ? backupRows_[0] : liveRows_[0]);
  EXPECT_EQ(rowsOf(1), GetParam().sampleNew ? backupRows_[1] : liveRows_[1]);
  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(integrityOf(1), "ok");
  // Nothing of the archive's files or key stays after a failure.
  EXPECT_EQ(hashesBelow(where_.uploadFolder), liveFiles_);
  EXPECT_EQ(sha256OfFile(where_.keyFile()), liveKey_);
  EXPECT_EQ(storedConnectString(), textFor(0));
  EXPECT_TRUE(leftoverAsideCopies(where_).empty());
  for (const auto& e : fs::directory_iterator(where_.systemFolder))
    EXPECT_EQ(e.path().filename().string().find("restore"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Restore, FailureTable,
    ::testing::Values(
        FailureCase{"BeforeProduction", "database:{0}", false, true, "  还原正式数据库文件失败...."},
        FailureCase{"DuringProduction", "applying:{0}", false, true, "  还原正式数据库文件失败...."},
        FailureCase{"BeforeSample", "database:{1}", true, false, "  还原样本数据库文件失败...."},
        FailureCase{"FirstFile", "file:20260101120000.doc", true, true, "  还原样本数据库文件完成...."},
        FailureCase{"SecondFile", "file:zhangwei/17/附件.txt", true, true, "  还原样本数据库文件完成...."},
        FailureCase{"BeforeKey", "key", true, true, "  还原样本数据库文件完成...."},
        FailureCase{"OldKeyAside", "key:aside", true, true, "  还原样本数据库文件完成...."},
        FailureCase{"AfterKeyPlaced", "key:placed", true, true, "  还原样本数据库文件完成...."}),
    [](const auto& info) { return info.param.name; });

TEST_F(RestoreFailure, ASuccessfulRestoreBringsTheKeyAndKeepsTheConnectionTextOpen) {
  expectRestoredWhole(restore());
}

// The tool killed while a database is being replaced: the engine rolls the
// unfinished change back, and the next run starts afresh.
TEST_F(RestoreFailure, AKillDuringTheDatabaseApplyLeavesItWholeAndTheNextRunWorks) {
  killDuringApply();

  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(rowsOf(0), liveRows_[0]);
  EXPECT_EQ(rowsOf(1), liveRows_[1]);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), liveFiles_);
  EXPECT_EQ(storedConnectString(), textFor(0));

  options_.hook = {};
  const Outcome again = restore();
  ASSERT_TRUE(again.ok) << ::testing::PrintToString(again.details);
  EXPECT_EQ(rowsOf(0), backupRows_[0]);
  EXPECT_EQ(rowsOf(1), backupRows_[1]);
}

// The tool killed inside its key step: the connection text is left under
// the old key, which lies aside (or no key is in place at all). The tool's
// next start protects it again under the key in place, and a restore then
// runs whole.
struct KeyKillCase {
  std::string name;
  std::string step;
};
class KeyKillTable : public RestoreFailure, public ::testing::WithParamInterface<KeyKillCase> {
 protected:
  std::string connectStringOrWhy() {
    try {
      return storedConnectString();
    } catch (const std::exception& e) {
      return std::string("does not open: ") + e.what();
    }
  }
};

TEST_P(KeyKillTable, TheNextStartOpensTheConnectionTextAgain) {
  killAt(GetParam().step);
  ASSERT_NE(connectStringOrWhy(), textFor(0)) << "the kill left nothing to repair";

  EXPECT_TRUE(settleInterruptedRestore(where_));
  EXPECT_EQ(connectStringOrWhy(), textFor(0));
  EXPECT_FALSE(settleInterruptedRestore(where_)) << "a second start repairs nothing more";
  EXPECT_EQ(integrityOf(0), "ok");

  options_.hook = {};
  expectRestoredWhole(restore());
}

INSTANTIATE_TEST_SUITE_P(Restore, KeyKillTable,
                         ::testing::Values(KeyKillCase{"OldKeyAsideNoKeyInPlace", "key:aside"},
                                           KeyKillCase{"NewKeyInPlaceValuesUnderTheOld", "key:placed"}),
                         [](const auto& info) { return info.param.name; });

// A restore that finds the store as a killed key step left it repairs it
// first, rather than failing to read the connection text.
TEST_F(RestoreFailure, ARestoreAfterAKillInTheKeyStepRepairsFirst) {
  killAt("key:placed");
  options_.hook = {};
  expectRestoredWhole(restore());
}

// The aside copies a killed run left are the administrator's: a later
// restore puts its own elsewhere and leaves them, still listed.
TEST_F(RestoreFailure, ALaterRestoreKeepsTheAsideCopiesAKilledRunLeft) {
  killAt("key:placed");
  const std::vector<fs::path> left = leftoverAsideCopies(where_);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(hashesBelow(left[0]), liveFiles_);
  EXPECT_EQ(sha256OfFile(left[1]), liveKey_);

  options_.hook = {};
  expectRestoredWhole(restore());
  EXPECT_EQ(leftoverAsideCopies(where_), left);
  EXPECT_EQ(hashesBelow(left[0]), liveFiles_);
  EXPECT_EQ(sha256OfFile(left[1]), liveKey_);
}

// A restore of another installation's archive brings its key: the values
// its databases protected under that key open again, and this
// installation's connection text still opens.
TEST_F(RestoreFailure, AnotherInstallationsArchiveKeepsTheConnectionTextAndOpensItsSecrets) {
  const std::string secret = sys::Protector(where_.keyFile()).protect("mail password");
  // A second installation with folders, store and key of its own.
  Installation other;
  other.systemFolder = tmp_.path() / "Other";
  other.registryRoot = other.systemFolder / "registry";
  other.uploadFolder = other.systemFolder / "file";
  fs::create_directories(other.uploadFolder);
  db::ConnectionText t = text_;
  if (!onPostgres()) t.server = other.systemFolder.string();
  t.database = dbName(0);
  config::quellin(other.registryRoot).writeConnectString(t.str());
  writeFile(other.registryRoot / "hosts", "");
  const fs::path archive = tmp_.path() / "other.tar.zst";
  ASSERT_TRUE(runBackup(where_, archive, options_).ok);

  const Outcome o = runRestore(other, archive, {}, options_);
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.details);
  EXPECT_EQ(config::quellin(other.registryRoot).ConnectString(), t.str());
  EXPECT_EQ(sys::Protector(other.keyFile()).unprotect(secret), "mail password");
  EXPECT_TRUE(fs::exists(other.uploadFolder / "zhangwei" / "17" / "附件.txt"));
}

// The same with a real server host serving the installation meanwhile: it
// goes on serving whole data through a failed restore, a kill of the tool
// and a successful restore, after which it is told to reopen.
class RestoreWithHost : public RestoreFailure {
 protected:
  void SetUp() override {
    RestoreFailure::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    log_ = tmp_.path() / "server.log";
    host_ = ::fork();
    ASSERT_GE(host_, 0);
    if (host_ == 0) {
      ::setenv("LUMORA_REGISTRY_ROOT", where_.registryRoot.c_str(), 1);
      ::setenv("LUMORA_SA_PASSWORD", "backup1", 1);
      const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(LUMORA_SERVER_PATH, LUMORA_SERVER_PATH, "--port", "0", "--data", where_.systemFolder.c_str(), "--web",
              LUMORA_WEB_DIR, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Serving once it says where.
    for (;;) {
      const std::string text = readFile(log_);
      const auto at = text.find("Lumora serving ");
      if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
        base_ = text.substr(at + 15, text.find('\n', at) - at - 15);
        break;
      }
      int status = 0;
      ASSERT_NE(::waitpid(host_, &status, WNOHANG), host_) << "the server ended: " << text;
      ::usleep(20000);
    }
    writeFile(where_.registryRoot / "hosts", std::to_string(host_) + "\n");
  }
  void TearDown() override {
    if (host_ > 0) {
      ::kill(host_, SIGTERM);
      int status = 0;
      ::waitpid(host_, &status, 0);
    }
    RestoreFailure::TearDown();
  }
  // The login page opens the database: 200 (after its redirect) while the
  // data are whole.
  std::string fetchLogin() {
    std::string path = "/login.asp";
    for (int hop = 0; hop < 3; ++hop) {
      const std::string reply = get(path);
      const std::string code = reply.size() > 12 ? reply.substr(9, 3) : "none";
      const auto at = reply.find("\r\nLocation: ");
      if ((code != "301" && code != "302") || at == std::string::npos) return code;
      path = reply.substr(at + 12, reply.find("\r\n", at + 12) - at - 12);
      if (path.rfind("http", 0) == 0) path = path.substr(path.find('/', 8));
      if (path.empty() || path[0] != '/') path = "/" + path;
    }
    return "redirects";
  }
  // One request over loopback, the whole answer.
  std::string get(const std::string& path) {
    const auto colon = base_.rfind(':');
    const int port = std::atoi(base_.c_str() + colon + 1);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      const std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
      (void)!::write(fd, req.data(), req.size());
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
  }
  pid_t host_ = -1;
  fs::path log_;
  std::string base_;
};

TEST_F(RestoreWithHost, KeepsServingWholeDataThroughAFailureAKillAndARestore) {
  ASSERT_EQ(fetchLogin(), "200") << readFile(log_);
  const std::string liveRows = rowsOf(0);

  // A failure in the middle of the production database's change.
  const std::string applying = "applying:" + dbName(0);
  options_.hook = [&](std::string_view step) {
    if (step == applying) throw std::runtime_error("injected failure");
  };
  EXPECT_FALSE(restore().ok);
  EXPECT_EQ(rowsOf(0), liveRows);
  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(fetchLogin(), "200");
  EXPECT_EQ(storedConnectString(), textFor(0));

  // The tool killed at the same point.
  killDuringApply();
  EXPECT_EQ(rowsOf(0), liveRows);
  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(fetchLogin(), "200");

  // A whole restore: the host is told, reopens and serves the restored data.
  options_.hook = {};
  const Outcome o = restore();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.details);
  EXPECT_EQ(rowsOf(0), backupRows_[0]);
  // The restored database carries the backup's schema version 7; the host,
  // told to reopen, brings it forward to its own.
  auto version = [&] { return open(0)->scalar("SELECT MAX(Version) FROM OA_SchemaVersion").toInt64(); };
  for (int i = 0; i < 1000 && version() <= 7; ++i) ::usleep(20000);
  EXPECT_GT(version(), 7) << readFile(log_);
  EXPECT_EQ(fetchLogin(), "200");
  EXPECT_EQ(storedConnectString(), textFor(0));
}

// Failures after the databases (at the file renames and the key step) with
// the host serving: it is told to reopen the restored databases and serves
// on; the files and the key are this installation's again. A kill inside
// the key step leaves the host serving, and the tool's next start repairs
// the store and tells the host.
TEST_F(RestoreWithHost, KeepsServingThroughFailuresAtTheFilesAndTheKeyAndAKillInTheKeyStep) {
  ASSERT_EQ(fetchLogin(), "200") << readFile(log_);
  for (const std::string failAt : {"file:20260101120000.doc", "key", "key:placed"}) {
    SCOPED_TRACE(failAt);
    options_.hook = [&](std::string_view step) {
      if (step == failAt) throw std::runtime_error("injected failure");
    };
    EXPECT_FALSE(restore().ok);
    EXPECT_EQ(integrityOf(0), "ok");
    EXPECT_EQ(hashesBelow(where_.uploadFolder), liveFiles_);
    EXPECT_EQ(sha256OfFile(where_.keyFile()), liveKey_);
    EXPECT_EQ(storedConnectString(), textFor(0));
    EXPECT_EQ(fetchLogin(), "200");
  }

  killAt("key:placed");
  EXPECT_EQ(fetchLogin(), "200");
  EXPECT_TRUE(settleInterruptedRestore(where_));
  EXPECT_EQ(storedConnectString(), textFor(0));
  EXPECT_EQ(fetchLogin(), "200");
}

}  // namespace
}  // namespace lumora::backup::testing_backup
