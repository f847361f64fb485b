// The knowledge base's files at /file/: an entry's attachment rows and the
// pictures its solution shows open to anyone, as the entry view does;
// which pictures a save lists (its author's uploads as its own, others
// its author may open as shown), and that a deleted entry's rows list
// nothing and its own pictures go.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "tests/helpdesk/knowledge/knowledge_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using testkit::Fields;
using testkit::PrintTo;

enum class Who { Author, Colleague, Customer, Nobody };

class EntryFiles : public testkit::KnowledgeTest {
 protected:
  void SetUp() override {
    KnowledgeTest::SetUp();
    addUser("clerk", "pw");
    addUser("wang", "pw");
    customer("c1");
    type_ = type("硬件");
    key_ = entry("KB-1", type_);
    entryFile(key_, 1, std::to_string(key_) + "-1-KB.pdf");
    runtime::appendPictures(db(), Value(key_), "KB", "*20260104070000clerk.jpg");
    std::ofstream(uploadDir_ / "20260104070000clerk.jpg") << "x";
    recordUpload("20260104070000clerk.jpg", "clerk");
    recordUpload("20260105080309clerk.jpg", "clerk");
    // A row of an entry that has gone lists nothing.
    exec("INSERT INTO QA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (999, 1, 'orphan.doc', 't')");
  }
  bool opens(Who who, const std::string& name) {
    newSession();
    switch (who) {
      case Who::Author: signIn("clerk", {"CHKQAA06"}); break;
      case Who::Colleague: signIn("wang"); break;
      case Who::Customer: session().set("CurrentCustomer", "c1"); break;
      case Who::Nobody: return runtime::mayFetchUpload(env_, nullptr, name);
    }
    return runtime::mayFetchUpload(env_, &session(), name);
  }
  // "KB name" for its own, "KBQ name" for those it shows.
  std::vector<std::string> pictures(long long entry) {
    std::vector<std::string> out;
    for (const db::Row& r : query("SELECT Source, PictureName FROM OA_PictureFile WHERE SourceID = ?"
                                  " AND Source IN ('KB', 'KBQ') ORDER BY Source, PictureName",
                                  {entry}))
      out.push_back(r[0].toText() + " " + r[1].toText());
    return out;
  }
  long long type_ = 0, key_ = 0;
};

struct FileCase {
  std::string name, storedName;
  std::string opensTo;  // initials: a(uthor) c(olleague) u (customer) n(obody)
};

class EntryFileCases : public EntryFiles, public ::testing::WithParamInterface<FileCase> {};

TEST_P(EntryFileCases, OpenToWhomTheEntryViewIs) {
  const FileCase& c = GetParam();
  std::string stored = c.storedName;
  if (stored == "{attachment}") stored = std::to_string(key_) + "-1-KB.pdf";
  const std::pair<Who, char> sessions[] = {
      {Who::Author, 'a'}, {Who::Colleague, 'c'}, {Who::Customer, 'u'}, {Who::Nobody, 'n'}};
  for (const auto& [who, initial] : sessions) {
    SCOPED_TRACE(std::string("session ") + initial);
    EXPECT_EQ(opens(who, stored), c.opensTo.find(initial) != std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Knowledge, EntryFileCases,
                         ::testing::Values(FileCase{"Attachment", "{attachment}", "acun"},
                                           FileCase{"RecordedPicture", "20260104070000clerk.jpg", "acun"},
                                           FileCase{"RowOfAGoneEntry", "orphan.doc", ""},
                                           // Before a save lists it: its uploader's alone.
                                           FileCase{"UnlistedPicture", "20260105080309clerk.jpg", "a"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EntryFiles, TheSaveListsOnlyPicturesItsAuthorMayOpen) {
  request("R1", type_, "cust", "clerk");
  const long long p = point("R1", 1, "clerk");
  const long long rec = record("R1", "wang", p);
  exec("UPDATE QA_Accept SET ODContent = '<img src=\"../file/20260101000000wang.jpg\">' WHERE QAID = ?", {rec});
  runtime::appendPictures(db(), Value(rec), "QR", "*20260101000000wang.jpg");
  for (const std::string name : {"20260105080309clerk.jpg", "20260105080309wang.jpg", "20260101000000wang.jpg"})
    std::ofstream(uploadDir_ / name) << "x";
  recordUpload("20260105080309wang.jpg", "wang");
  recordUpload("20260101000000wang.jpg", "wang");
  signIn("clerk", {"CHKQAA06", "CHKQAA07"});
  const std::string solution =
      "<p><img src=\"../file/20260105080309clerk.jpg\"><img src=\"../file/20260105080309wang.jpg\">"
      "<img src=\"../file/20260101000000wang.jpg\"><img src=\"/file/20260104070000clerk.jpg\"></p>";
  const Fields request = {{"AddOrEdit", "add"},   {"QANumber", "R1"},         {"QAID", ""},
                          {"ReqTypeID", std::to_string(type_)}, {"DocNumber", "R1"}, {"DocSubject", "s"},
                          {"ContentPicture", "*20260105080309wang.jpg"},      {"ODContent", solution}};
  postMultipart("/HelpDesk/QA_DocumentInforDo.asp", request, {});
  const long long saved = scalar("SELECT QAID FROM QA_Knowledge WHERE QANumber = 'R1'").toInt64();
  // Its own upload; the record's picture, which the request's author may
  // open, and another entry's, as shown; not another's upload no record
  // lists, which the author cannot open.
  EXPECT_THAT(pictures(saved),
              ElementsAre("KB 20260105080309clerk.jpg", "KBQ 20260101000000wang.jpg", "KBQ 20260104070000clerk.jpg"));
  EXPECT_FALSE(opens(Who::Nobody, "20260105080309wang.jpg"));
  EXPECT_TRUE(opens(Who::Nobody, "20260101000000wang.jpg"));

  // An edit keeps its own, takes the editor's upload as its own, and shows
  // what the solution still shows.
  signIn("wang", {"CHKQAA06"});
  const Fields edit = {{"AddOrEdit", "edit"}, {"QAID", std::to_string(saved)}, {"ReqTypeID", std::to_string(type_)},
                       {"DocNumber", "R1"},   {"DocSubject", "s"},
                       {"ODContent", "<img src=\"../file/20260101000000wang.jpg\">"
                                     "<img src=\"../file/20260105080309wang.jpg\">"}};
  postMultipart("/HelpDesk/QA_DocumentInforDo.asp", edit, {});
  EXPECT_THAT(pictures(saved),
              ElementsAre("KB 20260105080309clerk.jpg", "KB 20260105080309wang.jpg", "KBQ 20260101000000wang.jpg"));
}

TEST_F(EntryFiles, ADeletedEntrysFilesListNothingAndItsOwnPicturesGo) {
  signIn("clerk", {"CHKQAA06"});
  get("/HelpDesk/MulKBDel.asp", {{"dellist", std::to_string(key_)}});
  EXPECT_FALSE(opens(Who::Nobody, "20260104070000clerk.jpg"));
  EXPECT_FALSE(opens(Who::Colleague, "20260104070000clerk.jpg"));
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "20260104070000clerk.jpg"));
}

}  // namespace
}  // namespace lumora
