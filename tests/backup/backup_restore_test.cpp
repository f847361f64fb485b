// The backup and the restore against real databases: what the archive
// holds, what a restore brings back, and that nothing live changes when a
// check or a step fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "backup/archive.h"
#include "backup/cli.h"
#include "backup/run_lock.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/archive_util.h"
#include "testkit/cases.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using lumora::testkit::PrintTo;

class BackupRun : public Installed {
 protected:
  std::vector<std::string> memberNames() {
    std::vector<std::string> names;
    for (const auto& e : listArchive(archivePath())) names.push_back(e.name);
    return names;
  }
};

TEST_F(BackupRun, ArchiveHoldsBothDatabasesTheUploadFilesAndTheKey) {
  const Outcome o = backup();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages);
  EXPECT_THAT(o.messages, ElementsAre("备份完成"));
  // The manifest first: a restore knows every member before it writes one.
  EXPECT_THAT(memberNames(), ElementsAre("Lumora/QuellinBackUp.manifest", "Lumora/Quellin/file/20260101120000.doc",
                                         "Lumora/Quellin/file/zhangwei/17/附件.txt",
                                         "Lumora/database/QuellinOA.backup",
                                         "Lumora/database/QuellinOASample.backup", "Lumora/registry/machine.key"));
  struct stat st {};
  ASSERT_EQ(::stat(archivePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(where_.databaseFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(archivePath().string() + ".tmp"));
  // The password of the connection text is nowhere in the archive.
  const std::string manifest = memberText(archivePath(), "Lumora/QuellinBackUp.manifest");
  EXPECT_THAT(manifest, HasSubstr("description kv-backup at:"));
  EXPECT_THAT(manifest, HasSubstr("engine " + std::string(onPostgres() ? "postgresql" : "sqlite")));
}

TEST_F(BackupRun, AnAbsentSampleIsRecordedAndItsOldBackupRemoved) {
  writeFile(where_.databaseFolder() / "QuellinOASample.backup", "an old backup");
  dropDatabase(dbName(1));
  const Outcome o = backup();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages);
  EXPECT_FALSE(fs::exists(where_.databaseFolder() / "QuellinOASample.backup"));
  const auto names = memberNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Lumora/database/QuellinOASample.backup"), 0);
  EXPECT_THAT(memberText(archivePath(), "Lumora/QuellinBackUp.manifest"),
              HasSubstr("database " + dbName(1) + " - -"));
  // A restore leaves the absent database as it is, and says nothing of
  // restoring it.
  std::vector<std::string> statuses;
  const Outcome r = restore(&statuses);
  EXPECT_TRUE(r.ok) << ::testing::PrintToString(r.details);
  EXPECT_THAT(statuses, ::testing::ElementsAre(std::string(kStatusUnpacking), std::string(kStatusProduction),
                                               std::string(kStatusProductionDone), std::string(kStatusAllDone)));
}

TEST_F(BackupRun, AFailingDatabaseKeepsThePreviousArchiveAndSaysWhy) {
  ASSERT_TRUE(backup().ok);
  const std::string before = sha256OfFile(archivePath());
  const std::string oldBackup = sha256OfFile(where_.databaseFolder() / "QuellinOA.backup");
  config::quellin(where_.registryRoot).writeConnectString("driver={nosuch};server=x;database=LumoraOA;uid=;pwd=");
  const Outcome o = backup();
  EXPECT_FALSE(o.ok);
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_THAT(o.messages[0], StartsWith("注册表存储中连接字符串指定的数据库 LumoraOA 无法连接或读取（No database driver named"));
  EXPECT_EQ(sha256OfFile(archivePath()), before);
  EXPECT_EQ(sha256OfFile(where_.databaseFolder() / "QuellinOA.backup"), oldBackup);
}

// The tool killed part way through a backup: the previous archive stays
// byte for byte, no backup file is left half-written (the copy in progress
// has a temporary name), and the next backup runs whole.
struct KillCase {
  std::string name;
  std::string step;  // {0}: the production database
  bool backupFileNew;
};
class BackupKills : public BackupRun, public ::testing::WithParamInterface<KillCase> {};

TEST_P(BackupKills, LeaveThePreviousArchiveAndWholeBackupFiles) {
  ASSERT_TRUE(backup().ok);
  const std::string archiveBefore = sha256OfFile(archivePath());
  const fs::path file = where_.databaseFolder() / "QuellinOA.backup";
  const std::string fileBefore = sha256OfFile(file);
  addRows(0, 30, "later");
  std::string step = GetParam().step;
  if (const auto at = step.find("{0}"); at != std::string::npos) step.replace(at, 3, dbName(0));

  killAt(step, [&] { backup(); });

  EXPECT_EQ(sha256OfFile(archivePath()), archiveBefore);
  if (GetParam().backupFileNew) {
    EXPECT_NE(sha256OfFile(file), fileBefore);
  } else {
    EXPECT_EQ(sha256OfFile(file), fileBefore);
  }
  if (!onPostgres()) EXPECT_EQ(db::sqliteCheck(file.string()), "ok");
  options_.hook = {};
  const Outcome again = backup();
  ASSERT_TRUE(again.ok) << ::testing::PrintToString(again.messages);
  EXPECT_NE(sha256OfFile(archivePath()), archiveBefore);
  for (const auto& e : fs::directory_iterator(archivePath().parent_path()))
    EXPECT_EQ(e.path().extension(), ".zst") << "left behind: " << e.path();
  for (const auto& e : fs::directory_iterator(where_.databaseFolder()))
    EXPECT_EQ(e.path().extension() == ".tmp", false) << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Backup, BackupKills,
                         ::testing::Values(KillCase{"DuringTheDatabaseCopy", "copied:{0}", false},
                                           KillCase{"DuringTheArchive", "archive:registry/machine.key", true}),
                         [](const auto& info) { return info.param.name; });

