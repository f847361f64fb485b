// Who may open and change a request: the view and the display frame by the
// request rule (author, the all-requests right, a handler of any of its
// work points, the holder of one of its records, a portal customer for his
// own requests), the edit form and save by author or right and only before
// the flow starts; and the request's files by the same rule.
#include <gmock/gmock.h>

#include "runtime/files/file_access.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Tries the request pages and the upload guard as different kinds of users and compares what each
// may see, change or fetch. Each value stands for one relation to the two requests of SetUp, and
// become() turns it into a new session with the matching account and rights. The case table runs
// through view, frame, edit form and save for each relation; the later tests fix the relation and
// vary the state of the request, the number asked for or the file.
enum class Who { Author, AllRequests, LaterHandler, RecordHolder, Stranger, PortalCustomer, OtherCustomer, Nobody };

class RequestAccess : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    // The accounts are created without rights; a right is given only at sign-in, in become().
    for (const char* a : {"clerk", "boss", "later", "rec", "stranger"}) addUser(a, "pw");
    customer("cust");
    customer("other");
    const long long t = type("硬件");
    // R1 is for the customer cust but was entered by the clerk, so to the portal it is not the
    // customer's own. C1 differs in exactly this point, with cust as its author too.
    request("R1", t, "cust", "clerk");
    point("R1", 1, "x");
    point("R1", 2, "y*LATER");  // the handler as another letter case spells him
    // The record is tied to no work point, so its holder can see R1 only through the record
    // itself.
    record("R1", "rec", 0, "0");
    request("C1", t, "cust", "cust");  // entered by the customer himself
    // The file name doubles as a marker: the view test looks for it in the page to see whether
    // attachments are shown.
    attachment(scalar("SELECT QAID FROM QA_Manage WHERE QANumber = 'R1'").toInt64(), "S", 1, "r1-s-1.doc");
  }
  void become(Who who) {
    // Starting from a new session keeps the previous identity from lingering. The file test
    // depends on this, because it changes users several times within one test.
    newSession();
    switch (who) {
      case Who::Author: signIn("clerk"); break;
      case Who::AllRequests: signIn("boss", {"CHKQAA05"}); break;
      case Who::LaterHandler: signIn("later"); break;
      case Who::RecordHolder: signIn("rec"); break;
      // The stranger holds a right as well, but not the one that opens all requests, so having
      // some right must not be enough.
      case Who::Stranger: signIn("stranger", {"CHKQAA09"}); break;
      case Who::PortalCustomer: session().set("CurrentCustomer", "cust"); break;
      case Who::OtherCustomer: session().set("CurrentCustomer", "other"); break;
      case Who::Nobody: break;
    }
  }
};

// The two sees flags cover view and frame, and editsR1 covers form and save. The staff flag only
// selects which refusal to expect: the sign-in page for sessions without a staff user, the message
// box for staff.
struct AccessCase {
  std::string name;
  Who who;
  bool seesR1, seesC1, editsR1;
  bool staff;
};

