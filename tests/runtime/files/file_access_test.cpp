// The /file/ guard over the file rules of every module: which session may
// fetch which stored file; a change of a record is seen by the next fetch.
#include "runtime/files/file_access.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "runtime/files/listed_uploads.h"
#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

// The sessions a stored file meets.
enum class Who { Zhang, Li, Wang, Departed, Customer, Nobody };

struct FileCase {
  std::string name;
  std::string storedName;
  std::string opensTo;  // initials of the sessions that fetch it: z l w d c n
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class FileAccess : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // As a server's first page leaves it: the guard then takes its quick
    // path on the embedded engine, which keeps answers between writes.
    env_.application.set(runtime::kConnectStringKey, connectString_);
    addUser("zhang", "pw", "1");
    addUser("li", "pw", "1");
    addUser("wang", "pw", "1");
    addUser("zhao", "pw", "3");  // departed: still on the mail's list
    // An internal mail from zhang to li and zhao, and a mail li fetched.
    addMail(1, "zhang", "*li-0-0-0*zhao-0-0-0*", "1");
    exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (1, 1, '1-1.doc', 'a')");
    addMail(2, "outside@lumora.test", "*li-0-0-0*", "2");
    exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (2, 1, 'a.pdf', 'a.pdf')");
    // An official document by zhang that li handles.
    exec("INSERT INTO OD_Manage (ODID, ODNumber, ODSubject, Author) VALUES (5, 'GW-1', 's', 'zhang')");
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, OrderNumber) VALUES ('GW-1', 1, 'li', 1)");
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, Module)"
         " VALUES (5, 'S', 1, '5-S-1.doc', 'OD')");
    // A help-desk row with a stored name of the same shape is not the documents'.
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, Module)"
         " VALUES (5, 'S', 2, '5-S-2.doc', 'QA')");
    // A library document in folder 3, a plan 9 with a report by zhang, a log item of zhang's.
    exec("INSERT INTO OA_Document (OAID, CatNumber, DocSubject, UserName) VALUES (7, 3, 'd', 'zhang')");
    exec("INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (7, 1, 'D7-1.pdf', 'd')");
    exec("INSERT INTO OA_ProAttachments (ProID, type, SerialNumber, FileName, FileTitle) VALUES (9, '1', 1, 'p9.doc', 'p')");
    exec("INSERT INTO OA_WorkPlan_Report (ZQID, CatNumber, ProSubject, UserName) VALUES (11, 9, 'r', 'zhang')");
    exec("INSERT INTO OA_ProAttachments (ProID, type, SerialNumber, FileName, FileTitle) VALUES (11, '2', 1, 'r11.doc', 'r')");
    exec("INSERT INTO OA_WorkLog (UserName, LogDate, Content, FileName, FileTitle)"
         " VALUES ('zhang', '20260105', 'c', 'log.doc', 'l')");
    // A record that still names a file since renamed on disk.
    exec("INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (7, 2, 'old.doc', 'o')");
    // Pictures the editor's receivers stored that no record lists yet.
    recordUpload("20260105093000wang.jpg", "wang");
    recordUpload("20260105093000li.png", "li");
    recordUpload("20260105093000zhao.png", "zhao");
    recordUpload("20260105093000c-kehu_1_2.PNG", "c1", Uploader::Customer);
  }

  void addMail(long long id, const std::string& from, const std::string& to, const std::string& source) {
    exec("INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus, EmailSource)"
         " VALUES (?, 's', 'c', ?, ?, '1', ?)",
         {id, from, to, source});
  }

  // Signs the session in as `who` (li reads folder 3 and plan 9 and all
  // staff's logs) and asks the guard.
  bool opens(Who who, const std::string& storedName) {
    newSession();
    switch (who) {
      case Who::Zhang: signIn("zhang"); break;
      case Who::Li: signIn("li", {"CHKDOS3", "CHKPMS9", "CHKPMM05"}); break;
      case Who::Wang: signIn("wang"); break;
      case Who::Departed: signIn("zhao"); break;
      case Who::Customer: session().set("CurrentCustomer", "c1"); break;
      case Who::Nobody: return runtime::mayFetchUpload(env_, nullptr, storedName);
    }
    return runtime::mayFetchUpload(env_, &session(), storedName);
  }
};

// Every session a case names, by its initial.
constexpr std::pair<Who, char> kSessions[] = {{Who::Zhang, 'z'},    {Who::Li, 'l'},       {Who::Wang, 'w'},
                                              {Who::Departed, 'd'}, {Who::Customer, 'c'}, {Who::Nobody, 'n'}};

