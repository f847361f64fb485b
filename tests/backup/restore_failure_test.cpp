// A restore that fails or is killed part way: each database stays whole,
// old or new; before the first database commits the installation stays as
// it was, from then on the next run of the tool carries the restore
// forward; the connection text opens throughout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tuple>

#include "backup/cli.h"
#include "backup/engines.h"
#include "backup/restore_journal.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/restore_fixture.h"
#include "testkit/cases.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using lumora::testkit::PrintTo;

// The restore killed (SIGKILL) at each of its points, then the tool run
// again, by a flag or as the scheduled service does: it finds the journal,
// says on which side of the first commit the cut came, and leaves the old
// installation or the new one, whole, with no journal or staging left.
struct KillCase {
  std::string name;
  std::string step;  // the hook's step, with {0} and {1} for the databases
  bool restored;     // after the first commit: carried forward
};
enum class Rerun { Flag, Scheduled };
class KillTable : public RestoreFailure, public ::testing::WithParamInterface<std::tuple<KillCase, Rerun>> {};

TEST_P(KillTable, TheNextRunLeavesTheOldOrTheNewInstallationWholeAndSaysWhichSide) {
  const auto& [c, rerun] = GetParam();
  ASSERT_EQ(restoreFlagKilledAt(stepFor(c.step)), "");

  const fs::path again = tmp_.path() / "again.tar.zst";
  const ToolRun next =
      rerun == Rerun::Flag ? runTool("-", {"--backup", again.string()}) : runTool("-", {"--next-run"});
  EXPECT_THAT(next.out + next.err, HasSubstr(std::string(c.restored ? kSettledForward : kSettledBack)));
  if (rerun == Rerun::Flag) {
    EXPECT_EQ(next.exit(), kExitDone) << next.err;
    EXPECT_THAT(next.out, HasSubstr("备份完成"));
    EXPECT_TRUE(fs::exists(again));
  } else {
    EXPECT_EQ(next.exit(), kExitFailed);
    EXPECT_THAT(next.err, HasSubstr("备份时间调度中没有需要执行的备份"));
  }
  expectWhole(c.restored);
  expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Restore, KillTable,
    ::testing::Combine(
        ::testing::Values(KillCase{"WhileStaging", "stage:database/QuellinOASample.backup", false},
                          KillCase{"BeforeProduction", "database:{0}", false},
                          KillCase{"InsideProduction", "applying:{0}", false},
                          KillCase{"ProductionCommitted", "committed:{0}", true},
                          KillCase{"BeforeSample", "database:{1}", true},
                          KillCase{"InsideSample", "applying:{1}", true},
                          KillCase{"SampleCommitted", "committed:{1}", true},
                          KillCase{"AmidTheFiles", "file:zhangwei/17/附件.txt", true},
                          KillCase{"OldKeyAside", "key:aside", true},
                          KillCase{"NewKeyPlaced", "key:placed", true},
                          KillCase{"BeforeTheCleanUp", "cleanup", true}),
        ::testing::Values(Rerun::Flag, Rerun::Scheduled)),
    [](const auto& info) {
      return std::get<0>(info.param).name + (std::get<1>(info.param) == Rerun::Flag ? "_Flag" : "_Scheduled");
    });

// A kill while the next run carries the restore forward: the run after it
// carries it on.
TEST_F(RestoreFailure, AKillWhileCarryingForwardIsCarriedOnByTheRunAfter) {
  ASSERT_EQ(restoreFlagKilledAt(stepFor("committed:{0}")), "");
  const ToolRun cut = runTool(stepFor("applying:{1}"), {"--next-run"});
  ASSERT_TRUE(cut.killed()) << cut.out << cut.err;
  ASSERT_TRUE(journalStands());
  const ToolRun next = runTool("-", {"--next-run"});
  EXPECT_THAT(next.err, HasSubstr(std::string(kSettledForward)));
  expectWhole(true);
  expectNothingLeft();
}

