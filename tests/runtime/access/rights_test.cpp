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
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, FunList) VALUES"
         " (12, 'A', 'CHKBOO01*CHKBOO02*'), (14, 'B', 'CHKDOS15*'), (16, 'C', NULL)");
  }

  bool has(const Value& user, const Value& duty, std::string_view code) {
    session().set("UserName", user);
    session().set("OADuty", duty);
    Request request;
    Server server(webRoot_, "/");
    runtime::PageContext ctx{env_, request, response_, session(), env_.application, server,
                             "QuellinSystemOne", "PQpage"};
    ctx.conn = env_.dbFactory->open(connectString_);
    return runtime::haspower(ctx, code);
  }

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

TEST_P(RightCases, Answers) {
  const RightCase& c = GetParam();
  EXPECT_EQ(has(c.user, c.duty, c.code), c.granted);
  EXPECT_EQ(response_.body(), "");
  EXPECT_TRUE(log_.errors().empty());
}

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

TEST_F(Rights, SaMakesNoQuery) {
  exec("DROP TABLE ZQ_DutyPower");
  EXPECT_TRUE(has("sa", "12*3", "CHKBOO01"));
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(Rights, EveryCallReadsThePositionsAgain) {
  EXPECT_FALSE(has("zhang", "12*3", "CHKNEW01"));
  exec("UPDATE ZQ_DutyPower SET FunList = 'CHKNEW01*' WHERE ZQID = 12");
  EXPECT_TRUE(has("zhang", "12*3", "CHKNEW01"));
}

TEST_F(Rights, PositionIdThatIsNoNumberIsReportedAndSkipped) {
  EXPECT_TRUE(has("zhang", "abc*3,14*3", "CHKDOS15"));
  EXPECT_THAT(response_.body(), HasSubstr(" Routine : PQpage.haspowerdetail"));
  ASSERT_EQ(log_.errors().size(), 1u);
  EXPECT_THAT(log_.errors()[0], HasSubstr("QuellinSystemOne13 "));
}

TEST_F(Rights, NullPositionListIsReported) {
  EXPECT_FALSE(has("zhang", Value::null(), "CHKBOO01"));
  EXPECT_THAT(response_.body(), HasSubstr(" Routine : PQpage.haspower"));
  EXPECT_THAT(response_.body(), ::testing::Not(HasSubstr("haspowerdetail")));
}

TEST_F(Rights, DatabaseFailureIsReportedPerItem) {
  exec("DROP TABLE ZQ_DutyPower");
  EXPECT_FALSE(has("zhang", "12*3,14*3", "CHKBOO01"));
  EXPECT_EQ(log_.errors().size(), 2u);
}

}  // namespace
}  // namespace lumora
