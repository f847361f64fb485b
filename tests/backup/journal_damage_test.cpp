// A restore killed at one of four points (before its first commit, after
// it, after both databases, in the key step after the files) whose journal
// is then damaged, lost or made to name a path outside the installation.
// The next run leaves the old installation or the new one; where the
// journal no longer tells which, or names what no restore of this
// installation writes, it removes, backs up and restores nothing and says
// what to do, at every run and at every due time of the service. Never is a
// mixed installation backed up, never is a path outside the installation
// removed, and the staging is listed with its size while it stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <tuple>

#include "backup/cli.h"
#include "backup/engines.h"
#include "backup/restore_journal.h"
#include "backup/scheduler.h"
#include "config/tool_command.h"
#include "tests/backup/daily_schedule.h"
#include "tests/backup/restore_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Cut { BeforeTheFirstCommit, AfterIt, AfterBoth, InTheKeyStep };
constexpr const char* kCutSteps[] = {"database:{0}", "committed:{0}", "committed:{1}", "key:placed"};
constexpr const char* kCutNames[] = {"BeforeTheFirstCommit", "AfterTheFirstCommit", "AfterBothCommits",
                                     "InTheKeyStep"};

// What the next run does.
enum class Then {
  Old,        // rolled back: the old installation, backed up
  OldUnsaid,  // nothing left and no mark: the old installation backed up, nothing said
  New,        // carried forward: the new one, backed up, no mark or aside copy left (also of lost lines)
  Stands,     // nothing removed, backed up or restored: the journal stands
  NoJournal,  // no journal: what is left listed; a backup runs unless a mark shows the restore began
  KeyNamed,   // no journal, the text under the key set aside: the tool names that key and starts not
};

class JournalDamage;
struct DamageCase {
  std::string name;
  std::function<void(JournalDamage&)> damage;
  Then then[4];  // by the cut
};

class JournalDamage : public RestoreFailure, public ::testing::WithParamInterface<std::tuple<DamageCase, Cut>> {
 public:
  fs::path journal() const { return RestoreJournal::pathOf(where_); }
  std::string text() const { return readFile(journal()); }
  void write(const std::string& text) { std::ofstream(journal(), std::ios::binary | std::ios::trunc) << text; }
  // Every line of the journal but those starting with `word`, and `instead`
  // in their place.
  void replaceLines(const std::string& word, const std::string& instead = "") {
    std::istringstream in(text());
    std::string kept;
    for (std::string line; std::getline(in, line);)
      kept += line.rfind(word + " ", 0) != 0 ? line + "\n" : instead;
    write(kept);
  }
  // The mark an earlier restore left in the sample database, whose end
  // could not drop it.
  void markOfAnEarlierRestore() {
    auto c = open(1);
    if (!c->tableExists(kRestoreMarkTable)) c->createTable(kRestoreMarkTable, {{"RestoreID", db::ColumnType::VarChar, 64}});
    c->execute(std::string("INSERT INTO ") + kRestoreMarkTable + " (RestoreID) VALUES (?)",
               {Value(std::string(32, 'e'))});
  }
  // A folder of the machine outside the installation, with a file in it.
  fs::path outside() const { return tmp_.path() / "outside"; }
  void makeOutside() { writeFile(outside() / "keep.txt", "not the installation's"); }
  StagingPaths staging() const { return stagingOf(where_); }
  bool stagingThere() const { return !isAbsent(staging().databases); }
};

