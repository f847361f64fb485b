// The /file/ guard over the pictures that rich texts show. One table: each
// kind of record that takes the editor, saved through its own page with a
// picture its author uploads, one borrowed from a mail he may read and one
// from a mail he may not; each picture asked for by the author, a reader of
// the record, another staff member, a customer and no one, after the
// upload, after the save and after the delete. Then what mails quote, and
// the upgrade of a database whose rich texts listed nothing.
#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/db/schema.h"
#include "platform/value/vb.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "runtime/messages/mail_store.h"
#include "runtime/people/user_removal.h"
#include "runtime/setup/install.h"
#include "testkit/cases.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using testkit::Fields;
using testkit::Rights;
using testkit::PrintTo;  // a failing case reports its name

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";

enum class Who { Author, Reader, Colleague, Customer, Nobody };

// sunhao writes; zhaolei reads what he writes; xuli reads none of it;
// lender mails pictures to sunhao and to a stranger; kehu2 is a customer
// of the portal, kehu1 the one who writes a request of his own.
class PictureGuard : public testkit::HelpDeskTest {
 public:
  // For the cases' own steps.
  using PageTest::exec;
  using PageTest::get;
  using PageTest::post;
  using PageTest::postMultipart;
  using PageTest::session;
  long long scalarAt(const std::string& sql) { return scalar(sql).toInt64(); }
  void pointAt(long long key) { point_ = key; }
  long long pointKey() const { return point_; }
  long long lentMailKey() const { return lentMail_; }

 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    // As a server's first page leaves it: on the embedded engine the guard
    // then keeps answers between writes.
    env_.application.set(runtime::kConnectStringKey, connectString_);
    for (const char* account : {"sunhao", "zhaolei", "wangfang", "xuli", "lender", "stranger"}) addUser(account, "pw");
    customer("kehu1");
    customer("kehu2");
    type_ = type("硬件");
  }

 public:
  void asStaff(const std::string& account, const Rights& rights = {}) {
    newSession();
    signIn(account, rights);
  }
  void asCustomer(const std::string& account) {
    newSession();
    session().set("CurrentCustomer", account);
  }
  // The name the editor's receiver gave the picture it stored.
  std::string upload(const std::string& page = "/upfile.asp") { return uploadPicture(page); }
  static std::string shows(const std::string& picture) { return "<p><img src=\"file/" + picture + "\"></p>"; }
  bool stored(const std::string& name) { return std::filesystem::exists(uploadDir_ / name); }
  // A moment after the time an unlisted upload made now is kept.
  Date pastTheTime() { return vb::dateAdd("s", env_.settings.unlistedPictureSeconds + 60, clock_.now()); }
  long long lastMail() { return scalar("SELECT MAX(ZQID) FROM ZQ_Email").toInt64(); }

  // A mail as the composer posts it; `picture` the editor's upload.
  testkit::Reply mail(const std::string& to, const std::string& status, const std::string& body,
                      const std::string& picture, Fields more = {}) {
    Fields f = {{"EmailTo", to},   {"EmailSubject", "图"},  {"EmailContent", body},
                {"ImpDegree", "C"}, {"EmailStatus", status}, {"ContentPicture", picture.empty() ? "" : "*" + picture}};
    f.insert(f.end(), more.begin(), more.end());
    return postMultipart("/MessageInforDo.asp", f, {});
  }
  // lender's picture, mailed to `to`; the mail's key in `mailKey`.
  std::string lend(const std::string& to, long long* mailKey = nullptr) {
    asStaff("lender");
    const std::string picture = upload();
    mail(to, "1", shows(picture), picture);
    if (mailKey) *mailKey = lastMail();
    return picture;
  }
  // Deletes a mail from the given boxes, each by its account.
  void deleteMail(long long key, const std::vector<std::pair<std::string, std::string>>& boxes) {
    for (const auto& [account, box] : boxes) {
      asStaff(account);
      get("/MulMessageDel.asp", {{"dellist", std::to_string(key)}, {"box", box}});
    }
  }

  long long type_ = 0;

 protected:
  long long lentMail_ = 0;  // the mail that lends sunhao a picture he may read
  long long point_ = 0;     // the work point of a flow a case sets up
};

// One kind of record: how its author saves it with the body given, who
// reads it, and how it is deleted.
struct KindCase {
  std::string name;
  std::string opensTo;  // after the save: a(uthor) r(eader) o(ther staff) c(ustomer) n(obody)
  std::function<void(PictureGuard&)> setUp;
  // Signed in as the author; returns the record's key.
  std::function<long long(PictureGuard&, const std::string& body, const std::string& upload)> save;
  std::function<void(PictureGuard&, long long key)> asReader;
  std::function<void(PictureGuard&, long long key)> remove;
  bool customerWrites = false;  // the author is kehu1 of the portal
  Rights authorRights = {};      // what the author holds to write it
};

