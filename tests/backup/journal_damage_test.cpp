// A restore killed before or after its first commit whose journal is then
// damaged or lost. The next run leaves the old installation or the new one;
// where the journal no longer tells which and a database holds a restore's
// mark, it removes, backs up and restores nothing and says what to do, at
// every run and at every due time of the service. Never is a mixed
// installation backed up, and the staging is listed with its size while it
// stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>

#include "backup/cli.h"
#include "backup/engines.h"
#include "backup/restore_journal.h"
#include "backup/scheduler.h"
#include "tests/backup/restore_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Cut { BeforeTheFirstCommit, AfterIt };

// What the next run does.
enum class Then {
  Old,          // rolled back: the old installation, backed up
  New,          // carried forward: the new one, backed up
  Stands,       // nothing removed, backed up or restored: the journal stands
  NoJournal,    // no journal: the staging listed; a backup runs unless a mark shows the restore began
};

class JournalDamage;
struct DamageCase {
  std::string name;
  std::function<void(JournalDamage&)> damage;
  Then before, after;  // by the side of the first commit the kill came
};

class JournalDamage : public RestoreFailure, public ::testing::WithParamInterface<std::tuple<DamageCase, Cut>> {
 public:
  fs::path journal() const { return RestoreJournal::pathOf(where_); }
  std::string text() const { return readFile(journal()); }
  void write(const std::string& text) { std::ofstream(journal(), std::ios::binary | std::ios::trunc) << text; }
  // Every line of the journal but those starting with `word`.
  void dropLines(const std::string& word) {
    std::istringstream in(text());
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (line.rfind(word + " ", 0) != 0) kept += line + "\n";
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
  StagingPaths staging() const { return stagingOf(where_); }
  bool stagingThere() const { return !isAbsent(staging().databases); }
};

const DamageCase kDamages[] = {
    {"CutToItsFirstLine",
     [](JournalDamage& t) { t.write(t.text().substr(0, t.text().find('\n') + 1)); }, Then::Old, Then::New},
    {"CutToHalf", [](JournalDamage& t) { t.write(t.text().substr(0, t.text().size() / 2)); }, Then::Old, Then::New},
    {"Emptied", [](JournalDamage& t) { t.write(""); }, Then::Old, Then::Stands},
    {"RandomBytes",
     [](JournalDamage& t) {
       std::mt19937 random(89);
       std::string bytes(300, '\0');
       for (char& b : bytes) b = static_cast<char>(random() % 256);
       t.write(bytes);
     },
     Then::Old, Then::Stands},
    {"Deleted", [](JournalDamage& t) { fs::remove(t.journal()); }, Then::NoJournal, Then::NoJournal},
    {"AFolderInItsPlace",
     [](JournalDamage& t) {
       fs::remove(t.journal());
       writeFile(t.journal() / "note.txt", "not a journal");
     },
     Then::Stands, Then::Stands},
    {"ItsIdKeptItsDatabaseLinesLost", [](JournalDamage& t) { t.dropLines("database"); }, Then::Old, Then::New},
    {"ItsIdLostAnEarlierRestoresMarkLeft",
     [](JournalDamage& t) {
       t.dropLines("restore");
       t.markOfAnEarlierRestore();
     },
     Then::Stands, Then::Stands},
};

TEST_P(JournalDamage, TheNextRunLeavesOldOrNewOrTouchesNothingAndNeverBacksUpAMix) {
  const auto& [c, cut] = GetParam();
  const bool committed = cut == Cut::AfterIt;
  ASSERT_EQ(restoreFlagKilledAt(stepFor(committed ? "committed:{0}" : "database:{0}")), "");
  ASSERT_TRUE(stagingThere());
  c.damage(*this);
  const Then then = committed ? c.after : c.before;

  const fs::path again = tmp_.path() / "again.tar.zst";
  const ToolRun next = runTool("-", {"--backup", again.string()});
  const std::string said = next.out + next.err;
  const bool backedUp = fs::exists(again);
  if (then == Then::Old || then == Then::New) {
    EXPECT_EQ(next.exit(), kExitDone) << said;
    EXPECT_THAT(said, HasSubstr(std::string(then == Then::New ? kSettledForward : kSettledBack)));
    EXPECT_TRUE(backedUp);
    expectWhole(then == Then::New);
    expectNothingLeft();
    return;
  }
  // The installation as the kill left it: the production database restored
  // once the first commit came, all else old.
  EXPECT_EQ(rowsOf(0), committed ? backupRows_[0] : liveRows_[0]);
  EXPECT_EQ(rowsOf(1), liveRows_[1]);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), liveFiles_);
  // Listed with its size while it stays.
  EXPECT_THAT(said, HasSubstr(staging().databases.string() + "（"));
  EXPECT_THAT(said, HasSubstr(" 字节）"));
  EXPECT_TRUE(stagingThere());
  if (then == Then::NoJournal) {
    EXPECT_THAT(said, HasSubstr(std::string(kLeftWithoutJournal)));
    // Before the first commit no database holds a mark: the old
    // installation is backed up; after it, nothing is.
    EXPECT_THAT(said, HasSubstr(std::string(committed ? kLeftAndMarked : kLeftUnmarked)));
    EXPECT_EQ(backedUp, !committed) << said;
    EXPECT_EQ(next.exit(), committed ? kExitFailed : kExitDone) << said;
  } else {
    EXPECT_EQ(next.exit(), kExitFailed) << said;
    EXPECT_FALSE(backedUp) << said;
    EXPECT_THAT(said, HasSubstr(std::string(kJournalStands)));
    EXPECT_THAT(said, HasSubstr(std::string(kStagingKept)));
    const bool marked = committed || c.name == "ItsIdLostAnEarlierRestoresMarkLeft";
    EXPECT_THAT(said, HasSubstr(std::string(marked ? kMarksRestoreAgain : kNoMarksRemoveJournal)));
    EXPECT_TRUE(fs::exists(journal()));
    // Each run says it again; the scheduled one too.
    const ToolRun scheduled = runTool("-", {"--next-run"});
    EXPECT_THAT(scheduled.err, HasSubstr(std::string(kStagingKept)));
    EXPECT_THAT(scheduled.err, Not(HasSubstr(std::string(kSettledBack))));
    EXPECT_TRUE(stagingThere());
  }
  EXPECT_THAT(said, Not(HasSubstr(std::string(kSettledBack))));
  EXPECT_THAT(said, Not(HasSubstr(std::string(kSettledForward))));

  // What the administrator is told to do: the journal removed, the archive
  // restored again, which leaves the new installation whole.
  fs::remove_all(journal());
  const Outcome o = restore();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages) << ::testing::PrintToString(o.details);
  expectWhole(true);
  expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Restore, JournalDamage,
                         ::testing::Combine(::testing::ValuesIn(kDamages),
                                            ::testing::Values(Cut::BeforeTheFirstCommit, Cut::AfterIt)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name +
                                  (std::get<1>(info.param) == Cut::AfterIt ? "_AfterTheFirstCommit"
                                                                           : "_BeforeTheFirstCommit");
                         });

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