class RequestAccessCases : public RequestAccess, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(RequestAccessCases, ViewFrameAndEdit) {
  const AccessCase& c = GetParam();
  become(c.who);
  const Reply view = get("/HelpDesk/QA_ManageDis.asp", {{"QANumber", "R1"}});
  // Each comparison works in both directions: the text has to be there when access is granted and
  // has to be missing when it is not.
  EXPECT_EQ(view.body.find("请求编号：R1") != std::string::npos, c.seesR1);
  EXPECT_EQ(view.body.find("r1-s-1.doc") != std::string::npos, c.seesR1);
  // A request the session may not open shows the empty sheet of an unknown number.
  if (!c.seesR1) EXPECT_THAT(view.body, HasSubstr("请求编号：</font>"));
  EXPECT_EQ(get("/HelpDesk/QA_ManageDis.asp", {{"QANumber", "C1"}}).body.find("请求编号：C1") != std::string::npos,
            c.seesC1);
  const Reply frame = get("/HelpDesk/QA_DisplayOnly.asp", {{"QANumber", "R1"}});
  EXPECT_EQ(!frame.body.empty(), c.seesR1);
  const long long key = scalar("SELECT QAID FROM QA_Manage WHERE QANumber = 'R1'").toInt64();
  const Reply form = get("/HelpDesk/QA_Manage.asp", {{"AddOrEdit", "edit"}, {"QAID", std::to_string(key)}});
  // The save is posted for all cases, also where the form was refused, because the save has to
  // check the right by itself and not rely on the form.
  const Reply saved = postMultipart("/HelpDesk/QA_ManageDo.asp",
                                    {{"AddOrEdit", "edit"}, {"UserName", "cust"}, {"QANumber", "R1"},
                                     {"ReqTypeID", scalar("SELECT ReqTypeID FROM QA_Manage WHERE QANumber = 'R1'").toText()},
                                     {"ImpDegree", "B"}, {"ODSubject", "改过"}, {"ODContent", "<p>改</p>"}},
                                    {});
  // The stored subject decides whether the edit took effect, so a page that reports a refusal but
  // still writes would be caught.
  const bool changed = scalar("SELECT ODSubject FROM QA_Manage WHERE QANumber = 'R1'").toText() == "改过";
  EXPECT_EQ(changed, c.editsR1);
  if (!c.staff) {
    EXPECT_THAT(form.body, HasSubstr("default.htm"));
  } else if (c.editsR1) {
    EXPECT_THAT(form.body, HasSubstr("修改客户请求"));
    EXPECT_EQ(saved.location, "QA_ManageDoNext.asp?QANumber=R1");
  } else {
    // Staff without the edit right get the same message as for a request that does not exist, from
    // the form as well as from the save.
    const std::string gone = testkit::box("../MessageBoxURL.asp", "对不起，您要修改的请求已经不存在。", "HelpDesk/QA_ManageList.asp");
    EXPECT_EQ(form.location, gone);
    EXPECT_EQ(saved.location, gone);
  }
}