const DamageCase kDamages[] = {
    {"CutToItsFirstLine", [](JournalDamage& t) { t.write(t.text().substr(0, t.text().find('\n') + 1)); },
     {Then::Old, Then::New, Then::New, Then::New}},
    {"CutToHalf", [](JournalDamage& t) { t.write(t.text().substr(0, t.text().size() / 2)); },
     {Then::Old, Then::New, Then::New, Then::New}},
    {"Emptied", [](JournalDamage& t) { t.write(""); }, {Then::Old, Then::Stands, Then::Stands, Then::Stands}},
    {"RandomBytes",
     [](JournalDamage& t) {
       std::mt19937 random(89);
       std::string bytes(300, '\0');
       for (char& b : bytes) b = static_cast<char>(random() % 256);
       t.write(bytes);
     },
     {Then::Old, Then::Stands, Then::Stands, Then::Stands}},
    {"Deleted", [](JournalDamage& t) { fs::remove(t.journal()); },
     {Then::NoJournal, Then::NoJournal, Then::NoJournal, Then::KeyNamed}},
    {"AFolderInItsPlace",
     [](JournalDamage& t) {
       fs::remove(t.journal());
       writeFile(t.journal() / "note.txt", "not a journal");
     },
     {Then::Stands, Then::Stands, Then::Stands, Then::Stands}},
    {"ItsIdKeptItsDatabaseLinesLost", [](JournalDamage& t) { t.replaceLines("database"); },
     {Then::Old, Then::New, Then::New, Then::New}},
    {"ItsIdLostAnEarlierRestoresMarkLeft",
     [](JournalDamage& t) {
       t.replaceLines("restore");
       t.markOfAnEarlierRestore();
     },
     {Then::Stands, Then::Stands, Then::Stands, Then::Stands}},
    {"NamingAFolderOutside",
     [](JournalDamage& t) { t.replaceLines("staging-files", "staging-files " + t.outside().string() + "\n"); },
     {Then::Stands, Then::Stands, Then::Stands, Then::Stands}},
    {"ItAndItsStagingRemoved",
     [](JournalDamage& t) {
       fs::remove(t.journal());
       removeStaging(t.staging());
     },
     {Then::OldUnsaid, Then::NoJournal, Then::NoJournal, Then::KeyNamed}},
};

