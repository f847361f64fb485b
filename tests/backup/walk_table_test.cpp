// What the backup reads below the upload folder, through the real tools run
// as the hosts' account (a test run as root makes an account of its own and
// gives it the installation): a folder or file it cannot read stops a run
// only when a record lists a file there, and the step the run names lets
// it read; a file or folder gone the moment the run reads it is left out
// and counted, and one the database copy names is a lacking file; what
// lacks is judged by the copy, not by the live database. Each row by hand
// (--backup), by the due run of this build's service, and, where the
// hosts' start can know of it, by --next-run after that start and --auto.
#include "config/passed_over.h"
#include "tests/backup/walk_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What a row puts below the upload folder, and what the runs must say.
struct WalkRow {
  std::string name;
  enum class Kind { UnreadFolder, UnreadListedFolder, UnreadListedFile, GoneListed, GoneUnlisted, GoneFolder } kind;
};
// The tellers after a hand backup or a due run found what they could not
// read (NextRunAfterAHandBackup, NextRunAfterTheDueRun) say what the next
// due run will meet, without a walk of their own.
enum class Run { ByHand, DueRun, NextRunAfterHostStart, Auto, NextRunAfterAHandBackup, NextRunAfterTheDueRun };
struct WalkCell {
  WalkRow row;
  Run run;
};
void PrintTo(const WalkCell& c, std::ostream* os) { *os << c.row.name; }

class WalkTable : public WalkFixture, public ::testing::WithParamInterface<WalkCell> {};

