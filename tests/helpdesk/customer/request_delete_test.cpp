// The request delete of the staff lists and its twin in the customers'
// folder: who may delete which request, and all that goes with it.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using testkit::Reply;

// Deletes one request through the staff page or its twin and checks both the message box and what
// is left in the database and on disk. SetUp gives the request a work point, a handler's record
// and two files, so a full delete has to clear four tables and two stored files. The refusal box
// says the request no longer exists, whether the number is unknown or the user has no claim to it.
const std::string kDeleted = testkit::box("../MessageBoxURL.asp", "删除客户请求成功！", "HelpDesk/QA_Managelist.asp");
const std::string kGone = testkit::box("../MessageBoxURL.asp", "对不起，您要删除的请求已经不存在。", "HelpDesk/QA_Managelist.asp");

class RequestDelete : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    const long long t = type("打印机");
    const long long key = request("QA-1", t, "kehu01", "writer", 0);
    const long long p1 = point("QA-1", 1, "handler*");
    // Making p1 the current point, with the handler's record still open, is what makes him the
    // awaited handler who may delete.
    exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QAID = ?", {p1, key});
    const long long rec = record("QA-1", "handler", p1, "0");
    // One file belongs to the request and one to the handler's record. The delete has to follow
    // both owner keys, or the second file would be left behind.
    attachment(key, "S", 1, "own.txt");
    attachment(rec, "A", 1, "rec.txt");
  }
};

struct DeleteCase {
  std::string name, page, user;
  testkit::Rights rights;
  bool deletes;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class DeleteCases : public RequestDelete, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteCases, OnlyARequestAListOffersHim) {
  const DeleteCase& c = GetParam();
  signIn(c.user, c.rights);
  // The number is stored as QA-1 and the author signs in as WRITER although the row says writer,
  // so both comparisons have to ignore letter case.
  const Reply r = get(c.page, {{"QANumber", "qa-1"}});
  EXPECT_EQ(r.location, c.deletes ? kDeleted : kGone);
  EXPECT_EQ(count("QA_Manage"), c.deletes ? 0 : 1);
  EXPECT_EQ(count("QA_Accept"), c.deletes ? 0 : 1);
  EXPECT_EQ(count("QA_Sequence"), c.deletes ? 0 : 1);
  EXPECT_EQ(count("OA_XingWenAttach"), c.deletes ? 0 : 2);
  EXPECT_EQ(stored("own.txt"), !c.deletes);
  EXPECT_EQ(stored("rec.txt"), !c.deletes);
}

INSTANTIATE_TEST_SUITE_P(HelpDesk, DeleteCases, ::testing::Values(
    DeleteCase{"Author", "/HelpDesk/QA_ManageDel.asp", "WRITER", {}, true},
    DeleteCase{"AwaitedHandler", "/HelpDesk/QA_ManageDel.asp", "handler", {}, true},
    DeleteCase{"DeleteRight", "/HelpDesk/HomeQA_ManageDel.asp", "boss", {"CHKQAA12"}, true},
    DeleteCase{"AnotherStaffMember", "/HelpDesk/HomeQA_ManageDel.asp", "other", {"CHKQAA05"}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(RequestDelete, AHandlerWhoPassedItOnMayNot) {
  // ContinueNext '1' marks the record as passed on, which ends the handler's claim even though his
  // point is still the current one.
  exec("UPDATE QA_Accept SET ContinueNext = '1'");
  signIn("handler");
  EXPECT_EQ(get("/HelpDesk/QA_ManageDel.asp", {{"QANumber", "QA-1"}}).location, kGone);
  EXPECT_EQ(count("QA_Manage"), 1);
}

TEST_F(RequestDelete, UnknownEmptyAndCustomerSessions) {
  signIn("writer");
  // The quote has to be compared as plain text; were it read as SQL, the condition would match the
  // stored request.
  EXPECT_EQ(get("/HelpDesk/QA_ManageDel.asp", {{"QANumber", "QA-1' OR '1'='1"}}).location, kGone);
  const Reply empty = get("/HelpDesk/QA_ManageDel.asp");
  EXPECT_FALSE(empty.location.has_value());
  EXPECT_EQ(empty.body, "");
  // A fresh session drops the writer's sign-in, so only the portal customer's name is left to be
  // judged.
  newSession();
  session().set("CurrentCustomer", "kehu01");
  const Reply customer = get("/HelpDesk/HomeQA_ManageDel.asp", {{"QANumber", "QA-1"}});
  EXPECT_THAT(customer.body, ::testing::HasSubstr("default.htm"));
  EXPECT_EQ(count("QA_Manage"), 1);
}

TEST_F(RequestDelete, FailureLeavesEverything) {
  // The delete of the main row fails, yet the child rows and files must survive. So the database
  // work has to succeed or fail as a whole, and files may go only after it has succeeded.
  refuseDeletesFrom("QA_Manage");
  signIn("writer");
  const Reply r = get("/HelpDesk/QA_ManageDel.asp", {{"QANumber", "QA-1"}});
  EXPECT_FALSE(r.location.has_value());
  EXPECT_EQ(count("QA_Accept"), 1);
  EXPECT_EQ(count("OA_XingWenAttach"), 2);
  EXPECT_TRUE(stored("own.txt"));
  EXPECT_TRUE(stored("rec.txt"));
}

}  // namespace
}  // namespace lumora
