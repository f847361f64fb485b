// Every archive the tool writes or its schedule names is in the store's
// record of archives before its first file is made, with its partial file
// and the databases' copies' partial files; a backup that cannot record it
// writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/scheduler.h"
#include "platform/sys/archive_record.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/daily_schedule.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

class RecordedArchives : public Installed {
 protected:
  std::vector<fs::path> recorded() const { return sys::ArchiveRecord(where_.registryRoot).files(); }
  std::vector<fs::path> filesOfTheRun() const {
    std::vector<fs::path> out{archivePath(), sys::archivePartialOf(archivePath())};
    for (const DatabaseName& d : options_.databases)
      out.push_back(databaseCopyPartialOf(where_.databaseFolder() / d.member));
    return out;
  }
};

TEST_F(RecordedArchives, ABackupRecordsItsFilesBeforeItMakesThem) {
  // Each partial file, as soon as it is there, is in the record already.
  std::vector<std::string> seen;
  options_.hook = [&](std::string_view step) {
    fs::path made;
    if (step == "copied:" + options_.databases[0].database)
      made = databaseCopyPartialOf(where_.databaseFolder() / options_.databases[0].member);
    else if (step.starts_with("archive:"))
      made = sys::archivePartialOf(archivePath());
    else
      return;
    ASSERT_TRUE(fs::exists(made)) << step;
    EXPECT_THAT(recorded(), Contains(made)) << step;
    seen.emplace_back(step);
  };
  const Outcome o = backup();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages);
  EXPECT_THAT(seen, Contains(HasSubstr("archive:")));
  EXPECT_THAT(recorded(), IsSupersetOf(filesOfTheRun()));
}

TEST_F(RecordedArchives, ABackupThatCannotRecordWritesNothing) {
  // The record's place taken by a folder that no rename replaces.
  writeFile(where_.registryRoot / "archives" / "a", "x");
  const Outcome o = backup();
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(::testing::PrintToString(o.messages), HasSubstr(archivePath().string()));
  for (const fs::path& f : filesOfTheRun()) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_FALSE(fs::exists(where_.databaseFolder() / options_.databases[0].member));
}

TEST_F(RecordedArchives, TheSchedulesArchiveIsRecordedWhenItIsSaved) {
  const Date now{2026, 3, 6, 10, 0, 0};
  const fs::path saved = tmp_.path() / "out" / "auto.tar.zst";
  fs::create_directories(saved.parent_path());
  startAutomaticBackup(where_, dailyAtTwoSavedAt(now), saved, now);
  EXPECT_THAT(recorded(), IsSupersetOf({saved, sys::archivePartialOf(saved)}));
  EXPECT_THAT(recorded(), Not(Contains(archivePath())));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
