// A record opens to its readers only the pictures its page shows. One
// table: each kind of record, saved through its own page, × an upload left
// in the editor's list that the body does not show, a picture an edit
// takes out (with a reader added, where the form chooses readers), and a
// link to a picture; each upload asked for by its uploader, a reader and an
// outsider, and gone from the folder once the record is deleted. Then the
// forum, whose thread breaks "<img src", and the upgrade of a stored record
// whose page does not show its own picture.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/db/schema.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "runtime/setup/install.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/runtime/files/picture_steps.h"

namespace lumora {
namespace {

using testkit::Fields;
using testkit::PrintTo;
using testkit::Rights;

// The length is given because the bytes contain zeros: built from the literal alone, the string
// would end after seven bytes.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";

// sunhao writes; zhaolei reads what he writes; xuli is added as a reader
// by an edit, where the form chooses readers; lina reads none of it.
class ShownPictures : public testkit::PictureSteps {
 public:
  // The accounts must exist before a test logs in as one of them. The request type and the
  // customer kehu2 are there for the request and knowledge forms, which look up the newest type or
  // name the customer.
  void SetUp() override {
    PictureSteps::SetUp();
    for (const char* account : {"sunhao", "zhaolei", "xuli", "lina"}) addUser(account, "pw");
    exec("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES ('硬件', 0, 1)");
    exec("INSERT INTO ZQ_Customer (UserName, TureName, AccountState) VALUES ('kehu2', '客户', '1')");
  }
};

// One kind: its save page for a new record and for an edit, who reads it,
// and its delete.
struct Kind {
  // Goes into the test's name and is compared in the test to pick out the two kinds without a
  // second reader.
  std::string name;
  // Decides whether lina, who otherwise reads nothing, may open the shown picture.
  bool publicReaders = false;  // its pages show it to everyone
  // The rights sunhao holds while he uploads and saves, and again whenever the test asks as him.
  Rights authorRights;
  // Rows the save page builds on, such as a folder or a plan; null where the kind needs none.
  std::function<void(ShownPictures&)> setUp;
  // A new record, as sunhao; `edited` when an edit is to follow (a mail is
  // then saved as a draft). Returns the record's key.
  std::function<long long(ShownPictures&, const std::string& body, const std::string& posted, bool edited)> add;
  // An edit of the record, as sunhao; `addReader` adds xuli where the
  // form names the readers. None for a kind without an edit page.
  std::function<void(ShownPictures&, long long key, const std::string& body, const std::string& posted,
                     bool addReader)>
      edit;
  // Logs the account in with whatever makes it a reader of this record. The key is passed because
  // a plan's reading right has the key in its name.
  std::function<void(ShownPictures&, long long key, const std::string& account)> asReader;
  // Has to log in by itself, since the checks before it leave another account's session behind.
  std::function<void(ShownPictures&, long long key)> remove;
  // True where the form names its readers, which adds the step with a new reader; kinds that leave
  // it out get false.
  bool choosesReaders = false;
};

// The ways an upload can be in the record's list without being shown by its body. In the two
// Dropped steps the first save did show it.
enum class Step { ListedNotShown, DroppedByEdit, DroppedAndReaderAdded, Linked };

// One row of the table. It holds its own copy of the kind, so it depends on nothing outside
// itself.
struct ShownCase {
  std::string name;
  Kind kind;
  Step step;
};

class ShownCases : public ShownPictures, public ::testing::WithParamInterface<ShownCase> {
 protected:
  // Asks as the given person whether the picture may be fetched. It changes the session as it
  // goes, so whatever follows must not count on the earlier login; "nobody" asks without any
  // session, and a name other than the three tested here is logged in by the kind as a reader.
  bool opens(const Kind& k, long long key, const std::string& who, const std::string& picture) {
    if (who == "sunhao") {
      asStaff("sunhao", k.authorRights);
    } else if (who == "lina") {
      asStaff("lina");
    } else if (who == "nobody") {
      return runtime::mayFetchUpload(env_, nullptr, picture);
    } else {
      k.asReader(*this, key, who);
    }
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
};

TEST_P(ShownCases, APictureOpensToTheReadersOnlyWhileThePageShowsIt) {
  const ShownCase& c = GetParam();
  const Kind& k = c.kind;
  // Must come before the save, which refers to these rows.
  if (k.setUp) k.setUp(*this);
  // Both uploads are made under this login, which makes sunhao their uploader in the checks below.
  asStaff("sunhao", k.authorRights);
  const std::string hidden = upload();
  const std::string kept = upload();
  ASSERT_FALSE(hidden.empty());
  // With equal names the checks on the hidden and the shown picture would contradict each other.
  ASSERT_NE(hidden, kept);
  // The form of the editor's list: a '*' before each name, so two names a and b give "*a*b".
  const std::string both = "*" + hidden + "*" + kept;
  long long key = 0;
  std::string reader = "zhaolei";
  switch (c.step) {
    case Step::ListedNotShown:
      key = k.add(*this, "<p>图</p>" + shows(kept), both, false);
      break;
    case Step::DroppedByEdit:
    case Step::DroppedAndReaderAdded:
      // Both pictures are shown at first, so the hidden one was once open to the readers and the
      // edit has to close it again.
      key = k.add(*this, shows(hidden) + shows(kept), both, true);
      // The editor's list only grows: the edit posts both names again.
      k.edit(*this, key, "<p>改</p>" + shows(kept), both, c.step == Step::DroppedAndReaderAdded);
      // xuli joins in the same edit that takes the picture out, so she never had a version showing
      // it. Asking as her checks that a new reader does not gain it from the list.
      if (c.step == Step::DroppedAndReaderAdded) reader = "xuli";
      break;
    case Step::Linked:
      // The name stands in the body twice, as a link's target and as plain text. Neither shows the
      // picture, so finding the name in the body is not enough to open it.
      key = k.add(*this, "<p><a href=\"file/" + hidden + "\">图</a> file/" + hidden + "</p>" + shows(kept), both, false);
      break;
  }
  // Without a saved record the refusals below would hold for the wrong reason.
  ASSERT_GT(key, 0);
  EXPECT_TRUE(opens(k, key, "sunhao", hidden)) << "its uploader keeps it";
  EXPECT_FALSE(opens(k, key, reader, hidden)) << "the record's reader";
  EXPECT_FALSE(opens(k, key, "lina", hidden)) << "an outsider";
  EXPECT_FALSE(opens(k, key, "nobody", hidden)) << "no one";
  // What the page shows opens to its readers.
  EXPECT_TRUE(opens(k, key, "sunhao", kept));
  // A mail template and a signature are their author's own, so zhaolei is no reader of them and is
  // refused even the shown picture.
  EXPECT_EQ(opens(k, key, reader, kept), k.name != "MailTemplate" && k.name != "Signature") << "the shown one";
  EXPECT_EQ(opens(k, key, "lina", kept), k.publicReaders);
  // Both went with the record, and go with it.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE SourceID = ? AND PictureName IN (?, ?)",
                   {key, hidden, kept})
                .toInt64(),
            2);
  // The hidden upload must go as well: it is in the record's list, though no reader ever saw it
  // there.
  k.remove(*this, key);
  EXPECT_FALSE(stored(hidden)) << "the upload it did not show stayed";
  EXPECT_FALSE(stored(kept));
}

// ---- The kinds ---------------------------------------------------------------

void asZhaoleiOr(ShownPictures& t, long long, const std::string& account) { t.asStaff(account); }

// The status decides what the save does: "0" keeps a draft, "1" sends the mail. Several recipients
// are joined with ';'.
Fields mailFields(const std::string& to, const std::string& status, const std::string& body, const std::string& posted) {
  return {{"EmailTo", to},     {"EmailSubject", "图"},  {"EmailContent", body},
          {"ImpDegree", "C"},   {"EmailStatus", status}, {"ContentPicture", posted}};
}
const Kind kMail{
    "Mail", false, {}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool edited) {
      // When an edit is to follow, the mail stays a draft; otherwise it goes to zhaolei at once.
      t.postMultipart("/MessageInforDo.asp", mailFields("zhaolei", edited ? "0" : "1", body, posted), {});
      // The newest row is the one just saved, since a test saves a single record of its kind.
      return t.last("SELECT MAX(ZQID) FROM ZQ_Email");
    },
    // The draft is sent.
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool addReader) {
      // EZQID names the draft to go on with; a new mail is posted without that field. There is no
      // login here, because the one from the first save still holds.
      Fields f = mailFields(addReader ? "zhaolei;xuli" : "zhaolei", "1", body, posted);
      f.emplace_back("EZQID", std::to_string(key));
      t.postMultipart("/MessageInforDo.asp", f, {});
    },
    asZhaoleiOr,
    [](ShownPictures& t, long long key) {
      // A mail is gone only when everyone holding it has deleted it, so both recipients empty
      // their inbox and the sender his sent box. The round for xuli is made even where she was not
      // addressed.
      for (const auto& [account, box] : {std::pair{"zhaolei", "inbox"}, {"xuli", "inbox"}, {"sunhao", "sent"}}) {
        t.asStaff(account);
        t.get("/MulMessageDel.asp", {{"dellist", std::to_string(key)}, {"box", box}});
      }
    },
    true};

