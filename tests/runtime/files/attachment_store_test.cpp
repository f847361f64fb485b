// The attachment store through a save page: serial numbers, the owner's
// own rows, the files around commit and rollback, concurrent saves.
#include "runtime/files/attachment_store.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/http/folder_calls.h"
#include "platform/http/later_removals.h"

#include "runtime/files/fs_helpers.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using lumora::testkit::PrintTo;
using testkit::FilePart;
using testkit::Reply;

// Files of meetings, "M-" key "-" serial "." extension, type "1".
runtime::AttachmentTable meetingFiles() {
  runtime::AttachmentTable t;
  t.table = "OA_MeetingRegAttachments";
  t.ownerColumn = "MeetingID";
  t.marks = {{"Type", "1"}};
  t.ownerTable = "OA_MeetingReg";
  t.ownerKey = "OAID";
  t.titleLength = 10;
  t.storedName = [](long long key, long long serial, std::string_view ext) {
    return "M-" + std::to_string(key) + "-" + std::to_string(serial) + "." + std::string(ext);
  };
  return t;
}

enum class Ending { Commit, Fail, Refuse };

class AttachmentStore : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    testsupport::addScriptedPage(pages_, "QuellinSystemTwo.PQstore", "/store.asp", [this](runtime::PageContext& ctx) {
      runtime::PQdbconnI_init(ctx);
      runtime::UpLoadClass up(ctx);
      up.SavePath("file/");
      up.AutoSave(2);
      up.UpLoadDo();
      const long long owner = up.Form("Owner").toInt64();
      const std::string ending = up.Form("Ending").toText();
      runtime::saveWithFiles(ctx, [&](runtime::FileChanges& files) {
        runtime::removeAttachments(ctx, table_, owner, "SerialNumber", runtime::tickedValues(up, "SerialNumber"),
                                   files);
        runtime::storePostedFiles(ctx, up, table_, owner, files);
        // What a crash just before the commit would leave: the rows about
        // to commit, each with its file or the journal row of one waiting.
        if (ending == "look")
          for (const auto& a : runtime::storedAttachments(ctx.db(), table_, owner)) {
            const bool waits =
                !ctx.db().query("SELECT MoveID FROM OA_FileMove WHERE StoredName = ?", {a.fileName}).eof();
            ctx.response.write(a.fileName + (waits ? " waits" : "") +
                               (fs::is_regular_file(runtime::uploadPath(ctx, {a.fileName})) ? " in place\n"
                                                                                          : " absent\n"));
          }
        // The upload folder as a kill just before the commit leaves it.
        if (ending == "crash") fs::copy(uploadDir_, dir_ / "killed", fs::copy_options::recursive);
        if (ending == "fail" || ending == "crash") throw VbError(vberr::kInvalidCall, "failed after the files");
        if (ending == "refuse") throw runtime::Refusal{"不能保存"};
      });
      ctx.response.write("saved");
    });
    env_.pages = &pages_;
    signIn("u1");
    exec("INSERT INTO OA_MeetingReg (OAID, Title) VALUES (37, 'a'), (12, 'b')");
  }

  void stored(long long owner, const std::string& type, long long serial, const std::string& content) {
    const std::string name = (type == "2" ? "H-" : "M-") + std::to_string(owner) + "-" + std::to_string(serial) + ".doc";
    exec("INSERT INTO OA_MeetingRegAttachments (MeetingID, Type, SerialNumber, FileName, FileTitle)"
         " VALUES (?, ?, ?, ?, ?)",
         {owner, type, serial, name, "old"});
    std::ofstream(uploadDir_ / name, std::ios::binary) << content;
  }

  std::vector<std::string> rows(long long owner, const std::string& type = "1") {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT SerialNumber, FileName, FileTitle FROM OA_MeetingRegAttachments"
                               " WHERE MeetingID = ? AND Type = ? ORDER BY SerialNumber",
                               {owner, type}))
      out.push_back(r["SerialNumber"].toText() + ":" + r["FileName"].toText() + ":" + r["FileTitle"].toText());
    return out;
  }

  // The upload folder as name=content, in name order.
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(uploadDir_)) {
      std::ifstream in(e.path(), std::ios::binary);
      out.push_back(e.path().filename().string() + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  Reply save(const testkit::Fields& fields, const std::vector<FilePart>& parts, long long owner = 37,
             const std::string& ending = "") {
    testkit::Fields all = {{"Owner", std::to_string(owner)}, {"Ending", ending}};
    all.insert(all.end(), fields.begin(), fields.end());
    return postMultipart("/store.asp", all, parts);
  }

  runtime::PageRegistry pages_;
  runtime::AttachmentTable table_ = meetingFiles();
};

struct SaveCase {
  std::string name;
  std::vector<long long> storedSerials;  // type "1" rows of meeting 37, content "old<n>"
  testkit::Fields fields;
  std::vector<FilePart> parts;
  std::string ending;
  std::vector<std::string> rows;   // serial:name:title of meeting 37 after the save
  std::vector<std::string> files;  // the upload folder after the save
};

class SaveCases : public AttachmentStore, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCases, RowsAndFilesAfterTheSave) {
  const SaveCase& c = GetParam();
  for (const long long s : c.storedSerials) stored(37, "1", s, "old" + std::to_string(s));
  const Reply r = save(c.fields, c.parts, 37, c.ending);
  if (c.ending.empty()) EXPECT_EQ(r.body, "saved");
  if (c.ending == "refuse") EXPECT_EQ(r.body, "不能保存");
  if (c.ending == "fail") EXPECT_THAT(r.body, HasSubstr("failed after the files"));
  EXPECT_THAT(rows(37), ElementsAreArray(c.rows));
  EXPECT_THAT(files(), ElementsAreArray(c.files));
}