class PictureCases : public PictureGuard, public ::testing::WithParamInterface<KindCase> {
 protected:
  void asAuthor(const KindCase& c) {
    if (c.customerWrites)
      asCustomer("kehu1");
    else
      asStaff("sunhao", c.authorRights);
  }
  bool opens(const KindCase& c, Who who, const std::string& picture, long long key) {
    switch (who) {
      case Who::Author: asAuthor(c); break;
      case Who::Reader: c.asReader(*this, key); break;
      case Who::Colleague: asStaff("xuli"); break;
      case Who::Customer: asCustomer("kehu2"); break;
      case Who::Nobody: return runtime::mayFetchUpload(env_, nullptr, picture);
    }
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
  void expectOpens(const KindCase& c, const std::string& picture, const std::string& opensTo, long long key,
                   const std::string& what) {
    const std::pair<Who, char> sessions[] = {
        {Who::Author, 'a'}, {Who::Reader, 'r'}, {Who::Colleague, 'o'}, {Who::Customer, 'c'}, {Who::Nobody, 'n'}};
    for (const auto& [who, initial] : sessions) {
      SCOPED_TRACE(what + ", session " + initial);
      EXPECT_EQ(opens(c, who, picture, key), opensTo.find(initial) != std::string::npos);
    }
  }
};

// The knowledge base is public: a customer borrows from it.
std::string lendFromKnowledge(PictureGuard& t) {
  t.asStaff("lender", {"CHKQAA06"});
  const std::string picture = t.upload();
  const std::string type = std::to_string(t.scalarAt("SELECT MAX(ReqTypeID) FROM ZQ_ReqType"));
  t.postMultipart("/HelpDesk/QA_DocumentInforDo.asp",
                  {{"AddOrEdit", "add"}, {"QANumber", ""}, {"QAID", ""}, {"ReqTypeID", type}, {"DocNumber", "KB-0"},
                   {"DocSubject", "借"}, {"ODContent", PictureGuard::shows(picture)}, {"ContentPicture", "*" + picture}},
                  {});
  return picture;
}

TEST_P(PictureCases, OpensToTheReadersOfTheRecordThatShowsIt) {
  const KindCase& c = GetParam();
  if (c.setUp) c.setUp(*this);
  // sunhao may read the mail that lends him a picture, not the stranger's.
  const std::string lent = c.customerWrites ? lendFromKnowledge(*this) : lend("sunhao", &lentMail_);
  const std::string lentOpensTo = c.customerWrites ? "arocn" : "a";
  const std::string closed = lend("stranger");
  asAuthor(c);
  const std::string own = upload(c.customerWrites ? "/HelpDesk/upfile.asp" : "/upfile.asp");
  ASSERT_FALSE(own.empty());
  expectOpens(c, own, "a", 0, "after the upload");

  asAuthor(c);
  const long long key =
      c.save(*this, "<p>图</p>" + shows(own) + "<p>借</p>" + shows(lent) + "<p>猜</p>" + shows(closed), own);
  ASSERT_GT(key, 0) << "the save stored no record";
  ASSERT_GT(scalarAt("SELECT COUNT(*) FROM OA_PictureFile WHERE PictureName = '" + own + "' AND SourceID = " +
                     std::to_string(key)),
            0)
      << "the save listed no picture";
  expectOpens(c, own, c.opensTo, key, "its own upload after the save");
  std::string lentThen = c.opensTo;
  for (const char reader : lentOpensTo)
    if (lentThen.find(reader) == std::string::npos) lentThen += reader;
  expectOpens(c, lent, lentThen, key, "the borrowed picture after the save");
  expectOpens(c, closed, "", key, "a picture he may not open after the save");
  // Past the time an upload no record lists is kept, the sweep takes one
  // never saved and leaves what the record lists.
  asAuthor(c);
  const std::string stray = upload(c.customerWrites ? "/HelpDesk/upfile.asp" : "/upfile.asp");
  ASSERT_TRUE(stored(stray));
  EXPECT_THAT(runtime::sweepUnlistedPictures(env_, pastTheTime()), ::testing::ElementsAre(stray));
  EXPECT_FALSE(stored(stray));
  EXPECT_TRUE(stored(own));
  expectOpens(c, own, c.opensTo, key, "its own upload after the sweep");

  c.remove(*this, key);
  EXPECT_FALSE(stored(own)) << "its own picture stayed";
  EXPECT_TRUE(stored(lent));
  EXPECT_TRUE(stored(closed));
  for (const Who who : {Who::Reader, Who::Colleague, Who::Customer, Who::Nobody}) {
    SCOPED_TRACE("its own upload after the delete");
    EXPECT_FALSE(opens(c, who, own, key));
  }
  expectOpens(c, lent, lentOpensTo, key, "the borrowed picture after the delete");
  expectOpens(c, closed, "", key, "a picture he may not open after the delete");
}

// ---- The kinds ---------------------------------------------------------------

long long mailSave(PictureGuard& t, const std::string& status, const std::string& body, const std::string& own,
                   Fields more = {}) {
  t.mail("zhaolei", status, body, own, std::move(more));
  return t.scalarAt("SELECT MAX(ZQID) FROM ZQ_Email WHERE EmailFrom = 'sunhao'");
}
void asZhaolei(PictureGuard& t, long long) { t.asStaff("zhaolei"); }
void deleteSent(PictureGuard& t, long long key) { t.deleteMail(key, {{"zhaolei", "inbox"}, {"sunhao", "sent"}}); }

long long noticeSave(PictureGuard& t, const std::string& body, const std::string& own) {
  const Fields f = {{"EOAID", ""},     {"CanYuRen", "zhaolei"}, {"ImpDegree", "A"}, {"Title", "例会"},
                    {"SYear", "2026"}, {"SMonth", "1"},         {"SDay", "10"},     {"SHour", "9"},
                    {"SMinute", "0"},  {"EYear", "2026"},       {"EMonth", "1"},    {"EDay", "10"},
                    {"EHour", "10"},   {"EMinute", "30"},       {"ContentPicture", "*" + own},
                    {"MeetingDis", body}, {"ZhuChiRen", "主持"}, {"ShuJiYuan", ""}, {"InOrOut", "1"},
                    {"saddress1", ""}, {"saddress2", "外面"}};
  t.postMultipart("/meetingroom/MeetingInforDo.asp", f, {});
  return t.scalarAt("SELECT MAX(OAID) FROM OA_MeetingReg");
}
void deleteMeeting(PictureGuard& t, long long key) {
  t.asStaff("sunhao", {"CHKHYS05"});
  t.get("/meetingroom/MulMeetingDel.asp", {{"dellist", std::to_string(key)}});
}

long long minutesSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.postMultipart("/meetingroom/MeetingHeaderInforDo.asp",
                  {{"OAID", "7"}, {"Title", "纪要"}, {"MeetingDis", body}, {"SearchScope", "0"},
                   {"ContentPicture", "*" + own}},
                  {});
  return 7;
}

long long knowledgeSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.asStaff("sunhao", {"CHKQAA06"});
  t.postMultipart("/HelpDesk/QA_DocumentInforDo.asp",
                  {{"AddOrEdit", "add"}, {"QANumber", ""}, {"QAID", ""},
                   {"ReqTypeID", std::to_string(t.scalarAt("SELECT MAX(ReqTypeID) FROM ZQ_ReqType"))},
                   {"DocNumber", "KB-1"}, {"DocSubject", "s"}, {"ODContent", body}, {"ContentPicture", "*" + own}},
                  {});
  return t.scalarAt("SELECT QAID FROM QA_Knowledge WHERE QANumber = 'KB-1'");
}

long long planSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.asStaff("sunhao", {"CHKPMM07"});
  t.session().set("WorkPlanAuthor", "yes");
  t.postMultipart("/workplan/CatlogDo.asp",
                  {{"TypeID", "1"}, {"ZQID", ""}, {"ParentID", "0"}, {"Name", "计划"}, {"Content", body},
                   {"SDate", "2026-1-1"}, {"EDate", "2026-1-31"}, {"Fdate", "2026-1-1"}, {"NumberTime", "1"},
                   {"UserList", ""}, {"ContentPicture", "*" + own}},
                  {});
  return t.scalarAt("SELECT MAX(ZQID) FROM OA_Work_Plan");
}

long long reportSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.asStaff("sunhao", {"CHKPMS5"});
  t.postMultipart("/workplan/OA_ProjectInforDo.asp",
                  {{"AddOrEdit", "add"}, {"ZQID", ""}, {"CatNumber", "5"}, {"ProNumber", "3"}, {"ProSubject", "报告"},
                   {"ProContent", body}, {"ProDate", "2026-1-3"}, {"NumberTime", "1"}, {"ContentPicture", "*" + own}},
                  {});
  return t.scalarAt("SELECT MAX(ZQID) FROM OA_WorkPlan_Report");
}