// An empty key stands for a new notice. The readers go into CanYuRen, and the picture list travels
// beside the body in ContentPicture.
Fields noticeFields(const std::string& key, const std::string& readers, const std::string& body,
                    const std::string& posted) {
  return {{"EOAID", key},        {"CanYuRen", readers}, {"ImpDegree", "A"},  {"Title", "例会"},
          {"SYear", "2026"},     {"SMonth", "1"},       {"SDay", "10"},      {"SHour", "9"},
          {"SMinute", "0"},      {"EYear", "2026"},     {"EMonth", "1"},     {"EDay", "10"},
          {"EHour", "10"},       {"EMinute", "30"},     {"ContentPicture", posted},
          {"MeetingDis", body},  {"ZhuChiRen", "主持"},  {"ShuJiYuan", ""},   {"InOrOut", "1"},
          {"saddress1", ""},     {"saddress2", "外面"}};
}
const Kind kMeeting{
    "MeetingNotice", false, {}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/meetingroom/MeetingInforDo.asp", noticeFields("", "zhaolei", body, posted), {});
      return t.last("SELECT MAX(OAID) FROM OA_MeetingReg");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool addReader) {
      // The same form with the key filled in, sent under the login that made the notice. The list
      // of readers is posted whole, so zhaolei is named again beside xuli.
      t.postMultipart("/meetingroom/MeetingInforDo.asp",
                      noticeFields(std::to_string(key), addReader ? "zhaolei;xuli" : "zhaolei", body, posted), {});
    },
    asZhaoleiOr,
    [](ShownPictures& t, long long key) {
      // The delete is made with CHKHYS05, which sunhao does not hold when he writes the notice.
      t.asStaff("sunhao", {"CHKHYS05"});
      t.get("/meetingroom/MulMeetingDel.asp", {{"dellist", std::to_string(key)}});
    },
    true};