// The service at each due time says that the journal stands and backs up
// nothing.
TEST_F(RestoreFailure, TheServiceSaysAtEachDueTimeThatTheJournalStands) {
  ASSERT_EQ(restoreFlagKilledAt(stepFor("committed:{0}")), "");
  std::ofstream(RestoreJournal::pathOf(where_), std::ios::trunc).close();
  Date now = *Date::parse("2004-7-16 15:00:00");
  XmlElement daily = CreateXmlElement("schedule");
  for (const auto& [k, v] : std::map<std::string, std::string>{{"Occurs_DailyNum", "1"}, {"Freq_Once_Hr", "2"},
                                                               {"Duration_Start_Year", "2000"},
                                                               {"Duration_Start_Month", "1"},
                                                               {"Duration_Start_Day", "1"},
                                                               {"Duration_End_Option", "1"}})
    daily.set(k, v);
  const fs::path archive = tmp_.path() / "scheduled.tar.zst";
  startAutomaticBackup(where_, WriteScheduleXml(ReadScheduleXml(&daily, now), now), archive, now);
  std::vector<std::string> log;
  Scheduler scheduler(
      where_, [&] { return now; }, [&] { return runBackup(where_, archive, options_); },
      [&](const std::string& line) { log.push_back(line); });
  for (const char* due : {"2004-7-17 2:00:01", "2004-7-18 2:00:01"}) {
    now = *Date::parse(due);
    EXPECT_EQ(scheduler.tick(), Scheduler::Tick::Ran);
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string(kJournalStands)), 2) << ::testing::PrintToString(log);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.rfind(std::string(kMarksRestoreAgain), 0) == 0; }),
            2);
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_TRUE(fs::exists(stagingOf(where_).databases));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
