// The rights test over the session's position list.
#include <gmock/gmock.h>

#include "runtime/access/rights.h"
#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;

// Calls the test the way a page does: on the page's session and connection.
class Rights : public testkit::PageTest {
 protected:
  // Seeds the three positions the tests below count on: 12 holds two codes, 14 holds one and 16
  // has a null list. Ids 20 and 99 stay absent on purpose, since some tests need a position id
  // that finds no row.
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, FunList) VALUES"
         " (12, 'A', 'CHKBOO01*CHKBOO02*'), (14, 'B', 'CHKDOS15*'), (16, 'C', NULL)");
  }

  // One request of a page: its context and connection.
  struct Call {
    // ctx is built from request and server, and members are initialised in the order they are
    // declared, so these two must stay above ctx.
    Request request;
    Server server;
    runtime::PageContext ctx;
    // Opens a connection of its own, so the statement count a test reads from ctx.conn belongs to
    // this one request. The session and response_ are the fixture's and are shared by all the
    // Calls of a test.
    Call(Rights& t)
        : server(t.webRoot_, "/"),
          ctx{t.env_, request, t.response_, t.session(), t.env_.application, server, "QuellinSystemOne",
              "PQpage"} {
      ctx.conn = t.env_.dbFactory->open(t.connectString_);
    }
    bool has(std::string_view code) { return runtime::haspower(ctx, Value(std::string(code))); }
  };

  // The signed-in user stays in the fixture's session until the next call, so a Call made
  // afterwards sees the same user and positions.
  void signAs(const Value& user, const Value& duty) {
    session().set("UserName", user);
    session().set("OADuty", duty);
  }

  // The temporary Call ends with the return statement, so two calls of this helper are two
  // separate requests and share no lists already read. Tests of what one request keeps must hold a
  // Call of their own.
  bool has(const Value& user, const Value& duty, std::string_view code) {
    signAs(user, duty);
    return Call(*this).has(code);
  }

  // Error text written by any Call of the test gathers here, so an empty body means that none of
  // them reported anything.
  Response response_;
};

struct RightCase {
  std::string name;
  Value user, duty;
  std::string code;
  bool granted;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }

class RightCases : public Rights, public ::testing::WithParamInterface<RightCase> {};

// A refusal is an ordinary answer: even the cases that expect false must leave the page and the
// log empty.
TEST_P(RightCases, Answers) {
  const RightCase& c = GetParam();
  EXPECT_EQ(has(c.user, c.duty, c.code), c.granted);
  EXPECT_EQ(response_.body(), "");
  EXPECT_TRUE(log_.errors().empty());
}

// The lists read once serve the later tests of the request: the same code
// and another one answer as in a request of their own.
TEST_P(RightCases, AnswersAgainFromWhatTheRequestRead) {
  const RightCase& c = GetParam();
  // Runs in a request of its own and leaves c.user and c.duty in the session, which is why the
  // Call below needs no signAs.
  const bool other = has(c.user, c.duty, "CHKDOS15");
  Call call(*this);
  // Asking for CHKDOS15 first makes the request read lists before c.code is tested, so the next
  // answers come from kept lists. The last line checks that testing c.code did not disturb them.
  EXPECT_EQ(call.has("CHKDOS15"), other);
  EXPECT_EQ(call.has(c.code), c.granted);
  EXPECT_EQ(call.has(c.code), c.granted);
  EXPECT_EQ(call.has("CHKDOS15"), other);
  EXPECT_EQ(response_.body(), "");
  EXPECT_TRUE(log_.errors().empty());
}