TEST_P(JournalDamage, TheNextRunLeavesOldOrNewOrTouchesNothingAndNeverBacksUpAMix) {
  const auto& [c, cut] = GetParam();
  makeOutside();
  ASSERT_EQ(restoreFlagKilledAt(stepFor(kCutSteps[static_cast<int>(cut)])), "");
  ASSERT_TRUE(stagingThere());
  c.damage(*this);
  const Then then = c.then[static_cast<int>(cut)];
  // Which the kill left restored: the production database from the first
  // commit on, the sample after both, the files in the key step.
  const bool first = cut != Cut::BeforeTheFirstCommit, both = first && cut != Cut::AfterIt;
  const bool files = cut == Cut::InTheKeyStep;
  const bool marked = first || c.name == "ItsIdLostAnEarlierRestoresMarkLeft";

  const fs::path again = tmp_.path() / "again.tar.zst";
  ToolRun next = runTool("-", {"--backup", again.string()});
  std::string said = next.out + next.err;
  EXPECT_EQ(readFile(outside() / "keep.txt"), "not the installation's") << said;
  if (then == Then::Old || then == Then::OldUnsaid || then == Then::New) {
    EXPECT_EQ(next.exit(), kExitDone) << said;
    if (then == Then::OldUnsaid)
      EXPECT_EQ(said.find("上次还原"), std::string::npos) << said;
    else
      EXPECT_THAT(said, HasSubstr(std::string(then == Then::Old ? kSettledBack : kSettledForward)));
    EXPECT_TRUE(fs::exists(again));
    expectWhole(then == Then::New);
    expectNothingLeft();
    // Nothing stops the next backup, and nothing is said of what is gone.
    const ToolRun after = runTool("-", {"--backup", again.string()});
    EXPECT_EQ(after.exit(), kExitDone) << after.out << after.err;
    EXPECT_EQ((after.out + after.err).find("还原"), std::string::npos) << after.out << after.err;
    return;
  }
  if (then == Then::KeyNamed) {
    // The key in place is the archive's; the one that opens the text is
    // the one the restore set aside, and the tool says so.
    EXPECT_EQ(next.exit(), kExitFailed) << said;
    EXPECT_FALSE(fs::exists(again));
    EXPECT_THAT(said, HasSubstr((where_.registryRoot / "machine.key.aside").string()));
    EXPECT_THAT(said, Not(HasSubstr("registry/machine.key）")));
    EXPECT_THAT(said, Not(HasSubstr(std::string(kLeftWithoutJournal))));
    // Done as it says, the tool starts, and finds the mark.
    fs::rename(where_.keyFile(), where_.registryRoot / "machine.key.archive");
    fs::rename(where_.registryRoot / "machine.key.aside", where_.keyFile());
    next = runTool("-", {"--backup", again.string()});
    said = next.out + next.err;
  }
  // The installation as the kill left it.
  EXPECT_EQ(rowsOf(0), first ? backupRows_[0] : liveRows_[0]);
  EXPECT_EQ(rowsOf(1), both ? backupRows_[1] : liveRows_[1]);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), files ? backupFiles_ : liveFiles_);
  if (stagingThere()) {
    // Listed with its size while it stays.
    EXPECT_THAT(said, HasSubstr(staging().databases.string() + "（"));
    EXPECT_THAT(said, HasSubstr(" 字节）"));
  }
  if (then == Then::NoJournal || then == Then::KeyNamed) {
    // With a mark, the restore began: nothing is backed up; without one the
    // old installation is.
    const bool left = stagingThere() || files;
    if (left) EXPECT_THAT(said, HasSubstr(std::string(kLeftWithoutJournal)));
    EXPECT_THAT(said, HasSubstr(std::string(left ? (marked ? kLeftAndMarked : kLeftUnmarked) : kMarkedWithoutJournal)));
    EXPECT_EQ(fs::exists(again), !marked) << said;
    EXPECT_EQ(next.exit(), marked ? kExitFailed : kExitDone) << said;
    // The scheduled run's check says it too.
    if (marked) EXPECT_THAT(runTool("-", {"--next-run"}).err, HasSubstr("不能备份"));
  } else {
    EXPECT_EQ(next.exit(), kExitFailed) << said;
    EXPECT_FALSE(fs::exists(again)) << said;
    EXPECT_THAT(said, HasSubstr(std::string(kJournalStands)));
    EXPECT_THAT(said, HasSubstr(std::string(kStagingKept)));
    EXPECT_THAT(said, HasSubstr(std::string(marked ? kMarksRestoreAgain : kNoMarksRemoveJournal)));
    if (marked) {
      // The restore again ends its line: of the archive the journal names,
      // or, none named, the words that say how to name one.
      const auto at = said.find(std::string(kMarksRestoreAgain));
      const std::string line = said.substr(at, said.find('\n', at) - at);
      const auto command = config::commandIn(line);
      if (command) {
        EXPECT_TRUE(line.substr(*command).starts_with(toolCommand(where_, "--restore ")) && line.ends_with(" --yes"))
            << line;
      } else {
        EXPECT_TRUE(line.ends_with("再加 --yes）。")) << line;
      }
    }
    if (c.name == "NamingAFolderOutside")
      EXPECT_THAT(said, HasSubstr(std::string(kJournalForeignPath) + "路径：staging-files " + outside().string()));
    EXPECT_TRUE(fs::exists(journal()));
    // Each run says it again; the scheduled one too.
    const ToolRun scheduled = runTool("-", {"--next-run"});
    EXPECT_THAT(scheduled.err, HasSubstr(std::string(kStagingKept)));
    EXPECT_THAT(scheduled.err, Not(HasSubstr(std::string(kSettledBack))));
    EXPECT_TRUE(stagingThere());
  }
  EXPECT_THAT(said, Not(HasSubstr(std::string(kSettledBack))));
  EXPECT_THAT(said, Not(HasSubstr(std::string(kSettledForward))));
  EXPECT_EQ(readFile(outside() / "keep.txt"), "not the installation's");

  // What the administrator is told to do: the journal removed, the archive
  // restored again, which leaves the new installation whole, and the copies
  // the killed restore set aside go with it: its lines say nothing of them
  // or of a mark any more.
  fs::remove_all(journal());
  const Outcome o = restore();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages) << ::testing::PrintToString(o.details);
  expectWhole(true);
  expectNothingLeft();
  for (const std::string& m : o.messages) {
    EXPECT_THAT(m, Not(HasSubstr("数据库中留有还原标记")));
    EXPECT_THAT(m, Not(HasSubstr("数据库中没有还原标记")));
    EXPECT_THAT(m, Not(HasSubstr(std::string(kLeftWithoutJournal))));
  }
  EXPECT_EQ(runTool("-", {"--next-run"}).err.find("还原"), std::string::npos);
  EXPECT_EQ(readFile(outside() / "keep.txt"), "not the installation's");
}

INSTANTIATE_TEST_SUITE_P(Restore, JournalDamage,
                         ::testing::Combine(::testing::ValuesIn(kDamages),
                                            ::testing::Values(Cut::BeforeTheFirstCommit, Cut::AfterIt, Cut::AfterBoth,
                                                              Cut::InTheKeyStep)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" +
                                  kCutNames[static_cast<int>(std::get<1>(info.param))];
                         });

