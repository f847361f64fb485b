// The flow start of a customer's own request: the default template's steps
// become its work points, the lowest one current, a record for each
// distinct active handler there, in one transaction; a started request and
// another customer's request stay as they are.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using testkit::Reply;

// Starts a request's flow through the customer page and checks the redirect, the work points, the
// current step and the handlers' records. SetUp creates a default and a non-default template, one
// unstarted request and a customer session; start sends a request number and a template. The tests
// cover a first start and a repeated one, refused calls, a request already under way and a
// template without active handlers.
const std::string kPage = "/HelpDesk/HomeQA_ManageSequenceDis.asp";
const std::string kStarted = testkit::box("../MessageBoxURL.asp", "请求提交成功，请等待处理！", "customerhome/first.htm");

class FlowStart : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    for (const char* user : {"a", "b", "c"}) addUser(user, "pw");
    // State "3" makes this user inactive, so he must get no record although the template lists
    // him.
    addUser("left", "pw", "3");
    const long long s = stage("受理");
    other_ = flowTemplate("其他", "0", 0);
    templateStep(other_, 1, s, "c*");
    model_ = flowTemplate("默认", "1", 1);
    templateStep(model_, 2, s, "c*");
    // Step 1 is added after step 2, so the lowest step is not the first one inserted. Its list
    // holds an empty entry, a repeated "a" and the inactive "left".
    templateStep(model_, 1, s, "a**b*a*left*");
    templateStep(model_, 3, s, "c*");
    type_ = type("打印机");
    request("kehu01-20260105080309", type_, "kehu01", "kehu01", 0);
    // The request was stored for "kehu01"; upper case here means the ownership check has to ignore
    // letter case.
    session().set("CurrentCustomer", "KEHU01");
  }
  Reply start(const std::string& number, const std::string& model) {
    return get(kPage, {{"QANumber", number}, {"FileModel", model}, {"InStream", "1"}});
  }
  long long model_ = 0, other_ = 0, type_ = 0;
};

TEST_F(FlowStart, LowestStepCurrentWithARecordPerActiveHandler) {
  // A template not marked default is not copied: the default one is.
  EXPECT_EQ(start("kehu01-20260105080309", std::to_string(other_)).location, kStarted);
  // Three points can come only from the default template, as the one named in the call has a
  // single step.
  ASSERT_EQ(count("QA_Sequence"), 3);
  // CurrentStag holds the key of the point with order number 1, not the order number itself.
  EXPECT_EQ(scalar("SELECT CurrentStag FROM QA_Manage").toInt64(),
            scalar("SELECT QAID FROM QA_Sequence WHERE OrderNumber = 1").toInt64());
  std::vector<std::string> acceptors;
  for (const auto& row : query("SELECT Acceptor, ODSubject FROM QA_Accept ORDER BY QAID")) {
    acceptors.push_back(row["Acceptor"].toText());
    EXPECT_EQ(row["ODSubject"].toText(), "主题");
  }
  // "a**b*a*left*" splits into a, an empty entry, b, a and left; without the empty, repeated and
  // inactive ones a and b remain.
  EXPECT_EQ(acceptors, (std::vector<std::string>{"a", "b"}));
  // A reload changes nothing.
  const long long before = scalar("SELECT CurrentStag FROM QA_Manage").toInt64();
  EXPECT_EQ(start("kehu01-20260105080309", std::to_string(model_)).location, kStarted);
  EXPECT_EQ(scalar("SELECT CurrentStag FROM QA_Manage").toInt64(), before);
  EXPECT_EQ(count("QA_Accept"), 2);
  EXPECT_EQ(count("QA_Sequence"), 3);
}

TEST_F(FlowStart, WhoGetsNothing) {
  struct Case {
    std::string name, customer, number, model;
    // nullopt means no redirect at all; only the call without a customer is sent to the login
    // page.
    std::optional<std::string> location;
  } cases[] = {
      {"NoCustomer", "", "kehu01-20260105080309", "1",
       "../messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp"},
      {"AnotherCustomer", "kehu02", "kehu01-20260105080309", "1", std::nullopt},
      {"NoNumber", "kehu01", "", "1", std::nullopt},
      {"NoTemplate", "kehu01", "kehu01-20260105080309", "", std::nullopt},
      {"UnknownNumber", "kehu01", "x' OR '1'='1", "1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty name stands for a visitor who is not signed in.
    session().set("CurrentCustomer", c.customer);
    const Reply r = start(c.number, c.model);
    EXPECT_EQ(r.location, c.location);
    // The cases share one database, so these zeros also show that no earlier case left anything
    // behind.
    EXPECT_EQ(count("QA_Sequence"), 0);
    EXPECT_EQ(scalar("SELECT CurrentStag FROM QA_Manage").toInt64(), 0);
  }
}

TEST_F(FlowStart, StartedRequestKeepsItsPointsAndRecords) {
  request("kehu01-20260105080310", type_, "kehu01", "kehu01", 0);
  const long long p = point("kehu01-20260105080310", 1, "c*");
  // A nonzero CurrentStag marks the request as started. It has one point where the template has
  // three, so a second start would show in the counts.
  exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'kehu01-20260105080310'", {p});
  record("kehu01-20260105080310", "c", p, "0");
  EXPECT_EQ(start("kehu01-20260105080310", std::to_string(model_)).location, kStarted);
  EXPECT_EQ(count("QA_Sequence", "QANumber = 'kehu01-20260105080310'"), 1);
  EXPECT_EQ(count("QA_Accept"), 1);
}

TEST_F(FlowStart, TemplateWithoutAnActiveHandlerLeavesItUnstarted) {
  // Overwrites the steps of both templates, leaving nobody active in any of them.
  exec("UPDATE QA_FileModelDetail SET UserList = 'left*'");
  EXPECT_EQ(start("kehu01-20260105080309", std::to_string(model_)).location,
            testkit::box("../MessageBoxURL.asp", "该请求流程中没有可以办理的人员，不能启动流程。", "customerhome/first.htm"));
  EXPECT_EQ(scalar("SELECT CurrentStag FROM QA_Manage").toInt64(), 0);
  EXPECT_EQ(count("QA_Accept"), 0);
}

}  // namespace
}  // namespace lumora
