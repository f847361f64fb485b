// A backup whose upload folder lacks files the databases list: with some of
// them gone it packs the rest, names each missing file with the records
// that list it (its output, the log, the manifest) and ends incomplete with
// a status of its own; the restore of that archive says what it lacks. With
// every listed file gone it is refused, as a folder of another installation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "backup/cli.h"
#include "backup/run_log.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/backup_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kPicture = "20261231165705sunhao.png";
const std::string kPictureRecord = "OA_MeetingReg OAID=5，OA_PictureFile Source=M";

struct LackingCase {
  std::string name;
  std::vector<std::string> removed;  // of the three listed files
  int exit;
  bool archived;
};

class LackingFiles : public Installed, public ::testing::WithParamInterface<LackingCase> {
 protected:
  void SetUp() override {
    Installed::SetUp();
    writeFile(where_.uploadFolder / kPicture, "a picture");
    // The production database lists the three files, the sample none; the
    // picture is shown by a meeting and by a mail as well.
    options_.listedUploads = [this](db::Connection&, const std::string& database) {
      return database == dbName(0) ? std::vector<std::string>{"20260101120000.doc", "zhangwei/17/附件.txt", kPicture}
                                : std::vector<std::string>{};
    };
    options_.listingRecords = [](db::Connection&, const std::string&, const std::vector<std::string>& names) {
      std::map<std::string, std::vector<std::string>> out;
      for (const std::string& n : names)
        out[n] = n == kPicture ? std::vector<std::string>{kPictureRecord, "ZQ_Email ZQID=9，OA_PictureFile Source=1Q"}
                               : std::vector<std::string>{"ZQ_EmailAttachments FileName=" + n};
      return out;
    };
  }
  std::set<std::string> uploadsIn(const fs::path& archive) {
    std::set<std::string> out;
    for (const Entry& e : listArchive(archive))
      if (e.name.rfind("Lumora/Quellin/file/", 0) == 0) out.insert(e.name.substr(20));
    return out;
  }
};

TEST_P(LackingFiles, PacksWhatThereIsAndNamesWhatIsMissing) {
  const LackingCase& c = GetParam();
  for (const std::string& f : c.removed) fs::remove(where_.uploadFolder / f);
  fs::create_directories(archivePath().parent_path());
  std::ostringstream out, err;
  const int exit = runCommandLine({"--backup", archivePath().string()}, where_.registryRoot, out, err, options_);
  const std::string said = out.str() + err.str(), log = readFile(logFileOf(where_));
  EXPECT_EQ(exit, c.exit) << said;
  EXPECT_THAT(said, Not(HasSubstr(std::string(kBackupDone))));
  ASSERT_EQ(fs::exists(archivePath()), c.archived) << said;
  if (!c.archived) {
    EXPECT_THAT(err.str(), HasSubstr("数据库列出的 3 个文件不在上传文件夹 " + where_.uploadFolder.string() + " 中"));
    EXPECT_THAT(err.str(), HasSubstr(std::string(kNothingBackedUp)));
    EXPECT_THAT(log, HasSubstr(std::string(kNothingBackedUp)));
    return;
  }
  // Every file there is, the databases and the key; the missing one named
  // with its records wherever the administrator looks, and the last word
  // says the archive is incomplete.
  std::set<std::string> kept = {"20260101120000.doc", "zhangwei/17/附件.txt", kPicture};
  for (const std::string& f : c.removed) kept.erase(f);
  EXPECT_EQ(uploadsIn(archivePath()), kept);
  EXPECT_FALSE(memberText(archivePath(), "Lumora/database/QuellinOA.backup").empty());
  const std::string named = "缺少文件 " + kPicture + "：" + kPictureRecord;
  EXPECT_THAT(err.str(), HasSubstr(named));
  EXPECT_THAT(err.str(), HasSubstr("ZQ_Email ZQID=9"));
  EXPECT_THAT(log, HasSubstr(named));
  EXPECT_THAT(err.str(), ::testing::EndsWith(std::string(kBackupIncomplete) + "\n"));
  std::string why;
  const auto manifest = Manifest::parse(memberText(archivePath(), "Lumora/" + std::string(kManifestMember)), why);
  ASSERT_TRUE(manifest) << why;
  ASSERT_EQ(manifest->missing.size(), 1u);
  EXPECT_EQ(manifest->missing[0].name, kPicture);
  EXPECT_THAT(manifest->missing[0].records, HasSubstr(kPictureRecord));

  // Its restore brings back all it holds and says what it lacks.
  writeFile(where_.uploadFolder / "20260101120000.doc", "changed");
  const Outcome r = restore();
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.messages) << ::testing::PrintToString(r.details);
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "document");
  EXPECT_FALSE(fs::exists(where_.uploadFolder / kPicture));
  std::string restoreSaid;
  for (const std::string& m : r.messages) restoreSaid += m + "\n";
  EXPECT_THAT(restoreSaid, HasSubstr("这个备份文件缺少数据库列出的 1 个文件"));
  EXPECT_THAT(restoreSaid, HasSubstr(kPicture + "：" + kPictureRecord));
}