class FileAccessCases : public FileAccess, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileAccessCases, OpensToWhomTheRecordsListingItAllow) {
  const FileCase& c = GetParam();
  for (const auto& [who, initial] : kSessions) {
    SCOPED_TRACE(std::string("session ") + initial);
    EXPECT_EQ(opens(who, c.storedName), c.opensTo.find(initial) != std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, FileAccessCases,
    ::testing::Values(FileCase{"MailAttachmentToSenderAndActiveRecipient", "1-1.doc", "zl"},
                      FileCase{"FetchedMailToItsReader", "li/2/a.pdf", "l"},
                      FileCase{"OwnFolderToItsOwner", "wang/2/work.txt", "w"},
                      FileCase{"FolderOfAnAccountThatIsGone", "nobody/x.txt", ""},
                      FileCase{"OfficialDocumentToAuthorAndHandler", "5-S-1.doc", "zl"},
                      FileCase{"HelpDeskRowIsNoDocument", "5-S-2.doc", ""},
                      FileCase{"LibraryDocumentToFolderReaders", "D7-1.pdf", "l"},
                      FileCase{"PlanFileToPlanViewers", "p9.doc", "l"},
                      FileCase{"ReportFileToAuthorAndPlanViewers", "r11.doc", "zl"},
                      FileCase{"LogFileToWriterAndOverviewReaders", "log.doc", "zl"},
                      FileCase{"OldNameStillInARowStaysTheRecords", "old.doc", "l"},
                      // A file no record lists: only a picture the editor
                      // stored, to the account recorded to have stored it;
                      // any other name, such as an attachment's a cut-short
                      // save left, or one of the editor's form nobody is
                      // recorded to have stored, to nobody.
                      FileCase{"EditorPictureToItsUploader", "20260105093000wang.jpg", "w"},
                      FileCase{"EditorPictureOfACustomerToHim", "20260105093000c-kehu_1_2.PNG", "c"},
                      FileCase{"EditorPictureOfADepartedAccount", "20260105093000zhao.png", ""},
                      FileCase{"EditorFormNobodyStored", "20260105093000zhang.jpg", ""},
                      FileCase{"OrphanOfAMeetingAttachment", "M-1795-1.txt", ""},
                      FileCase{"OrphanOfAHelpDeskAttachment", "1795-S-1.doc", ""},
                      FileCase{"OrphanOfAnotherName", "new.doc", ""},
                      FileCase{"EditorFormBelowAFolder", "nobody/20260105093000nobody.jpg", ""},
                      FileCase{"EditorFormWithoutAPictureExtension", "20260105093000wang.doc", ""},
                      FileCase{"EditorFormWithoutAnAccount", "20260105093000.jpg", ""},
                      FileCase{"ThirteenDigitsOfTime", "2026010509300wang.jpg", ""},
                      FileCase{"AccountOfOtherCharacters", "20260105093000wa.ng.jpg", ""},
                      FileCase{"TemporaryOfASaveUnderWay", ".upload-abcdefghijklmnopqrstuvwx", ""}),
    [](const auto& info) { return info.param.name; });

// A file found in another letter case than its record spells it (renamed
// on disk by another program, or a capitals copy in place of the stored
// one) opens to that record's readers; of two records whose names differ
// in letter case alone, each file opens to its own record's readers only,
// and once one record has gone its spelling opens to the other's.
TEST_F(FileAccess, AFileIsJudgedByTheRecordThatSpellsItsName) {
  // The mail 1 (zhang to li) and library document 7 (li alone) name files
  // that differ in letter case alone.
  exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (1, 2, 'Twin.doc', 't')");
  exec("INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (7, 3, 'TWIN.DOC', 't')");
  struct Case {
    const char* name;
    const char* found;  // the spelling the folder holds
    std::string opensTo;
  };
  const Case cases[] = {
      {"mail attachment renamed in capitals", "1-1.DOC", "zl"},
      {"editor picture renamed in capitals", "20260105093000WANG.JPG", "w"},
      {"a customer's picture found in small letters", "20260105093000c-kehu_1_2.png", "c"},
      {"library document in another spelling", "d7-1.PDF", "l"},
      {"the mail's spelling of the twins", "Twin.doc", "zl"},
      {"the document's spelling of the twins", "TWIN.DOC", "l"},
      {"a third spelling of the twins", "twin.doc", "zl"},
  };
  const auto walk = [&](const Case& k) {
    for (const auto& [who, initial] : kSessions) {
      SCOPED_TRACE(std::string(k.name) + ", session " + initial);
      EXPECT_EQ(opens(who, k.found), k.opensTo.find(initial) != std::string::npos);
    }
  };
  for (const Case& k : cases) walk(k);
  // The document's record gone, its spelling is no record's own: the mail's
  // readers open the file left in any spelling.
  exec("DELETE FROM OA_DocAttachments WHERE FileName = 'TWIN.DOC'");
  walk({"the twin left by the document", "TWIN.DOC", "zl"});
}

TEST_F(FileAccess, DecidedAfreshWhenTheRecordChanges) {
  EXPECT_TRUE(opens(Who::Li, "1-1.doc"));
  exec("UPDATE ZQ_Email SET EmailTo = '*zhao-0-0-0*' WHERE ZQID = 1");
  EXPECT_FALSE(opens(Who::Li, "1-1.doc"));
  exec("DELETE FROM ZQ_EmailAttachments WHERE EmailID = 1");
  exec("DELETE FROM ZQ_Email WHERE ZQID = 1");
  // No record lists it any more: an attachment's name opens to nobody.
  EXPECT_FALSE(opens(Who::Li, "1-1.doc"));
  EXPECT_FALSE(opens(Who::Zhang, "1-1.doc"));
}

TEST_F(FileAccess, AnAnswerGoesWithTheSignInKeysOfTheSession) {
  EXPECT_TRUE(opens(Who::Li, "1-1.doc"));
  // The same session signed in as another account, then signed out.
  session().set("UserName", "wang");
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), "1-1.doc"));
  session().set("islongin", "");
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), "20260105093000li.png"));
  // The account's standing is the database's: departing closes at once.
  EXPECT_TRUE(opens(Who::Li, "20260105093000li.png"));
  exec("UPDATE ZQ_UserInfor SET AccountState = '3' WHERE UserName = 'li'");
  EXPECT_FALSE(opens(Who::Li, "20260105093000li.png"));
}