// Used for both saves: an empty ZQID adds a plan, a filled one edits it. UserList stays empty, so
// the reader comes in by a right and not by being named.
Fields planFields(const std::string& key, const std::string& body, const std::string& posted) {
  return {{"TypeID", "1"},      {"ZQID", key},         {"ParentID", "0"},      {"Name", "计划"},
          {"Content", body},    {"SDate", "2026-1-1"}, {"EDate", "2026-1-31"}, {"Fdate", "2026-1-1"},
          {"NumberTime", "1"},  {"UserList", ""},      {"ContentPicture", posted}};
}
const Kind kPlan{
    "WorkPlan", false, {"CHKPMM07"}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      // The save and delete pages are called with this mark in the session, so it is set again
      // after each new login in this kind.
      t.session().set("WorkPlanAuthor", "yes");
      t.postMultipart("/workplan/CatlogDo.asp", planFields("", body, posted), {});
      return t.last("SELECT MAX(ZQID) FROM OA_Work_Plan");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao", {"CHKPMM07"});
      t.session().set("WorkPlanAuthor", "yes");
      t.postMultipart("/workplan/CatlogDo.asp", planFields(std::to_string(key), body, posted), {});
    },
    [](ShownPictures& t, long long key, const std::string& account) {
      // For a plan with key 7 this is the right CHKPMS7, so it can be built only after the plan is
      // saved.
      t.asStaff(account, {"CHKPMS" + std::to_string(key)});
    },
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao", {"CHKPMM07"});
      t.session().set("WorkPlanAuthor", "yes");
      t.get("/workplan/CatlogDel.asp", {{"ZQID", std::to_string(key)}});
    }};

