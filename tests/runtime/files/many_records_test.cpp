// A picture that many records show opens to the reader of each of them,
// the last as well as the first, and to no one else. One table: a
// signature's logo in N mails, a body template's picture in N official
// documents, a picture N forum posts show again, for N = 1, 101 and 5,000;
// each asked for by the reader of the first record, the reader of the last
// and an outsider. The first and the last record are saved through their
// pages; those between are made in SQL as the save leaves them.
#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <string>

#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/runtime/files/picture_steps.h"

namespace lumora {
namespace {

using testkit::Rights;

class ManyRecords : public testkit::PictureSteps {
 public:
  void SetUp() override {
    PictureSteps::SetUp();
    for (const char* account : {"sunhao", "zhaolei", "wangfang", "xuli", "lina"}) addUser(account, "pw");
    exec("INSERT INTO ZQ_Customer (UserName, TureName, AccountState) VALUES ('kehu1', '客户', '1')");
  }
  // `n` times in one transaction, the copies between the first and the last.
  void times(int n, const std::function<void(int)>& each) {
    auto tx = db().begin();
    for (int i = 0; i < n; ++i) each(i);
    tx.commit();
  }
  // Plans 1 > 4, and 9 beside them.
  void plans() {
    for (const auto& [key, parent] : {std::pair{1, 0}, {4, 1}, {9, 0}})
      exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, Sponsor, IsCheck) VALUES (?, ?, '计划', 'boss', '0')",
           {Value(key), Value(parent)});
  }
  // The records' rows under the Source of pictures they only show.
  void shownBy(long long record, const std::string& source, const std::string& picture) {
    exec("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES (?, ?, ?)", {record, source, "*" + picture});
    exec("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (?, ?, ?, '1')",
         {record, source, picture});
  }
};

// Who asks: staff by account, or kehu1 of the portal.
struct Asker {
  std::string account;
  bool customer = false;
};

struct Shape {
  std::string name;
  // Makes the records and returns the picture.
  std::function<std::string(ManyRecords&, int records)> make;
  Asker first, last, outsider;
};

// sunhao's signature shows his logo; his mails show it, the first to
// wangfang, those between to zhaolei, the last to xuli.
std::string signatureInMails(ManyRecords& t, int records) {
  t.asStaff("sunhao");
  const std::string logo = t.upload("/OutEmail/upfile.asp");
  t.postMultipart("/OutEmail/OA_EmailSignDo.asp",
                  {{"AddOrEdit", "add"}, {"QMTitle", "签名"}, {"Content", ManyRecords::shows(logo)},
                   {"ContentPicture", "*" + logo}},
                  {});
  const auto mail = [&](const std::string& to) {
    t.asStaff("sunhao");
    t.postMultipart("/MessageInforDo.asp",
                    {{"EmailTo", to}, {"EmailSubject", "周报"}, {"EmailContent", "<p>周报</p>" + ManyRecords::shows(logo)},
                     {"ImpDegree", "C"}, {"EmailStatus", "1"}, {"ContentPicture", ""}},
                    {});
  };
  mail("wangfang");
  t.times(records - 2, [&](int) {
    t.exec("INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus) VALUES"
           " ('周报', ?, 'sunhao', '*zhaolei-0-0-0*', '1')",
           {ManyRecords::shows(logo)});
    const long long key = t.last("SELECT MAX(ZQID) FROM ZQ_Email");
    t.exec("INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed)"
           " VALUES (?, 'zhaolei', '0', '0', '0', '1')",
           {key});
    t.shownBy(key, "1Q", logo);
  });
  if (records > 1) mail("xuli");
  return logo;
}

// sa's body template shows a picture; sunhao's documents drafted from it
// show it too, the first handled by wangfang, those between by zhaolei, the
// last by xuli.
std::string templateInDocuments(ManyRecords& t, int records) {
  t.asStaff("sa");
  const std::string picture = t.upload("/upfile.asp");
  t.postMultipart("/OD_GongWenModelDo.asp",
                  {{"AddOrEdit", "add"}, {"Title", "通知"}, {"content", ManyRecords::shows(picture)},
                   {"ContentPicture", "*" + picture}},
                  {});
  const auto document = [&](const std::string& number, const std::string& handler) {
    t.asStaff("sunhao", {"CHKODC01"});
    t.postMultipart("/OD_ManageDo.asp",
                    {{"AddOrEdit", "add"}, {"ODNumber", number}, {"ImpDegree", "B"}, {"ODSubject", "通知"},
                     {"ODContent", "<p>按模板</p>" + ManyRecords::shows(picture)}, {"ContentPicture", ""}},
                    {});
    t.exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
           " VALUES (?, 1, ?, '0', '0', 1)",
           {number, handler});
  };
  document("GW-first", "wangfang");
  t.times(records - 2, [&](int i) {
    const std::string number = "GW-" + std::to_string(i);
    t.exec("INSERT INTO OD_Manage (ODNumber, ODSubject, ODContent, Author, ImpDegree, CurrentStag)"
           " VALUES (?, '通知', ?, 'sunhao', 'B', 0)",
           {number, ManyRecords::shows(picture)});
    t.exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
           " VALUES (?, 1, 'zhaolei', '0', '0', 1)",
           {number});
    t.shownBy(t.last("SELECT MAX(ODID) FROM OD_Manage"), "ODQ", picture);
  });
  if (records > 1) document("GW-last", "xuli");
  return picture;
}