long long documentSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.asStaff("sunhao", {"CHKODC01"});
  t.postMultipart("/OD_ManageDo.asp",
                  {{"AddOrEdit", "add"}, {"ODNumber", "GW-1"}, {"ImpDegree", "B"}, {"ODSubject", "公文"},
                   {"ODContent", body}, {"ContentPicture", "*" + own}},
                  {});
  // zhaolei handles it.
  t.exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES ('GW-1', 1, 'zhaolei', '0', '0', 1)");
  return t.scalarAt("SELECT ODID FROM OD_Manage WHERE ODNumber = 'GW-1'");
}

// zhaolei's document at the point sunhao handles.
void documentInFlow(PictureGuard& t) {
  t.exec("INSERT INTO OD_WorkStag (StagName, OrderNumber) VALUES ('审核', 1)");
  t.exec("INSERT INTO OD_Manage (ODNumber, ODSubject, ODContent, Author, ImpDegree, CurrentStag, ODDate)"
         " VALUES ('GW-9', '通知', '<p>原文</p>', 'zhaolei', 'B', 0, ?)",
         {Value(Date{2026, 1, 4, 9, 5, 0})});
  t.exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES ('GW-9', 1, 'sunhao', '0', '0', 1)");
  t.pointAt(t.scalarAt("SELECT MAX(ODID) FROM OD_Sequence"));
  t.exec("UPDATE OD_Manage SET CurrentStag = ? WHERE ODNumber = 'GW-9'", {t.pointKey()});
}
long long revisionSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.postMultipart("/OD_FeedBackDo.asp",
                  {{"ODNumber", "GW-9"}, {"operate", "0"}, {"CurrentStag", std::to_string(t.pointKey())},
                   {"ImpDegree", "B"}, {"ODSubject", "改"}, {"ODContent", body}, {"ODIdea", "同意"},
                   {"ContentPicture", "*" + own}},
                  {});
  return t.scalarAt("SELECT MAX(ODID) FROM OD_Accept WHERE Acceptor = 'sunhao'");
}

long long librarySave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.asStaff("sunhao", {"CHKDOP3", "CHKDOS3"});
  t.postMultipart("/OA_DocumentInforDo.asp",
                  {{"AddOrEdit", "add"}, {"ZQID", ""}, {"CatNumberDis", "x"}, {"CatNumber", "3"}, {"DocNumber", "N"},
                   {"DocSubject", "文档"}, {"DocContent", body}, {"ContentPicture", "*" + own}},
                  {});
  return t.scalarAt("SELECT MAX(OAID) FROM OA_Document");
}

long long documentTemplateSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.asStaff("sunhao", {"CHKODC05"});
  t.postMultipart("/OD_GongWenModelDo.asp",
                  {{"AddOrEdit", "add"}, {"Title", "通知"}, {"content", body}, {"ContentPicture", "*" + own}}, {});
  return t.scalarAt("SELECT MAX(OAID) FROM OD_GongWenModel");
}

long long mailTemplateSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.post("/EmailModelInforDo.asp", {{"AddOrEdit", "add"}, {"Title", "周报"}, {"Subject", "周报"},
                                    {"EmailContent", body}, {"ContentPicture", "*" + own}});
  return t.scalarAt("SELECT MAX(ZQID) FROM ZQ_EmailModel");
}

long long signatureSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.postMultipart("/OutEmail/OA_EmailSignDo.asp",
                  {{"AddOrEdit", "add"}, {"QMTitle", "签名"}, {"Content", body}, {"ContentPicture", "*" + own}}, {});
  return t.scalarAt("SELECT MAX(OAID) FROM OA_EmailQianMing");
}

Fields requestFields(PictureGuard& t, const std::string& customer, const std::string& number,
                     const std::string& body, const std::string& own) {
  return {{"AddOrEdit", "add"},    {"UserName", customer}, {"QANumber", number},
          {"ReqTypeID", std::to_string(t.scalarAt("SELECT MAX(ReqTypeID) FROM ZQ_ReqType"))},
          {"ImpDegree", "A"},      {"ODSubject", "请求"},   {"ContentPicture", "*" + own},
          {"ODContent", body}};
}
long long staffRequestSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.postMultipart("/HelpDesk/QA_ManageDo.asp", requestFields(t, "kehu2", "R-1", body, own), {});
  return t.scalarAt("SELECT QAID FROM QA_Manage WHERE QANumber = 'R-1'");
}
long long customerRequestSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.postMultipart("/HelpDesk/HomeQA_ManageDo.asp", requestFields(t, "kehu1", "kehu1-20260105080309", body, own), {});
  return t.scalarAt("SELECT QAID FROM QA_Manage WHERE QANumber = 'kehu1-20260105080309'");
}
void asRequestReader(PictureGuard& t, long long) { t.asStaff("zhaolei", {"CHKQAA05"}); }

// zhaolei's request at the point sunhao handles.
void requestInFlow(PictureGuard& t) {
  t.exec("INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, ImpDegree, CurrentStag,"
         " ODDate) VALUES ('Q-9', 'kehu2', 1, '主题', '<p>内容</p>', 'zhaolei', 'A', 0, ?)",
         {Value(Date{2026, 1, 4, 9, 5, 0})});
  t.exec("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES ('Q-9', 0, 'sunhao', '0', '0', 1)");
  t.pointAt(t.scalarAt("SELECT MAX(QAID) FROM QA_Sequence"));
  t.exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'Q-9'", {t.pointKey()});
}
long long requestRecordSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.postMultipart("/HelpDesk/QA_FeedBackDo.asp",
                  {{"QANumber", "Q-9"}, {"operate", "0"}, {"CurrentStag", std::to_string(t.pointKey())},
                   {"ImpDegree", "B"}, {"ODSubject", "处理"}, {"ODContent", body}, {"QAIDea", "小结"},
                   {"ContentPicture", "*" + own}},
                  {});
  return t.scalarAt("SELECT MAX(QAID) FROM QA_Accept WHERE Acceptor = 'sunhao'");
}

long long articleSave(PictureGuard& t, const std::string& body, const std::string& own) {
  t.asStaff("sunhao", {"CHKIFM03"});
  t.postMultipart("/information/OA_InforDo.asp",
                  {{"AddOrEdit", "add"}, {"ArticleID", ""}, {"ClassID", "1"}, {"SubClassID", "10"}, {"Title", "资讯"},
                   {"content", body}, {"writefrom", "本部"}, {"LogTimeYear", "2026"}, {"LogTimeMonth", "01"},
                   {"LogTimeDay", "05"}, {"ContentPicture", "*" + own}},
                  {{"ImgFile", "", "application/octet-stream", ""}});
  return t.scalarAt("SELECT MAX(ArticleID) FROM OA_Infor_Article");
}