// The scheduled service settles at its start, before it waits, and says so
// in its log.
TEST_F(RestoreFailure, TheServiceSettlesAtItsStartAndSaysSoInItsLog) {
  ASSERT_EQ(restoreFlagKilledAt(stepFor("committed:{0}")), "");
  const fs::path log = tmp_.path() / "service.log";
  const pid_t service = ::fork();
  if (service == 0) {
    const int e = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(e, 2);
    ::execl(BACKUP_TOOL_RUNNER_PATH, BACKUP_TOOL_RUNNER_PATH, where_.registryRoot.c_str(), dbName(0).c_str(),
            dbName(1).c_str(), "-", "--", "--service", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 3000 && readFile(log).find(std::string(kSettledForward)) == std::string::npos; ++i)
    ::usleep(10000);
  ::kill(service, SIGTERM);
  int status = 0;
  ::waitpid(service, &status, 0);
  EXPECT_THAT(readFile(log), HasSubstr(std::string(kSettledForward)));
  expectWhole(true);
  expectNothingLeft();
}

// While a cut-short restore cannot be carried forward, no backup packs the
// half-restored installation and no new restore starts; both say why.
TEST_F(RestoreFailure, NoBackupOrRestoreRunsWhileAJournalStands) {
  ASSERT_EQ(restoreFlagKilledAt(stepFor("committed:{0}")), "");
  const std::string sample = "database:" + dbName(1);
  options_.hook = [&](std::string_view step) {
    if (step == sample) throw std::runtime_error("the sample cannot be restored now");
  };
  const fs::path again = tmp_.path() / "again.tar.zst";
  std::ostringstream out, err;
  EXPECT_EQ(runCommandLine({"--backup", again.string()}, where_.registryRoot, out, err, options_), kExitFailed);
  EXPECT_THAT(err.str(), HasSubstr(std::string(kSettleFailed) + "the sample cannot be restored now"));
  EXPECT_THAT(err.str(), HasSubstr(std::string(kJournalStands)));
  EXPECT_FALSE(fs::exists(again));
  const Outcome r = restore();
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.messages, Contains(std::string(kJournalStands)));
  EXPECT_TRUE(journalStands());
  EXPECT_EQ(storedConnectString(), textFor(0));

  options_.hook = {};
  std::ostringstream out2, err2;
  EXPECT_EQ(runCommandLine({"--backup", again.string()}, where_.registryRoot, out2, err2, options_), kExitDone)
      << err2.str();
  EXPECT_THAT(out2.str(), HasSubstr(std::string(kSettledForward)));
  EXPECT_TRUE(fs::exists(again));
  expectWhole(true);
  expectNothingLeft();
}

// What the journal file says decides whether a restore stands, even when
// it cannot be read, and not whether a settle that failed had read one:
// a journal there but unreadable refuses backup and restore; a restore
// carried forward whose hosts list then fails stands no more.
class StandingTable;
struct StandingCase {
  std::string name;
  std::function<void(StandingTable&)> before;
  bool stands;
};
class StandingTable : public RestoreFailure, public ::testing::WithParamInterface<StandingCase> {
 public:
  fs::path journal() const { return RestoreJournal::pathOf(where_); }
  fs::path hostsList() const { return where_.registryRoot / "hosts"; }
  std::string killedAt(const std::string& step) { return restoreFlagKilledAt(stepFor(step)); }
};

TEST_P(StandingTable, TheJournalFileDecidesWhetherARestoreStands) {
  const StandingCase& c = GetParam();
  c.before(*this);
  if (HasFatalFailure()) return;
  const fs::path again = tmp_.path() / "again.tar.zst";
  std::ostringstream out, err;
  const int exit = runCommandLine({"--backup", again.string()}, where_.registryRoot, out, err, options_);
  const std::string said = out.str() + err.str();
  if (!c.stands) {
    EXPECT_EQ(exit, kExitDone) << said;
    EXPECT_THAT(said, HasSubstr(std::string(kSettledForward)));
    EXPECT_THAT(said, ::testing::Not(HasSubstr(std::string(kSettleFailed))));
    EXPECT_THAT(said, ::testing::Not(HasSubstr(std::string(kJournalStands))));
    EXPECT_TRUE(fs::exists(again));
    expectWhole(true);
    expectNothingLeft();
    return;
  }
  EXPECT_EQ(exit, kExitFailed);
  EXPECT_THAT(err.str(), HasSubstr(std::string(kJournalUnreadable)));
  EXPECT_THAT(err.str(), HasSubstr(std::string(kJournalStands)));
  EXPECT_FALSE(fs::exists(again));
  const Outcome r = restore();
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.messages, Contains(HasSubstr(std::string(kJournalUnreadable))));
  EXPECT_THAT(r.messages, Contains(std::string(kJournalStands)));
  EXPECT_EQ(r.messages.back(), "还原失败！");
  EXPECT_EQ(fs::symlink_status(journal()).type(), fs::file_type::symlink);
  expectWhole(false);
}