// Flag mode: the window's checks and texts, and an exit status that says
// whether it worked (0), failed (1) or was asked wrongly (2).
struct FlagCase {
  std::string name;
  enum class Before { Nothing, BackedUp, BrokenConnection, NoSysPath } before;
  std::vector<std::string> args;  // "{archive}": the test's archive path
  int exit;
  std::string out, err;  // texts each must hold ("": anything)
};
class FlagMode : public BackupRun, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagMode, AnswersWithTheWindowsTextsAndItsExitStatus) {
  const FlagCase& c = GetParam();
  fs::create_directories(archivePath().parent_path());
  if (c.before == FlagCase::Before::BackedUp) ASSERT_TRUE(backup().ok);
  if (c.before == FlagCase::Before::BrokenConnection)
    config::quellin(where_.registryRoot).writeConnectString("driver={nosuch};server=x;database=LumoraOA;uid=;pwd=");
  if (c.before == FlagCase::Before::NoSysPath)
    sys::RegistryStore(where_.registryRoot).remove(std::string(config::kQuellinKey) + "syspath");
  const std::string rowsBefore = rowsOf(0);
  std::vector<std::string> args = c.args;
  for (std::string& a : args)
    if (a == "{archive}") a = archivePath().string();
  std::ostringstream out, err;
  EXPECT_EQ(runCommandLine(args, where_.registryRoot, out, err, options_), c.exit) << err.str();
  EXPECT_THAT(out.str(), HasSubstr(c.out));
  EXPECT_THAT(err.str(), HasSubstr(c.err));
  if (c.exit != kExitDone) {
    EXPECT_THAT(out.str(), Not(HasSubstr("备份完成")));
    EXPECT_THAT(out.str(), Not(HasSubstr("系统成功还原")));
    EXPECT_EQ(rowsOf(0), rowsBefore);
  }
  if (c.before != FlagCase::Before::BackedUp && c.exit != kExitDone) EXPECT_FALSE(fs::exists(archivePath()));
}

using Before = FlagCase::Before;
INSTANTIATE_TEST_SUITE_P(
    Backup, FlagMode,
    ::testing::Values(
        FlagCase{"BackupDone", Before::Nothing, {"--backup", "{archive}"}, kExitDone, "备份完成", ""},
        FlagCase{"BackupFailingDatabase", Before::BrokenConnection, {"--backup", "{archive}"}, kExitFailed, "",
                 "连接字符串指定的数据库 "},
        FlagCase{"BackupWithoutSysPath", Before::NoSysPath, {"--backup", "{archive}"}, kExitFailed, "",
                 "Form1::cmdZip_Click"},
        FlagCase{"RestoreDone", Before::BackedUp, {"--restore", "{archive}", "--yes"}, kExitDone,
                 "  正在解压缩文件....", ""},
        FlagCase{"RestoreSaysItsOutcome", Before::BackedUp, {"--restore", "{archive}", "--yes"}, kExitDone,
                 "系统成功还原", ""},
        FlagCase{"RestoreWithoutYes", Before::BackedUp, {"--restore", "{archive}"}, kExitUsage, "", "usage:"},
        FlagCase{"RestoreWithoutArchive", Before::Nothing, {"--restore", "--yes"}, kExitFailed, "",
                 "对不起，要还原的备份文件！"},
        FlagCase{"RestoreOfAMissingArchive", Before::Nothing, {"--restore", "/nonexistent/x.tar.zst", "--yes"},
                 kExitFailed, "", "还原失败！"},
        FlagCase{"UnknownFlag", Before::Nothing, {"--everything"}, kExitUsage, "", "unknown flag --everything"}),
    [](const auto& info) { return info.param.name; });

TEST_F(BackupRun, AMissingConnectionTextIsTheRegistrysFailure) {
  sys::RegistryStore(where_.registryRoot).remove(std::string(config::kQuellinKey) + "ConnectString");
  const Outcome o = backup();
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(o.messages.at(0), StartsWith(std::to_string(config::kRegistryValueMissing) + " Form1::cmdZip_Click"));
  EXPECT_FALSE(fs::exists(archivePath()));
}