INSTANTIATE_TEST_SUITE_P(Store, SaveCases, ::testing::Values(
    SaveCase{"NewFilesNumberFromOne", {},
             {{"AttachTitle1", "议程"}, {"AttachTitle2", "名单"}},
             {{"Attach1", "a.pdf", "", "P"}, {"Attach2", "b.doc", "", "D"}}, "",
             {"1:M-37-1.pdf:议程", "2:M-37-2.doc:名单"}, {"M-37-1.pdf=P", "M-37-2.doc=D"}},
    SaveCase{"TitleCutToItsCharacters", {}, {{"AttachTitle1", "一二三四五六七八九十十一"}},
             {{"Attach1", "a.pdf", "", "P"}}, "", {"1:M-37-1.pdf:一二三四五六七八九十"}, {"M-37-1.pdf=P"}},
    SaveCase{"FreedHighestNumberTakenAgain", {1, 2, 3},
             {{"DelAttach3", "1"}, {"SerialNumber3", "3"}, {"AttachTitle1", "新"}},
             {{"Attach1", "c.doc", "", "NEW"}}, "",
             {"1:M-37-1.doc:old", "2:M-37-2.doc:old", "3:M-37-3.doc:新"},
             {"M-37-1.doc=old1", "M-37-2.doc=old2", "M-37-3.doc=NEW"}},
    SaveCase{"RollbackOfANameGivenAgainKeepsTheOldFile", {1, 2},
             {{"DelAttach2", "1"}, {"SerialNumber2", "2"}},
             {{"Attach1", "c.doc", "", "NEW"}}, "fail",
             {"1:M-37-1.doc:old", "2:M-37-2.doc:old"}, {"M-37-1.doc=old1", "M-37-2.doc=old2"}},
    SaveCase{"FreedLowNumberNotTakenAgain", {1, 2, 3},
             {{"DelAttach1", "1"}, {"SerialNumber1", "1"}, {"AttachTitle1", "新"}},
             {{"Attach1", "c.doc", "", "NEW"}}, "",
             {"2:M-37-2.doc:old", "3:M-37-3.doc:old", "4:M-37-4.doc:新"},
             {"M-37-2.doc=old2", "M-37-3.doc=old3", "M-37-4.doc=NEW"}},
    SaveCase{"RollbackKeepsTheOldFileAndRow", {1, 2},
             {{"DelAttach2", "1"}, {"SerialNumber2", "2"}},
             {{"Attach1", "c.doc", "", "NEW"}}, "fail",
             {"1:M-37-1.doc:old", "2:M-37-2.doc:old"}, {"M-37-1.doc=old1", "M-37-2.doc=old2"}},
    SaveCase{"RefusalStoresNothing", {1}, {{"DelAttach1", "1"}, {"SerialNumber1", "1"}},
             {{"Attach1", "c.doc", "", "NEW"}}, "refuse", {"1:M-37-1.doc:old"}, {"M-37-1.doc=old1"}},
    SaveCase{"EmptyFileFieldAddsNoRow", {}, {}, {{"Attach1", "", "", ""}}, "", {}, {}},
    SaveCase{"UntickedBoxRemovesNothing", {1}, {{"DelAttach1", "0"}, {"SerialNumber1", "1"}}, {}, "",
             {"1:M-37-1.doc:old"}, {"M-37-1.doc=old1"}},
    SaveCase{"KeyThatIsNoNumberRemovesNothing", {1}, {{"DelAttach1", "1"}, {"SerialNumber1", "1 OR 1=1"}}, {}, "",
             {"1:M-37-1.doc:old"}, {"M-37-1.doc=old1"}}),
    [](const auto& info) { return info.param.name; });