INSTANTIATE_TEST_SUITE_P(
    Restore, StandingTable,
    ::testing::Values(
        StandingCase{"DanglingLink",
                     [](StandingTable& t) { fs::create_symlink(t.journal().string() + ".gone", t.journal()); }, true},
        StandingCase{"LinkToItself", [](StandingTable& t) { fs::create_symlink(t.journal().filename(), t.journal()); },
                     true},
        StandingCase{"CarriedForwardWithAHostsListThatCannotBeRead",
                     [](StandingTable& t) {
                       ASSERT_EQ(t.killedAt("committed:{0}"), "");
                       // A folder in its place: no host is reached.
                       fs::remove(t.hostsList());
                       fs::create_directories(t.hostsList() / "x");
                     },
                     false}),
    [](const auto& info) { return info.param.name; });

// An archive with neither databases nor upload files, only the key: with
// no mark to read, the key step is where it goes forward. Cut before it,
// the installation stays as it was; cut in it (killed, or a failure), the
// next run brings the archive's key and leaves no aside copy.
struct KeyOnlyCase {
  std::string name;
  std::string step;
  bool kill;      // else the step throws
  bool restored;  // the key step began: carried forward
};
class KeyOnlyArchive : public RestoreFailure, public ::testing::WithParamInterface<KeyOnlyCase> {
 protected:
  fs::path keyOnlyArchive() {
    std::vector<Entry> entries = listArchive(archivePath());
    std::erase_if(entries, [](const Entry& e) {
      return e.name.find("/database/") != std::string::npos || e.name.find("/Quellin/file/") != std::string::npos;
    });
    for (Entry& e : entries) {
      if (!e.name.ends_with("QuellinBackUp.manifest")) continue;
      std::string kept;
      std::istringstream lines(e.data);
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("database ", 0) != 0) kept += line + "\n";
      e.data = kept;
    }
    fixManifest(entries);
    const fs::path archive = tmp_.path() / "key-only.tar.zst";
    writeArchive(archive, entries);
    return archive;
  }
};

TEST_P(KeyOnlyArchive, IsCarriedForwardOnceItsKeyStepBegan) {
  const KeyOnlyCase& c = GetParam();
  const fs::path archive = keyOnlyArchive();
  if (c.kill) {
    const ToolRun cut = runTool(c.step, {"--restore", archive.string(), "--yes"});
    ASSERT_TRUE(cut.killed()) << cut.out << cut.err;
    ASSERT_TRUE(journalStands());
    const ToolRun next = runTool("-", {"--next-run"});
    EXPECT_THAT(next.err, HasSubstr(std::string(c.restored ? kSettledForward : kSettledBack)));
  } else {
    options_.hook = [&](std::string_view step) {
      if (step == c.step) throw std::runtime_error("injected failure at " + c.step);
    };
    const Outcome o = restore(nullptr, archive);
    EXPECT_FALSE(o.ok);
    if (c.restored) {
      EXPECT_THAT(o.messages, ElementsAre(std::string(kRestoreUnfinished), std::string(kNoHostReached), "还原失败！"));
    } else {
      EXPECT_THAT(o.messages, ElementsAre(std::string(kRestoreChangedNothing), "还原失败！"));
    }
    EXPECT_EQ(journalStands(), c.restored);
    EXPECT_EQ(storedConnectString(), textFor(0));
    options_.hook = {};
    const auto lines = settleInterruptedRestore(where_, options_).lines;
    if (c.restored) {
      EXPECT_THAT(lines, ElementsAre(std::string(kSettledForward), std::string(kNoHostReached)));
    } else {
      EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    }
  }
  EXPECT_EQ(rowsOf(0), liveRows_[0]);
  EXPECT_EQ(rowsOf(1), liveRows_[1]);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), liveFiles_);
  EXPECT_EQ(sha256OfFile(where_.keyFile()), c.restored ? backupKey_ : liveKey_);
  EXPECT_EQ(storedConnectString(), textFor(0));
  expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Restore, KeyOnlyArchive,
                         ::testing::Values(KeyOnlyCase{"KilledBeforeTheKey", "key", true, false},
                                           KeyOnlyCase{"KilledOldKeyAside", "key:aside", true, true},
                                           KeyOnlyCase{"KilledNewKeyPlaced", "key:placed", true, true},
                                           KeyOnlyCase{"FailsBeforeTheKey", "key", false, false},
                                           KeyOnlyCase{"FailsOldKeyAside", "key:aside", false, true},
                                           KeyOnlyCase{"FailsNewKeyPlaced", "key:placed", false, true}),
                         [](const auto& info) { return info.param.name; });

// A restore that cannot reach its database server before anything began
// says that nothing changed, and leaves no journal or staging to settle.
TEST_F(RestoreFailure, ARestoreThatCannotReachItsDatabaseSaysNothingChanged) {
  pointAtAnUnreachableDatabase();
  const Outcome o = restore();
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(o.messages, Contains(std::string(kRestoreChangedNothing)));
  EXPECT_THAT(o.messages, ::testing::Not(Contains(std::string(kRestoreUnfinished))));
  EXPECT_EQ(o.messages.back(), "还原失败！");
  config::quellin(where_.registryRoot).writeConnectString(textFor(0));
  expectWhole(false);
  expectNothingLeft();
}

