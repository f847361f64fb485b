// The customer's view of his request's flow: the boxes by state, the
// handlers' names, the continue rule, and no flow of another's request.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the customer's flow page for one request and checks the returned HTML for the different
// states of its work points. SetUp builds a request with three points and signs its customer in; a
// test then sets CurrentStag to the second point's key, or leaves it at 0 for a flow that has not
// started. The checks compare literal fragments, including table ids and colours, so a change to
// the page's markup has to be matched here.
const std::string kView = "/HelpDesk/HomeQA_SequenceDis.asp";

class FlowView : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    addUser("a", "pw", "1", "", 1, "张三");
    addUser("b", "pw", "1", "", 1, "李四");
    const long long t = type("打印机");
    request("kehu01-1", t, "kehu01", "kehu01", 0);
    const long long s = stage("受理");
    // The star separates handler accounts: "a*b" has to come out as the two display names 张三,李四 in
    // the box.
    point("kehu01-1", 1, "a*b", s, "1");
    current_ = point("kehu01-1", 2, "b", s);
    // Key 0 matches no stage, so this box has to show the red 不清楚 text in place of a stage name.
    point("kehu01-1", 3, "a", 0);
    session().set("CurrentCustomer", "kehu01");
  }
  long long current_ = 0;
};

TEST_F(FlowView, BoxesByState) {
  // CurrentStag holds a work point's key, not its serial number. With point 2 current, point 1
  // reads as done and point 3 as waiting. The statement needs no WHERE because SetUp creates only
  // one request.
  exec("UPDATE QA_Manage SET CurrentStag = ?", {current_});
  const Reply r = get(kView, {{"QANumber", "kehu01-1"}});
  EXPECT_THAT(r.body, HasSubstr("【请求编号：kehu01-1】流程"));
  EXPECT_THAT(r.body, HasSubstr("id=\"Table41\" width=\"400\" border=\"1\" bordercolordark=\"#ffffff\" "
                                "bordercolorlight=\"#000000\" height=\"80%\" bgcolor=\"#dcdcdc\""));
  EXPECT_THAT(r.body, HasSubstr("id=\"Table42\" width=\"400\" border=\"1\" bordercolordark=\"#ffffff\" "
                                "bordercolorlight=\"#000000\" height=\"80%\" bgcolor=\"Moccasin \""));
  EXPECT_THAT(r.body, HasSubstr("bgcolor=\"LemonChiffon\""));
  EXPECT_THAT(r.body, Not(HasSubstr("<a href")));
  EXPECT_THAT(r.body, HasSubstr("办理人员：张三,李四"));
  EXPECT_THAT(r.body, HasSubstr("流转方式：一人完成继续"));
  EXPECT_THAT(r.body, HasSubstr("<font color=red>工作点：不清楚</font>"));
  EXPECT_THAT(r.body, HasSubstr("id=\"Table51\" width=\"400\"><tr><td width=\"50%\" align=\"right\">↓</td>"
                                "<td width=\"50%\">完成</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font  color=red>×流程维护</FONT>"));
  // The session holds no staff name here, so no point carries the arrow mark; the next test sets
  // one and expects it beside points 2 and 3.
  EXPECT_THAT(r.body, Not(HasSubstr("←")));
  EXPECT_THAT(r.body, HasSubstr("请求待归档"));
}

// A staff key of the same browser equal to the author marks the points
// still to come, without the flow page's maintenance links.
TEST_F(FlowView, TheAuthorsStaffKeyMarksThePointsToCome) {
  exec("UPDATE QA_Manage SET CurrentStag = ?", {current_});
  session().set("UserName", "kehu01");
  const Reply r = get(kView, {{"QANumber", "kehu01-1"}});
  EXPECT_THAT(r.body, HasSubstr("id=\"Table51\" width=\"400\"><tr><td width=\"50%\" align=\"right\">↓</td>"
                                "<td width=\"50%\">完成</td>"));
  EXPECT_THAT(r.body, HasSubstr("id=\"Table52\" width=\"400\"><tr><td width=\"50%\" align=\"right\">↓</td>"
                                "<td width=\"50%\">←</td>"));
  EXPECT_THAT(r.body, HasSubstr("id=\"Table53\" width=\"400\"><tr><td width=\"50%\" align=\"right\">↓</td>"
                                "<td width=\"50%\">←</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("插入工作点")));
  EXPECT_THAT(r.body, Not(HasSubstr("L_EDIT")));
}

TEST_F(FlowView, BeforeTheStartEveryPointWaits) {
  // CurrentStag is still the 0 given in SetUp, so neither the done nor the running text may
  // appear.
  const Reply r = get(kView, {{"QANumber", "kehu01-1"}});
  EXPECT_THAT(r.body, Not(HasSubstr("已经完成")));
  EXPECT_THAT(r.body, Not(HasSubstr("正在进行")));
  EXPECT_THAT(r.body, HasSubstr("等待执行"));
}

TEST_F(FlowView, OnlyHisOwnRequest) {
  session().set("CurrentCustomer", "kehu02");
  const Reply other = get(kView, {{"QANumber", "kehu01-1"}});
  EXPECT_THAT(other.body, HasSubstr("Routine : PQHelhomeqasequen.I_init"));
  EXPECT_THAT(other.body, Not(HasSubstr("Table41")));
  // An empty customer name counts as signed out and redirects, while a wrong customer above gets
  // the error report.
  session().set("CurrentCustomer", "");
  EXPECT_EQ(get(kView, {{"QANumber", "kehu01-1"}}).location,
            "../messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp");
}

TEST_F(FlowView, WithoutPointsTheEmptyFlowArrow) {
  request("kehu01-2", 0, "kehu01", "kehu01", 0);
  const Reply r = get(kView, {{"QANumber", "kehu01-2"}});
  EXPECT_THAT(r.body, HasSubstr("id=\"Table7\""));
  EXPECT_THAT(r.body, HasSubstr("<td width=\"50%\">←</td>"));
  // The bare prefix also rules out longer ids that begin with Table3.
  EXPECT_THAT(r.body, Not(HasSubstr("Table3")));
}

}  // namespace
}  // namespace lumora