long long forumSave(PictureGuard& t, const std::string& body, const std::string&) {
  // The thread shows a post through getlongtext, whose "&nbsp;" breaks
  // "<img src": a post shows its pictures as "<img/src".
  std::string message = body;
  for (std::size_t at = message.find("<img src"); at != std::string::npos; at = message.find("<img src", at))
    message[at + 4] = '/';
  t.post("/forum/Post.asp", {{"action", "post"}, {"typeno", std::to_string(t.pointKey())}, {"subject", "帖"},
                             {"message", message}});
  return t.scalarAt("SELECT MAX(fdid) FROM OA_ForumDetail");
}

INSTANTIATE_TEST_SUITE_P(
    Records, PictureCases,
    ::testing::Values(
        KindCase{"SentMail", "ar", nullptr,
                 [](PictureGuard& t, const std::string& b, const std::string& o) { return mailSave(t, "1", b, o); },
                 asZhaolei, deleteSent},
        // A draft's recipients are listed, but it is not theirs yet.
        KindCase{"Draft", "a", nullptr,
                 [](PictureGuard& t, const std::string& b, const std::string& o) { return mailSave(t, "0", b, o); },
                 asZhaolei, [](PictureGuard& t, long long key) { t.deleteMail(key, {{"sunhao", "drafts"}}); }},
        KindCase{"Reply", "ar", nullptr,
                 [](PictureGuard& t, const std::string& b, const std::string& o) {
                   return mailSave(t, "1", b, o, {{"ZQID", std::to_string(t.lentMailKey())}});
                 },
                 asZhaolei, deleteSent},
        KindCase{"Forward", "ar", nullptr,
                 [](PictureGuard& t, const std::string& b, const std::string& o) {
                   return mailSave(t, "1", b, o, {{"ZQID", std::to_string(t.lentMailKey())}, {"isToOther", "1"}});
                 },
                 asZhaolei, deleteSent},
        KindCase{"MeetingNotice", "ar", nullptr, noticeSave, asZhaolei, deleteMeeting},
        // Minutes open to everyone with the meetings' search right.
        KindCase{"Minutes", "ar",
                 [](PictureGuard& t) {
                   t.exec("INSERT INTO OA_MeetingReg (OAID, Title, RegMan, CanYuRen) VALUES (7, '周会', 'sunhao', '*')");
                 },
                 minutesSave, [](PictureGuard& t, long long) { t.asStaff("zhaolei", {"CHKHYS06"}); }, deleteMeeting},
        // The knowledge base is public.
        KindCase{"KnowledgeEntry", "arocn", nullptr, knowledgeSave, asZhaolei,
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao", {"CHKQAA06"});
                   t.get("/HelpDesk/MulKBDel.asp", {{"dellist", std::to_string(key)}});
                 },
                 false, {"CHKQAA06"}},
        KindCase{"WorkPlan", "ar", nullptr, planSave,
                 [](PictureGuard& t, long long key) { t.asStaff("zhaolei", {"CHKPMS" + std::to_string(key)}); },
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao", {"CHKPMM07"});
                   t.session().set("WorkPlanAuthor", "yes");
                   t.get("/workplan/CatlogDel.asp", {{"ZQID", std::to_string(key)}});
                 },
                 false, {"CHKPMM07"}},
        KindCase{"Report", "ar",
                 [](PictureGuard& t) {
                   t.exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, Sponsor, IsCheck) VALUES (5, 0, '五', 'boss', '0')");
                 },
                 reportSave, [](PictureGuard& t, long long) { t.asStaff("zhaolei", {"CHKPMS5"}); },
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao", {"CHKPMS5"});
                   t.get("/workplan/OA_ProjectDel.asp", {{"ZQID", std::to_string(key)}});
                 }},
        KindCase{"OfficialDocument", "ar", nullptr, documentSave, asZhaolei,
                 [](PictureGuard& t, long long) {
                   t.asStaff("sunhao", {"CHKODC01"});
                   t.get("/OD_ManageDel.asp", {{"ODNumber", "GW-1"}});
                 }},
        KindCase{"DocumentProcessingRecord", "ar", documentInFlow, revisionSave, asZhaolei,
                 [](PictureGuard& t, long long) {
                   t.asStaff("sunhao");
                   t.get("/OD_AcceptDel.asp", {{"ODNumber", "GW-9"}, {"CurrentStag", std::to_string(t.pointKey())}});
                 }},
        // A folder whose documents its readers alone may see.
        KindCase{"LibraryDocument", "ar",
                 [](PictureGuard& t) {
                   t.exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES (3, '资料', 0, 1)");
                 },
                 librarySave, [](PictureGuard& t, long long) { t.asStaff("zhaolei", {"CHKDOS3"}); },
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao", {"CHKDOP3", "CHKDOS3"});
                   t.get("/OA_DocumentDel.asp", {{"OAID", std::to_string(key)}});
                 },
                 false, {"CHKDOP3", "CHKDOS3"}},
        // A body template is offered to whoever drafts documents.
        KindCase{"DocumentTemplate", "ar", nullptr, documentTemplateSave,
                 [](PictureGuard& t, long long) { t.asStaff("zhaolei", {"CHKODC01"}); },
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao", {"CHKODC05"});
                   t.get("/OD_GongWenModelDel.asp", {{"dellist", std::to_string(key)}});
                 },
                 false, {"CHKODC05"}},
        // A mail template and a signature are their owner's alone.
        KindCase{"MailTemplate", "a", nullptr, mailTemplateSave, asZhaolei,
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao");
                   t.get("/EmailModelDel.asp", {{"ZQID", std::to_string(key)}});
                 }},
        KindCase{"Signature", "a", nullptr, signatureSave, asZhaolei,
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao");
                   t.get("/OutEmail/OA_EmailSignDel.asp", {{"dellist", std::to_string(key)}});
                 }},
        KindCase{"StaffRequest", "ar", nullptr, staffRequestSave, asRequestReader,
                 [](PictureGuard& t, long long) {
                   t.asStaff("sunhao");
                   t.get("/HelpDesk/QA_ManageDel.asp", {{"QANumber", "R-1"}});
                 }},
        // The portal's customer writes his own; the help desk reads it.
        KindCase{"CustomerRequest", "ar", nullptr, customerRequestSave, asRequestReader,
                 // The help desk deletes it.
                 [](PictureGuard& t, long long) {
                   t.asStaff("wangfang", {"CHKQAA12"});
                   t.get("/HelpDesk/HomeQA_ManageDel.asp", {{"QANumber", "kehu1-20260105080309"}});
                 },
                 true},
        KindCase{"RequestProcessingRecord", "ar", requestInFlow, requestRecordSave, asZhaolei,
                 [](PictureGuard& t, long long) {
                   t.asStaff("sunhao");
                   t.get("/HelpDesk/QA_AcceptDel.asp", {{"QANumber", "Q-9"}});
                 }},
        // Articles are public, on the information pages for the web.
        KindCase{"Article", "arocn",
                 [](PictureGuard& t) {
                   t.exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, '新闻', 1)");
                   t.exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (10, 1, '国内', 1)");
                 },
                 articleSave, asZhaolei,
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao", {"CHKIFM03"});
                   t.get("/information/MulInforDel.asp", {{"dellist", std::to_string(key)}});
                 }},
        // Every staff member reads the forum.
        KindCase{"ForumPost", "aro",
                 [](PictureGuard& t) {
                   t.exec("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES ('类', 1)");
                   t.exec("INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber)"
                          " VALUES (1, '工作', '', 'sunhao', 1)");
                   t.pointAt(t.scalarAt("SELECT MAX(fdTypeNo) FROM OA_forumtype"));
                 },
                 forumSave, asZhaolei,
                 [](PictureGuard& t, long long key) {
                   t.asStaff("sunhao");
                   t.post("/forum/delete.asp", {{"typeno", std::to_string(t.pointKey())}, {"id", std::to_string(key)}});
                 }}),
    [](const auto& info) { return info.param.name; });

