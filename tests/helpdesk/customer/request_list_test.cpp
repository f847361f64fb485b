// The customer's own request list: only the requests he entered, the state
// of each from one join, paging and the search by subject or number.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Reads the customer's request list page by page and checks which requests appear and how their
// state is worded. SetUp enters ten requests of his own, numbered 101 to 110, plus two that must
// stay hidden, and puts three of the ten into different flow states. The remaining tests cover
// page numbers out of range, search words with special characters and calls without a customer.
const std::string kList = "/HelpDesk/HomeQA_ManageList.asp";

class CustomerList : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    const long long t = type("打印机");
    // With ten rows, newest first, page one holds 110 down to 102 and page two only 101. Another
    // request of his own would change the page counts the tests expect.
    for (int i = 1; i <= 10; ++i) request("kehu01-" + std::to_string(100 + i), t, "kehu01", "kehu01", 0);
    request("staff-1", t, "kehu01", "clerk", 0);  // entered by staff for him: not his
    request("kehu02-1", t, "kehu02", "kehu02", 0);
    exec("UPDATE QA_Manage SET ODSubject = '100%打印' WHERE QANumber = 'kehu01-101'");
    const long long s = stage("受理中");
    const long long p = point("kehu01-102", 1, "a*", s);
    // Three states are set up here: 102 stands at a work point and shows its stage name, while 103
    // and 104 have finished with -1. IsDocument '1' then separates the archived request from the
    // one still to be archived.
    exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'kehu01-102'", {p});
    exec("UPDATE QA_Manage SET CurrentStag = -1, IsDocument = '1' WHERE QANumber = 'kehu01-103'");
    exec("UPDATE QA_Manage SET CurrentStag = -1 WHERE QANumber = 'kehu01-104'");
    session().set("CurrentCustomer", "kehu01");
  }
};

TEST_F(CustomerList, OnlyHisOwnWithTheirStates) {
  const Reply first = get(kList);
  EXPECT_THAT(first.body, HasSubstr("我的服务请求列表"));
  EXPECT_THAT(first.body, HasSubstr("<a href=\"HomeQA_SequenceDis.asp?QANumber=kehu01-102\">受理中</a>"));
  EXPECT_THAT(first.body, HasSubstr("<font color=\"green\">请求已归档</font>"));
  EXPECT_THAT(first.body, HasSubstr("<font color=\"green\">请求待归档</font>"));
  // Request 110 has no flow yet, so its state cell holds a button to define one instead of a link.
  // The quotes inside onclick are expected as entities.
  EXPECT_THAT(first.body, HasSubstr("<input type=\"button\" id=\"Button1\" name=\"Button1\" class=\"buttons02\" "
                                    "value=\"定义流程\" onclick=\"window.location.href=&#39;"
                                    "QA_ManageSequenceDis.asp?QANumber=kehu01-110&#39;\">"));
  EXPECT_THAT(first.body, HasSubstr("第 1 / 2 页"));
  // Newest first: the oldest is alone on the second page.
  const Reply second = get(kList, {{"start", "2"}});
  EXPECT_THAT(second.body, HasSubstr("<a href=\"HomeQA_DisplayOnly.asp?QANumber=kehu01-101\">"));
  EXPECT_THAT(second.body, Not(HasSubstr("kehu01-102")));
  EXPECT_THAT(second.body, HasSubstr("第 2 / 2 页"));
  // Both pages are searched, since a foreign row could otherwise hide on the one not checked.
  for (const Reply* page : {&first, &second}) {
    EXPECT_THAT(page->body, Not(HasSubstr("staff-1")));
    EXPECT_THAT(page->body, Not(HasSubstr("kehu02-1")));
  }
}

TEST_F(CustomerList, PagesAreBroughtToTheNearestOne) {
  struct Case {
    std::string name;
    std::optional<std::string> start;
    std::string shown;
  } cases[] = {{"Absent", std::nullopt, "第 1 / 2 页"}, {"Empty", "", "第 1 / 2 页"}, {"Text", "x", "第 1 / 2 页"},
               {"Zero", "0", "第 1 / 2 页"},          {"Negative", "-1", "第 1 / 2 页"}, {"PastTheEnd", "99", "第 2 / 2 页"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An absent parameter and an empty one are separate cases, so the absent one is sent without
    // the key. None of the values may write to the log.
    const Reply r = c.start ? get(kList, {{"start", *c.start}}) : get(kList);
    EXPECT_THAT(r.body, HasSubstr(c.shown));
    EXPECT_TRUE(r.logLines.empty());
  }
}

TEST_F(CustomerList, KeywordsMatchThemselves) {
  // The percent sign has to be matched as a character: request 101 carries the subject 100%打印 from
  // SetUp.
  const Reply percent = post(kList, {{"kind", "ODSubject"}, {"keyword", "100%"}, {"ReSearch", "new"}}, {{"action", "search"}});
  EXPECT_THAT(percent.body, HasSubstr("kehu01-101"));
  EXPECT_THAT(percent.body, Not(HasSubstr("kehu01-105")));
  // The quote in the keyword has to stay text. An empty result with no log line shows that the
  // query ran normally and matched nothing.
  const Reply quote = post(kList, {{"kind", "QANumber"}, {"keyword", "' OR '1'='1"}, {"ReSearch", "new"}}, {{"action", "search"}});
  EXPECT_THAT(quote.body, HasSubstr("没有记录"));
  EXPECT_TRUE(quote.logLines.empty());
}

TEST_F(CustomerList, SignedOutOrOtherActions) {
  // An action that is present but empty is not the same as none: the list title is missing and no
  // record is shown.
  const Reply bar = get(kList, {{"action", ""}});
  EXPECT_THAT(bar.body, HasSubstr("没有记录"));
  EXPECT_THAT(bar.body, Not(HasSubstr("我的服务请求列表")));
  session().set("CurrentCustomer", "");
  // A staff sign-in with a help desk right does not stand in for the customer; the page still
  // sends him to the customer login.
  signIn("clerk", {"CHKQAA05"});
  EXPECT_EQ(get(kList).location,
            "../messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp");
}

}  // namespace
}  // namespace lumora