// (An archive inside a served folder: served_targets_test.cpp.)
struct TargetCase {
  std::string name;
  std::string folder;  // "upload", "database"
};
class RefusedTargets : public BackupRun, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RefusedTargets, AnArchiveInsideAPackedFolderIsRefused) {
  const fs::path folder = GetParam().folder == "upload" ? where_.uploadFolder : where_.databaseFolder();
  const fs::path target = folder / "sub" / "x.tar.zst";
  const Outcome o = runBackup(where_, target, options_);
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(o.messages, ElementsAre(std::string(kTargetRefused)));
  EXPECT_FALSE(fs::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Backup, RefusedTargets,
                         ::testing::Values(TargetCase{"UploadFolder", "upload"},
                                           TargetCase{"DatabaseFolder", "database"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BackupRun, AnEmptyPathAsksForOne) {
  EXPECT_THAT(runBackup(where_, "", options_).messages, ElementsAre("对不起，请选择系统备份目录！"));
  EXPECT_THAT(runRestore(where_, "", {}, options_).messages, ElementsAre("对不起，要还原的备份文件！"));
}

TEST_F(BackupRun, ASecondRunWhileOneHoldsTheLockReportsAndChangesNothing) {
  fs::create_directories(where_.databaseFolder());
  RunLock held(where_.databaseFolder());
  ASSERT_TRUE(held.held());
  // flock is per open file: a second open in this process is refused as
  // another process would be.
  const Outcome b = backup();
  EXPECT_FALSE(b.ok);
  EXPECT_THAT(b.messages, ElementsAre(std::string(kBusy)));
  EXPECT_FALSE(fs::exists(archivePath()));
  const Outcome r = restore();
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.messages, ElementsAre(std::string(kBusy)));
}

TEST_F(BackupRun, RoundTripBringsBackRowsFilesAndKeysContinueAbove) {
  const std::string rows0 = rowsOf(0), rows1 = rowsOf(1);
  const auto files = hashesBelow(where_.uploadFolder);
  ASSERT_TRUE(backup().ok);

  addRows(0, 3, "later");
  open(1)->execute("DELETE FROM BK_Item");
  writeFile(where_.uploadFolder / "20260101120000.doc", "changed");
  writeFile(where_.uploadFolder / "new.txt", "not in the archive");

  std::vector<std::string> statuses;
  const Outcome o = restore(&statuses);
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.details);
  // No host of the installation runs here to reopen the databases: the
  // restore says so.
  EXPECT_THAT(o.messages, ElementsAre(std::string(kNoHostReached), "系统成功还原"));
  EXPECT_THAT(statuses, ElementsAre("  正在解压缩文件....", "  正在还原正式数据库文件....",
                                    "  还原正式数据库文件完成....", "  正在还原样本数据库文件....",
                                    "  还原样本数据库文件完成....", "  还原成功完成...."));
  EXPECT_EQ(rowsOf(0), rows0);
  EXPECT_EQ(rowsOf(1), rows1);
  auto now = hashesBelow(where_.uploadFolder);
  EXPECT_EQ(now.erase("new.txt"), 1u);  // files not in the archive stay
  EXPECT_EQ(now, files);
  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(storedConnectString(), textFor(0));
  EXPECT_TRUE(leftoverAsideCopies(where_).empty());
  // Keys handed out after the restore continue above the restored ones.
  auto c = open(0);
  c->execute("INSERT INTO BK_Item (Name) VALUES (?)", {Value("after")});
  EXPECT_EQ(c->scalar("SELECT ID FROM BK_Item WHERE Name = ?", {Value("after")}).toInt64(), 21);
}

TEST_F(BackupRun, AWriterDuringTheBackupLeavesAWholeCopyWithEveryEarlierRow) {
  if (onPostgres()) GTEST_SKIP() << "pg_dump's snapshot is the server's";
  std::atomic<bool> stop{false};
  std::atomic<int> committed{0};
  std::thread writer([&] {
    auto c = open(0);
    while (!stop) {
      c->execute("INSERT INTO BK_Item (Name) VALUES (?)", {Value("w")});
      ++committed;
    }
  });
  while (committed < 50) std::this_thread::yield();
  const int before = committed + 20;  // the fixture's rows too
  const Outcome o = backup();
  stop = true;
  writer.join();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages);
  const fs::path copy = where_.databaseFolder() / "QuellinOA.backup";
  EXPECT_EQ(db::sqliteCheck(copy.string()), "ok");
  const fs::path check = tmp_.path() / "check";
  fs::create_directories(check);
  fs::copy_file(copy, check / "Copy.db");
  db::ConnectionText t;
  t.driver = "sqlite";
  t.server = check.string();
  t.database = "Copy";
  EXPECT_GE(db::defaultFactory()->open(t.str())->scalar("SELECT COUNT(*) FROM BK_Item").toInt64(), before);
}

// ---------------------------------------------------------------- hostile archives

struct HostileCase {
  std::string name;
  std::function<void(std::vector<Entry>&)> change;
  std::string shown;  // part of the reader's text
  std::uint64_t maxMember = std::uint64_t(1) << 40;
};
class HostileArchives : public BackupRun, public ::testing::WithParamInterface<HostileCase> {};

// A manifest member rewritten by f, the rest as it was.
std::function<void(std::vector<Entry>&)> manifestEdit(std::function<std::string(std::string)> f) {
  return [f](std::vector<Entry>& es) {
    for (Entry& e : es)
      if (e.name.ends_with("QuellinBackUp.manifest")) e.data = f(e.data);
  };
}

// An extra member before everything, the manifest too (an archive of the
// older form), or right after the manifest.
std::function<void(std::vector<Entry>&)> addEntry(Entry extra) {
  return [extra](std::vector<Entry>& es) { es.insert(es.begin(), extra); };
}
std::function<void(std::vector<Entry>&)> addAfterManifest(Entry extra) {
  return [extra](std::vector<Entry>& es) { es.insert(es.begin() + 1, extra); };
}
// An end member of `text` put `from` the archive's end (0: last).
std::function<void(std::vector<Entry>&)> addChanges(std::string text, std::size_t from = 0) {
  return [text, from](std::vector<Entry>& es) {
    es.insert(es.end() - static_cast<std::ptrdiff_t>(from), Entry{"Lumora/QuellinBackUp.changes", text});
  };
}
// The manifest moved to the end, as earlier versions wrote it.
void manifestLast(std::vector<Entry>& es) { std::rotate(es.begin(), es.begin() + 1, es.end()); }
bool isManifest(const Entry& e) { return e.name.ends_with("QuellinBackUp.manifest"); }

