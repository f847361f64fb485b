// The manuscript view: the author's and the handlers' document, its own
// files only, the priority line and the bar; anyone else sees nothing.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Holds one document, GW-1 with key 12, and signs nobody in: each test picks its reader.
class Manuscript : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO OD_Manage (ODID, ODNumber, ODSubject, ODContent, Author, ImpDegree, CurrentStag)"
         " VALUES (12, 'GW-1', '通知<b>', '<p>正文</p><script>x()</script>', 'clerk', 'B', 0)");
    // Two rows are the document's own and are inserted out of serial order. The A row is a
    // handler's file and the QA row a help-desk file; both share key 12 and must stay out of the
    // view.
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module) VALUES"
         " (12, 'S', 9, '12-S-9.doc', '九', 'OD'), (12, 'S', 2, '12-S-2.doc', '二', 'OD'),"
         " (12, 'A', 1, '12-A-1.doc', '批改', 'OD'), (12, 'S', 3, '12-S-3.doc', '服务台', 'QA')");
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, OrderNumber) VALUES ('GW-1', 1, 'lead*boss', 1)");
    // The reader appears here and not in the UserList, so access through a received copy is tested
    // apart from access through the flow.
    exec("INSERT INTO OD_Accept (ODNumber, Acceptor) VALUES ('GW-1', 'reader')");
  }
};

TEST_F(Manuscript, AuthorAndHandlersSeeTheDocument) {
  // The author, both names of the starred list lead*boss, and the acceptor, so each way to the
  // document is used.
  for (const char* user : {"clerk", "boss", "lead", "reader"}) {
    signIn(user);
    const Reply r = get("/OD_ManageDis.asp", {{"ODNumber", "GW-1"}});
    EXPECT_THAT(r.body, HasSubstr("公文编号：GW-1")) << user;
    EXPECT_THAT(r.body, HasSubstr("主题：通知&lt;b&gt;"));
    EXPECT_THAT(r.body, HasSubstr("<img src=\"images/limportant.GIF\" alt=\"重要\">"));
    EXPECT_THAT(r.body, HasSubstr("<p>正文</p>"));
    // The body is shown as HTML, so its paragraph stays while the script is taken out. The subject
    // is plain text and is escaped instead.
    EXPECT_THAT(r.body, Not(HasSubstr("<script>x()")));
    // Labels count positions in serial order and do not show the serial: serial 2 is 附件1 and
    // serial 9 is 附件2.
    const auto two = r.body.find("附件1：");
    ASSERT_NE(two, std::string::npos);
    EXPECT_THAT(r.body.substr(two), HasSubstr("12-S-2.doc"));
    EXPECT_THAT(r.body, HasSubstr("附件2："));
    EXPECT_THAT(r.body, Not(HasSubstr("附件3：")));
    EXPECT_THAT(r.body, Not(HasSubstr("批改")));
    EXPECT_THAT(r.body, Not(HasSubstr("服务台")));
    EXPECT_THAT(r.body, HasSubstr("value=\"打 印\""));
  }
}

TEST_F(Manuscript, OthersAndUnknownNumbersSeeAnEmptyView) {
  // Access needs a whole account name. The second name contains the list's separator, and the
  // third is a SQL LIKE wildcard that would match any list if it were used as a pattern.
  for (const char* user : {"stranger", "boss*lead", "%"}) {
    signIn(user);
    const Reply r = get("/OD_ManageDis.asp", {{"ODNumber", "GW-1"}});
    EXPECT_THAT(r.body, Not(HasSubstr("GW-1"))) << user;
    EXPECT_THAT(r.body, Not(HasSubstr("正文</p>")));
    EXPECT_THAT(r.body, Not(HasSubstr("附件")));
    EXPECT_THAT(r.logLines, ::testing::IsEmpty());
  }
}

TEST_F(Manuscript, FramesLeaveTheBarOut) {
  signIn("clerk");
  EXPECT_THAT(get("/OD_ManageDis.asp", {{"ODNumber", "GW-1"}, {"none", "none"}}).body, Not(HasSubstr("打 印")));
  // Priorities are compared with their case, so a small a is no known value and the line is left
  // out.
  exec("UPDATE OD_Manage SET ImpDegree = 'a'");
  EXPECT_THAT(get("/OD_ManageDis.asp", {{"ODNumber", "GW-1"}}).body, Not(HasSubstr("优先级：")));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Reuses the document and the people of Manuscript to test the pages that frame its view.
class ViewFrames : public Manuscript {};

TEST_F(ViewFrames, TabsForThoseWhoMaySeeTheDocument) {
  signIn("clerk");
  const testkit::Reply only = get("/OD_DisplayOnly.asp", {{"ODNumber", "GW-1"}});
  // Each tab passes none=none, which makes the framed page leave out its own bar.
  EXPECT_THAT(only.body, ::testing::HasSubstr("OD_FeedDis.asp?ODNumber=GW-1&amp;none=none"));
  EXPECT_THAT(only.body, ::testing::HasSubstr("OD_ManageDis.asp?ODNumber=GW-1&amp;none=none"));
  EXPECT_THAT(only.body, ::testing::Not(::testing::HasSubstr("公文归档")));
  EXPECT_THAT(get("/OD_Display.asp", {{"ODNumber", "GW-1"}}).body,
              ::testing::HasSubstr("OA_DocumentInfor.asp?ODNumber=GW-1&amp;AddOrEdit=add"));
  signIn("boss");  // a handler sees the view, not the filing
  EXPECT_THAT(get("/OD_DisplayOnly.asp", {{"ODNumber", "GW-1"}}).body, ::testing::HasSubstr("批改过程"));
  // Filing is for the author; a handler gets an empty page and not a view without that tab.
  EXPECT_EQ(get("/OD_Display.asp", {{"ODNumber", "GW-1"}}).body, "");
  signIn("stranger");
  EXPECT_EQ(get("/OD_DisplayOnly.asp", {{"ODNumber", "GW-1"}}).body, "");
  // An unknown number gives the same empty page as a document the user may not see.
  EXPECT_EQ(get("/OD_DisplayOnly.asp", {{"ODNumber", "NONE"}}).body, "");
}

}  // namespace
}  // namespace lumora