// Positions are comma-separated items whose id stands before the star. The code is looked up with
// a star after it as a plain substring of the list: "DOS15*" occurs in "CHKDOS15*", but "CHKBOO0*"
// does not occur in "CHKBOO01*CHKBOO02*". An empty code thus looks for "*", which the null list of
// 16 lacks and the list of 14 has. The user name "sa" must match in exact letter case.
INSTANTIATE_TEST_SUITE_P(
    Positions, RightCases,
    ::testing::Values(
        RightCase{"SaHoldsEverything", "sa", "", "ANYTHING", true},
        RightCase{"SaHoldsTheEmptyCode", "sa", Value(), "", true},
        RightCase{"UpperSaIsOrdinary", "SA", "", "CHKBOO01", false},
        RightCase{"MixedSaIsOrdinary", "Sa", "12*3", "CHKBOO01", true},
        RightCase{"NoPositions", "zhang", "", "CHKBOO01", false},
        RightCase{"AbsentPositions", "zhang", Value(), "CHKBOO01", false},
        RightCase{"CodeListed", "zhang", "12*3", "CHKBOO02", true},
        RightCase{"PrefixOfACode", "zhang", "12*3", "CHKBOO0", false},
        RightCase{"LetterCaseCounts", "zhang", "12*3", "chkboo02", false},
        RightCase{"FolderCode", "zhang", "14*3", "CHKDOS15", true},
        RightCase{"ShorterFolderCode", "zhang", "14*3", "CHKDOS1", false},
        RightCase{"SubstringSearch", "zhang", "14*3", "DOS15", true},
        RightCase{"EmptyCodeNeedsAStar", "zhang", "16*3,14*3", "", true},
        RightCase{"ItemWithoutStar", "zhang", "12", "CHKBOO01", true},
        RightCase{"EmptyPositionIdSkipped", "zhang", "*3,14*3", "CHKDOS15", true},
        RightCase{"EmptyItemsSkipped", "zhang", ",,12*3,", "CHKBOO01", true},
        RightCase{"BlanksAroundTheId", "zhang", " 12 *3", "CHKBOO01", true},
        RightCase{"DeletedPositionThenNext", "zhang", "99*3,12*3", "CHKBOO01", true},
        RightCase{"NullCodeList", "zhang", "16*3", "CHKBOO01", false},
        RightCase{"SecondPosition", "zhang", "12*3,14*3", "CHKDOS15", true},
        RightCase{"SqlInTheCode", "zhang", "12*3", "' OR '1'='1", false}),
    [](const auto& info) { return info.param.name; });

// With the table gone, any read of it would fail and be logged, so the empty log shows that "sa"
// is answered before the positions are looked at.
TEST_F(Rights, SaMakesNoQuery) {
  exec("DROP TABLE ZQ_DutyPower");
  EXPECT_TRUE(has("sa", "12*3", "CHKBOO01"));
  EXPECT_TRUE(log_.errors().empty());
}

// The two calls are separate requests, so the UPDATE between them shows without
// forgetPositionRights. This would fail if lists were kept anywhere that outlives a request.
TEST_F(Rights, EveryRequestReadsThePositionsAgain) {
  EXPECT_FALSE(has("zhang", "12*3", "CHKNEW01"));
  exec("UPDATE ZQ_DutyPower SET FunList = 'CHKNEW01*' WHERE ZQID = 12");
  EXPECT_TRUE(has("zhang", "12*3", "CHKNEW01"));
}

TEST_F(Rights, ARequestReadsEachPositionOnce) {
  // Position 12 is listed twice, and CHKNONE1 is in no list, so the first test must walk all five
  // items. Four statements in total mean that the repeated 12 costs nothing and that the missing
  // 99 is remembered like a found row.
  signAs("zhang", "12*3,14*3,16*3,99*3,12*5");
  Call call(*this);
  for (const char* code : {"CHKNONE1", "CHKBOO01", "CHKDOS15", "CHKNONE2", "CHKNONE1"}) call.has(code);
  EXPECT_EQ(call.ctx.conn->statements(), 4);  // 12, 14, 16 and the missing 99
}