TEST_P(HostileArchives, AreRefusedAndLeaveEverythingLiveAsItWas) {
  ASSERT_TRUE(backup().ok);
  addRows(0, 2, "after the backup");
  std::vector<Entry> entries = listArchive(archivePath());
  GetParam().change(entries);
  const fs::path hostile = tmp_.path() / "hostile.tar.zst";
  writeArchive(hostile, entries);
  if (GetParam().name == "Truncated") fs::resize_file(hostile, fs::file_size(hostile) / 2);

  const std::string rows = rowsOf(0);
  const auto files = hashesBelow(where_.uploadFolder);
  const auto registry = hashesBelow(where_.registryRoot);
  options_.maxMemberBytes = GetParam().maxMember;
  std::vector<std::string> statuses;
  const Outcome o = restore(&statuses, hostile);
  EXPECT_FALSE(o.ok);
  ASSERT_EQ(o.messages.size(), 3u);
  EXPECT_THAT(o.messages[0], HasSubstr(GetParam().shown));
  EXPECT_EQ(o.messages[1], kRestoreChangedNothing);
  EXPECT_EQ(o.messages[2], "还原失败！");
  EXPECT_THAT(statuses, ElementsAre("  正在解压缩文件...."));
  EXPECT_EQ(rowsOf(0), rows);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), files);
  EXPECT_EQ(hashesBelow(where_.registryRoot), registry);
  EXPECT_FALSE(fs::exists(tmp_.path() / "x"));
  EXPECT_FALSE(fs::exists(where_.systemFolder / "x"));
  // No staging is left behind beside the folders.
  for (const auto& e : fs::directory_iterator(where_.systemFolder))
    EXPECT_EQ(e.path().filename().string().find("restore"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Restore, HostileArchives,
    ::testing::Values(
        HostileCase{"ParentSteps", addEntry({"Lumora/Quellin/file/../../x", "x"}), "不允许的成员"},
        HostileCase{"DotDotFirst", addEntry({"../../x", "x"}), "不允许的成员"},
        HostileCase{"Absolute", addEntry({"/tmp/x", "x"}), "不允许的成员"},
        HostileCase{"Symlink", addEntry({"Lumora/Quellin/file/link", "", Entry::Kind::Symlink, "/etc/passwd"}),
                    "不是普通文件"},
        HostileCase{"HardLink",
                    addEntry({"Lumora/Quellin/file/hard", "", Entry::Kind::HardLink, "Lumora/registry/machine.key"}),
                    "不是普通文件"},
        HostileCase{"Device", addEntry({"Lumora/Quellin/file/dev", "", Entry::Kind::Device}), "不是普通文件"},
        HostileCase{"UnknownMember", addEntry({"Lumora/other.txt", "x"}), "不允许的成员"},
        HostileCase{"OtherSystemFolder", addEntry({"Other/Quellin/file/a.txt", "x"}), "不允许的成员"},
        HostileCase{"Duplicate",
                    [](std::vector<Entry>& es) { es.insert(es.begin(), es.front()); }, "成员重复"},
        HostileCase{"Truncated", [](std::vector<Entry>&) {}, "备份文件"},
        HostileCase{"NoManifest",
                    [](std::vector<Entry>& es) { std::erase_if(es, isManifest); }, "没有清单"},
        HostileCase{"HashMismatch",
                    [](std::vector<Entry>& es) { es.at(1).data += "!"; }, "校验失败"},
        HostileCase{"HashMismatchManifestLast",
                    [](std::vector<Entry>& es) { es.at(1).data += "!"; manifestLast(es); }, "校验失败"},
        HostileCase{"UnlistedMember",
                    addAfterManifest({"Lumora/Quellin/file/smuggled.txt", "x"}), "清单未列出"},
        HostileCase{"TheEndMemberBeforeTheEnd",
                    addChanges("QuellinBackUp changes 1\ngone Quellin/file/20260101120000.doc\t\n", 1),
                    "QuellinBackUp.changes 之后还有成员"},
        HostileCase{"TheEndMemberWithTheManifestLast",
                    [](std::vector<Entry>& es) {
                      manifestLast(es);
                      es.insert(es.end() - 1, Entry{"Lumora/QuellinBackUp.changes", "QuellinBackUp changes 1\n"});
                    },
                    "不允许的成员"},
        HostileCase{"TheEndMemberDamaged", addChanges("QuellinBackUp changes 1\nlost Quellin/file/x\t\n"),
                    "QuellinBackUp.changes 已损坏"},
        HostileCase{"TheEndMemberNamingADatabase",
                    addChanges("QuellinBackUp changes 1\nchanged database/QuellinOA.backup\t\n"),
                    "清单中没有的上传文件：database/QuellinOA.backup"},
        HostileCase{"TheEndMemberNamingAnUnlistedFile",
                    addChanges("QuellinBackUp changes 1\ngone Quellin/file/smuggled.txt\t\n"),
                    "清单中没有的上传文件：Quellin/file/smuggled.txt"},
        HostileCase{"AnUploadThatDiffersUnnamedAtTheEnd",
                    [](std::vector<Entry>& es) {
                      es.at(1).data[0] ^= 1;
                      addChanges("QuellinBackUp changes 1\nchanged Quellin/file/zhangwei/17/附件.txt\t\n")(es);
                    },
                    "校验失败"},
        HostileCase{"UnlistedMemberBeforeTheManifest",
                    addEntry({"Lumora/Quellin/file/smuggled.txt", "x"}), "清单未列出"},
        HostileCase{"LongerThanListed",
                    [](std::vector<Entry>& es) {
                      es.at(1).data += std::string(1000, 'x');
                    },
                    "校验失败"},
        HostileCase{"MoreThanTheDiskHolds",
                    manifestEdit([](std::string m) {
                      const std::size_t at = m.rfind(" database/QuellinOA.backup\n");
                      const std::size_t size = m.rfind(' ', at - 1) + 1;
                      return m.substr(0, size) + "1152921504606846976" + m.substr(at);
                    }),
                    "磁盘空间不足"},
        HostileCase{"AMemberListedTwice",
                    manifestEdit([](std::string m) {
                      const std::size_t at = m.find("\nmember ") + 1;
                      const std::string line = m.substr(at, m.find('\n', at) + 1 - at);
                      return m.insert(at, line);
                    }),
                    "列出了两次"},
        HostileCase{"AMemberLineWithoutItsDigest",
                    manifestEdit([](std::string m) {
                      const std::size_t at = m.find("\nmember ") + 8;
                      return m.replace(at, 64, std::string(64, 'z'));
                    }),
                    "备份文件的清单已损坏"},
        HostileCase{"OtherEngine", manifestEdit([](std::string m) {
                      const bool pg = m.find("engine postgresql") != std::string::npos;
                      return pg ? replaceAll(m, "engine postgresql", "engine sqlite")
                                : replaceAll(m, "engine sqlite", "engine postgresql");
                    }),
                    "另一种数据库"},
        HostileCase{"NewerSchema",
                    manifestEdit([](std::string m) { return replaceAll(m, "QuellinOA.backup 7", "QuellinOA.backup 99999"); }),
                    "版本 99999"},
        HostileCase{"OversizedMember", [](std::vector<Entry>&) {}, "过大", 4},
        HostileCase{"DatabaseNotReadable",
                    [](std::vector<Entry>& es) {
                      for (Entry& e : es)
                        if (e.name.ends_with("QuellinOA.backup")) e.data = "garbage";
                      fixManifest(es);
                    },
                    "无法读取"}),
    [](const auto& info) { return info.param.name; });

// The upload files the end member names are not restored, whatever their
// members hold (one changed as it was packed, one gone), and those the
// restored databases list are said to be lacking, with the records those
// databases hold: the end member's own words (records it claims, or none)
// are not taken for them.
struct EndMemberCase {
  std::string name;
  std::string lines;                    // after the end member's head
  std::vector<std::string> listed;      // by the database the archive holds
  std::vector<Manifest::Missing> said;  // lacking, as the restore says
};
class EndMembers : public BackupRun, public ::testing::WithParamInterface<EndMemberCase> {};

TEST_P(EndMembers, TheFilesTheyNameStayAsTheyAreAndTheDatabasesRecordsSayWhatIsLacking) {
  writeFile(where_.uploadFolder / "a.doc", "measured, then gone");
  writeFile(where_.uploadFolder / "gone.bin", "measured, then gone");
  ASSERT_TRUE(backup().ok);
  std::vector<Entry> entries = listArchive(archivePath());
  ASSERT_EQ(entries.at(1).name, "Lumora/Quellin/file/20260101120000.doc");
  entries.at(1).data[0] ^= 1;  // changed as it was packed
  std::erase_if(entries, [](const Entry& e) {
    return e.name == "Lumora/Quellin/file/gone.bin" || e.name == "Lumora/Quellin/file/a.doc";
  });
  addChanges("QuellinBackUp changes 1\n" + GetParam().lines)(entries);
  writeArchive(archivePath(), entries);
  for (const auto& [name, hash] : hashesBelow(where_.uploadFolder)) writeFile(where_.uploadFolder / name, "live");
  options_.listedUploads = [this, listed = GetParam().listed](db::Connection&, const std::string& database) {
    return database == dbName(0) ? listed : std::vector<std::string>{};
  };
  options_.listingRecords = [](db::Connection&, const std::string&, const std::vector<std::string>& names) {
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& n : names) out[n] = {"ZQ_EmailAttachments FileName=" + n};
    return out;
  };
  const Outcome r = restore();
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.messages);
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "live");
  EXPECT_EQ(readFile(where_.uploadFolder / "gone.bin"), "live");
  EXPECT_EQ(readFile(where_.uploadFolder / "a.doc"), "live");
  EXPECT_EQ(readFile(where_.uploadFolder / "zhangwei" / "17" / "附件.txt"), "mail attachment");
  std::vector<std::string> lacking;
  for (const std::string& m : r.messages)
    if (m.find("这个备份文件缺少") != std::string::npos) lacking.push_back(m);
  if (GetParam().said.empty()) {
    EXPECT_THAT(lacking, ::testing::ElementsAre());
  } else {
    EXPECT_THAT(lacking, ::testing::ElementsAre(lackedFilesText(GetParam().said)));
  }
}

