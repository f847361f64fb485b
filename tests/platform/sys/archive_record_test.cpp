// The store's record of archives: what it names (where the files really
// lie), one entry an archive, entries whose files are gone dropped once
// they are old, and nothing taken from a record no tool writes.
#include "platform/sys/archive_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/sys/registry.h"
#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::time_t kDay = 24 * 60 * 60;
constexpr std::time_t kNow = 1'800'000'000;

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

class Record : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = dir_.path() / "store";
    fs::create_directories(store_);
    arch_ = dir_.path() / "arch";
    fs::create_directories(arch_);
  }
  testsupport::TempFolder dir_;
  fs::path store_, arch_;
};

TEST_F(Record, NamesTheArchiveAndItsPartialFilesWhereTheyReallyLie) {
  fs::create_directory_symlink(arch_, dir_.path() / "link");
  ArchiveRecord(store_).add(dir_.path() / "link" / "a.tar.zst", {archivePartialOf(dir_.path() / "link" / "a.tar.zst")},
                            kNow);
  EXPECT_THAT(ArchiveRecord(store_).files(), ElementsAre(arch_ / "a.tar.zst", arch_ / "a.tar.zst.tmp"));
  struct stat st {};
  ASSERT_EQ(::stat(ArchiveRecord(store_).file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A name that needs escaping survives.
  ArchiveRecord(store_).add(arch_ / "b\tc\n.tar.zst", {}, kNow);
  EXPECT_THAT(ArchiveRecord(store_).files(),
              ElementsAre(arch_ / "a.tar.zst", arch_ / "a.tar.zst.tmp", arch_ / "b\tc\n.tar.zst"));
}

TEST_F(Record, AnArchiveRecordedAgainIsOneEntry) {
  for (int i = 0; i < 3; ++i) ArchiveRecord(store_).add(arch_ / "a.tar.zst", {arch_ / "a.tar.zst.tmp"}, kNow + i);
  EXPECT_THAT(ArchiveRecord(store_).files(), ElementsAre(arch_ / "a.tar.zst", arch_ / "a.tar.zst.tmp"));
}

// An archive of a new name every night, the old ones deleted: the record
// keeps what is there and what was recorded within a day, no more.
TEST_F(Record, NightlyNewNamesDoNotGrowIt) {
  for (int night = 0; night < 60; ++night) {
    const fs::path archive = arch_ / ("night-" + std::to_string(night) + ".tar.zst");
    ArchiveRecord(store_).add(archive, {archivePartialOf(archive)}, kNow + night * kDay);
    touch(archive);
    // Two kept, the older deleted.
    fs::remove(arch_ / ("night-" + std::to_string(night - 2) + ".tar.zst"));
  }
  // The one deleted after the last write goes at the next.
  EXPECT_THAT(ArchiveRecord(store_).files(),
              ElementsAre(arch_ / "night-57.tar.zst", arch_ / "night-57.tar.zst.tmp", arch_ / "night-58.tar.zst",
                          arch_ / "night-58.tar.zst.tmp", arch_ / "night-59.tar.zst", arch_ / "night-59.tar.zst.tmp"));
}

TEST_F(Record, AnEntryWhoseFilesAreGoneStaysADay) {
  struct Case {
    const char* name;
    std::time_t recorded;
    bool there;  // one of its files
    bool kept;
  };
  const Case cases[] = {
      {"recorded an hour ago, not made yet", kNow - 3600, false, true},
      {"recorded two days ago, gone", kNow - 2 * kDay, false, false},
      {"recorded two days ago, its partial file there", kNow - 2 * kDay, true, true},
      {"recorded two days ahead of the clock, gone", kNow + 2 * kDay, false, false},
      {"recorded an hour ahead of the clock", kNow + 3600, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(store_ / "archives");
    const fs::path archive = arch_ / (std::string(c.name) + ".tar.zst");
    ArchiveRecord(store_).add(archive, {archivePartialOf(archive)}, c.recorded);
    if (c.there) touch(archivePartialOf(archive));
    ArchiveRecord(store_).add(arch_ / "now.tar.zst", {}, kNow);
    const auto files = ArchiveRecord(store_).files();
    EXPECT_EQ(std::find(files.begin(), files.end(), archive) != files.end(), c.kept);
    EXPECT_EQ(files.back(), arch_ / "now.tar.zst");
  }
}

TEST_F(Record, OnlyWhatTheToolWritesIsRead) {
  replaceStoreFile(store_ / "archives",
                   "a note by hand\n12x\t/x.tar.zst\n5\trelative.tar.zst\n\n7\t" + (arch_ / "a.tar.zst").string() +
                       "\t\n");
  EXPECT_THAT(ArchiveRecord(store_).files(), ElementsAre(arch_ / "a.tar.zst"));
  // The next write keeps what it can read, nothing else.
  ArchiveRecord(store_).add(arch_ / "b.tar.zst", {}, 7);
  std::ifstream in(store_ / "archives");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "7\t" + (arch_ / "a.tar.zst").string() + "\n7\t" + (arch_ / "b.tar.zst").string() + "\n");

  struct Odd {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Odd odd[] = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }},
      {"a link to another store's record",
       [this](const fs::path& f) {
         replaceStoreFile(dir_.path() / "other", "7\t/x.tar.zst\n");
         fs::create_symlink(dir_.path() / "other", f);
       }},
      {"a FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }},
  };
  for (const Odd& o : odd) {
    SCOPED_TRACE(o.name);
    fs::remove_all(store_ / "archives");
    o.make(store_ / "archives");
    EXPECT_THAT(ArchiveRecord(store_).files(), IsEmpty());
  }
}

}  // namespace
}  // namespace lumora::sys