// ---- What mails quote ----------------------------------------------------------

// sunhao writes the source mail to zhaolei; zhaolei answers or forwards it
// to wangfang; xuli reads none of them.
constexpr const char* kSourcePicture = "20260105080309sunhao.gif";

class MailPictures : public PictureGuard {
 protected:
  bool opensTo(const std::string& account, const std::string& picture) {
    asStaff(account);
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
  // sunhao's draft to zhaolei with his picture.
  long long draftToZhaolei() {
    asStaff("sunhao");
    const std::string own = upload();
    mail("zhaolei", "0", shows(own), own);
    return lastMail();
  }
  // sunhao's mail to zhaolei with his picture.
  long long sourceMail() {
    asStaff("sunhao");
    const std::string own = upload();
    EXPECT_EQ(own, kSourcePicture);
    mail("zhaolei", "1", shows(own), own);
    return lastMail();
  }
  // zhaolei's reply or forward to wangfang, quoting the source's body.
  long long answer(bool forward, long long source) {
    asStaff("zhaolei");
    Fields more = {{"ZQID", std::to_string(source)}};
    if (forward) more.emplace_back("isToOther", "1");
    mail("wangfang", "1", "<p>见下</p><BLOCKQUOTE>" + shows(kSourcePicture) + "</BLOCKQUOTE>", "", more);
    return lastMail();
  }
};

TEST_F(MailPictures, ADraftsPicturesOpenToItsRecipientsOnceSent) {
  const long long draft = draftToZhaolei();
  EXPECT_FALSE(opensTo("zhaolei", kSourcePicture));
  asStaff("sunhao");
  mail("zhaolei", "1", shows(kSourcePicture), "", {{"EZQID", std::to_string(draft)}});
  EXPECT_EQ(lastMail(), draft);
  EXPECT_TRUE(opensTo("zhaolei", kSourcePicture));
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
}

// A draft names whom it will go to, but until it is sent they can neither
// read it nor pass its pictures on by forwarding it.
TEST_F(MailPictures, ADraftsRecipientCanNeitherReadItNorForwardItsPictures) {
  const long long draft = draftToZhaolei();
  asStaff("zhaolei");
  EXPECT_EQ(get("/MessageInfoDis.asp", {{"ZQID", std::to_string(draft)}}).body.find(kSourcePicture), std::string::npos);
  mail("xuli", "1", "<BLOCKQUOTE>" + shows(kSourcePicture) + "</BLOCKQUOTE>", "",
       {{"ZQID", std::to_string(draft)}, {"isToOther", "1"}});
  const long long forward = lastMail();
  ASSERT_NE(forward, draft);
  EXPECT_TRUE(query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source IN ('1', '1Q')", {forward}).eof());
  EXPECT_FALSE(opensTo("zhaolei", kSourcePicture));
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
  EXPECT_TRUE(opensTo("sunhao", kSourcePicture));
}

TEST_F(MailPictures, DeletingTheForwardLeavesTheSourcesPicture) {
  const long long source = sourceMail();
  const long long forward = answer(true, source);
  ASSERT_TRUE(opensTo("wangfang", kSourcePicture));
  // The recipient deletes it, then the sender: the forward goes whole.
  deleteMail(forward, {{"wangfang", "inbox"}, {"zhaolei", "sent"}});
  ASSERT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {forward}).eof());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Picture WHERE SourceID = ?", {forward}).toInt64(), 0);
  EXPECT_TRUE(stored(kSourcePicture));
  EXPECT_TRUE(opensTo("sunhao", kSourcePicture));
  EXPECT_TRUE(opensTo("zhaolei", kSourcePicture));
  EXPECT_FALSE(opensTo("wangfang", kSourcePicture));
  // The source's own delete still takes its picture.
  deleteMail(source, {{"zhaolei", "inbox"}, {"sunhao", "sent"}});
  EXPECT_FALSE(stored(kSourcePicture));
}

// Deleting the source leaves the picture its forward still shows to the
// forward's readers.
TEST_F(MailPictures, DeletingTheSourceLeavesWhatItsForwardShows) {
  const long long source = sourceMail();
  answer(true, source);
  deleteMail(source, {{"zhaolei", "inbox"}, {"sunhao", "sent"}});
  ASSERT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {source}).eof());
  EXPECT_TRUE(stored(kSourcePicture));
  EXPECT_TRUE(opensTo("wangfang", kSourcePicture));
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
}

TEST_F(MailPictures, ASenderForwardingHisOwnPictureDoesNotMakeItTheForwards) {
  const long long source = sourceMail();
  // The source's picture posted again as one of the forward's uploads.
  mail("wangfang", "0", shows(kSourcePicture), kSourcePicture, {{"ZQID", std::to_string(source)}, {"isToOther", "1"}});
  const long long forward = lastMail();
  EXPECT_TRUE(query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = '1'", {forward}).eof());
  get("/MulMessageDel.asp", {{"dellist", std::to_string(forward)}, {"box", "drafts"}});
  EXPECT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {forward}).eof());
  EXPECT_TRUE(stored(kSourcePicture));
  EXPECT_TRUE(opensTo("zhaolei", kSourcePicture));
}

