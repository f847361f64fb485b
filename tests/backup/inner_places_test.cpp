// What a backup packs and a restore replaces below the upload folder is
// judged at any depth: another installation's folder there, found by its
// store or by its record, is refused in one line and left byte for byte,
// with nothing of this installation changed; an archive packed before
// backups judged so, holding such a folder, restores without it; a target
// that a link leads out of the upload folder is refused before anything
// changes. An upload is never judged by what it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/core.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/backup_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

class InnerPlacesTest : public Installed {
 protected:
  // Another installation's data folder at `data`: its store of its own id,
  // a database, and its upload folder with the record its hosts write.
  void otherInstallation(const fs::path& data, bool withStore = true) {
    if (withStore) {
      fs::create_directories(data / "registry");
      sys::RegistryStore(data / "registry").write(std::string(config::kQuellinKey) + "StoreID", "bbbb");
      writeFile(data / "registry" / "machine.key", std::string(32, 'k'));
    }
    writeFile(data / "LumoraOA.db", "the other installation's database");
    writeFile(data / "file" / "its-upload.png", "its picture");
    writeFile(data / "file" / std::string(sys::kPlaceOwnerName),
              "store bbbb\nat " + (data / "registry").string() + "\nplace " + (data / "file").string() + "\n");
  }
  // The installation as a restore or a backup must leave it when it refuses.
  std::string state() {
    std::string out = rowsOf(0) + "|" + rowsOf(1) + "|";
    for (const auto& [name, hash] : hashesBelow(where_.uploadFolder)) out += name + "=" + hash + ";";
    return out;
  }
};

// At each depth, found by the store or, with its store moved out, by the
// record alone: the backup packs nothing, the restore changes nothing and a
// schedule is not started, each saying so in one line naming the folder.
TEST_F(InnerPlacesTest, AnotherInstallationAtAnyDepthIsRefused) {
  ASSERT_TRUE(backup().ok);
  const std::string archived = sha256OfFile(archivePath());
  for (const bool byStore : {true, false}) {
    for (int depth = 1; depth <= 6; ++depth) {
      SCOPED_TRACE(std::string(byStore ? "store" : "record") + " at depth " + std::to_string(depth));
      fs::path data = where_.uploadFolder / "n";
      for (int i = 2; i <= depth; ++i) data /= "d" + std::to_string(i);
      otherInstallation(data, byStore);
      // Near the top, the start's own look finds it first, in its words.
      const auto names = AllOf(HasSubstr(data.string()), HasSubstr("属于另一个安装"));
      const auto theirs = hashesBelow(data);
      const std::string before = state();

      const Outcome backedUp = backup();
      EXPECT_FALSE(backedUp.ok);
      ASSERT_EQ(backedUp.messages.size(), 1u);
      EXPECT_THAT(backedUp.messages[0], names);
      EXPECT_THAT(backedUp.messages[0], HasSubstr(std::string(kNothingBackedUp)));
      EXPECT_EQ(backedUp.messages[0].find('\n'), std::string::npos);
      EXPECT_EQ(sha256OfFile(archivePath()), archived);

      const Outcome restored = restore();
      EXPECT_FALSE(restored.ok);
      EXPECT_THAT(restored.messages, ::testing::Contains(names));
      EXPECT_THAT(restored.messages, ::testing::Contains(std::string(kRestoreChangedNothing)));

      const auto scheduled = backupPlacesProblem(where_, archivePath());
      ASSERT_TRUE(scheduled);
      EXPECT_THAT(*scheduled, names);

      EXPECT_EQ(hashesBelow(data), theirs);
      EXPECT_EQ(state(), before);
      fs::remove_all(where_.uploadFolder / "n");
    }
  }
  // What is left is this installation's own, and backs up.
  EXPECT_TRUE(backup().ok);
}