INSTANTIATE_TEST_SUITE_P(
    Uploads, LackingFiles,
    ::testing::Values(LackingCase{"OneOfThreeListedFilesRemoved", {kPicture}, kExitIncomplete, true},
                      LackingCase{"EveryListedFileRemoved",
                                  {"20260101120000.doc", "zhangwei/17/附件.txt", kPicture},
                                  kExitFailed,
                                  false}),
    [](const auto& info) { return info.param.name; });

// A whole backup says so, and logs it too.
TEST_F(LackingFiles, AWholeBackupIsDoneAndLogged) {
  fs::create_directories(archivePath().parent_path());
  std::ostringstream out, err;
  EXPECT_EQ(runCommandLine({"--backup", archivePath().string()}, where_.registryRoot, out, err, options_), kExitDone)
      << err.str();
  EXPECT_EQ(out.str(), std::string(kBackupDone) + "\n");
  EXPECT_THAT(readFile(logFileOf(where_)), HasSubstr(std::string(kBackupDone)));
  std::string why;
  const auto manifest = Manifest::parse(memberText(archivePath(), "Lumora/" + std::string(kManifestMember)), why);
  ASSERT_TRUE(manifest) << why;
  EXPECT_EQ(manifest->format, kManifestFormat);
}

// A file gone after the run measured it, before it went into the archive:
// the archive, written once, leaves it out and names it at its end, with
// every other gone meanwhile; the lacking-files rule judges it.
TEST_F(LackingFiles, AFileGoneBeforeItIsPackedIsNamedAtTheArchivesEnd) {
  struct GoneCase {
    std::string removed;  // at the step that packs it
    int exit;
  };
  for (const GoneCase& c : {GoneCase{"unlisted.bin", kExitDone}, GoneCase{"20260101120000.doc", kExitIncomplete}}) {
    SCOPED_TRACE(c.removed);
    writeFile(where_.uploadFolder / "20260101120000.doc", "document");
    writeFile(where_.uploadFolder / "unlisted.bin", "no record lists it");
    writeFile(where_.uploadFolder / "unlisted2.bin", "nor this");
    int begun = 0;
    options_.hook = [&](std::string_view step) {
      begun += step == "archive";
      if (step != "archive:Quellin/file/" + c.removed) return;
      fs::remove(where_.uploadFolder / c.removed);
      fs::remove(where_.uploadFolder / "unlisted2.bin");  // gone meanwhile, told together
    };
    fs::create_directories(archivePath().parent_path());
    std::ostringstream out, err;
    EXPECT_EQ(runCommandLine({"--backup", archivePath().string()}, where_.registryRoot, out, err, options_), c.exit)
        << err.str();
    EXPECT_EQ(begun, 1);
    std::set<std::string> kept = {"20260101120000.doc", "zhangwei/17/附件.txt", kPicture, "unlisted.bin"};
    kept.erase(c.removed);
    EXPECT_EQ(uploadsIn(archivePath()), kept);
    std::string why;
    const auto changes = Changes::parse(memberText(archivePath(), "Lumora/" + std::string(kChangesMember)), why);
    ASSERT_TRUE(changes) << why;
    ASSERT_EQ(changes->entries.size(), 2u);
    EXPECT_EQ(changes->entries[0].member, "Quellin/file/" + c.removed);
    EXPECT_EQ(changes->entries[1].member, "Quellin/file/unlisted2.bin");
    for (const Changes::Entry& e : changes->entries) EXPECT_EQ(e.why, Changes::Why::Gone);
    EXPECT_THAT(err.str(), HasSubstr("有 2 个文件或文件夹已不在"));
    for (const auto& e : fs::directory_iterator(archivePath().parent_path()))
      EXPECT_EQ(e.path().extension(), ".zst") << "left behind: " << e.path();
    if (c.exit == kExitIncomplete) {
      EXPECT_THAT(err.str(), HasSubstr("缺少文件 20260101120000.doc："));
      EXPECT_EQ(changes->entries[0].records, "ZQ_EmailAttachments FileName=20260101120000.doc");
      EXPECT_EQ(changes->entries[1].records, "");
    }
  }
}

}  // namespace
}  // namespace lumora::backup::testing_backup