// sunhao's mail template shows his picture (his alone to read); his forum
// posts show it again to every staff member.
std::string pictureInPosts(ManyRecords& t, int records) {
  t.exec("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES ('类', 1)");
  t.exec("INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber)"
         " VALUES (1, '工作', '', 'sunhao', 1)");
  const std::string board = std::to_string(t.last("SELECT MAX(fdTypeNo) FROM OA_forumtype"));
  t.asStaff("sunhao");
  const std::string picture = t.upload("/upfile.asp");
  t.post("/EmailModelInforDo.asp", {{"AddOrEdit", "add"}, {"Title", "图"}, {"Subject", "图"},
                                    {"EmailContent", ManyRecords::shows(picture)}, {"ContentPicture", "*" + picture}});
  // The thread writes a post through getlongtext, whose blanks would break
  // "<img src": the picture is shown as "<img/src".
  const std::string shown = "<img/src=\"../file/" + picture + "\">";
  const auto postIt = [&] {
    t.asStaff("sunhao");
    t.post("/forum/Post.asp", {{"action", "post"}, {"typeno", board}, {"subject", "帖"}, {"message", shown}});
  };
  postIt();
  t.times(records - 2, [&](int) {
    t.exec("INSERT INTO OA_ForumDetail (fdTypeNo, fdthread, UserName, fdsubject, fddetail) VALUES (?, 0, 'sunhao', '帖', ?)",
           {Value(std::stoll(board)), shown});
    t.shownBy(t.last("SELECT MAX(fdid) FROM OA_ForumDetail"), "FPQ", picture);
  });
  if (records > 1) postIt();
  return picture;
}

struct ManyCase {
  std::string name;
  Shape shape;
  int records;
};

class ManyRecordCases : public ManyRecords, public ::testing::WithParamInterface<ManyCase> {
 protected:
  bool opens(const Asker& who, const std::string& picture) {
    newSession();
    if (who.customer)
      session().set("CurrentCustomer", who.account);
    else
      signIn(who.account);
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
};

TEST_P(ManyRecordCases, EveryRecordThatShowsItCounts) {
  const ManyCase& c = GetParam();
  const std::string picture = c.shape.make(*this, c.records);
  ASSERT_FALSE(picture.empty());
  const Asker& last = c.records > 1 ? c.shape.last : c.shape.first;
  EXPECT_TRUE(opens(c.shape.first, picture)) << "the reader of the first record";
  EXPECT_TRUE(opens(last, picture)) << "the reader of the last record";
  EXPECT_FALSE(opens(c.shape.outsider, picture)) << "an outsider";
}

const Shape kSignature{"SignatureInMails", signatureInMails, {"wangfang"}, {"xuli"}, {"lina"}};
const Shape kTemplate{"TemplateInDocuments", templateInDocuments, {"wangfang"}, {"xuli"}, {"lina"}};
const Shape kForum{"PictureInPosts", pictureInPosts, {"wangfang"}, {"xuli"}, {"kehu1", true}};

std::vector<ManyCase> manyCases() {
  std::vector<ManyCase> out;
  for (const Shape& shape : {kSignature, kTemplate, kForum})
    for (const int records : {1, 101, 5000}) out.push_back({shape.name + std::to_string(records), shape, records});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Pictures, ManyRecordCases, ::testing::ValuesIn(manyCases()),
                         [](const auto& info) { return info.param.name; });

// A plan's maintainers hold CHKPMC of the plan or of one above it, which a
// walk up the tree finds: the guard asks it of the plans that show the
// picture, a batch at a time, after the plans' viewers in SQL.
struct PlanReader {
  std::string name;
  Rights rights;
  bool opens;
};

class PlanReaders : public ManyRecords, public ::testing::WithParamInterface<PlanReader> {};

TEST_P(PlanReaders, ThePlansViewersAndMaintainersOpenItsPictures) {
  const PlanReader& c = GetParam();
  plans();
  // The picture of the last of 450 plans under plan 4, more than one batch.
  const std::string picture = "20260105080309sunhao.gif";
  std::ofstream(uploadDir_ / picture) << "GIF89a";
  recordUpload(picture, "sunhao");
  times(450, [&](int i) {
    exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, Sponsor, IsCheck) VALUES (?, 4, '子', 'sunhao', '0')",
         {Value(100 + i)});
    shownBy(100 + i, "WPQ", picture);
  });
  runtime::appendPictures(db(), Value(549), "WP", "*" + picture);
  asStaff("zhaolei", c.rights);
  EXPECT_EQ(runtime::mayFetchUpload(env_, &session(), picture), c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, PlanReaders,
    ::testing::Values(PlanReader{"ViewerOfThePlan", {"CHKPMS549"}, true},
                      PlanReader{"ViewerOfAnother", {"CHKPMS4"}, false},
                      PlanReader{"MaintainerOfThePlan", {"CHKPMC549"}, true},
                      PlanReader{"MaintainerAbove", {"CHKPMC1"}, true},
                      PlanReader{"MaintainerOfAnotherTree", {"CHKPMC9"}, false},
                      PlanReader{"Administrator", {"CHKPMM07"}, true},
                      PlanReader{"NoRight", {}, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