TEST_F(MailPictures, OnlyWhatTheBodyStillQuotesIsListed) {
  const long long source = sourceMail();
  // A reply whose quote was cut, saved as a draft.
  asStaff("zhaolei");
  mail("wangfang", "0", "<p>不引用</p>", "", {{"ZQID", std::to_string(source)}});
  const long long cut = lastMail();
  mail("wangfang", "1", "<p>不引用</p>", "", {{"EZQID", std::to_string(cut)}});
  EXPECT_FALSE(opensTo("wangfang", kSourcePicture));
  // A draft that quotes it, sent later from the drafts: what it quoted
  // before stays listed while shown.
  asStaff("zhaolei");
  mail("wangfang", "0", shows(kSourcePicture), "", {{"ZQID", std::to_string(source)}});
  const long long draft = lastMail();
  EXPECT_FALSE(opensTo("wangfang", kSourcePicture));
  asStaff("zhaolei");
  mail("wangfang", "1", shows(kSourcePicture), "", {{"EZQID", std::to_string(draft)}});
  EXPECT_TRUE(opensTo("wangfang", kSourcePicture));
  // A name that only begins like the picture is no quote of it.
  asStaff("zhaolei");
  mail("xuli", "1", "<img src=\"file/" + std::string(kSourcePicture) + "x\">", "", {{"ZQID", std::to_string(source)}});
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
  // A source the saver may not read quotes nothing.
  asStaff("xuli");
  mail("xuli", "1", shows(kSourcePicture), "", {{"ZQID", std::to_string(source)}, {"isToOther", "1"}});
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
}

TEST_F(MailPictures, AQuoteOfAQuoteOpensToItsReadersToo) {
  const long long forward = answer(true, sourceMail());
  asStaff("wangfang");
  mail("xuli", "1", "<p>再转</p>" + shows(kSourcePicture), "", {{"ZQID", std::to_string(forward)}, {"isToOther", "1"}});
  EXPECT_TRUE(opensTo("xuli", kSourcePicture));
}

// A picture whose owning mail went while a forum post showed it goes with
// the post; nothing else keeps it.
TEST_F(MailPictures, APictureWhoseOwnerWentGoesWithTheLastRecordThatShowedIt) {
  const long long source = sourceMail();
  exec("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES ('类', 1)");
  exec("INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber)"
       " VALUES (1, '工作', '', 'zhaolei', 1)");
  asStaff("zhaolei");
  post("/forum/Post.asp", {{"action", "post"}, {"typeno", std::to_string(scalarAt("SELECT MAX(fdTypeNo) FROM OA_forumtype"))},
                           {"subject", "帖"}, {"message", "<img/src=\"../file/" + std::string(kSourcePicture) + "\">"}});
  const long long postKey = scalarAt("SELECT MAX(fdid) FROM OA_ForumDetail");
  ASSERT_TRUE(opensTo("xuli", kSourcePicture));
  deleteMail(source, {{"zhaolei", "inbox"}, {"sunhao", "sent"}});
  ASSERT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {source}).eof());
  EXPECT_TRUE(stored(kSourcePicture));
  EXPECT_TRUE(opensTo("xuli", kSourcePicture));
  asStaff("zhaolei");
  post("/forum/delete.asp", {{"typeno", std::to_string(scalarAt("SELECT MAX(fdTypeNo) FROM OA_forumtype"))},
                             {"id", std::to_string(postKey)}});
  ASSERT_TRUE(query("SELECT fdid FROM OA_ForumDetail WHERE fdid = ?", {postKey}).eof());
  EXPECT_FALSE(stored(kSourcePicture));
  EXPECT_EQ(scalarAt("SELECT COUNT(*) FROM OA_PictureUpload"), 0);
}

// The last delete of the mail that owns a picture holds it open on one
// connection while a forward quoting it saves on another: the forward
// waits, then finds nothing to quote, so no row names the file the delete
// removes.
TEST_F(MailPictures, AForwardWaitsForTheDeleteThatFreesItsPicture) {
  const long long source = sourceMail();
  asStaff("zhaolei");
  runtime::FreedUploads freed;
  Request request;
  Response response;
  Session seen("DELETE");
  seen.set("UserName", "zhaolei");
  Server server(env_.settings.webRoot, "/MulMessageDel.asp", env_.settings.uploadRoot);
  runtime::PageContext other{env_, request, response, seen, env_.application, server, "", "Delete"};
  other.conn = env_.dbFactory->open(connectString_);
  auto tx = other.db().begin();
  runtime::removeMail(other, Value(source), freed);
  ASSERT_THAT(freed.files, ::testing::Contains(kSourcePicture));
  std::thread forward([&] {
    mail("xuli", "1", "<p>转</p>" + shows(kSourcePicture), "", {{"ZQID", std::to_string(source)}, {"isToOther", "1"}});
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  tx.commit();
  for (const std::string& name : freed.files) std::filesystem::remove(uploadDir_ / name);
  forward.join();
  EXPECT_FALSE(stored(kSourcePicture));
  EXPECT_EQ(scalarAt("SELECT COUNT(*) FROM OA_PictureFile WHERE PictureName = '" + std::string(kSourcePicture) + "'"), 0);
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
}

// The same two at the same moment, unforced: whichever comes first, no row
// names a file that is gone. bench/flaky.sh runs it round after round.
TEST_F(MailPictures, AForwardAndTheLastDeleteAtOnceLeaveNoRowOfAGoneFile) {
  const long long source = sourceMail();
  deleteMail(source, {{"sunhao", "sent"}});
  asStaff("zhaolei");
  const Request::Init forward = testkit::multipartRequest(
      "/MessageInforDo.asp",
      {{"EmailTo", "xuli"}, {"EmailSubject", "转"}, {"EmailContent", "<p>转</p>" + shows(kSourcePicture)},
       {"ImpDegree", "C"}, {"EmailStatus", "1"}, {"ContentPicture", ""}, {"ZQID", std::to_string(source)},
       {"isToOther", "1"}},
      {});
  Request::Init last;
  last.method = "GET";
  last.path = "/MulMessageDel.asp";
  last.rawQuery = testkit::encodeFields({{"dellist", std::to_string(source)}, {"box", "inbox"}});
  std::atomic<int> ready = 0;
  std::vector<std::thread> browsers;
  for (const Request::Init* init : {&forward, static_cast<const Request::Init*>(&last)})
    browsers.emplace_back([&, init] {
      Session browser("AT-ONCE-" + init->path);
      for (const char* key : {"UserName", "OADuty", "islongin", "DepartMentID", "TureName"})
        browser.set(key, session().get(key));
      Request request{Request::Init(*init)};
      Response response;
      for (++ready; ready < 2;) std::this_thread::yield();
      runtime::Dispatcher(env_, *env_.pages).run(request, response, browser);
    });
  for (auto& b : browsers) b.join();
  ASSERT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {source}).eof());
  const long long rows =
      scalarAt("SELECT COUNT(*) FROM OA_PictureFile WHERE PictureName = '" + std::string(kSourcePicture) + "'");
  EXPECT_EQ(rows > 0, stored(kSourcePicture)) << "rows " << rows;
  EXPECT_EQ(opensTo("xuli", kSourcePicture), rows > 0);
}