// A report has no edit here, so the table leaves out its Dropped steps. Its reader and its author
// hold the same right, to plan 5, which the report is filed under.
const Kind kReport{
    "Report", false, {"CHKPMS5"},
    [](ShownPictures& t) {
      // The plan must be there first, with the key that CatNumber and CHKPMS5 name. Its sponsor is
      // none of the test's accounts, so nobody gets in that way.
      t.exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, Sponsor, IsCheck) VALUES (5, 0, '五', 'boss', '0')");
    },
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/workplan/OA_ProjectInforDo.asp",
                      {{"AddOrEdit", "add"}, {"ZQID", ""}, {"CatNumber", "5"}, {"ProNumber", "3"},
                       {"ProSubject", "报告"}, {"ProContent", body}, {"ProDate", "2026-1-3"}, {"NumberTime", "1"},
                       {"ContentPicture", posted}},
                      {});
      return t.last("SELECT MAX(ZQID) FROM OA_WorkPlan_Report");
    },
    nullptr,
    [](ShownPictures& t, long long, const std::string& account) { t.asStaff(account, {"CHKPMS5"}); },
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao", {"CHKPMS5"});
      t.get("/workplan/OA_ProjectDel.asp", {{"ZQID", std::to_string(key)}});
    }};

// The one key decides both fields: empty gives "add" with no ODID, anything else "edit" with that
// key. The number GW-1 is the same in both, which lets the other steps find the document by it.
Fields documentFields(const std::string& key, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"ODID", key}, {"ODNumber", "GW-1"}, {"ImpDegree", "B"},
          {"ODSubject", "公文"}, {"ODContent", body}, {"ContentPicture", posted}};
}
const Kind kDocument{
    "OfficialDocument", false, {"CHKODC01"}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/OD_ManageDo.asp", documentFields("", body, posted), {});
      // zhaolei handles it.
      t.exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
             " VALUES ('GW-1', 1, 'zhaolei', '0', '0', 1)");
      // Looked up by its number, which no other document in the test bears.
      return t.last("SELECT ODID FROM OD_Manage WHERE ODNumber = 'GW-1'");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao", {"CHKODC01"});
      t.postMultipart("/OD_ManageDo.asp", documentFields(std::to_string(key), body, posted), {});
    },
    asZhaoleiOr,
    [](ShownPictures& t, long long) {
      t.asStaff("sunhao", {"CHKODC01"});
      // The delete page takes the document's number, not its key, so the key is left unused.
      t.get("/OD_ManageDel.asp", {{"ODNumber", "GW-1"}});
    }};

// CatNumber 3 is the folder the kind's set-up adds, and the 3 that ends the rights CHKDOP3 and
// CHKDOS3. The three have to agree.
Fields libraryFields(const std::string& key, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"ZQID", key}, {"CatNumberDis", "x"}, {"CatNumber", "3"},
          {"DocNumber", "N"}, {"DocSubject", "文档"}, {"DocContent", body}, {"ContentPicture", posted}};
}
// The author holds both of the folder's rights, the reader just CHKDOS3, which is enough to see
// the document and its picture.
const Kind kLibrary{
    "LibraryDocument", false, {"CHKDOP3", "CHKDOS3"},
    [](ShownPictures& t) {
      // The key is set by hand, since the rights and the form name folder 3 outright.
      t.exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES (3, '资料', 0, 1)");
    },
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/OA_DocumentInforDo.asp", libraryFields("", body, posted), {});
      return t.last("SELECT MAX(OAID) FROM OA_Document");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao", {"CHKDOP3", "CHKDOS3"});
      t.postMultipart("/OA_DocumentInforDo.asp", libraryFields(std::to_string(key), body, posted), {});
    },
    [](ShownPictures& t, long long, const std::string& account) { t.asStaff(account, {"CHKDOS3"}); },
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao", {"CHKDOP3", "CHKDOS3"});
      t.get("/OA_DocumentDel.asp", {{"OAID", std::to_string(key)}});
    }};

