// The data folder's modes: a new folder made by the server's start-up and
// an old one of another version are both the server's alone.
#include "runtime/setup/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/db/db.h"
#include "runtime/setup/install.h"
#include "tests/support/temp_folder.h"

namespace lumora::runtime {
namespace {

namespace fs = std::filesystem;

fs::perms modeOf(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::mask; }

constexpr fs::perms kFolder = fs::perms::owner_all;
constexpr fs::perms kFile = fs::perms::owner_read | fs::perms::owner_write;

// The mask the test process had, given back after each case.
class DataFolder : public ::testing::Test {
 protected:
  void TearDown() override { ::umask(mask_); }
  testsupport::TempFolder tmp_;
  const mode_t mask_ = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
};

TEST_F(DataFolder, ANewFolderItsDatabaseAndJournalsAreTheServersAlone) {
  ::umask(022);  // a usual mask: what a library makes would be 0644
  keepNewFilesPrivate();
  const fs::path data = tmp_.path() / "data";
  fs::create_directories(data / "file");
  auto conn = db::defaultFactory()->open(embeddedConnectString(data));
  prepareDatabase(*conn);
  conn->execute("CREATE TABLE T_Mode (a INTEGER)");
  for (const char* name : {"LumoraOA.db", "LumoraOA.db-wal", "LumoraOA.db-shm"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(data / name));
    EXPECT_EQ(modeOf(data / name), kFile);
  }
  EXPECT_EQ(modeOf(data), kFolder);
  EXPECT_EQ(modeOf(data / "file"), kFolder);
}

TEST_F(DataFolder, AnOldFolderIsBroughtToTheModesAndLinksAreLeftAlone) {
  const fs::path data = tmp_.path() / "data", outside = tmp_.path() / "outside.txt";
  fs::create_directories(data / "file" / "sub");
  for (const fs::path& f : {data / "LumoraOA.db", data / "LumoraOA.db-wal", data / "file" / "12-1.doc",
                            data / "file" / "sub" / "a.jpg", outside})
    std::ofstream(f) << "x";
  for (const fs::path& d : {data, data / "file", data / "file" / "sub"}) fs::permissions(d, fs::perms(0755));
  for (const fs::path& f : {data / "LumoraOA.db", data / "LumoraOA.db-wal", data / "file" / "12-1.doc", outside})
    fs::permissions(f, fs::perms(0644));
  fs::permissions(data / "file" / "sub" / "a.jpg", fs::perms(0666));
  fs::create_symlink(outside, data / "file" / "link.txt");

  EXPECT_EQ(makePrivate(data), 7);
  for (const fs::path& d : {data, data / "file", data / "file" / "sub"}) EXPECT_EQ(modeOf(d), kFolder) << d;
  for (const fs::path& f : {data / "LumoraOA.db", data / "LumoraOA.db-wal", data / "file" / "12-1.doc",
                            data / "file" / "sub" / "a.jpg"})
    EXPECT_EQ(modeOf(f), kFile) << f;
  EXPECT_EQ(modeOf(outside), fs::perms(0644)) << "a link is not followed";
  EXPECT_EQ(makePrivate(data), 0) << "a second start changes nothing";
}

// The upload folder, which its own judgement walks (its file server may not
// answer at the start), is neither entered nor changed by the data
// folder's walk.
TEST_F(DataFolder, TheUploadFolderIsPassedOverByTheDataFoldersWalk) {
  const fs::path data = tmp_.path() / "data", uploads = data / "file";
  fs::create_directories(uploads / "sub");
  for (const fs::path& f : {data / "LumoraOA.db", uploads / "12-1.doc", uploads / "sub" / "a.jpg"}) {
    std::ofstream(f) << "x";
    fs::permissions(f, fs::perms(0644));
  }
  for (const fs::path& d : {data, uploads, uploads / "sub"}) fs::permissions(d, fs::perms(0755));

  EXPECT_EQ(makePrivate(data, uploads), 2);
  EXPECT_EQ(modeOf(data), kFolder);
  EXPECT_EQ(modeOf(data / "LumoraOA.db"), kFile);
  for (const fs::path& p : {uploads, uploads / "sub"}) EXPECT_EQ(modeOf(p), fs::perms(0755)) << p;
  for (const fs::path& p : {uploads / "12-1.doc", uploads / "sub" / "a.jpg"}) EXPECT_EQ(modeOf(p), fs::perms(0644)) << p;
  EXPECT_EQ(makePrivate(uploads), 4) << "its own walk";
}

}  // namespace
}  // namespace lumora::runtime