// An upload no record lists stays its time for its uploader, and then goes
// with its record; one a save lists from then on stays.
TEST_F(MailPictures, AnUnlistedUploadStaysItsTimeThenGoes) {
  asStaff("sunhao");
  const std::string unsaved = upload();
  const Date kept = vb::dateAdd("s", env_.settings.unlistedPictureSeconds - 60, clock_.now());
  EXPECT_TRUE(runtime::sweepUnlistedPictures(env_, kept).empty());
  EXPECT_TRUE(opensTo("sunhao", unsaved));
  EXPECT_THAT(runtime::sweepUnlistedPictures(env_, pastTheTime()), ::testing::ElementsAre(unsaved));
  EXPECT_FALSE(stored(unsaved));
  EXPECT_EQ(scalarAt("SELECT COUNT(*) FROM OA_PictureUpload"), 0);
}

// A mail that quoted a picture whose owner has gone, and quotes it no more,
// leaves it unlisted from then: it goes after its time too.
TEST_F(MailPictures, AQuoteTakenOutLeavesAnOwnerlessPictureToTheSweep) {
  const long long source = sourceMail();
  asStaff("zhaolei");
  mail("wangfang", "0", "<BLOCKQUOTE>" + shows(kSourcePicture) + "</BLOCKQUOTE>", "", {{"ZQID", std::to_string(source)}});
  const long long draft = lastMail();
  deleteMail(source, {{"zhaolei", "inbox"}, {"sunhao", "sent"}});
  ASSERT_TRUE(stored(kSourcePicture));
  asStaff("zhaolei");
  mail("wangfang", "0", "<p>不引用</p>", "", {{"EZQID", std::to_string(draft)}});
  EXPECT_TRUE(stored(kSourcePicture));
  EXPECT_THAT(runtime::sweepUnlistedPictures(env_, pastTheTime()), ::testing::ElementsAre(kSourcePicture));
}

TEST_F(MailPictures, ReadersAskingAtOnceGetTheirOwnAnswers) {
  sourceMail();
  const std::pair<std::string, bool> askers[] = {{"sunhao", true}, {"zhaolei", true}, {"wangfang", false}, {"xuli", false}};
  std::vector<std::unique_ptr<Session>> sessions;
  for (const auto& [account, open] : askers) {
    asStaff(account);
    auto& browser = sessions.emplace_back(std::make_unique<Session>("AT-ONCE-" + account));
    for (const std::string& key : session().keys()) browser->set(key, session().get(key));
  }
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int round = 0; round < 8; ++round)
    for (std::size_t i = 0; i < sessions.size(); ++i)
      threads.emplace_back([&, i] {
        if (runtime::mayFetchUpload(env_, sessions[i].get(), kSourcePicture) != askers[i].second) ++wrong;
        if (runtime::mayFetchUpload(env_, nullptr, kSourcePicture)) ++wrong;
      });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A database from before the quoted lists is brought forward on start:
// what a stored mail shows of another mail's pictures is listed for it,
// and a second mail that listed the source's picture as its own lists it
// as one it shows.
TEST_F(MailPictures, StartUpListsWhatStoredMailsQuote) {
  exec("UPDATE OA_SchemaVersion SET Version = 17");
  const std::string quote = "<p>转发</p>" + shows(kSourcePicture);
  const auto add = [&](const std::string& from, const std::string& to, const std::string& body) {
    exec("INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus) VALUES ('s', ?, ?, ?, '1')",
         {body, from, to});
    return lastMail();
  };
  const long long source = add("sunhao", "*zhaolei-0-0-0*", shows(kSourcePicture));
  runtime::appendPictures(db(), Value(source), "1", "*" + std::string(kSourcePicture));
  // The upload folder holds the listed file: one without any is not mounted.
  std::ofstream(uploadDir_ / kSourcePicture) << "GIF89a";
  // More mails than the upgrade reads at a time, the quoting one last.
  for (int i = 0; i < 210; ++i) add("zhaolei", "*xuli-0-0-0*", "<p>file/</p>");
  const long long forward = add("zhaolei", "*wangfang-0-0-0*", quote);
  const long long alike = add("zhaolei", "*xuli-0-0-0*", "<img src=\"file/" + std::string(kSourcePicture) + "x\">");
  const long long own = add("sunhao", "*xuli-0-0-0*", quote);
  runtime::appendPictures(db(), Value(own), "1", "*" + std::string(kSourcePicture));
  runtime::rebuildRecipients(db());
  ASSERT_FALSE(opensTo("wangfang", kSourcePicture));

  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  EXPECT_TRUE(opensTo("wangfang", kSourcePicture));
  EXPECT_TRUE(opensTo("xuli", kSourcePicture));
  const auto listed = [&](long long mail, const std::string& source) {
    return scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = ?", {mail, source}).toText();
  };
  EXPECT_EQ(listed(forward, "1Q"), "*" + std::string(kSourcePicture));
  EXPECT_EQ(listed(alike, "1Q"), "");
  EXPECT_EQ(listed(source, "1"), "*" + std::string(kSourcePicture));
  EXPECT_EQ(listed(own, "1"), "");
  EXPECT_EQ(listed(own, "1Q"), "*" + std::string(kSourcePicture));
  EXPECT_EQ(scalar("SELECT Uploader FROM OA_PictureUpload WHERE PictureName = ?", {kSourcePicture}).toText(), "sunhao");
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
}

// ---- The upgrade ---------------------------------------------------------------