// The body goes in a field named "content" in lower case, unlike most of the other forms here.
Fields templateFields(const std::string& key, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"OAID", key}, {"Title", "通知"}, {"content", body},
          {"ContentPicture", posted}};
}
// Writer and reader hold different rights: sunhao works under CHKODC05, while zhaolei reaches the
// template with CHKODC01.
const Kind kDocumentTemplate{
    "DocumentTemplate", false, {"CHKODC05"}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/OD_GongWenModelDo.asp", templateFields("", body, posted), {});
      return t.last("SELECT MAX(OAID) FROM OD_GongWenModel");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao", {"CHKODC05"});
      t.postMultipart("/OD_GongWenModelDo.asp", templateFields(std::to_string(key), body, posted), {});
    },
    [](ShownPictures& t, long long, const std::string& account) { t.asStaff(account, {"CHKODC01"}); },
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao", {"CHKODC05"});
      t.get("/OD_GongWenModelDel.asp", {{"dellist", std::to_string(key)}});
    }};

Fields mailTemplateFields(const std::string& key, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"ZQID", key}, {"Title", "周报"}, {"Subject", "周报"},
          {"EmailContent", body}, {"ContentPicture", posted}};
}
// Its reader logs in without rights and is expected to be refused both pictures; the kind is here
// for the uploader's access and for the clean-up on delete. The form is sent as a plain post, not
// as multipart.
const Kind kMailTemplate{
    "MailTemplate", false, {}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.post("/EmailModelInforDo.asp", mailTemplateFields("", body, posted));
      return t.last("SELECT MAX(ZQID) FROM ZQ_EmailModel");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao");
      t.post("/EmailModelInforDo.asp", mailTemplateFields(std::to_string(key), body, posted));
    },
    asZhaoleiOr,
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao");
      t.get("/EmailModelDel.asp", {{"ZQID", std::to_string(key)}});
    }};

Fields signatureFields(const std::string& key, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"OAID", key}, {"QMTitle", "签名"}, {"Content", body},
          {"ContentPicture", posted}};
}
// Like the mail template, a signature has no reader but its author. Its delete takes a list of
// keys, here a list of one.
const Kind kSignature{
    "Signature", false, {}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/OutEmail/OA_EmailSignDo.asp", signatureFields("", body, posted), {});
      return t.last("SELECT MAX(OAID) FROM OA_EmailQianMing");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao");
      t.postMultipart("/OutEmail/OA_EmailSignDo.asp", signatureFields(std::to_string(key), body, posted), {});
    },
    asZhaoleiOr,
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao");
      t.get("/OutEmail/OA_EmailSignDel.asp", {{"dellist", std::to_string(key)}});
    }};

// Takes the fixture as well, to read the key of the request type added in SetUp. No record key is
// posted: an edit is told by AddOrEdit and finds its request through QANumber.
Fields requestFields(ShownPictures& t, bool edit, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", edit ? "edit" : "add"}, {"UserName", "kehu2"}, {"QANumber", "R-1"},
          {"ReqTypeID", std::to_string(t.last("SELECT MAX(ReqTypeID) FROM ZQ_ReqType"))},
          {"ImpDegree", "A"}, {"ODSubject", "请求"}, {"ContentPicture", posted}, {"ODContent", body}};
}
const Kind kRequest{
    "StaffRequest", false, {}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/HelpDesk/QA_ManageDo.asp", requestFields(t, false, body, posted), {});
      // Read back by the number the form posted, which the delete uses too.
      return t.last("SELECT QAID FROM QA_Manage WHERE QANumber = 'R-1'");
    },
    [](ShownPictures& t, long long, const std::string& body, const std::string& posted, bool) {
      // The request belongs to the customer kehu2, but it is sunhao who changes it.
      t.asStaff("sunhao");
      t.postMultipart("/HelpDesk/QA_ManageDo.asp", requestFields(t, true, body, posted), {});
    },
    [](ShownPictures& t, long long, const std::string& account) { t.asStaff(account, {"CHKQAA05"}); },
    [](ShownPictures& t, long long) {
      t.asStaff("sunhao");
      t.get("/HelpDesk/QA_ManageDel.asp", {{"QANumber", "R-1"}});
    }};