// A step that fails (a throw, not a kill): before the first commit the
// installation stays as it was and the staging goes; from then on the
// journal stays, the connection text still opens, and the next run carries
// the restore forward.
struct FailureCase {
  std::string name;
  std::string step;  // the hook's step, with {0} and {1} for the databases
  bool carried;      // after the first commit
  std::string shownStatus;
};
class FailureTable : public RestoreFailure, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTable, LeavesTheOldInstallationOrOneTheNextRunCompletes) {
  const FailureCase& c = GetParam();
  const std::string failAt = stepFor(c.step);
  options_.hook = [&](std::string_view step) {
    if (step == failAt) throw std::runtime_error("injected failure at " + failAt);
  };
  std::vector<std::string> statuses;
  const Outcome o = restore(&statuses);
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(o.details, Contains("injected failure at " + failAt));
  EXPECT_THAT(statuses, Contains(c.shownStatus));
  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(integrityOf(1), "ok");
  EXPECT_EQ(storedConnectString(), textFor(0));
  if (!c.carried) {
    EXPECT_THAT(o.messages, ElementsAre(std::string(kRestoreChangedNothing), "还原失败！"));
    expectWhole(false);
    expectNothingLeft();
    return;
  }
  EXPECT_THAT(o.messages, ElementsAre(std::string(kRestoreUnfinished), std::string(kNoHostReached), "还原失败！"));
  EXPECT_EQ(rowsOf(0), backupRows_[0]);
  EXPECT_TRUE(journalStands());

  options_.hook = {};
  EXPECT_THAT(settleInterruptedRestore(where_, options_).lines,
              ElementsAre(std::string(kSettledForward), std::string(kNoHostReached)));
  expectWhole(true);
  expectNothingLeft();
  EXPECT_TRUE(settleInterruptedRestore(where_, options_).lines.empty()) << "a second start finds nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Restore, FailureTable,
    ::testing::Values(
        FailureCase{"BeforeProduction", "database:{0}", false, "  还原正式数据库文件失败...."},
        FailureCase{"DuringProduction", "applying:{0}", false, "  还原正式数据库文件失败...."},
        FailureCase{"BeforeSample", "database:{1}", true, "  还原样本数据库文件失败...."},
        FailureCase{"FirstFile", "file:20260101120000.doc", true, "  还原样本数据库文件完成...."},
        FailureCase{"SecondFile", "file:zhangwei/17/附件.txt", true, "  还原样本数据库文件完成...."},
        FailureCase{"BeforeKey", "key", true, "  还原样本数据库文件完成...."},
        FailureCase{"OldKeyAside", "key:aside", true, "  还原样本数据库文件完成...."},
        FailureCase{"AfterKeyPlaced", "key:placed", true, "  还原样本数据库文件完成...."}),
    [](const auto& info) { return info.param.name; });

TEST_F(RestoreFailure, ASuccessfulRestoreBringsTheKeyAndKeepsTheConnectionTextOpen) {
  expectRestoredWhole(restore());
  expectNothingLeft();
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
  EXPECT_THAT(again.messages, ElementsAre(std::string(kSettledBack), std::string(kNoHostReached), "系统成功还原"));
  EXPECT_EQ(rowsOf(0), backupRows_[0]);
  EXPECT_EQ(rowsOf(1), backupRows_[1]);
}

// The tool killed inside its key step: the connection text is left under
// the old key, which lies aside (or no key is in place at all). The tool's
// next start opens it again and carries the restore forward; a restore
// then runs whole.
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

  EXPECT_THAT(settleInterruptedRestore(where_, options_).lines,
              ElementsAre(std::string(kSettledForward), std::string(kNoHostReached)));
  EXPECT_EQ(connectStringOrWhy(), textFor(0));
  EXPECT_TRUE(settleInterruptedRestore(where_, options_).lines.empty()) << "a second start repairs nothing more";
  expectWhole(true);

  options_.hook = {};
  expectRestoredWhole(restore());
}

INSTANTIATE_TEST_SUITE_P(Restore, KeyKillTable,
                         ::testing::Values(KeyKillCase{"OldKeyAsideNoKeyInPlace", "key:aside"},
                                           KeyKillCase{"NewKeyInPlaceValuesUnderTheOld", "key:placed"}),
                         [](const auto& info) { return info.param.name; });

