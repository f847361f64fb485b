// The processing history: only records passed on, grouped by point in flow
// order with the point's number kept for points without records, key order
// within a point, the urgency by its exact letter, the summary as display
// text, files encoded, and nothing for those who may not open the request.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

constexpr const char* kPage = "/HelpDesk/QA_FeedDis.asp";

// Q1 has three points with the orders 1 to 3, all handled by a and b, and stands at the third. The
// tests then add the records they need to these points.
class History : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    addUser("a", "pw", "1", "", 1, "甲");
    addUser("b", "pw", "1", "", 1, "乙");
    request("Q1", type("硬件"), "cust", "a");
    const long long st = stage("受理");
    for (int i = 1; i <= 3; ++i) points_.push_back(point("Q1", i, "a*b", st));
    exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'Q1'", {points_[2]});
  }
  std::vector<long long> points_;
};

// A row id is made of the point's place and the record's place within it. The second point has
// only a record not passed on, so no 21 appears, yet the third point's row is still 31 and not 21.
TEST_F(History, OnlyPassedRecordsNumberedByPointAndRecord) {
  const long long r1 = record("Q1", "b", points_[0]);
  record("Q1", "a", points_[0]);
  record("Q1", "a", points_[1], "0");
  const long long r3 = record("Q1", "a", points_[2]);
  exec("UPDATE QA_Accept SET ODSubject = '第一' WHERE QAID = ?", {r1});
  // The lower-case letter is no known urgency, so this record must show no urgency line at all.
  exec("UPDATE QA_Accept SET ImpDegree = 'a' WHERE QAID = ?", {r3});
  signIn("a");
  // With none=none the page leaves out its close button; the next test opens it without the field
  // and expects the button.
  const Reply r = get(kPage, {{"QANumber", "Q1"}, {"none", "none"}});
  for (const char* id : {"id=\"trReqHistory11\"", "id=\"trReqHistory12\"", "id=\"trReqHistory31\""})
    EXPECT_THAT(r.body, HasSubstr(id));
  EXPECT_THAT(r.body, Not(HasSubstr("trReqHistory21")));
  // Key order within a point: b's record came first.
  EXPECT_LT(r.body.find("主题：第一"), r.body.find("id=\"trReqHistory12\""));
  EXPECT_THAT(r.body, HasSubstr("优先级：<img src=\"../images/limportant.GIF\" alt=\"重要\">"));
  // The slice begins 600 bytes before the third point's row, to take in what stands just ahead of
  // the id, and runs to the end of the page.
  const std::string third = r.body.substr(r.body.find("trReqHistory31") - 600);
  EXPECT_THAT(third, Not(HasSubstr("优先级：")));
  EXPECT_THAT(r.body, HasSubstr("受理人：<a href=\"../PeopleInforDis.asp?UserName=b\">乙</a>"));
  EXPECT_THAT(r.body, Not(HasSubstr("关 闭")));
  EXPECT_THAT(r.body, Not(HasSubstr("没有请求处理记录")));
}

// The summary is plain text, so its spaces, line break and < are turned into markup for display.
// The content is HTML, so its paragraph stays while the onclick and the script go.
TEST_F(History, SummaryTextFilesAndMarkupAreEncoded) {
  const long long rec = record("Q1", "a", points_[0]);
  exec("UPDATE QA_Accept SET QAIDea = ?, ODContent = '<p onclick=\"x()\">正文</p><script>y()</script>' WHERE QAID = ?",
       {"a  b\r\nc<d", rec});
  attachment(rec, "A", 1, "1-A-1.doc", "QA", true, "<b>标题</b>");
  attachment(rec, "A", 2, "x'.doc", "QA", true, "二");
  // This file hangs on the same key but belongs to the module OD. Keys of the two modules can be
  // equal, so the lookup has to compare the module as well.
  attachment(rec, "A", 3, "od.doc", "OD", true, "公文的");
  signIn("a");
  const Reply r = get(kPage, {{"QANumber", "Q1"}});
  EXPECT_THAT(r.body, HasSubstr("a&nbsp;&nbsp;b<br>\nc&lt;d"));
  EXPECT_THAT(r.body, HasSubstr("<p>正文</p>"));
  EXPECT_THAT(r.body, Not(HasSubstr("y()")));
  EXPECT_THAT(r.body, HasSubstr("附件1：<span style=\"cursor:pointer\" onclick=\"openWin(&#39;../file/1-A-1.doc&#39;)\">"
                                "&lt;b&gt;标题&lt;/b&gt;</span>"));
  EXPECT_THAT(r.body, HasSubstr("../file/x\\&#39;.doc"));
  EXPECT_THAT(r.body, Not(HasSubstr("公文的")));
  EXPECT_THAT(r.body, HasSubstr("关 闭"));
}

// A stranger, a visitor not signed in and an unknown number all get the same sentence as an empty
// history, so the page does not tell whether a request exists. The last line proves that there was
// a record to show.
TEST_F(History, NothingForThoseWhoMayNotOpenTheRequest) {
  record("Q1", "a", points_[0]);
  signIn("stranger");
  EXPECT_THAT(get(kPage, {{"QANumber", "Q1"}}).body, HasSubstr("没有请求处理记录"));
  newSession();
  EXPECT_THAT(get(kPage, {{"QANumber", "Q1"}}).body, HasSubstr("没有请求处理记录"));
  newSession();
  signIn("a");
  EXPECT_THAT(get(kPage, {{"QANumber", "Q9"}}).body, HasSubstr("没有请求处理记录"));
  EXPECT_THAT(get(kPage, {{"QANumber", "Q1"}}).body, Not(HasSubstr("没有请求处理记录")));
}

}  // namespace
}  // namespace lumora