// A journal written by hand that names a folder outside the installation
// in any of its path lines, or a staged copy outside the database folder,
// is damaged: the run removes nothing of it and says which line.
TEST_F(RestoreFailure, AJournalNamingAPathOfItsOwnChoosingStandsAndRemovesNothing) {
  const fs::path outside = tmp_.path() / "outside";
  for (const char* word :
       {"staging-files", "staging-databases", "staging-key", "aside-files", "aside-key", "database"}) {
    SCOPED_TRACE(word);
    writeFile(outside / "keep.txt", "not the installation's");
    const std::string named = std::string(word) == "database" ? "LumoraOA ../../outside" : outside.string();
    writeFile(RestoreJournal::pathOf(where_),
              "restore 0123456789abcdef0123456789abcdef\n" + std::string(word) + " " + named + "\n");
    const ToolRun next = runTool("-", {"--next-run"});
    EXPECT_THAT(next.err, HasSubstr(std::string(kJournalForeignPath) + "路径：" + word + " " + named));
    EXPECT_THAT(next.err, HasSubstr(std::string(kNoMarksRemoveJournal)));
    EXPECT_THAT(next.err, Not(HasSubstr(std::string(kSettledBack))));
    EXPECT_EQ(readFile(outside / "keep.txt"), "not the installation's");
    EXPECT_TRUE(journalStands());
  }
  fs::remove(RestoreJournal::pathOf(where_));
  expectWhole(false);
}

// Staging without a journal is listed at every run until it is removed;
// then nothing is said.
TEST_F(RestoreFailure, StagingWithoutAJournalIsListedUntilItIsRemoved) {
  ASSERT_EQ(restoreFlagKilledAt(stepFor("database:{0}")), "");
  fs::remove(RestoreJournal::pathOf(where_));
  for (int run = 0; run < 2; ++run) {
    const ToolRun next = runTool("-", {"--next-run"});
    EXPECT_THAT(next.err, HasSubstr(std::string(kLeftWithoutJournal))) << run;
    EXPECT_THAT(next.err, HasSubstr(stagingOf(where_).files.string() + "（")) << run;
  }
  removeStaging(stagingOf(where_));
  EXPECT_THAT(runTool("-", {"--next-run"}).err, Not(HasSubstr(std::string(kLeftWithoutJournal))));
  expectWhole(false);
}

// The service at each due time says that the journal stands, or that a
// restore's mark stands without one, and backs up nothing.
class ServiceDueTimes : public RestoreFailure, public ::testing::WithParamInterface<bool> {};

TEST_P(ServiceDueTimes, SayAtEachDueTimeWhatStopsTheBackup) {
  const bool journalLeft = GetParam();
  ASSERT_EQ(restoreFlagKilledAt(stepFor("committed:{0}")), "");
  if (journalLeft) {
    std::ofstream(RestoreJournal::pathOf(where_), std::ios::trunc).close();
  } else {
    fs::remove(RestoreJournal::pathOf(where_));
    removeStaging(stagingOf(where_));
  }
  Date now = *Date::parse("2004-7-16 15:00:00");
  const fs::path archive = tmp_.path() / "scheduled.tar.zst";
  startAutomaticBackup(where_, dailyAtTwoSavedAt(now), archive, now);
  std::vector<std::string> log;
  Scheduler scheduler(
      where_, [&] { return now; }, [&] { return runBackup(where_, archive, options_); },
      [&](const std::string& line) {
        log.push_back(line);
        return std::string();
      });
  for (const char* due : {"2004-7-17 2:00:01", "2004-7-18 2:00:01"}) {
    now = *Date::parse(due);
    EXPECT_EQ(scheduler.tick(), Scheduler::Tick::Ran);
  }
  const std::string said = journalLeft ? std::string(kJournalStands)
                                       : restoreAgain(where_, kMarkedWithoutJournal);
  EXPECT_EQ(std::count(log.begin(), log.end(), said), 2) << ::testing::PrintToString(log);
  if (journalLeft)
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind(std::string(kMarksRestoreAgain), 0) == 0; }),
              2);
  EXPECT_FALSE(fs::exists(archive));
}

INSTANTIATE_TEST_SUITE_P(Restore, ServiceDueTimes, ::testing::Bool(), [](const auto& info) {
  return info.param ? "TheJournalStands" : "AMarkStandsWithoutAJournal";
});

// With nothing left of a restore, a check at a due time or by --next-run
// that cannot reach the database is no failure: it says nothing of it.
TEST_F(RestoreFailure, AnIdleCheckWithTheDatabaseOutOfReachSaysNothing) {
  pointAtAnUnreachableDatabase();
  const ToolRun next = runTool("-", {"--next-run"});
  EXPECT_THAT(next.err, HasSubstr("备份时间调度中没有需要执行的备份"));
  EXPECT_THAT(next.err, Not(HasSubstr(std::string(kSettleFailed))));
  EXPECT_EQ(next.err.find('\n'), next.err.size() - 1) << next.err;
}

}  // namespace
}  // namespace lumora::backup::testing_backup