// A restore that finds the store as a killed key step left it carries that
// restore forward first, rather than failing to read the connection text.
TEST_F(RestoreFailure, ARestoreAfterAKillInTheKeyStepCarriesItForwardFirst) {
  killAt("key:placed");
  options_.hook = {};
  const Outcome o = restore();
  expectRestoredWhole(o);
  EXPECT_THAT(o.messages, ElementsAre(std::string(kSettledForward), std::string(kNoHostReached), "系统成功还原"));
}

// The aside copies that a restore of an earlier version, killed, left are
// the administrator's: listed at each start, the key among them put back
// where none is in place, and a later restore puts its own elsewhere.
TEST_F(RestoreFailure, AnEarlierVersionsAsideCopiesStayListedAndItsKeyComesBack) {
  const fs::path filesAside = where_.systemFolder / ".file.restore-aside";
  const fs::path keyAside = where_.registryRoot / "machine.key.aside";
  fs::create_directories(filesAside);
  fs::copy(where_.uploadFolder, filesAside, fs::copy_options::recursive);
  fs::rename(where_.keyFile(), keyAside);
  writeFile(where_.databaseFolder() / "restore.aside", filesAside.string() + "\n" + keyAside.string() + "\n");

  const auto lines = leftoverReport(where_, options_);
  EXPECT_THAT(lines, Contains(HasSubstr("上次还原未正常结束")));
  EXPECT_EQ(storedConnectString(), textFor(0));
  EXPECT_THAT(leftoverAsideCopies(where_), ElementsAre(filesAside));

  expectRestoredWhole(restore());
  EXPECT_THAT(leftoverAsideCopies(where_), ElementsAre(filesAside));
  EXPECT_EQ(hashesBelow(filesAside), liveFiles_);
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
    server_.emplace(where_.systemFolder, tmp_.path() / "server.log", where_.registryRoot);
    base_ = server_->waitServing();
    ASSERT_NE(base_, "") << "the server ended: " << server_->log();
    // The server lists itself: the restore reaches it there.
    ASSERT_EQ(readFile(where_.registryRoot / "hosts").rfind(std::to_string(server_->pid()) + " ", 0), 0u)
        << readFile(where_.registryRoot / "hosts");
  }
  void TearDown() override {
    server_.reset();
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
    return exchangeWith(base_, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
  std::optional<ServerProcess> server_;
  std::string base_;
};

TEST_F(RestoreWithHost, KeepsServingWholeDataThroughAFailureAKillAndARestore) {
  ASSERT_EQ(fetchLogin(), "200") << server_->log();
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
  EXPECT_GT(version(), 7) << server_->log();
  EXPECT_EQ(fetchLogin(), "200");
  EXPECT_EQ(storedConnectString(), textFor(0));
}

// Failures after the databases (at the file renames and the key step) with
// the host serving: the connection text still opens, the host serves the
// restored databases, and the next start carries the restore forward and
// tells the host. A kill inside the key step likewise.
TEST_F(RestoreWithHost, KeepsServingThroughFailuresAtTheFilesAndTheKeyAndAKillInTheKeyStep) {
  ASSERT_EQ(fetchLogin(), "200") << server_->log();
  for (const std::string failAt : {"file:20260101120000.doc", "key", "key:placed"}) {
    SCOPED_TRACE(failAt);
    options_.hook = [&](std::string_view step) {
      if (step == failAt) throw std::runtime_error("injected failure");
    };
    const Outcome o = restore();
    EXPECT_FALSE(o.ok);
    EXPECT_THAT(o.messages, Contains(std::string(kRestoreUnfinished)));
    EXPECT_EQ(integrityOf(0), "ok");
    EXPECT_EQ(storedConnectString(), textFor(0));
    EXPECT_EQ(fetchLogin(), "200");
    options_.hook = {};
    EXPECT_THAT(settleInterruptedRestore(where_, options_).lines, ElementsAre(std::string(kSettledForward)));
    EXPECT_EQ(hashesBelow(where_.uploadFolder), backupFiles_);
    EXPECT_EQ(sha256OfFile(where_.keyFile()), backupKey_);
    EXPECT_EQ(storedConnectString(), textFor(0));
    EXPECT_EQ(fetchLogin(), "200");
  }

  killAt("key:placed");
  EXPECT_EQ(fetchLogin(), "200");
  EXPECT_THAT(settleInterruptedRestore(where_, options_).lines, ElementsAre(std::string(kSettledForward)));
  EXPECT_EQ(storedConnectString(), textFor(0));
  EXPECT_EQ(fetchLogin(), "200");
}

}  // namespace
}  // namespace lumora::backup::testing_backup