TEST_F(FileAccess, ARuleThatOpensWinsOverOneThatCloses) {
  // The same stored name in a mail li cannot read and a document she can.
  exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (2, 2, 'D7-1.pdf', 'x')");
  exec("UPDATE ZQ_Email SET EmailTo = '*zhao-0-0-0*' WHERE ZQID = 2");
  EXPECT_TRUE(opens(Who::Li, "D7-1.pdf"));
  EXPECT_FALSE(opens(Who::Wang, "D7-1.pdf"));
}

// What the backup must find in the upload folder: every name a listing's
// rows hold and every picture row, once each; an upload no record lists yet
// and an empty name are none.
TEST_F(FileAccess, TheNamesTheRecordsListAreEveryListingsAndPicturesOnce) {
  exec("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (1, 'M', '20260105093000wang.jpg', '0')");
  exec("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (2, 'M', '20260105093000wang.jpg', '1')");
  exec("INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (7, 3, '', 'none')");
  const std::vector<std::string> names = runtime::listedUploadNames(db(), testkit::allPages());
  EXPECT_THAT(names, ::testing::IsSupersetOf({"1-1.doc", "a.pdf", "D7-1.pdf", "old.doc", "p9.doc", "r11.doc", "log.doc",
                                              "20260105093000wang.jpg"}));
  EXPECT_EQ(std::count(names.begin(), names.end(), "20260105093000wang.jpg"), 1);
  EXPECT_THAT(names, ::testing::Not(::testing::Contains("20260105093000li.png")));
  EXPECT_THAT(names, ::testing::Not(::testing::Contains("")));
}

// The records a backup names with a file it lacks: a picture by the record
// that shows it (a Source no listing claims by its picture row), an
// attachment by its row's table and name column with what its rule reads,
// every record that lists it; a value cannot bring a terminal's escape.
TEST_F(FileAccess, TheRecordsThatListANameAreNamedAsTheAdministratorFindsThem) {
  exec("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (4, 'M', '20260105093000wang.jpg', '1')");
  exec("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (8, 'ZZ', '20260105093000wang.jpg', '1')");
  exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (2, 2, '1-1.doc', 'b')");
  exec("UPDATE ZQ_Email SET EmailFrom = 'x\x1b[2Jy' WHERE ZQID = 2");
  const auto records = runtime::recordsListing(db(), testkit::allPages(),
                                               {"20260105093000wang.jpg", "1-1.doc", "5-S-1.doc", "nowhere.doc"});
  using ::testing::UnorderedElementsAre;
  EXPECT_THAT(records.at("20260105093000wang.jpg"),
              UnorderedElementsAre("OA_MeetingReg OAID=4，OA_PictureFile Source=M",
                                   "OA_PictureFile Source=ZZ SourceID=8"));
  EXPECT_THAT(records.at("1-1.doc"),
              UnorderedElementsAre("ZQ_EmailAttachments FileName=1-1.doc，EmailFrom=zhang，EmailTo=*li-0-0-0*zhao-0-0-0*，EmailStatus=1",
                                   "ZQ_EmailAttachments FileName=1-1.doc，EmailFrom=x[2Jy，EmailTo=*li-0-0-0*，EmailStatus=1"));
  ASSERT_EQ(records.at("5-S-1.doc").size(), 1u);
  EXPECT_THAT(records.at("5-S-1.doc")[0], ::testing::StartsWith("OA_XingWenAttach FileName=5-S-1.doc"));
  EXPECT_EQ(records.count("nowhere.doc"), 0u);
}

}  // namespace
}  // namespace lumora