// A key of 0 stands for a new entry, since row keys here start above it; the form then gets an
// empty QAID.
Fields knowledgeFields(ShownPictures& t, long long key, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", key ? "edit" : "add"}, {"QANumber", ""}, {"QAID", key ? std::to_string(key) : ""},
          {"ReqTypeID", std::to_string(t.last("SELECT MAX(ReqTypeID) FROM ZQ_ReqType"))},
          {"DocNumber", "KB-1"}, {"DocSubject", "s"}, {"ODContent", body}, {"ContentPicture", posted}};
}
// Shown to everyone, so lina is expected to open the kept picture while the hidden one stays
// closed to her as well.
const Kind kKnowledge{
    "KnowledgeEntry", true, {"CHKQAA06"}, nullptr,
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      t.postMultipart("/HelpDesk/QA_DocumentInforDo.asp", knowledgeFields(t, 0, body, posted), {});
      // The form's DocNumber is stored in the column QANumber, which is why KB-1 is looked for
      // there.
      return t.last("SELECT QAID FROM QA_Knowledge WHERE QANumber = 'KB-1'");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao", {"CHKQAA06"});
      t.postMultipart("/HelpDesk/QA_DocumentInforDo.asp", knowledgeFields(t, key, body, posted), {});
    },
    asZhaoleiOr,
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao", {"CHKQAA06"});
      t.get("/HelpDesk/MulKBDel.asp", {{"dellist", std::to_string(key)}});
    }};

// ClassID 1 and SubClassID 10 are the rows added by the kind's set-up, and the subclass lies under
// that class.
Fields articleFields(const std::string& key, const std::string& body, const std::string& posted) {
  return {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"ArticleID", key}, {"ClassID", "1"}, {"SubClassID", "10"},
          {"Title", "资讯"}, {"content", body}, {"writefrom", "本部"}, {"LogTimeYear", "2026"},
          {"LogTimeMonth", "01"}, {"LogTimeDay", "05"}, {"ContentPicture", posted}};
}
// The second kind that is open to everyone: the reader logs in without any right, and lina may see
// what is shown.
const Kind kArticle{
    "Article", true, {"CHKIFM03"},
    [](ShownPictures& t) {
      t.exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, '新闻', 1)");
      t.exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (10, 1, '国内', 1)");
    },
    [](ShownPictures& t, const std::string& body, const std::string& posted, bool) {
      // The form has a file field of its own. The part with an empty name and no bytes is what a
      // browser sends when no file is chosen.
      t.postMultipart("/information/OA_InforDo.asp", articleFields("", body, posted),
                      {{"ImgFile", "", "application/octet-stream", ""}});
      return t.last("SELECT MAX(ArticleID) FROM OA_Infor_Article");
    },
    [](ShownPictures& t, long long key, const std::string& body, const std::string& posted, bool) {
      t.asStaff("sunhao", {"CHKIFM03"});
      t.postMultipart("/information/OA_InforDo.asp", articleFields(std::to_string(key), body, posted),
                      {{"ImgFile", "", "application/octet-stream", ""}});
    },
    asZhaoleiOr,
    [](ShownPictures& t, long long key) {
      t.asStaff("sunhao", {"CHKIFM03"});
      t.get("/information/MulInforDel.asp", {{"dellist", std::to_string(key)}});
    }};

// Makes two cases for each of the twelve kinds, one more for the eleven that can be edited and
// another for the two that choose readers: 24 + 11 + 2 = 37.
std::vector<ShownCase> shownCases() {
  std::vector<ShownCase> out;
  for (const Kind& k : {kMail, kMeeting, kPlan, kReport, kDocument, kLibrary, kDocumentTemplate, kMailTemplate,
                        kSignature, kRequest, kKnowledge, kArticle}) {
    // Kind and step together make a name that occurs once, as GoogleTest asks of parameter names;
    // letters and digits alone are used.
    out.push_back({k.name + "ListedNotShown", k, Step::ListedNotShown});
    out.push_back({k.name + "Linked", k, Step::Linked});
    // An empty function counts as false, so a report gets no step that would call its missing
    // edit.
    if (k.edit) out.push_back({k.name + "DroppedByEdit", k, Step::DroppedByEdit});
    if (k.choosesReaders) out.push_back({k.name + "DroppedAndReaderAdded", k, Step::DroppedAndReaderAdded});
  }
  return out;
}

// The default names would be bare numbers; these tell which kind and step failed.
INSTANTIATE_TEST_SUITE_P(Records, ShownCases, ::testing::ValuesIn(shownCases()),
                         [](const auto& info) { return info.param.name; });

// ---- The forum ---------------------------------------------------------------

// The thread writes a post through getlongtext, whose "&nbsp;" in place of
// blanks breaks "<img src=...>"; "<img/src=...>" still shows. zhouxin posts
// a library picture he may open; what the thread does not show does not
// open to wangfang, who may not read that folder.
struct PostCase {
  // Becomes the test's name, so it has to be made of letters and digits.
  std::string name;
  std::string before, after;  // around the picture's address
  // Expected both of the guard's answer and of the page itself.
  bool shown;
};