TEST_P(WalkTable, ARunIsMadeOfWhatIsThereOrNamesWhatStopsItAndTheStep) {
  const WalkCell& c = GetParam();
  using K = WalkRow::Kind;
  const fs::path up = where_.uploadFolder;
  const std::vector<std::string> fixture = {"20260101120000.doc", "zhangwei/17/附件.txt"};
  // What the row puts there: `path` the folder or file it is about, `named`
  // the listed file in it, `kept` the uploads a made archive holds.
  fs::path path;
  std::string named;
  std::set<std::string> kept(fixture.begin(), fixture.end());
  switch (c.row.kind) {
    case K::UnreadFolder:
      path = up / "lost+found";
      writeFile(path / "#1234", "a block the disk's check found");
      break;
    case K::UnreadListedFolder:
      path = up / "locked";
      named = "locked/20260301080000.png";
      writeFile(up / named, "a picture");
      break;
    case K::UnreadListedFile:
      path = up / "20260301080001.png";
      named = "20260301080001.png";
      writeFile(path, "a picture");
      break;
    case K::GoneListed:
      path = up / fixture[0];
      kept.erase(fixture[0]);
      break;
    case K::GoneUnlisted:
      path = up / "unlisted.bin";
      writeFile(path, "no record lists it");
      break;
    case K::GoneFolder:
      path = up / "old";
      writeFile(path / "a.bin", "no record lists it");
      writeFile(path / "b" / "c.bin", "nor this");
      break;
  }
  const bool gone = c.row.kind == K::GoneListed || c.row.kind == K::GoneUnlisted || c.row.kind == K::GoneFolder;
  const bool stops = c.row.kind == K::UnreadListedFolder || c.row.kind == K::UnreadListedFile;
  if (gone) removeOnRead(path);
  // The host makes the schema the records live in before they are listed.
  if (c.run == Run::NextRunAfterHostStart) {
    giveAll();
    lock(path);
    const std::string said = startAndStopHost();
    EXPECT_THAT(said, HasSubstr("文件夹 " + path.string() + " 无法读取")) << said;
  }
  std::vector<std::string> listedNames = fixture;
  if (!named.empty()) listedNames.push_back(named);
  list(listedNames);
  giveAll();
  if (!gone) lock(path);
  if (stops) kept.insert(named);

  if (c.run == Run::ByHand) {
    const fs::path archive = tmp_.path() / "out" / "hand.tar.zst";
    const ToolRun r = tool({"--backup", archive.string()});
    const std::string lastLog = log();
    if (stops) {
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_FALSE(fs::exists(archive));
      const std::string line = "上传文件夹中的" + std::string(fs::is_directory(path) ? "文件夹 " : "文件 ") +
                               path.string() + " 本程序无法读取";
      EXPECT_THAT(r.err, HasSubstr(line));
      EXPECT_THAT(r.err, HasSubstr(named));
      EXPECT_THAT(r.err, HasSubstr(std::string(kNothingBackedUp)));
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_THAT(lastLog, HasSubstr(line));
      followStep(r.err);
      const ToolRun again = tool({"--backup", archive.string()});
      ASSERT_EQ(again.exit(), kExitDone) << again.out << again.err;
      EXPECT_EQ(uploadsIn(archive), kept);
      return;
    }
    const bool lacks = c.row.kind == K::GoneListed;
    EXPECT_EQ(r.exit(), lacks ? kExitIncomplete : kExitDone) << r.out << r.err;
    ASSERT_TRUE(fs::exists(archive)) << r.err;
    EXPECT_EQ(uploadsIn(archive), kept);
    if (c.row.kind == K::UnreadFolder) {
      EXPECT_THAT(lastLog, HasSubstr("上传文件夹中的文件夹 " + path.string() +
                                     " 本程序无法读取，其中没有记录列出的文件：备份跳过了它。"));
    }
    if (gone) EXPECT_THAT(lastLog, HasSubstr("时，有 1 个文件或文件夹已不在（读取前被删除或移走）"));
    if (c.row.kind == K::GoneUnlisted || c.row.kind == K::GoneFolder) {
      EXPECT_THAT(lastLog, HasSubstr("数据库副本没有列出它们"));
    }
    if (lacks) {
      EXPECT_THAT(r.err, HasSubstr("缺少文件 " + fixture[0] + "："));
      EXPECT_THAT(r.err, HasSubstr("OA_PictureFile Source=M"));
      EXPECT_THAT(r.err, HasSubstr(std::string(kBackupIncomplete)));
    } else {
      EXPECT_EQ(r.out, std::string(kBackupDone) + "\n");
    }
    return;
  }

  if (c.run == Run::Auto) {
    // The service it starts runs the test's databases, as the account.
    environment_.push_back({"BACKUP_TOOL_RUNNER", where_.registryRoot.string() + "|" + dbName(0) + "|" + dbName(1) + "|-"});
    const ToolRun r = tool({"--auto"});
    if (!stops) {
      EXPECT_EQ(r.exit(), kExitDone) << r.err;
      EXPECT_EQ(r.out, "2004-7-17 2:00:00\n") << r.err;
      return;
    }
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_EQ(runningServiceOf(where_), 0);
    EXPECT_THAT(r.err, HasSubstr("上传文件夹中的文件夹 " + path.string() + " 本程序无法读取，其中有记录列出的文件 " + named));
    followStep(r.err);
    const ToolRun again = tool({"--auto"});
    EXPECT_EQ(again.exit(), kExitDone) << again.err;
    EXPECT_EQ(again.out, "2004-7-17 2:00:00\n") << again.err;
    return;
  }
  startService();
  if (HasFatalFailure()) return;
  if (c.run == Run::NextRunAfterAHandBackup || c.run == Run::NextRunAfterTheDueRun) {
    std::string due = "2004-7-17 2:00:00";
    if (c.run == Run::NextRunAfterAHandBackup) {
      const ToolRun hand = tool({"--backup", (tmp_.path() / "out" / "hand.tar.zst").string()});
      EXPECT_EQ(hand.exit(), kExitFailed) << hand.err;
    } else {
      // Passed over by the due run; a record lists a file there since.
      EXPECT_THAT(runDue(due), HasSubstr("result done\n"));
      named = "lost+found/#1234";
      list({named});
      kept.insert(named);
      due = "2004-7-18 2:00:00";
    }
    const bool folder = fs::is_directory(path);
    const std::string line = "上传文件夹中的" + std::string(folder ? "文件夹 " : "文件 ") + path.string() +
                             " 本程序无法读取，" + (folder ? "其中有记录列出的文件 " + named : "它是记录列出的文件");
    std::string said;
    for (const std::vector<std::string>& flags : {std::vector<std::string>{"--next-run"}, {"--auto"}}) {
      const ToolRun told = tool(flags);
      EXPECT_EQ(told.exit(), kExitFailed) << flags[0] << ": " << told.err;
      EXPECT_THAT(told.err, HasSubstr(line)) << flags[0];
      said = told.err;
    }
    followStep(said);
    const ToolRun after = tool({"--next-run"});
    EXPECT_EQ(after.exit(), kExitDone) << after.err;
    EXPECT_EQ(after.out, due + "\n");
    EXPECT_EQ(after.err, "");
    EXPECT_THAT(runDue(due), HasSubstr("result done\n"));
    EXPECT_EQ(uploadsIn(archive()), kept);
    return;
  }
  if (c.run == Run::NextRunAfterHostStart) {
    const ToolRun next = tool({"--next-run"});
    EXPECT_EQ(next.out, "2004-7-17 2:00:00\n") << next.err;
    if (!stops) {
      EXPECT_EQ(next.exit(), kExitDone) << next.err;
      EXPECT_EQ(next.err, "");
      return;
    }
    EXPECT_EQ(next.exit(), kExitFailed) << next.err;
    EXPECT_THAT(next.err, HasSubstr("到期时的自动备份（2004-7-17 2:00:00）不会进行：上传文件夹中的文件夹 " +
                                    path.string() + " 本程序无法读取，其中有记录列出的文件 " + named));
    followStep(next.err);
    const ToolRun after = tool({"--next-run"});
    EXPECT_EQ(after.exit(), kExitDone) << after.err;
    EXPECT_EQ(after.err, "");
    EXPECT_THAT(runDue("2004-7-17 2:00:00"), HasSubstr("result done\n"));
    EXPECT_EQ(uploadsIn(archive()), kept);
    return;
  }

  // The due run.
  const std::string ran = runDue("2004-7-17 2:00:00");
  if (stops) {
    EXPECT_THAT(ran, HasSubstr("result failed\n"));
    EXPECT_FALSE(fs::exists(archive()));
    const ToolRun next = tool({"--next-run"});
    EXPECT_EQ(next.exit(), kExitFailed) << next.err;
    EXPECT_THAT(next.err, HasSubstr("上次自动备份（2004-7-17 2:00:00）没有完成"));
    EXPECT_THAT(next.err, HasSubstr(path.string() + " 本程序无法读取"));
    followStep(next.err);
    EXPECT_THAT(runDue("2004-7-18 2:00:00"), HasSubstr("result done\n"));
    EXPECT_EQ(uploadsIn(archive()), kept);
    return;
  }
  EXPECT_THAT(ran, HasSubstr(c.row.kind == K::GoneListed ? "result incomplete\n" : "result done\n"));
  ASSERT_TRUE(fs::exists(archive()));
  EXPECT_EQ(uploadsIn(archive()), kept);
  if (c.row.kind == K::UnreadFolder) {
    EXPECT_THAT(log(), HasSubstr(path.string() + " 本程序无法读取，其中没有记录列出的文件"));
  }
  if (gone) EXPECT_THAT(log(), HasSubstr("有 1 个文件或文件夹已不在"));
  if (c.row.kind == K::GoneListed) EXPECT_THAT(log(), HasSubstr("缺少文件 " + fixture[0]));
}