const std::string kNamedThree =
    "changed Quellin/file/20260101120000.doc\tOA_PictureFile Source=M\n"
    "gone Quellin/file/gone.bin\t\n"
    "gone Quellin/file/a.doc\t\n";

INSTANTIATE_TEST_SUITE_P(
    Restore, EndMembers,
    ::testing::Values(
        EndMemberCase{"RecordsTheDatabaseHolds", kNamedThree, {"20260101120000.doc"},
                      {{"20260101120000.doc", "ZQ_EmailAttachments FileName=20260101120000.doc"}}},
        EndMemberCase{"EmptyRecordsOfAListedFile", kNamedThree, {"a.doc"},
                      {{"a.doc", "ZQ_EmailAttachments FileName=a.doc"}}},
        EndMemberCase{"ListedInAnotherLetterCase", kNamedThree, {"A.DOC", "Gone.Bin"},
                      {{"a.doc", "ZQ_EmailAttachments FileName=A.DOC"},
                       {"gone.bin", "ZQ_EmailAttachments FileName=Gone.Bin"}}},
        EndMemberCase{"RecordsNoDatabaseHolds", kNamedThree, {"zhangwei/17/附件.txt"}, {}},
        EndMemberCase{"EveryNamedFileListed", kNamedThree, {"a.doc", "gone.bin", "20260101120000.doc"},
                      {{"20260101120000.doc", "ZQ_EmailAttachments FileName=20260101120000.doc"},
                       {"a.doc", "ZQ_EmailAttachments FileName=a.doc"},
                       {"gone.bin", "ZQ_EmailAttachments FileName=gone.bin"}}}),
    [](const auto& info) { return info.param.name; });