class ForumPosts : public ShownPictures, public ::testing::WithParamInterface<PostCase> {};

TEST_P(ForumPosts, APostShowsWhatTheThreadShows) {
  const PostCase& c = GetParam();
  // Two accounts apart from the four in SetUp: zhouxin gets the folder's right, wangfang has none.
  for (const char* account : {"zhouxin", "wangfang"}) addUser(account, "pw");
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES (3, '资料', 0, 1)");
  exec("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES ('类', 1)");
  exec("INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber)"
       " VALUES (1, '工作', '', 'zhouxin', 1)");
  // sunhao files the picture in folder 3 first, so it is already a library document's when zhouxin
  // names it in a post.
  asStaff("sunhao", {"CHKDOP3", "CHKDOS3"});
  const std::string picture = upload();
  postMultipart("/OA_DocumentInforDo.asp",
                {{"AddOrEdit", "add"}, {"ZQID", ""}, {"CatNumberDis", "x"}, {"CatNumber", "3"}, {"DocNumber", "N"},
                 {"DocSubject", "文档"}, {"DocContent", shows(picture)}, {"ContentPicture", "*" + picture}},
                {});
  ASSERT_TRUE(opensTo("zhouxin", picture, {"CHKDOS3"}));
  // The starting point the last checks rest on: wangfang cannot open the picture yet, so if she
  // can afterwards, the post has opened it.
  ASSERT_FALSE(opensTo("wangfang", picture));
  // The login carries the folder's right, so the post is written by someone who may open the
  // picture.
  asStaff("zhouxin", {"CHKDOS3"});
  // The forum's pages lie one folder down, so the address begins with "../".
  post("/forum/Post.asp", {{"action", "post"}, {"typeno", std::to_string(last("SELECT MAX(fdTypeNo) FROM OA_forumtype"))},
                           {"subject", "帖"}, {"message", c.before + "../file/" + picture + c.after}});
  // The newest post is the one just made; its key also names the thread to read.
  const long long postKey = last("SELECT MAX(fdid) FROM OA_ForumDetail");
  ASSERT_GT(postKey, 0);
  EXPECT_EQ(opensTo("wangfang", picture), c.shown);
  // The thread shows the picture exactly when the guard opens it.
  asStaff("wangfang");
  // The search is for the tag as the page writes it. The slash case posts "<img/src=", yet the
  // page is expected to hold "<img src=".
  const std::string thread = get("/forum/Read.asp", {{"thread", std::to_string(postKey)}}).body;
  EXPECT_EQ(thread.find("<img src=\"../file/" + picture + "\"") != std::string::npos, c.shown) << thread;
}

// In the first case the blank turns into "&nbsp;", so what is left is "<img&nbsp;src=", which is
// no picture. The link is written with a slash so that it survives the same change, and still must
// not count as showing.
INSTANTIATE_TEST_SUITE_P(
    Forum, ForumPosts,
    ::testing::Values(PostCase{"ImgWithABlank", "<img src=\"", "\">", false},
                      PostCase{"ImgWithASlash", "<img/src=\"", "\">", true},
                      PostCase{"ALink", "<a/href=\"", "\">图</a>", false},
                      PostCase{"TheNameInText", "见 ", "", false}),
    [](const auto& info) { return info.param.name; });

// ---- The upgrade ---------------------------------------------------------------

