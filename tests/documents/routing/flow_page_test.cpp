// The flow page: the drawing by flow state and edit right, the template
// application and the flow start, each once however often they are sent.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Drives the flow page of one document, GW-1, through its query parameters and checks the
// redirect, the tables and the drawn page. SetUp stores a document by clerk whose flow has not
// started, point() adds work points and accepted() reads back who received the document. The state
// lies in OD_Manage.CurrentStag: 0 before the start, afterwards the ODID of the current point.
// InStream starts the flow, FileModel applies a template, and ModelShown merely selects one in the
// list.
class FlowPage : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk");
    exec("INSERT INTO OD_WorkStag (ODID, StagName, OrderNumber) VALUES (1, '拟稿', 1), (2, '审核', 2)");
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, Author, CurrentStag) VALUES ('GW-1', '通知', 'clerk', 0)");
  }
  // Returns the ODID of the new row, the value CurrentStag takes when this point becomes current.
  // The position in the flow comes from order, not from the ODID.
  long long point(long long order, const std::string& users, const std::string& isInsert = "0", long long stage = 1) {
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES ('GW-1', ?, ?, ?, '0', ?)", {stage, users, isInsert, order});
    return db().lastInsertId("OD_Sequence").toInt64();
  }
  std::vector<std::string> accepted() {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT Acceptor, ODSubject FROM OD_Accept ORDER BY ODID"))
      out.push_back(r["Acceptor"].toText() + ":" + r["ODSubject"].toText());
    return out;
  }
};

TEST_F(FlowPage, StartMovesToTheLowestPointAndGivesEachHandlerOneRow) {
  addUser("a", "pw");
  addUser("B", "pw");
  addUser("d", "pw", "3");
  // Stored first but numbered 5: choosing by row order instead of OrderNumber would start the flow
  // here.
  point(5, "c");
  // Each listed account once in any letter case, spelled as stored; a
  // departed handler receives nothing.
  const long long first = point(2, "a*b*A**d", "0", 2);
  // The second request must redirect like the first but add no rows; a repeated start would show
  // up as doubled entries in accepted().
  for (int i = 0; i < 2; ++i) {
    const Reply r = get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}, {"InStream", "1"}});
    ASSERT_TRUE(r.location);
    EXPECT_EQ(*r.location, "OD_ManageList.asp");
  }
  EXPECT_EQ(scalar("SELECT CurrentStag FROM OD_Manage").toInt64(), first);
  EXPECT_THAT(accepted(), ElementsAre("a:通知", "B:通知"));
}

TEST_F(FlowPage, StartNeedsTheEditRightAndAPoint) {
  // Without a point the request still redirects, but CurrentStag stays 0.
  ASSERT_TRUE(get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}, {"InStream", "1"}}).location);
  EXPECT_EQ(scalar("SELECT CurrentStag FROM OD_Manage").toInt64(), 0);
  // x is not the author. The right to start comes from being listed at the first point while its
  // IsInsert is 1.
  point(1, "x*lead", "1");
  signIn("x");
  ASSERT_TRUE(get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}, {"InStream", "1"}}).location);
  EXPECT_NE(scalar("SELECT CurrentStag FROM OD_Manage").toInt64(), 0);
}

TEST_F(FlowPage, TemplateReplacesThePointsOnceAndOnlyBeforeTheStart) {
  point(1, "old");
  exec("INSERT INTO OD_FileModel (ODID, ModelName, OrderNumber) VALUES (4, '发文', 1)");
  exec("INSERT INTO OD_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
       " VALUES (4, 1, 'a', '1', '1', 1), (4, 2, 'b', '0', '0', 2)");
  const Reply r = get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}, {"FileModel", "4"}});
  ASSERT_TRUE(r.location);
  // The redirect carries ModelShown in place of FileModel, so reloading the page it leads to does
  // not apply the template again.
  EXPECT_EQ(*r.location, "OD_ManageSequenceDis.asp?ODNumber=GW-1&ModelShown=4");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Sequence WHERE UserList = 'old'").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Sequence").toInt64(), 2);
  const Reply shown = get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}, {"ModelShown", "4"}});
  EXPECT_THAT(shown.body, HasSubstr("<option value=\"4\" selected>发文</option>"));
  ASSERT_TRUE(get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}, {"InStream", "1"}}).location);
  // Once the flow has started, the same template request gives no redirect and the two points
  // stay.
  EXPECT_FALSE(get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}, {"FileModel", "4"}}).location);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Sequence").toInt64(), 2);
}

TEST_F(FlowPage, DrawsPointsByStateAndRight) {
  point(1, "a");
  const long long second = point(2, "x", "1", 2);
  // Stage 99 has no row in OD_WorkStag, so the point is drawn as 不清楚, which also appears
  // percent-encoded in its link.
  point(3, "b", "0", 99);
  exec("UPDATE OD_Manage SET CurrentStag = ?", {second});
  const Reply author = get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}});
  EXPECT_THAT(author.body, HasSubstr("bgcolor=\"#dcdcdc\""));
  EXPECT_THAT(author.body, HasSubstr("bgcolor=\"Moccasin\""));
  EXPECT_THAT(author.body, HasSubstr("正在进行"));
  EXPECT_THAT(author.body, HasSubstr("工作点：不清楚"));
  EXPECT_THAT(author.body, HasSubstr("ODNumberDis=%E4%B8%8D%E6%B8%85%E6%A5%9A"));
  // A started flow no longer offers a template, while its author can still insert points.
  EXPECT_THAT(author.body, Not(HasSubstr("套用模板")));
  EXPECT_THAT(author.body, HasSubstr("插入工作点"));
  // Listed only at the second point: a handler, not an editor.
  signIn("x");
  // x has IsInsert 1 at the second point, but the edit right is read from the first, so the flow
  // is shown without the insert link.
  const Reply handler = get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}});
  EXPECT_THAT(handler.body, HasSubstr("【公文编号：GW-1】流程"));
  EXPECT_THAT(handler.body, Not(HasSubstr("插入工作点")));
  signIn("stranger");
  EXPECT_THAT(get("/OD_ManageSequenceDis.asp", {{"ODNumber", "GW-1"}}).body, Not(HasSubstr("【公文编号")));
}

}  // namespace
}  // namespace lumora