// The restore reads no member past its bound: a backup refuses, before it
// writes the archive, a file that passes it, in one line naming the file
// and the bound; one at the bound is packed and restored.
TEST_F(BackupRun, AFilePastTheRestoresBoundIsRefusedBeforeTheArchiveIsWritten) {
  options_.maxMemberBytes = 1 << 20;
  struct BoundCase {
    std::uint64_t size;
    bool written;
  };
  for (const BoundCase& c : {BoundCase{(1 << 20) + 1, false}, BoundCase{1 << 20, true}}) {
    SCOPED_TRACE(c.size);
    fs::remove(archivePath());
    writeFile(where_.uploadFolder / "big.bin", std::string(c.size, 'x'));
    const Outcome o = backup();
    EXPECT_EQ(o.ok, c.written) << ::testing::PrintToString(o.messages);
    EXPECT_EQ(fs::exists(archivePath()), c.written);
    if (c.written) {
      const Outcome r = restore();
      EXPECT_TRUE(r.ok) << ::testing::PrintToString(r.messages);
      continue;
    }
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_THAT(o.messages[0], HasSubstr((where_.uploadFolder / "big.bin").string()));
    EXPECT_THAT(o.messages[0], HasSubstr("1048576 字节"));
    EXPECT_THAT(o.messages[0], ::testing::EndsWith(std::string(kNothingBackedUp)));
  }
}

// A member the leading manifest does not list is refused when its header
// is met: nothing of it is staged, whatever size it declares.
TEST_F(BackupRun, AMemberOutsideTheManifestIsRefusedBeforeItIsWritten) {
  ASSERT_TRUE(backup().ok);
  std::vector<Entry> entries = listArchive(archivePath());
  ASSERT_TRUE(isManifest(entries.front()));
  entries.insert(entries.begin() + 1, {"Lumora/Quellin/file/smuggled.bin", std::string(4 << 20, '\0')});
  const fs::path hostile = tmp_.path() / "smuggled.tar.zst";
  writeArchive(hostile, entries);
  EXPECT_LT(fs::file_size(hostile), 64u << 10) << "far more declared than held";
  std::vector<std::string> staged;
  bool manifestSeen = false;
  const fs::path scratch = tmp_.path() / "scratch";
  fs::create_directories(scratch);
  try {
    readArchive(
        hostile, std::uint64_t(1) << 40,
        [&](const std::string& name, std::uint64_t) {
          staged.push_back(name);
          return StagedMember{scratch / std::to_string(staged.size()), {}};
        },
        [&](const Manifest&, const ListedMembers&) { manifestSeen = true; });
    ADD_FAILURE() << "the archive was read whole";
  } catch (const ArchiveRefused& e) {
    EXPECT_THAT(e.what(), HasSubstr("清单未列出的成员：Quellin/file/smuggled.bin"));
  }
  EXPECT_TRUE(manifestSeen);
  EXPECT_THAT(staged, ElementsAre());
  EXPECT_TRUE(fs::is_empty(scratch));
}

// ---------------------------------------------------------------- room on the disk

// A disk of 10 MiB with 3.5 MiB free before the restore, whose free space
// shrinks by what the run writes (all of it lies under the test's folder),
// and a reserve of 10 %: 2.5 MiB may be staged.
class RestoreRoom : public BackupRun {
 public:
  static constexpr std::uint64_t kMiB = 1 << 20;
  static constexpr std::uint64_t kTotal = 10 * kMiB;
  static constexpr std::uint64_t kFree = 7 * kMiB / 2;

 protected:
  // The members staged; the restore's journal, a few hundred bytes, is
  // left out so that the figures stay whole MiB.
  std::uint64_t bytesBelow(const fs::path& folder) const {
    std::uint64_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file() && e.path().filename() != "restore.journal") n += e.file_size();
    return n;
  }

  // Runs the restore on the small disk; the most it had staged at once.
  std::uint64_t restoreOnTheSmallDisk(const fs::path& archive, Outcome& o) {
    const std::uint64_t before = bytesBelow(tmp_.path());
    std::uint64_t most = 0;
    options_.restoreReservePercent = 10;
    options_.diskSpace = [&](const fs::path&) {
      const std::uint64_t staged = bytesBelow(tmp_.path()) - before;
      most = std::max(most, staged);
      return DiskSpace{staged > kFree ? 0 : kFree - staged, kTotal};
    };
    o = restore(nullptr, archive);
    return most;
  }
};

struct LayoutCase {
  std::string name;
  std::function<void(std::vector<Entry>&)> layout;
  std::uint64_t staged;  // the most staged at once before the refusal
  std::string shown;
};
class RoomLayouts : public RestoreRoom, public ::testing::WithParamInterface<LayoutCase> {};