const WalkRow kUnreadFolder{"AFolderNoRecordListsRootsAndPrivate", WalkRow::Kind::UnreadFolder};
const WalkRow kUnreadListedFolder{"AFolderHoldingAListedUpload", WalkRow::Kind::UnreadListedFolder};
const WalkRow kUnreadListedFile{"AListedUploadUnread", WalkRow::Kind::UnreadListedFile};
const WalkRow kGoneListed{"AListedFileRemovedAsItIsRead", WalkRow::Kind::GoneListed};
const WalkRow kGoneUnlisted{"AnUnlistedFileRemovedAsItIsRead", WalkRow::Kind::GoneUnlisted};
const WalkRow kGoneFolder{"AFolderRemovedAsItIsListed", WalkRow::Kind::GoneFolder};

std::string cellName(const ::testing::TestParamInfo<WalkCell>& info) {
  const char* runs[] = {"_ByHand", "_TheDueRun", "_NextRunAfterTheHostsStart", "_Auto", "_NextRunAfterAHandBackup",
                        "_NextRunAfterTheDueRun"};
  return info.param.row.name + runs[static_cast<int>(info.param.run)];
}

// The hosts' start (and --auto's walk) passes over folders, never files,
// and a file gone mid-run is the runs' own: those cells mean nothing.
INSTANTIATE_TEST_SUITE_P(
    Walk, WalkTable,
    ::testing::Values(WalkCell{kUnreadFolder, Run::ByHand}, WalkCell{kUnreadFolder, Run::DueRun},
                      WalkCell{kUnreadFolder, Run::NextRunAfterHostStart}, WalkCell{kUnreadFolder, Run::Auto},
                      WalkCell{kUnreadListedFolder, Run::ByHand}, WalkCell{kUnreadListedFolder, Run::DueRun},
                      WalkCell{kUnreadListedFolder, Run::NextRunAfterHostStart},
                      WalkCell{kUnreadListedFolder, Run::Auto},
                      WalkCell{kUnreadListedFile, Run::ByHand}, WalkCell{kUnreadListedFile, Run::DueRun},
                      WalkCell{kGoneListed, Run::ByHand}, WalkCell{kGoneListed, Run::DueRun},
                      WalkCell{kGoneUnlisted, Run::ByHand}, WalkCell{kGoneUnlisted, Run::DueRun},
                      WalkCell{kGoneFolder, Run::ByHand}, WalkCell{kGoneFolder, Run::DueRun},
                      WalkCell{kUnreadListedFolder, Run::NextRunAfterAHandBackup},
                      WalkCell{kUnreadListedFile, Run::NextRunAfterAHandBackup},
                      WalkCell{kUnreadFolder, Run::NextRunAfterTheDueRun}),
    cellName);