// A page that writes positions' rights and then tests them sees its own
// write once it has forgotten what the request read.
struct ChangeCase {
  // The sql runs between two tests of the same code; before and after are the answers expected
  // around it.
  std::string name, sql, code;
  bool before, after;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
class ChangedInTheRequest : public Rights, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedInTheRequest, SeenAfterTheWrite) {
  const ChangeCase& c = GetParam();
  // Position 20 has no row yet. PositionAdded therefore also checks that a remembered missing
  // position is forgotten, not just a remembered list.
  signAs("zhang", "12*3,14*3,20*3");
  Call call(*this);
  EXPECT_EQ(call.has(c.code), c.before);
  call.ctx.db().execute(c.sql);
  // Must come after the write and before the next test; otherwise the request would answer from
  // the lists it read for the first one.
  runtime::forgetPositionRights(call.ctx);
  EXPECT_EQ(call.has(c.code), c.after);
  EXPECT_TRUE(log_.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ChangedInTheRequest,
    ::testing::Values(
        ChangeCase{"CodeWithdrawn", "UPDATE ZQ_DutyPower SET FunList = 'CHKBOO02*' WHERE ZQID = 12",
                   "CHKBOO01", true, false},
        ChangeCase{"CodeGranted", "UPDATE ZQ_DutyPower SET FunList = 'CHKDOS15*CHKNEW01*' WHERE ZQID = 14",
                   "CHKNEW01", false, true},
        ChangeCase{"ListMadeNull", "UPDATE ZQ_DutyPower SET FunList = NULL WHERE ZQID = 14", "CHKDOS15",
                   true, false},
        ChangeCase{"PositionDeleted", "DELETE FROM ZQ_DutyPower WHERE ZQID = 12", "CHKBOO02", true, false},
        ChangeCase{"PositionAdded",
                   "INSERT INTO ZQ_DutyPower (ZQID, DutyName, FunList) VALUES (20, 'D', 'CHKNEW01*')",
                   "CHKNEW01", false, true}),
    [](const auto& info) { return info.param.name; });

// What a transaction read may still be rolled back: it is not kept.
TEST_F(Rights, ARolledBackChangeIsNotKept) {
  signAs("zhang", "12*3");
  Call call(*this);
  EXPECT_TRUE(call.has("CHKBOO01"));
  {
    auto tx = call.ctx.db().begin();
    call.ctx.db().execute("UPDATE ZQ_DutyPower SET FunList = '' WHERE ZQID = 12");
    // Drops the list kept by the first test, so the next one reads the emptied list inside the
    // transaction and refuses.
    runtime::forgetPositionRights(call.ctx);
    EXPECT_FALSE(call.has("CHKBOO01"));
    tx.rollback();
  }
  // Nothing is forgotten after the rollback. Had the empty list read inside the transaction been
  // kept, this would still answer false.
  EXPECT_TRUE(call.has("CHKBOO01"));
}

// The bad id costs its own item and no more: the error goes to the page and the log, and the
// search goes on to 14, which grants the code. The size is asserted first because the next line
// indexes the log.
TEST_F(Rights, PositionIdThatIsNoNumberIsReportedAndSkipped) {
  EXPECT_TRUE(has("zhang", "abc*3,14*3", "CHKDOS15"));
  EXPECT_THAT(response_.body(), HasSubstr(" Routine : PQpage.haspowerdetail"));
  ASSERT_EQ(log_.errors().size(), 1u);
  EXPECT_THAT(log_.errors()[0], HasSubstr("QuellinSystemOne13 "));
}

// "abc" stands before 14, so both tests meet it, even the one that is granted. Two tests with one
// bad item each give two log lines.
TEST_F(Rights, PositionIdThatIsNoNumberIsReportedOnEveryTest) {
  signAs("zhang", "abc*3,14*3");
  Call call(*this);
  EXPECT_TRUE(call.has("CHKDOS15"));
  EXPECT_FALSE(call.has("CHKBOO01"));
  ASSERT_EQ(log_.errors().size(), 2u);
  for (const std::string& line : log_.errors()) EXPECT_THAT(line, HasSubstr("QuellinSystemOne13 "));
}

// A null position list fails in the outer routine, unlike an absent one, which is refused
// silently. The name haspower is also the start of haspowerdetail, so the second check is needed
// to tell the two routines apart.
TEST_F(Rights, NullPositionListIsReported) {
  EXPECT_FALSE(has("zhang", Value::null(), "CHKBOO01"));
  EXPECT_THAT(response_.body(), HasSubstr(" Routine : PQpage.haspower"));
  EXPECT_THAT(response_.body(), ::testing::Not(HasSubstr("haspowerdetail")));
}

// A failed read of 12 does not end the search: 14 is tried as well and fails in turn, hence two
// log lines.
TEST_F(Rights, DatabaseFailureIsReportedPerItem) {
  exec("DROP TABLE ZQ_DutyPower");
  EXPECT_FALSE(has("zhang", "12*3,14*3", "CHKBOO01"));
  EXPECT_EQ(log_.errors().size(), 2u);
}

// A failed read is not remembered: each test of the request tries again
// and reports its failure under the same name.
TEST_F(Rights, DatabaseFailureIsReportedOnEveryTest) {
  exec("DROP TABLE ZQ_DutyPower");
  signAs("zhang", "12*3,14*3");
  Call call(*this);
  EXPECT_FALSE(call.has("CHKBOO01"));
  EXPECT_FALSE(call.has("CHKBOO01"));
  EXPECT_EQ(log_.errors().size(), 4u);
  // Two tests of two items make four statements, so failed statements count too and the second
  // test did go back to the database.
  EXPECT_EQ(call.ctx.conn->statements(), 4);
}

}  // namespace
}  // namespace lumora