// A crash just before the commit leaves every row about to commit with its
// file or with the journal row of the file waiting for it: no new file
// has its stored name yet, and a name given again still holds its old file.
TEST_F(AttachmentStore, EveryFileTheCommitListsIsInPlaceOrJournaledBeforeIt) {
  stored(37, "1", 1, "old1");
  stored(37, "1", 2, "old2");
  const Reply r = save({{"DelAttach2", "1"}, {"SerialNumber2", "2"}},
                       {{"Attach1", "a.doc", "", "A"}, {"Attach2", "b.pdf", "", "B"}}, 37, "look");
  EXPECT_EQ(r.body, "M-37-1.doc in place\nM-37-2.doc waits in place\nM-37-3.pdf waits absent\nsaved");
  EXPECT_THAT(rows(37), ElementsAreArray({"1:M-37-1.doc:old", "2:M-37-2.doc:", "3:M-37-3.pdf:"}));
  EXPECT_THAT(files(), ElementsAreArray({"M-37-1.doc=old1", "M-37-2.doc=A", "M-37-3.pdf=B"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64(), 0);
}

// A kill before the commit: the rows and their journal roll back, and what
// the folder holds then is the old files and temporaries, which the next
// start's sweep removes; no file ever lay under a stored name no row lists.
TEST_F(AttachmentStore, ASaveCutShortBeforeItsCommitLeavesNoStoredNameBehind) {
  stored(37, "1", 1, "old1");
  save({{"DelAttach1", "1"}, {"SerialNumber1", "1"}}, {{"Attach1", "a.doc", "", "A"}, {"Attach2", "b.pdf", "", "B"}},
       37, "crash");
  EXPECT_THAT(rows(37), ElementsAreArray({"1:M-37-1.doc:old"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64(), 0);
  const fs::path killed = dir_ / "killed";
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(killed)) {
    const std::string name = e.path().filename().string();
    left.push_back(name.starts_with(".upload-") ? ".upload-" : name);
  }
  std::sort(left.begin(), left.end());
  EXPECT_THAT(left, ElementsAreArray({".upload-", ".upload-", "M-37-1.doc"}));
  const auto sweep = runtime::sweepUploadFolder(db(), killed, fs::file_time_type::clock::now() + std::chrono::hours(1));
  EXPECT_EQ(sweep.completed, 0);
  EXPECT_EQ(sweep.removed, 2);
  left.clear();
  for (const auto& e : fs::directory_iterator(killed)) left.push_back(e.path().filename().string());
  EXPECT_THAT(left, ElementsAreArray({"M-37-1.doc"}));
}

// A start completes every committed move, young or old; of the temporaries
// no journal row names, it removes the old ones (a cut-short save's) and
// spares the young (a save another host sharing the folder is running);
// a row whose rename failed keeps its file for a later start.
TEST_F(AttachmentStore, TheStartUpSweepSparesYoungTemporariesAndEndsOldOnes) {
  const auto now = fs::file_time_type::clock::now();
  const auto temporary = [&](const std::string& name, const std::string& content, bool old) {
    std::ofstream(uploadDir_ / name, std::ios::binary) << content;
    fs::last_write_time(uploadDir_ / name, old ? now - std::chrono::hours(2) : now);
  };
  temporary(".upload-oldjournaled", "J1", true);
  temporary(".upload-youngjournaled", "J2", false);
  temporary(".upload-oldorphan", "O", true);
  temporary(".upload-youngorphan", "Y", false);
  temporary(".upload-stuck", "S", true);
  fs::create_directories(uploadDir_ / "M-37-9.doc" / "in the way");
  exec("INSERT INTO OA_FileMove (TempName, StoredName) VALUES ('.upload-oldjournaled', 'M-37-1.doc'),"
       " ('.upload-youngjournaled', 'M-37-2.doc'), ('.upload-stuck', 'M-37-9.doc')");
  const auto sweep = runtime::sweepUploadFolder(db(), uploadDir_, now - std::chrono::hours(1));
  EXPECT_EQ(sweep.completed, 2);
  EXPECT_EQ(sweep.removed, 1);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(uploadDir_))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      left.push_back(e.path().filename().string() + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
    }
  std::sort(left.begin(), left.end());
  EXPECT_THAT(left, ElementsAreArray({".upload-stuck=S", ".upload-youngorphan=Y", "M-37-1.doc=J1", "M-37-2.doc=J2"}));
  EXPECT_EQ(scalar("SELECT StoredName FROM OA_FileMove").toText(), "M-37-9.doc");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64(), 1);
}

TEST_F(AttachmentStore, AFileACrashLeftUnlistedIsReplacedOnlyByTheCommit) {
  std::ofstream(uploadDir_ / "M-37-1.pdf", std::ios::binary) << "left";
  EXPECT_EQ(save({}, {{"Attach1", "a.pdf", "", "P"}}, 37, "fail").body.find("failed after the files") != std::string::npos,
            true);
  EXPECT_THAT(files(), ElementsAreArray({"M-37-1.pdf=left"}));
  EXPECT_EQ(save({}, {{"Attach1", "a.pdf", "", "P"}}).body, "saved");
  EXPECT_THAT(rows(37), ElementsAreArray({"1:M-37-1.pdf:"}));
  EXPECT_THAT(files(), ElementsAreArray({"M-37-1.pdf=P"}));
}

// What a kill between the commit and the rename leaves: the journal row and
// the waiting file. The next start puts it in place; a row of a file gone
// already, or naming a place outside the folder, is only forgotten.
TEST_F(AttachmentStore, TheNextStartCompletesWhatTheCommitLeftWaiting) {
  stored(37, "1", 1, "old1");
  std::ofstream(uploadDir_ / ".upload-waiting", std::ios::binary) << "new1";
  std::ofstream(dir_ / "data" / "outside", std::ios::binary) << "x";
  exec("INSERT INTO OA_FileMove (TempName, StoredName) VALUES ('.upload-waiting', 'M-37-1.doc'),"
       " ('.upload-gone', 'M-37-2.doc'), ('../outside', 'M-37-3.doc')");
  EXPECT_EQ(runtime::completeFileMoves(db(), uploadDir_), 1);
  EXPECT_THAT(files(), ElementsAreArray({"M-37-1.doc=new1"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64(), 0);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "outside"));
}

TEST_F(AttachmentStore, OnlyTheOwnersRowsOfTheKindAreRemoved) {
  stored(12, "1", 1, "other meeting");
  stored(37, "2", 1, "minutes");
  stored(37, "1", 1, "own");
  const Reply r = save({{"DelAttach1", "1"}, {"DelFile1", "M-12-1.doc"}, {"AttachOAID1", "12"}, {"SerialNumber1", "1"}},
                       {});
  EXPECT_EQ(r.body, "saved");
  EXPECT_THAT(rows(37), IsEmpty());
  EXPECT_THAT(rows(37, "2"), ElementsAreArray({"1:H-37-1.doc:old"}));
  EXPECT_THAT(rows(12), ElementsAreArray({"1:M-12-1.doc:old"}));
  EXPECT_THAT(files(), ElementsAreArray({"H-37-1.doc=minutes", "M-12-1.doc=other meeting"}));
}

TEST_F(AttachmentStore, AnOwnerThatIsGoneGetsNoFiles) {
  const Reply r = save({}, {{"Attach1", "a.pdf", "", "P"}}, 99);
  EXPECT_THAT(r.body, HasSubstr("The record of the attachments is gone"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_MeetingRegAttachments").toInt64(), 0);
  EXPECT_THAT(files(), IsEmpty());
}

TEST_F(AttachmentStore, StoredRowsComeInSerialOrderWithTheirDeleteBoxes) {
  stored(37, "1", 3, "c");
  stored(37, "1", 1, "a");
  stored(37, "2", 2, "minutes");
  std::vector<std::string> seen;
  for (const auto& a : runtime::storedAttachments(db(), table_, 37)) seen.push_back(std::to_string(a.serial));
  EXPECT_THAT(seen, ElementsAreArray({"1", "3"}));
  EXPECT_TRUE(runtime::hasAttachments(db(), table_, 37));
  EXPECT_FALSE(runtime::hasAttachments(db(), table_, 12));
  EXPECT_EQ(runtime::deleteBox(2, {{"DelFile", "a\"b"}, {"SerialNumber", "3"}}, runtime::FieldIds::Named),
            "<input type=\"checkbox\" name=\"DelAttach2\" id=\"DelAttach2\" value=\"1\">删除附件2"
            "<input type=\"hidden\" name=\"DelFile2\" id=\"DelFile2\" value=\"a&quot;b\">"
            "<input type=\"hidden\" name=\"SerialNumber2\" id=\"SerialNumber2\" value=\"3\">");
}

// Saves of one record take turns on its serial numbers: none is given twice
// and every file stays.
TEST_F(AttachmentStore, ConcurrentSavesGetDistinctSerials) {
  constexpr int kSaves = 4;
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i) {
    threads.emplace_back([&, i] {
      Session session("STORE-" + std::to_string(i));
      session.set("UserName", "u1");
      session.set("islongin", "true");
      const std::string n = std::to_string(i);
      Request request(testkit::multipartRequest(
          "/store.asp", {{"Owner", "37"}, {"Ending", ""}},
          {{"Attach1", "a.doc", "", "first" + n}, {"Attach2", "b.doc", "", "second" + n}}));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, session);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_THAT(log_.errors(), IsEmpty());
  const std::vector<std::string> saved = rows(37);
  ASSERT_EQ(saved.size(), 2u * kSaves);
  for (int s = 1; s <= 2 * kSaves; ++s) EXPECT_EQ(saved[s - 1].substr(0, saved[s - 1].find(':')), std::to_string(s));
  std::vector<std::string> contents;
  for (const std::string& f : files()) contents.push_back(f.substr(f.find('=') + 1));
  std::sort(contents.begin(), contents.end());
  EXPECT_THAT(contents, ElementsAreArray({"first0", "first1", "first2", "first3", "second0", "second1", "second2",
                                          "second3"}));
}

// An upload is written and flushed before its save's transaction begins: while
// one waits on the upload folder's file server, another page's save commits;
// past the bound a new upload fails in its words for a failed write, before
// its transaction, and stores nothing; let go, the waiting one is saved.
TEST_F(AttachmentStore, AnUploadThatWaitsHoldsNoTransaction) {
  uploadsOnThisDisk();
  stored(37, "1", 1, "old1");
  std::promise<void> entered, letGo;
  std::shared_future<void> go = letGo.get_future().share();
  http::detail::holdFirstCallIn(uploadDir_.lexically_normal().string(), [&entered, go] {
    entered.set_value();
    go.wait();
  });
  std::thread held([&] {
    Session session("STORE-HELD");
    session.set("UserName", "u1");
    session.set("islongin", "true");
    Request request(testkit::multipartRequest("/store.asp", {{"Owner", "12"}, {"Ending", ""}},
                                              {{"Attach1", "a.doc", "", "HELD"}}));
    Response response;
    runtime::Dispatcher(env_, *env_.pages).run(request, response, session);
  });
  entered.get_future().wait();
  EXPECT_EQ(save({{"DelAttach1", "1"}, {"SerialNumber1", "1"}}, {}).body, "saved") << "another save, while one waits";
  EXPECT_THAT(rows(37), IsEmpty());
  http::detail::moveClock(std::chrono::seconds(6));
  EXPECT_THAT(save({}, {{"Attach1", "b.doc", "", "LATE"}}).body, HasSubstr("Write to file failed."));
  EXPECT_THAT(rows(37), IsEmpty());
  http::detail::moveClock(-std::chrono::seconds(6));
  letGo.set_value();
  held.join();
  EXPECT_THAT(rows(12), ElementsAreArray({"1:M-12-1.doc:"}));
  EXPECT_THAT(files(), ElementsAreArray({"M-12-1.doc=HELD"}));
}

// A rename after the commit whose file server does not answer within the
// bound is left, never undone: the record stands and the page answers as
// saved; its journal row puts the file in place once the rename returns, or
// at the next start; no later step of the page is made, so that the file it
// freed goes to the later removals.
TEST_F(AttachmentStore, ARenameLeftPastTheBoundAfterItsCommitStands) {
  uploadsOnAFileServer();
  fs::create_directories(uploadDir_ / "held");
  runtime::AttachmentTable held = table_;
  held.storedName = [](long long key, long long serial, std::string_view ext) {
    return "held/M-" + std::to_string(key) + "-" + std::to_string(serial) + "." + std::string(ext);
  };
  testsupport::addScriptedPage(pages_, "QuellinSystemTwo.PQheldstore", "/heldstore.asp", [&](runtime::PageContext& ctx) {
    runtime::UpLoadClass up = runtime::readSavePost(ctx, "file/");
    runtime::saveWithFiles(ctx, [&](runtime::FileChanges& files) {
      runtime::removeAttachments(ctx, held, 37, "SerialNumber", runtime::tickedValues(up, "SerialNumber"), files);
      runtime::storePostedFiles(ctx, up, held, 37, files);
    });
    ctx.response.write("saved");
  });
  stored(37, "1", 1, "old1");
  // The rename alone waits in held/: the file is written in the folder itself.
  testkit::HeldFolder folder(uploadDir_ / "held");
  const auto page = requestAside(testkit::multipartRequest(
      "/heldstore.asp", {{"DelAttach1", "1"}, {"SerialNumber1", "1"}}, {{"Attach1", "b.doc", "", "NEW"}}));
  ASSERT_TRUE(testkit::heldOrAnswered(folder, *page));
  ASSERT_TRUE(folder.held()) << page->answer().body();
  http::detail::moveClock(std::chrono::seconds(6));
  const bool answered = page->answered();
  if (!answered) folder.letGo();
  ASSERT_TRUE(answered) << "it waits in the held rename past the bound";
  EXPECT_EQ(page->answer().body(), "saved");
  EXPECT_THAT(rows(37), ElementsAreArray({"1:held/M-37-1.doc:"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64(), 1);
  EXPECT_TRUE(fs::exists(uploadDir_ / "M-37-1.doc")) << "a step after the left one removed it";
  EXPECT_THAT(http::takeLaterRemovals(), ElementsAreArray({(uploadDir_ / "M-37-1.doc").string()}));
  folder.letGo();
  ASSERT_TRUE(testkit::stepsAsideReturned());
  http::detail::moveClock(-std::chrono::seconds(6));
  EXPECT_EQ(fs::file_size(uploadDir_ / "held" / "M-37-1.doc"), 3u) << "the late rename put it in place";
  EXPECT_EQ(runtime::completeFileMoves(db(), uploadDir_), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64(), 0);
}

// A save that decides itself whether to keep what it did: declined, or
// failed with a database error the page goes on to judge, it leaves the
// rows and files as they were, like a rollback.
TEST_F(AttachmentStore, ASaveThatDeclinesOrFailsLeavesRowsAndFilesAsTheyWere) {
  testsupport::addScriptedPage(pages_, "QuellinSystemTwo.PQkeep", "/keep.asp", [this](runtime::PageContext& ctx) {
    runtime::UpLoadClass up = runtime::readSavePost(ctx, "file/");
    const std::string ending = up.Form("Ending").toText();
    try {
      const bool kept = runtime::commitWhen(ctx, [&](runtime::FileChanges& files) {
        runtime::removeAttachments(ctx, table_, 37, "SerialNumber", runtime::tickedValues(up, "SerialNumber"), files);
        runtime::storePostedFiles(ctx, up, table_, 37, files);
        if (ending == "fail") throw db::DbError(db::kProviderError, "taken");
        return ending != "decline";
      });
      ctx.response.write(kept ? "kept" : "declined");
    } catch (const db::DbError&) {
      ctx.response.write("failed");
    }
  });
  struct Case {
    std::string ending;
    std::string body;
    std::vector<std::string> rows, files;
  };
  const Case cases[] = {
      {"", "kept", {"2:M-37-2.doc:old", "3:M-37-3.pdf:"}, {"M-37-2.doc=old2", "M-37-3.pdf=NEW"}},
      {"decline", "declined", {"1:M-37-1.doc:old", "2:M-37-2.doc:old"}, {"M-37-1.doc=old1", "M-37-2.doc=old2"}},
      {"fail", "failed", {"1:M-37-1.doc:old", "2:M-37-2.doc:old"}, {"M-37-1.doc=old1", "M-37-2.doc=old2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    exec("DELETE FROM OA_MeetingRegAttachments");
    for (const auto& e : fs::directory_iterator(uploadDir_)) fs::remove(e.path());
    stored(37, "1", 1, "old1");
    stored(37, "1", 2, "old2");
    const Reply r = postMultipart("/keep.asp", {{"Ending", c.ending}, {"DelAttach1", "1"}, {"SerialNumber1", "1"}},
                                  {{"Attach1", "b.pdf", "", "NEW"}});
    EXPECT_EQ(r.body, c.body);
    EXPECT_THAT(rows(37), ElementsAreArray(c.rows));
    EXPECT_THAT(files(), ElementsAreArray(c.files));
  }
}

}  // namespace
}  // namespace lumora