// A database of the schema before uploaders were recorded: rich texts of
// every kind showed pictures no row listed (open then to all staff), a
// mail listed as its own a picture of another account's, and customers'
// and articles' pictures had tables of their own.
class PictureUpgrade : public PictureGuard {
 protected:
  void SetUp() override {
    PictureGuard::SetUp();
    for (const char* account : {"X", "X_2", "zhaolei_x"}) addUser(account, "pw");
    exec("UPDATE OA_SchemaVersion SET Version = 19");
    for (const char* name : {kPlanPicture, kDocumentPicture, kTemplatePicture, kMailPicture, kCustomerPicture,
                             kArticlePicture})
      std::ofstream(uploadDir_ / name) << kGif;
    // sunhao's plan, readers CHKPMS5.
    exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, Content, Sponsor, IsCheck) VALUES (5, 0, '五', ?, 'sunhao', '0')",
         {shows(kPlanPicture)});
    // zhaolei's document, which wangfang handles.
    exec("INSERT INTO OD_Manage (ODID, ODNumber, ODSubject, ODContent, Author, CurrentStag) VALUES (3, 'GW-1', 's', ?,"
         " 'zhaolei', 0)",
         {shows(kDocumentPicture)});
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES ('GW-1', 1, 'wangfang', '0', '0', 1)");
    // A body template showing a picture X's second or X_2's first.
    exec("INSERT INTO OD_GongWenModel (OAID, Title, Content) VALUES (4, 't', ?)", {shows(kTemplatePicture)});
    // zhaolei_x's mail to wangfang, and zhaolei's to xuli that listed the
    // same picture as its own.
    exec("INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus) VALUES"
         " (10, 's', ?, 'zhaolei_x', '*wangfang-0-0-0*', '1'), (11, 's', ?, 'zhaolei', '*xuli-0-0-0*', '1')",
         {shows(kMailPicture), shows(kMailPicture)});
    runtime::rebuildRecipients(db());
    runtime::appendPictures(db(), Value(10), "1", "*" + std::string(kMailPicture));
    runtime::appendPictures(db(), Value(11), "1", "*" + std::string(kMailPicture));
    // kehu1's request with the picture he stored, and an article's picture.
    exec("INSERT INTO QA_Manage (QAID, QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, CurrentStag)"
         " VALUES (6, 'kehu1-1', 'kehu1', 1, 's', ?, 'kehu1', 0)",
         {"<img src=\"../file/" + std::string(kCustomerPicture) + "\">"});
    db().createTable("QA_ContentPicture", {{"PictureName", db::ColumnType::VarChar, 255},
                                           {"Uploader", db::ColumnType::VarChar, 50},
                                           {"QAID", db::ColumnType::Int}});
    exec("INSERT INTO QA_ContentPicture (PictureName, Uploader, QAID) VALUES (?, 'kehu1', 6)", {kCustomerPicture});
    exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, '新闻', 1)");
    exec("INSERT INTO OA_Infor_Article (ArticleID, ClassID, SubClassID, title, content, UserName, hits)"
         " VALUES (8, 1, 0, 't', ?, 'sunhao', 0)",
         {shows(kArticlePicture)});
    db().createTable("OA_Infor_Picture", {{"ArticleID", db::ColumnType::Int}, {"FileName", db::ColumnType::VarChar, 255}});
    exec("INSERT INTO OA_Infor_Picture (ArticleID, FileName) VALUES (8, ?)", {kArticlePicture});
  }
  bool opensTo(const std::string& account, const std::string& picture, const Rights& rights = {}) {
    asStaff(account, rights);
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
  std::string listed(long long record, const std::string& source) {
    return scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = ?", {record, source}).toText();
  }

  static constexpr const char* kPlanPicture = "20251201090000sunhao.gif";
  static constexpr const char* kDocumentPicture = "20251201090000zhaolei.gif";
  static constexpr const char* kTemplatePicture = "20251201090000X_2.gif";
  static constexpr const char* kMailPicture = "20251201090000zhaolei_x.gif";
  static constexpr const char* kCustomerPicture = "20251201090000.gif";
  static constexpr const char* kArticlePicture = "20251201090001sunhao.gif";
};

TEST_F(PictureUpgrade, ReadersKeepWhatTheirRecordsShowAndOutsidersLoseIt) {
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);

  EXPECT_TRUE(opensTo("zhaolei", kPlanPicture, {"CHKPMS5"}));
  EXPECT_TRUE(opensTo("sunhao", kPlanPicture, {"CHKPMS5"}));
  EXPECT_FALSE(opensTo("xuli", kPlanPicture));
  EXPECT_EQ(listed(5, "WP"), "*" + std::string(kPlanPicture));

  EXPECT_TRUE(opensTo("wangfang", kDocumentPicture));
  EXPECT_TRUE(opensTo("zhaolei", kDocumentPicture));
  EXPECT_FALSE(opensTo("xuli", kDocumentPicture));
  EXPECT_EQ(listed(3, "OD"), "*" + std::string(kDocumentPicture));

  // The template's picture could be X's or X_2's: its readers keep it,
  // nobody owns it.
  EXPECT_TRUE(opensTo("xuli", kTemplatePicture, {"CHKODC01"}));
  EXPECT_FALSE(opensTo("wangfang", kTemplatePicture));
  EXPECT_FALSE(opensTo("X", kTemplatePicture));
  EXPECT_EQ(listed(4, "DTQ"), "*" + std::string(kTemplatePicture));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload WHERE PictureName = ?", {kTemplatePicture}).toInt64(), 0);

  // The mail's own row of zhaolei_x's picture shows it now, its own no more.
  EXPECT_EQ(listed(10, "1"), "*" + std::string(kMailPicture));
  EXPECT_EQ(listed(11, "1"), "");
  EXPECT_EQ(listed(11, "1Q"), "*" + std::string(kMailPicture));
  EXPECT_TRUE(opensTo("wangfang", kMailPicture));
  EXPECT_FALSE(opensTo("sunhao", kMailPicture));

  // The customer's picture and the article's, from their tables of old.
  asCustomer("kehu1");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), kCustomerPicture));
  EXPECT_TRUE(opensTo("zhaolei", kCustomerPicture, {"CHKQAA05"}));
  EXPECT_FALSE(opensTo("xuli", kCustomerPicture));
  EXPECT_EQ(listed(6, "QA"), "*" + std::string(kCustomerPicture));
  EXPECT_TRUE(runtime::mayFetchUpload(env_, nullptr, kArticlePicture));
  EXPECT_FALSE(db().tableExists("QA_ContentPicture"));
  EXPECT_FALSE(db().tableExists("OA_Infor_Picture"));

  // A second start changes nothing.
  const long long rows = scalar("SELECT COUNT(*) FROM OA_PictureFile").toInt64();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile").toInt64(), rows);
}

TEST_F(PictureUpgrade, DeletesFreeOnlyTheRecordsOwn) {
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  // zhaolei's mail goes whole: zhaolei_x's picture stays for wangfang.
  deleteMail(11, {{"xuli", "inbox"}, {"zhaolei", "sent"}});
  ASSERT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = 11").eof());
  EXPECT_TRUE(stored(kMailPicture));
  EXPECT_TRUE(opensTo("wangfang", kMailPicture));
  // The template's picture was nobody's: it stays.
  asStaff("sunhao", {"CHKODC05"});
  get("/OD_GongWenModelDel.asp", {{"dellist", "4"}});
  EXPECT_TRUE(stored(kTemplatePicture));
  // The plan's picture was sunhao's, by its name: it goes with the plan.
  asStaff("sunhao", {"CHKPMM07"});
  session().set("WorkPlanAuthor", "yes");
  get("/workplan/CatlogDel.asp", {{"ZQID", "5"}});
  EXPECT_FALSE(stored(kPlanPicture));
}

// Hosts that start together on one database bring it forward once.
TEST_F(PictureUpgrade, HostsStartingAtOnceUpgradeOnce) {
  std::vector<std::thread> hosts;
  std::atomic<int> failed = 0;
  for (int i = 0; i < 3; ++i)
    hosts.emplace_back([&] {
      try {
        auto conn = env_.dbFactory->open(connectString_);
        runtime::prepareDatabase(*conn, uploadDir_, env_.pages);
      } catch (const std::exception&) {
        ++failed;
      }
    });
  for (auto& h : hosts) h.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE PictureName = ?", {kPlanPicture}).toInt64(), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload WHERE PictureName = ?", {kPlanPicture}).toInt64(), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Picture WHERE SourceID = 11").toInt64(), 1);
}

}  // namespace
}  // namespace lumora