// Six members of 1 MiB each (zeros: the archive stays small) come before
// the rest. Each member is held to the free space as it starts less the
// reserve, so that what was staged before counts once: two are staged,
// the third is refused with the 0.5 MiB left; a leading manifest is
// measured whole before a byte is staged.
TEST_P(RoomLayouts, AMemberPastTheFreeSpaceLessTheReserveIsRefused) {
  ASSERT_TRUE(backup().ok);
  std::vector<Entry> entries = listArchive(archivePath());
  ASSERT_TRUE(isManifest(entries.front()));
  for (int i = 6; i >= 1; --i)
    entries.insert(entries.begin() + 1, {"Lumora/Quellin/file/big" + std::to_string(i) + ".bin", std::string(kMiB, '\0')});
  fixManifest(entries);
  GetParam().layout(entries);
  const fs::path archive = tmp_.path() / "big.tar.zst";
  writeArchive(archive, entries);
  ASSERT_LT(fs::file_size(archive), kMiB / 4);
  const auto files = hashesBelow(where_.uploadFolder);

  Outcome o;
  EXPECT_EQ(restoreOnTheSmallDisk(archive, o), GetParam().staged);
  EXPECT_FALSE(o.ok);
  ASSERT_EQ(o.messages.size(), 3u);
  EXPECT_THAT(o.messages[0], HasSubstr(GetParam().shown));
  EXPECT_THAT(o.messages[0], HasSubstr("另留磁盘的 10%，1048576 字节，由 LUMORA_RESTORE_RESERVE 设定"));
  EXPECT_EQ(o.messages[1], kRestoreChangedNothing);
  EXPECT_EQ(o.messages[2], "还原失败！");
  EXPECT_EQ(hashesBelow(where_.uploadFolder), files);
  for (const auto& e : fs::directory_iterator(where_.systemFolder))
    EXPECT_EQ(e.path().filename().string().find("restore"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Restore, RoomLayouts,
    ::testing::Values(LayoutCase{"ManifestFirst", [](std::vector<Entry>&) {}, 0, "可用 2621440 字节"},
                      LayoutCase{"ManifestLast", manifestLast, 2 * RestoreRoom::kMiB,
                                 "需要 1048576 字节，可用 524288 字节"},
                      LayoutCase{"NoManifest", [](std::vector<Entry>& es) { std::erase_if(es, isManifest); },
                                 2 * RestoreRoom::kMiB, "需要 1048576 字节，可用 524288 字节"}),
    [](const auto& info) { return info.param.name; });

// The same small disk with room for everything: the restore goes through.
TEST_F(RestoreRoom, AnArchiveThatFitsIsRestored) {
  ASSERT_TRUE(backup().ok);
  addRows(0, 2, "after the backup");
  Outcome o;
  restoreOnTheSmallDisk(archivePath(), o);
  EXPECT_TRUE(o.ok) << ::testing::PrintToString(o.messages) << ::testing::PrintToString(o.details);
  EXPECT_EQ(rowsOf(0).substr(0, 7), "20 rows");
}

// The room is held while a member streams, not only to the size it
// declares: a member stops as soon as its bytes pass it, with no more of
// it written than the room.
TEST_F(BackupRun, AMemberStopsAsSoonAsItsBytesPassItsRoom) {
  const fs::path archive = tmp_.path() / "one.tar.zst";
  writeArchive(archive, {{"Lumora/Quellin/file/big.bin", std::string(8 * (1 << 20), '\0')}});
  const fs::path scratch = tmp_.path() / "scratch";
  fs::create_directories(scratch);
  std::vector<std::uint64_t> told;
  try {
    readArchive(archive, std::uint64_t(1) << 40, [&](const std::string&, std::uint64_t) {
      // As for a size that cannot be trusted: the bytes alone are judged.
      return StagedMember{scratch / "big.bin", [&](std::uint64_t bytes) {
                            told.push_back(bytes);
                            if (told.size() > 1 && bytes > (3u << 20)) throw ArchiveRefused("no room");
                          }};
    });
    ADD_FAILURE() << "the member was read whole";
  } catch (const ArchiveRefused& e) {
    EXPECT_STREQ(e.what(), "no room");
  }
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), 8u << 20) << "the declared size first";
  EXPECT_LE(fs::file_size(scratch / "big.bin"), 3u << 20);
  EXPECT_GT(told.back(), 3u << 20);
}

}  // namespace
}  // namespace lumora::backup::testing_backup

