// The revision history: which records it shows and in what order, how
// each is written (sanitized bodies, encoded opinions and titles), and
// that it opens only for those who may see the document.
#include <gmock/gmock.h>

#include "tests/documents/handling/handling_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the revision history of one document and checks which records appear, in what order and
// in what encoding. SetUp builds three points, the last with two handlers and in the second stage,
// puts the document at that last one and signs in its author. Tests add records by the stored
// point keys and then call history(), which reads as whichever user signed in last.
class History : public testkit::HandlingTest {
 protected:
  void SetUp() override {
    HandlingTest::SetUp();
    document("GW-1");
    // The first two points are in stage 1 and the third in stage 2, so the headings must show two
    // different stage names.
    p1_ = point("GW-1", 1, "li");
    p2_ = point("GW-1", 2, "wang");
    p3_ = point("GW-1", 3, "li*zhao", "0", 2);
    at("GW-1", p3_);
    // The display name holds angle brackets so that the link text proves the name is encoded.
    addUser("li", "pw", "1", "", 1, "李<四>");
    signIn("clerk");
  }
  // The value "none" is what the frame passes: the page then offers the copy button and leaves out
  // the close button. An empty value gives the reverse.
  Reply history(const std::string& none = "none") {
    return get("/OD_FeedDis.asp", {{"ODNumber", "GW-1"}, {"none", none}});
  }
  long long p1_ = 0, p2_ = 0, p3_ = 0;
};

TEST_F(History, ShowsThePassedOnRecordsPointByPoint) {
  record("GW-1", "li", p1_, "1", "第一");
  // Four kinds of record must stay out: one saved without passing on, one with no point at all,
  // one whose point 999 does not exist, and one at point 0.
  record("GW-1", "wang", p2_, "0", "只保存");
  record("GW-1", "li", p3_, "1", "第三甲");
  record("GW-1", "zhao", p3_, "1", "第三乙");
  exec("INSERT INTO OD_Accept (ODNumber, ODSubject, Acceptor) VALUES ('GW-1', '启动', 'li')");
  record("GW-1", "li", 999, "1", "已删工作点");
  record("GW-1", "li", 0, "1", "未启动");
  const std::string body = history().body;
  for (const char* hidden : {"只保存", "启动</td>", "已删工作点", "未启动"}) EXPECT_THAT(body, Not(HasSubstr(hidden))) << hidden;
  const auto first = body.find("第一"), a = body.find("第三甲"), b = body.find("第三乙");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(first, a);
  EXPECT_LT(a, b);
  // The ids join the point's place in the flow and the record's place within that point. The
  // second point shows no record, yet the third keeps its 3: zhao's record, second at the third
  // point, is 32.
  for (const char* id : {"id=\"trReqHistory11\"", "id=\"trReqHistory31\"", "id=\"trReqHistory32\"", "id=\"docContent32\""})
    EXPECT_THAT(body, HasSubstr(id));
  EXPECT_THAT(body, HasSubstr("&nbsp;工作点：审核&nbsp;&nbsp;主题：第一"));
  EXPECT_THAT(body, HasSubstr("&nbsp;工作点：签发&nbsp;&nbsp;主题：第三甲"));
  EXPECT_THAT(body, HasSubstr("<a href=\"PeopleInforDis.asp?UserName=li\">李&lt;四&gt;</a>"));
  EXPECT_THAT(body, HasSubstr("alt=\"将正文复制到剪贴板\""));
  EXPECT_THAT(body, Not(HasSubstr("关 闭")));
  EXPECT_THAT(body, Not(HasSubstr("没有批改记录")));
}