// A database of version 20 listed every upload a plan's editing named as
// its own, shown or not: the upgrade tells them apart.
TEST_F(ShownPictures, TheUpgradeClosesWhatAStoredRecordDoesNotShow) {
  // Names in the form the uploads have: fourteen digits of time, then the account. One second
  // apart, they differ.
  const std::string hidden = "20260101090000sunhao.gif", kept = "20260101090001sunhao.gif";
  for (const std::string& name : {hidden, kept}) {
    std::ofstream(uploadDir_ / name) << kGif;
    // Makes sunhao the uploader without going through the upload page, which the last check on him
    // relies on.
    recordUpload(name, "sunhao");
  }
  // The plan's body shows just the kept picture. Key 5 is fixed, to match the right CHKPMS5.
  exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, Content, Sponsor, IsCheck) VALUES (5, 0, '五', ?, 'sunhao', '0')",
       {shows(kept)});
  // Puts both names in the plan's list, as the older version did, whatever the body shows.
  runtime::appendPictures(db(), Value(5), "WP", "*" + hidden + "*" + kept);
  // Set last, once the rows are in place, so that the call below finds a database it has to
  // upgrade.
  exec("UPDATE OA_SchemaVersion SET Version = 20");
  // Before the upgrade the reader can open the hidden picture; otherwise the refusal below would
  // prove nothing.
  ASSERT_TRUE(opensTo("zhaolei", hidden, {"CHKPMS5"}));

  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  EXPECT_FALSE(opensTo("zhaolei", hidden, {"CHKPMS5"}));
  EXPECT_TRUE(opensTo("zhaolei", kept, {"CHKPMS5"}));
  // He is asked without the plan's right, so it is as uploader that he keeps the picture.
  EXPECT_TRUE(opensTo("sunhao", hidden));
  // The names stay in the plan's list; the upgrade changes who may open a picture, not what the
  // record holds.
  EXPECT_EQ(scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = 5 AND Source = 'WP'").toText(),
            "*" + hidden + "*" + kept);
  // Compared with the schema files' own version, so a later version needs no change here.
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
}

// A picture uploaded on the previous build for work not yet saved: the
// upgrade, from either earlier version, gives it the one staff account its
// name fits, so that its uploader can still save it; a name two accounts
// could bear stays nobody's.
struct EarlierUpload {
  std::string name;
  // The version the database claims to have before the upgrade runs.
  int version;
  std::string picture;
  // Whether the upgrade is to note an uploader; every later access in the test follows from it.
  bool recorded;
};

class EarlierUploads : public ShownPictures, public ::testing::WithParamInterface<EarlierUpload> {};

TEST_P(EarlierUploads, KeepTheirPicturesForTheirUploader) {
  const EarlierUpload& c = GetParam();
  // Two accounts, one of whose names begins with the other: "X_2" in a file name can be the
  // account X_2, or X with "_2" after it.
  for (const char* account : {"X", "X_2"}) addUser(account, "pw");
  // The file is written with no note of who uploaded it, so the name is all the upgrade has to go
  // by.
  std::ofstream(uploadDir_ / c.picture) << kGif;
  exec("UPDATE OA_SchemaVersion SET Version = ?", {c.version});
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload WHERE PictureName = ?", {c.picture}).toInt64(),
            c.recorded ? 1 : 0);
  // Cuts the account out between the fourteen digits and the dot: in "20251231015814sunhao.gif"
  // the dot is at 20, and 20 - 14 = 6 characters give "sunhao".
  const std::string uploader = c.picture.substr(14, c.picture.find('.') - 14);
  // For the doubtful name even X_2, whom the cut points to, is refused.
  EXPECT_EQ(opensTo(uploader, c.picture), c.recorded);
  // The same account now sends the picture in a mail that shows it.
  asStaff(uploader);
  postMultipart("/MessageInforDo.asp",
                {{"EmailTo", "zhaolei"}, {"EmailSubject", "图"}, {"EmailContent", shows(c.picture)}, {"ImpDegree", "C"},
                 {"EmailStatus", "1"}, {"ContentPicture", "*" + c.picture}},
                {});
  // Showing a picture opens it to the recipient only if the sender was its uploader. With nobody
  // noted, the mail gives zhaolei nothing.
  EXPECT_EQ(opensTo("zhaolei", c.picture), c.recorded);
  EXPECT_FALSE(opensTo("lina", c.picture));
  // Once more changes nothing.
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  // A second run must neither add another row for the same picture nor settle the doubtful one.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload WHERE PictureName = ?", {c.picture}).toInt64(),
            c.recorded ? 1 : 0);
}

// The first two differ in the starting version alone and must end alike. The third is the name
// that fits both X and X_2.
INSTANTIATE_TEST_SUITE_P(
    Upgrade, EarlierUploads,
    ::testing::Values(EarlierUpload{"FromVersion19", 19, "20251231015814sunhao.gif", true},
                      EarlierUpload{"FromVersion20", 20, "20251231015814sunhao.gif", true},
                      EarlierUpload{"TwoAccountsCouldBearIt", 20, "20251231015814X_2.gif", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