// Uploads are judged by nothing they hold: a database file another store
// marked, a file named like a store that is one of this installation's own
// id, and the installation's own record further down are backed up and
// restored as uploads.
TEST_F(InnerPlacesTest, AnUploadIsNeverJudgedByWhatItHolds) {
  writeFile(where_.uploadFolder / "docs" / "a user's.db", "SQLite format 3\0 OA_StoreMark bbbb");
  const std::string mine = config::storeId(where_.registryRoot);
  fs::create_directories(where_.uploadFolder / "kept" / "registry");
  sys::RegistryStore(where_.uploadFolder / "kept" / "registry").write(std::string(config::kQuellinKey) + "StoreID", mine);
  writeFile(where_.uploadFolder / "own" / std::string(sys::kPlaceOwnerName),
            "store " + mine + "\nat " + where_.registryRoot.string() + "\nplace " + (where_.uploadFolder / "own").string() +
                "\n");
  const auto uploads = hashesBelow(where_.uploadFolder);
  const Outcome backedUp = backup();
  ASSERT_TRUE(backedUp.ok) << ::testing::PrintToString(backedUp.messages);
  writeFile(where_.uploadFolder / "docs" / "a user's.db", "changed since");
  const Outcome restored = restore();
  ASSERT_TRUE(restored.ok) << ::testing::PrintToString(restored.messages);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), uploads);
}

// An archive packed before backups judged every folder, holding another
// installation's folder that lay in the upload folder then: while that one
// lies there still the restore is refused, changing nothing; moved out (as
// the refusal says), the restore brings back all but that folder, says so
// in one line, and the moved installation keeps its files.
TEST_F(InnerPlacesTest, AnArchivePackedBeforeRestoresWithoutAnothersFolder) {
  ASSERT_TRUE(backup().ok);
  const std::string archivedRows = rowsOf(0);
  const fs::path data = where_.uploadFolder / "sites" / "acme" / "data";
  otherInstallation(data);
  // The archive as an earlier build packed it: every file below the folder.
  std::vector<Entry> entries = listArchive(archivePath());
  const std::string top = where_.systemFolder.filename().string() + "/Quellin/file/";
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file())
      entries.push_back({top + e.path().lexically_relative(where_.uploadFolder).generic_string(),
                         readFile(e.path())});
  fixManifest(entries);
  const fs::path earlier = tmp_.path() / "earlier.tar.zst";
  writeArchive(earlier, entries);
  addRows(0, 3, "since");

  const std::string before = state();
  const auto theirs = hashesBelow(data);
  const Outcome refused = restore(nullptr, earlier);
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.messages,
              ::testing::Contains(AllOf(HasSubstr(data.string()), HasSubstr("属于另一个安装"))));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(hashesBelow(data), theirs);

  const fs::path moved = tmp_.path() / "acme-moved" / "data";
  fs::create_directories(moved.parent_path());
  fs::rename(data, moved);
  const Outcome restored = restore(nullptr, earlier);
  ASSERT_TRUE(restored.ok) << ::testing::PrintToString(restored.messages);
  EXPECT_THAT(restored.messages, ::testing::Contains(AllOf(HasSubstr("Quellin/file/sites/acme/data"),
                                                           HasSubstr("是另一个安装的文件夹"))));
  EXPECT_FALSE(fs::exists(where_.uploadFolder / "sites" / "acme" / "data"));
  EXPECT_EQ(hashesBelow(moved), theirs);
  EXPECT_EQ(rowsOf(0), archivedRows);
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "document");
}

// A folder of the upload folder that is a link out of it: an archive's
// files below it are refused before anything changes, and what the link
// leads to keeps its bytes.
TEST_F(InnerPlacesTest, ATargetALinkLeadsOutOfTheUploadFolderIsRefused) {
  ASSERT_TRUE(backup().ok);
  const fs::path outside = tmp_.path() / "elsewhere";
  writeFile(outside / "17" / "附件.txt", "another's file");
  fs::remove_all(where_.uploadFolder / "zhangwei");
  fs::create_directory_symlink(outside, where_.uploadFolder / "zhangwei");
  addRows(0, 3, "since");
  const std::string rows = rowsOf(0);
  const Outcome restored = restore();
  EXPECT_FALSE(restored.ok);
  EXPECT_THAT(restored.messages, ::testing::Contains(AllOf(HasSubstr("Quellin/file/zhangwei/17/附件.txt"),
                                                           HasSubstr(outside.string()))));
  EXPECT_THAT(restored.messages, ::testing::Contains(std::string(kRestoreChangedNothing)));
  EXPECT_EQ(readFile(outside / "17" / "附件.txt"), "another's file");
  EXPECT_EQ(rowsOf(0), rows);
  EXPECT_TRUE(fs::is_symlink(where_.uploadFolder / "zhangwei"));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