TEST_F(History, WritesBodiesSanitizedAndOpinionsAndTitlesAsText) {
  const long long rec = record("GW-1", "li", p1_, "1", "<b onclick=\"x()\">主</b>");
  exec("UPDATE OD_Accept SET ODContent = ?, ODIdea = ?, ImpDegree = 'B' WHERE ODID = ?",
       {"<p>正文</p><script>alert(1)</script><img src=x onerror=alert(2)>", "<i>意 见</i>", rec});
  // Serial 2 goes in before serial 1, so the order checked below must come from the serial number
  // and not from insertion. The QA row has the same owner key and must not be listed.
  attachment(rec, 2, "r-A-2.doc", "OD", true, "二<号>");
  attachment(rec, 1, "r-A-1.doc", "OD", true, "一");
  attachment(rec, 3, "q-A-3.doc", "QA", true, "服务台");
  const std::string body = history("").body;
  EXPECT_THAT(body, HasSubstr("<p>正文</p>"));
  EXPECT_THAT(body, Not(HasSubstr("<script>alert")));
  EXPECT_THAT(body, Not(HasSubstr("onerror=alert(2)>")));  // the hidden copy holds it as text
  EXPECT_THAT(body, Not(HasSubstr("onclick=\"x()\"")));
  // Opinions are shown as text: tags are escaped and the space becomes a non-breaking one.
  EXPECT_THAT(body, HasSubstr("&lt;i&gt;意&nbsp;见&lt;/i&gt;"));
  EXPECT_THAT(body, HasSubstr("<img src=\"images/limportant.GIF\" alt=\"重要\">"));
  const auto one = body.find("附件1：<span style=\"cursor:pointer\" onclick=\"openWin(&#39;file/r-A-1.doc&#39;)\">一</span>");
  const auto two = body.find("附件2：<span style=\"cursor:pointer\" onclick=\"openWin(&#39;file/r-A-2.doc&#39;)\">二&lt;号&gt;</span>");
  ASSERT_NE(one, std::string::npos) << body;
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, two);
  EXPECT_THAT(body, Not(HasSubstr("服务台")));
  EXPECT_THAT(body, HasSubstr("name=\"B1\" value=\"关 闭\""));
  EXPECT_THAT(body, Not(HasSubstr("images/copy.gif")));
}

TEST_F(History, ADroppedRecordShowsItsRedMarkAndTheFirstPriority) {
  signIn("li");
  // Dropping goes through the real page, as li, a handler of the point where the document stands,
  // so the record read below is the one that page writes.
  ASSERT_TRUE(get("/OD_AcceptDel.asp", {{"ODNumber", "GW-1"}, {"CurrentStag", std::to_string(p3_)}}).location);
  const std::string body = history().body;
  // The closing tag matches only unescaped markup, and the next check matches only the escaped
  // form, so the page must hold the mark both ways.
  EXPECT_THAT(body, HasSubstr("未处理</font>"));
  EXPECT_THAT(body, HasSubstr("&lt;font&nbsp;color=red&gt;未处理&lt;/font&gt;"));
  EXPECT_THAT(body, HasSubstr("<img src=\"images/important.GIF\" alt=\"首要\">"));
}

// A handler of any point sees the whole history: zhao is named only at the third point but reads
// the record of the first. The account "l%" would match "li" if it were used as a LIKE pattern, so
// it must see nothing. Those refused get the same "no records" text as for an unknown number.
TEST_F(History, OpensOnlyForThoseWhoMaySeeTheDocument) {
  record("GW-1", "li", p1_, "1", "机密批改");
  struct Who { const char* user; bool sees; };
  for (const Who w : {Who{"clerk", true}, Who{"zhao", true}, Who{"li", true}, Who{"stranger", false}, Who{"l%", false}}) {
    SCOPED_TRACE(w.user);
    signIn(w.user);
    const std::string body = history().body;
    EXPECT_EQ(body.find("机密批改") != std::string::npos, w.sees);
    EXPECT_EQ(body.find("没有批改记录") != std::string::npos, !w.sees);
  }
  const std::string unknown = get("/OD_FeedDis.asp", {{"ODNumber", "<GW>"}}).body;
  EXPECT_THAT(unknown, HasSubstr("公文编号：&lt;GW&gt;"));
  EXPECT_THAT(unknown, HasSubstr("没有批改记录"));
}

}  // namespace
}  // namespace lumora