// A restore replaces the whole upload folder, and judges every folder in
// it: one it cannot read stops it before anything changes, with the step.
TEST_F(WalkFixture, ARestoreIsRefusedAFolderItCannotRead) {
  list({"20260101120000.doc"});
  giveAll();
  const fs::path archive = tmp_.path() / "out" / "hand.tar.zst";
  ASSERT_EQ(tool({"--backup", archive.string()}).exit(), kExitDone);
  const fs::path lost = where_.uploadFolder / "lost+found";
  writeFile(lost / "#1234", "a block the disk's check found");
  writeFile(where_.uploadFolder / "20260101120000.doc", "changed since");
  giveAll();
  lock(lost);
  const ToolRun r = tool({"--restore", archive.string(), "--yes"});
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("上传文件夹中的文件夹 " + lost.string() + " 本程序无法读取"));
  EXPECT_THAT(r.err, HasSubstr(std::string(kRestoreChangedNothing)));
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "changed since");
  followStep(r.err);
  const ToolRun again = tool({"--restore", archive.string(), "--yes"});
  EXPECT_EQ(again.exit(), kExitDone) << again.out << again.err;
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "document");
}

// What lacks is judged by what the database's copy names, never by the
// live database: a record it gains after the copy, naming a file that is
// not there, lacks nothing; one it loses after the copy, with its file,
// still lacks that file, as a restore of the archive would show.
struct CopyCase {
  std::string name;
  bool recordAdded;  // else removed, with its file
  int exit;
};
class JudgedByTheCopy : public WalkFixture, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(JudgedByTheCopy, WhatLacksIsWhatTheCopyNames) {
  const CopyCase& c = GetParam();
  const std::string late = "20260401090000.png", kept = "20260101120000.doc";
  list({kept, "zhangwei/17/附件.txt"});
  giveAll();
  const fs::path archive = tmp_.path() / "out" / "hand.tar.zst";
  const fs::path out = tmp_.path() / "copy.out";
  const std::string runner = reached(BACKUP_TOOL_RUNNER_PATH);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    account_.become();
    const std::string step = "stop:copied:" + dbName(0);
    ::execl(runner.c_str(), runner.c_str(), where_.registryRoot.c_str(), dbName(0).c_str(),
            dbName(1).c_str(), step.c_str(), "--", "--backup", archive.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, child, &info, WSTOPPED), 0);
  ASSERT_EQ(info.si_code, CLD_STOPPED) << readFile(out);
  // The copy is taken: the live database changes under the run.
  if (c.recordAdded) {
    list({late});
  } else {
    open(0)->execute("DELETE FROM OA_PictureFile WHERE PictureName = ?", {Value(kept)});
    fs::remove(where_.uploadFolder / kept);
  }
  giveAll();
  ::kill(child, SIGCONT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::string said = readFile(out);
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), c.exit) << said;
  if (c.recordAdded) {
    EXPECT_THAT(said, HasSubstr(std::string(kBackupDone)));
    EXPECT_THAT(said, Not(HasSubstr(late)));
  } else {
    EXPECT_THAT(said, HasSubstr("缺少文件 " + kept + "："));
    EXPECT_THAT(said, HasSubstr(std::string(kBackupIncomplete)));
  }
}

INSTANTIATE_TEST_SUITE_P(Walk, JudgedByTheCopy,
                         ::testing::Values(CopyCase{"ARecordAddedAfterTheCopyNamingNoFile", true, kExitDone},
                                           CopyCase{"ARecordRemovedAfterTheCopyWithItsFile", false, kExitIncomplete}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::backup::testing_backup