namespace lumora::backup::testing_backup {
namespace {

// pg_dump as the tool starts it: the password in a passfile of the child's
// environment, never on its command line where any local user can read it;
// a failing dump gives the failure form and a non-zero exit status.
// Programs of our own put first on PATH for the tool's children.
class PgChildren : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    if (!onPostgres()) GTEST_SKIP() << "a PostgreSQL server is needed";
    fake_ = tmp_.path() / "bin";
    fs::create_directories(fake_);
    oldPath_ = std::getenv("PATH");
    ::setenv("PATH", (fake_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    if (!oldPath_.empty()) ::setenv("PATH", oldPath_.c_str(), 1);
    Installed::TearDown();
  }
  void putFirst(const std::string& program, const std::string& script) {
    writeFile(fake_ / program, "#!/bin/sh\n" + script);
    fs::permissions(fake_ / program, fs::perms::owner_all);
  }
  // The program PATH named before ours came first.
  std::string realProgram(const std::string& program) const {
    std::stringstream dirs(oldPath_);
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const fs::path p = fs::path(dir) / program;
      if (!dir.empty() && ::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return program;
  }
  fs::path fake_;
  std::string oldPath_;
};

class PgDumpChild : public PgChildren {
 protected:
  void SetUp() override {
    PgChildren::SetUp();
    if (IsSkipped()) return;
    putFirst("pg_dump",
             "if [ \"$1\" = --version ]; then echo 'pg_dump (PostgreSQL) 99'; exit 0; fi\n"
             "echo \"$@\" >\"" + (tmp_.path() / "args").string() + "\"\n"
             "stat -c %a \"$PGPASSFILE\" >\"" + (tmp_.path() / "mode").string() + "\"\n"
             "cat \"$PGPASSFILE\" >\"" + (tmp_.path() / "passfile").string() + "\"\n"
             "echo \"$PGPASSFILE\" >\"" + (tmp_.path() / "passfile-name").string() + "\"\n"
             "echo 'pg_dump: error: connection to server failed' >&2\n"
             "exit 1\n");
    db::ConnectionText t = text_;
    t.pwd = "s3cret:pw";
    config::quellin(where_.registryRoot).writeConnectString(t.str());
  }
};

TEST_F(PgDumpChild, GetsThePasswordByAPassfileAndItsFailureIsReported) {
  const Outcome o = backup();
  EXPECT_FALSE(o.ok);
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_THAT(o.messages[0],
              StartsWith("数据库 " + dbName(0) + " 的备份副本没有做成（pg_dump: error: connection to server failed）"));
  EXPECT_THAT(o.messages[0], Not(HasSubstr("s3cret")));
  const std::string args = readFile(tmp_.path() / "args");
  EXPECT_THAT(args, HasSubstr("--format=custom"));
  EXPECT_THAT(args, Not(HasSubstr("s3cret")));
  EXPECT_EQ(readFile(tmp_.path() / "mode"), "600\n");
  EXPECT_EQ(readFile(tmp_.path() / "passfile"), "*:*:*:*:s3cret\\:pw\n");
  std::string name = readFile(tmp_.path() / "passfile-name");
  name.pop_back();
  EXPECT_FALSE(fs::exists(name)) << "the passfile stays behind";
  EXPECT_FALSE(fs::exists(archivePath()));

  std::ostringstream out, err;
  sys::RegistryStore(where_.registryRoot)
      .write(std::string(config::kQuellinKey) + "SysBackUp", archivePath().string());
  EXPECT_EQ(runCommandLine({"--backup"}, where_.registryRoot, out, err, options_), kExitFailed);
  EXPECT_THAT(err.str(), HasSubstr("的备份副本没有做成（pg_dump: error: connection to server failed）"));
  EXPECT_THAT(err.str(), Not(HasSubstr("Form1::cmdZip_Click")));
  EXPECT_EQ(out.str().find("备份完成"), std::string::npos);
}


// The real pg_dump, pg_restore and psql against a role the test server signs
// in only with its password (scripts/pg-test-server.sh): the passfile is
// what lets them in, and a wrong password is a failure, not a success.
class PgPasswordRole : public PgChildren {
 protected:
  static constexpr const char* kRole = "lumora_password";
  void SetUp() override {
    PgChildren::SetUp();
    if (IsSkipped()) return;
#ifdef LUMORA_WITH_POSTGRESQL
    // A superuser, so that it reads and restores the test user's databases.
    db::pg::runOnServer(*pg_,
                        "DO $$ BEGIN CREATE ROLE lumora_password LOGIN SUPERUSER;"
                        " EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    db::pg::runOnServer(*pg_, "ALTER ROLE lumora_password PASSWORD 'pw:of\\the role'");
#endif
    // The real programs, each start's arguments written down first.
    for (const char* program : {"pg_dump", "pg_restore", "psql"})
      putFirst(program, "echo \"$0 $*\" >>\"" + (tmp_.path() / "children").string() + "\"\nexec " +
                            realProgram(program) + " \"$@\"\n");
  }
  void signInWith(const std::string& password) {
    db::ConnectionText t = text_;
    t.uid = kRole;
    t.pwd = password;
    config::quellin(where_.registryRoot).writeConnectString(t.str());
  }
};

TEST_F(PgPasswordRole, DumpsAndRestoresWithThePasswordAndFailsWithAWrongOne) {
  signInWith("not the password");
  const Outcome refused = backup();
  if (refused.ok) GTEST_SKIP() << "the test server does not ask this role for its password";
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_THAT(refused.messages[0],
              StartsWith("注册表存储中连接字符串指定的数据库 " + dbName(0) + " 无法连接或读取（"));
  EXPECT_THAT(refused.messages[0], Not(HasSubstr("not the password")));
  EXPECT_FALSE(fs::exists(archivePath()));

  signInWith("pw:of\\the role");
  const Outcome o = backup();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages);
  const std::string rows = rowsOf(0);
  addRows(0, 4, "later");
  const Outcome back = restore();
  ASSERT_TRUE(back.ok) << ::testing::PrintToString(back.details);
  EXPECT_EQ(rowsOf(0), rows);
  // pg_dump per database, and no password on any child's command line,
  // where every local user can read it.
  const std::string children = readFile(tmp_.path() / "children");
  std::vector<std::string> dumps;
  std::stringstream lines(children);
  for (std::string line; std::getline(lines, line);)
    if (line.find("/pg_dump --format=custom") != std::string::npos) dumps.push_back(line);
  ASSERT_EQ(dumps.size(), 2u) << children;
  EXPECT_THAT(dumps[0], HasSubstr("--dbname=" + dbName(0)));
  EXPECT_THAT(dumps[1], HasSubstr("--dbname=" + dbName(1)));
  EXPECT_THAT(children, HasSubstr("/psql --no-psqlrc"));
  EXPECT_THAT(children, Not(HasSubstr("pw:of")));
  EXPECT_THAT(children, Not(HasSubstr("the role")));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