// Seeing does not imply editing: a later handler and a record holder may read R1 but not change
// it. Only the all-requests right opens both requests, and the portal customer sees C1 but not R1,
// although R1 names him as the customer.
INSTANTIATE_TEST_SUITE_P(HelpDesk, RequestAccessCases, ::testing::Values(
    AccessCase{"Author", Who::Author, true, false, true, true},
    AccessCase{"AllRequestsRight", Who::AllRequests, true, true, true, true},
    AccessCase{"HandlerOfALaterPoint", Who::LaterHandler, true, false, false, true},
    AccessCase{"HolderOfARecord", Who::RecordHolder, true, false, false, true},
    AccessCase{"UnrelatedStaff", Who::Stranger, false, false, false, true},
    AccessCase{"PortalCustomerOfHisOwn", Who::PortalCustomer, false, true, false, false},
    AccessCase{"AnotherCustomer", Who::OtherCustomer, false, false, false, false},
    AccessCase{"NoSession", Who::Nobody, false, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(RequestAccess, AStartedRequestCannotBeChanged) {
  signIn("clerk");
  // A value other than 0 means the flow has started, and from then on even the author is refused.
  // He gets a message of his own, unlike the one for a missing request.
  exec("UPDATE QA_Manage SET CurrentStag = 5 WHERE QANumber = 'R1'");
  const long long key = scalar("SELECT QAID FROM QA_Manage WHERE QANumber = 'R1'").toInt64();
  const std::string started = testkit::box("../MessageBoxURL.asp", "对不起，该请求已经不能修改。", "HelpDesk/QA_ManageList.asp");
  EXPECT_EQ(get("/HelpDesk/QA_Manage.asp", {{"AddOrEdit", "edit"}, {"QAID", std::to_string(key)}}).location, started);
  // The number is posted in lower case. It still has to find R1, since the answer is the started
  // message and not the one for a request that is gone.
  const Reply saved = postMultipart("/HelpDesk/QA_ManageDo.asp",
                                    {{"AddOrEdit", "edit"}, {"UserName", "cust"}, {"QANumber", "r1"},
                                     {"ReqTypeID", scalar("SELECT ReqTypeID FROM QA_Manage WHERE QANumber = 'R1'").toText()},
                                     {"ImpDegree", "B"}, {"ODSubject", "改过"}, {"ODContent", "<p>改</p>"}},
                                    {});
  EXPECT_EQ(saved.location, started);
  // 主题 is the subject the fixture gives a new request, so the refused save has left it as it was.
  EXPECT_EQ(scalar("SELECT ODSubject FROM QA_Manage WHERE QANumber = 'R1'").toText(), "主题");
  EXPECT_EQ(get("/HelpDesk/QA_Manage.asp", {{"AddOrEdit", "edit"}, {"QAID", "999"}}).location,
            testkit::box("../MessageBoxURL.asp", "对不起，您要修改的请求已经不存在。", "HelpDesk/QA_ManageList.asp"));
}

TEST_F(RequestAccess, FrameOfAnUnknownNumberIsEmpty) {
  // This user may see all requests, so an empty frame can only come from the number and not from a
  // lack of rights.
  signIn("boss", {"CHKQAA05"});
  EXPECT_EQ(get("/HelpDesk/QA_DisplayOnly.asp", {{"QANumber", "nope"}}).body, "");
  EXPECT_EQ(get("/HelpDesk/QA_DisplayOnly.asp").body, "");
  const Reply r = get("/HelpDesk/QA_DisplayOnly.asp", {{"QANumber", "R1"}});
  EXPECT_THAT(r.body, HasSubstr("onclick=\"secBoard(0)\">请求处理过程</td>"));
  EXPECT_THAT(r.body, HasSubstr("src=\"QA_FeedDis.asp?QANumber=R1&amp;none=none\""));
  EXPECT_THAT(r.body, HasSubstr("src=\"QA_ManageDis.asp?QANumber=R1&amp;none=none\""));
  EXPECT_THAT(r.body, HasSubstr("href=\"../style.css\""));
}

// The request's own files by the request rule, through the /file/ guard; an
// official document's file with the same owner key is not this rule's.
TEST_F(RequestAccess, FilesOpenByTheRequestRule) {
  // R1's key is used twice: it owns r1-s-1.doc as a request and also serves as the key of the
  // official document below.
  const long long key = scalar("SELECT QAID FROM QA_Manage WHERE QANumber = 'R1'").toInt64();
  const long long own = scalar("SELECT QAID FROM QA_Manage WHERE QANumber = 'C1'").toInt64();
  attachment(own, "S", 1, "c1-s-1.doc");
  // The document's author is the stranger, who has no claim to R1. With equal keys, only the
  // module on the file row tells which rule applies.
  exec("INSERT INTO OD_Manage (ODID, ODNumber, Author, CurrentStag) VALUES (?, 'D1', 'stranger', 0)", {key});
  attachment(key, "S", 2, "od-s-2.doc", "OD");
  struct Case {
    std::string name;
    Who who;
    std::string file;
    bool open;
  } cases[] = {
      {"Author", Who::Author, "r1-s-1.doc", true},
      {"LaterHandler", Who::LaterHandler, "r1-s-1.doc", true},
      {"Stranger", Who::Stranger, "r1-s-1.doc", false},
      {"Nobody", Who::Nobody, "r1-s-1.doc", false},
      {"OtherCustomer", Who::OtherCustomer, "r1-s-1.doc", false},
      {"CustomerOfHisOwn", Who::PortalCustomer, "c1-s-1.doc", true},
      {"DocumentsFileNotTheRequestsOwn", Who::Author, "od-s-2.doc", false},
      {"DocumentsFileToItsAuthor", Who::Stranger, "od-s-2.doc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    become(c.who);
    EXPECT_EQ(runtime::mayFetchUpload(env_, &session(), c.file), c.open);
  }
}

}  // namespace
}  // namespace lumora
