// The name look-ups: what each answers for present, missing and odd rows,
// and that a failure is reported while the page goes on.
#include "runtime/frame/lookups.h"

#include <gmock/gmock.h>

#include "tests/support/lookup_fixture.h"

namespace lumora::testing_lookups {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Null and text told apart in the page text.
std::string shown(const Value& v) { return v.isNull() ? "(null)" : "[" + v.toText() + "]"; }

// The rows cover the odd cases: "nobody" points to department 99, which has no row, and "nulls"
// has a null name and picture. The account "ghost" is deliberately never inserted.
class Lookups : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (3, '财务部', 0)");
    addUser("clerk1", "pw", "1", "", 3, "张三");
    // The quote in the account name would break a query that pasted it into its text, so finding
    // this row shows that the name is bound.
    addUser("a'b", "pw", "1", "", 3, "O'Brien");
    addUser("nobody", "pw", "1", "", 99, "无部门");
    exec("UPDATE ZQ_UserInfor SET faceImg = '7' WHERE UserName = 'clerk1'");
    exec("INSERT INTO ZQ_UserInfor (UserName, TureName, faceImg) VALUES ('nulls', NULL, NULL)");
    // Number 13 is left out so that a duty list can name a position without a row.
    exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, FunList) VALUES (12, '会计', ''), (14, '出纳', '')");
  }
};

TEST_F(Lookups, AccountLookUpsMatchBoundText) {
  exec("INSERT INTO HR_QianMing (UserName) VALUES ('clerk1')");
  exec("INSERT INTO ZQ_Customer (UserName, TureName) VALUES ('cust1', '客户甲')");
  const auto r = run([](runtime::PageContext& ctx) {
    using namespace runtime;
    // A missing account answers empty, while an account whose name column is null answers null;
    // shown() keeps the two apart.
    ctx.response.write(shown(showusername(ctx, "clerk1")) + shown(showusername(ctx, "ghost")) +
                       shown(showusername(ctx, "nulls")) + shown(showusername(ctx, "a'b")) + "|");
    ctx.response.write(shown(showcustomername(ctx, "cust1")) + shown(showcustomername(ctx, "clerk1")) + "|");
    ctx.response.write(shown(showuserdepartmentname(ctx, "clerk1")) +
                       shown(showuserdepartmentname(ctx, "nobody")) +
                       shown(showuserdepartmentname(ctx, "ghost")) + "|");
    // The stored picture number gets ".gif" added, so 7 gives 7.gif. A missing account and a null
    // picture both fall back to 1.gif.
    ctx.response.write(shown(showuserimg(ctx, "clerk1")) + shown(showuserimg(ctx, "ghost")) +
                       shown(showuserimg(ctx, "nulls")) + "|");
    ctx.response.write(std::string(hasqianming(ctx, "clerk1") ? "Y" : "N") +
                       (hasqianming(ctx, "a'b") ? "Y" : "N"));
  });
  EXPECT_EQ(r.body,
            "[张三][](null)[O'Brien]|[客户甲][]|[财务部][][]|[7.gif][1.gif][1.gif]|YN");
  EXPECT_TRUE(r.logLines.empty());
}

// The same number 5 stands in three tables under different names, so a look-up that read the wrong
// table would show the wrong text. The number may also come as text, and one without a row answers
// empty.
TEST_F(Lookups, IdLookUpsReadTheirOwnTable) {
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName) VALUES (5, '制度')");
  exec("INSERT INTO OA_Work_Plan (ZQID, Name) VALUES (5, '年度计划')");
  exec("INSERT INTO ZQ_ReqType (ReqTypeID, ReqTypeName) VALUES (5, '硬件')");
  const auto r = run([](runtime::PageContext& ctx) {
    using namespace runtime;
    ctx.response.write(shown(showdepartmentname(ctx, 3)) + shown(showdepartmentname(ctx, "3")) +
                       shown(showcatlogname(ctx, 5)) + shown(showprojectname(ctx, 5)) +
                       shown(showreqtypename(ctx, 5)) + shown(showcatlogname(ctx, 6)));
  });
  EXPECT_EQ(r.body, "[财务部][财务部][制度][年度计划][硬件][]");
}

TEST_F(Lookups, NumericArgumentThatIsNoNumberIsReportedAndTheLookUpAnswersEmpty) {
  // The argument has to be a whole number as it stands: "3 OR 1=1" is not cut to 3, and 3.5 is not
  // rounded. Null is refused too, although the look-ups by account name accept it silently.
  for (const Value& bad : {Value(), Value(""), Value::null(), Value("3 OR 1=1"), Value("3.5")}) {
    SCOPED_TRACE(bad.toText());
    const auto r = run([&](runtime::PageContext& ctx) {
      ctx.response.write(shown(runtime::showdepartmentname(ctx, bad)) + "[next]");
    });
    // The report comes first, then the empty answer, then the rest of the page, which shows that
    // only this call was lost.
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.showdepartmentname[][next]"));
    EXPECT_EQ(r.logLines.size(), 1u);
  }
}

// sa, whom every installation has, belongs to no department.
TEST_F(Lookups, DepartmentOfAnAccountWithoutOneIsEmptyWithoutReport) {
  exec("UPDATE ZQ_UserInfor SET DepartMentID = NULL WHERE UserName = 'clerk1'");
  const auto r = run([](runtime::PageContext& ctx) {
    ctx.response.write(shown(runtime::showuserdepartmentname(ctx, "clerk1")) +
                       shown(runtime::showuserdepartmentname(ctx, Value::null())));
  });
  EXPECT_EQ(r.body, "[][]");
  EXPECT_TRUE(r.logLines.empty());
}

// The names are expected even where a report is, because a failed walk still answers what it had
// gathered.
struct DutyCase {
  const char* list;
  const char* names;
  bool reported;
};

// Items are separated by commas, and the position number is the part before the star, or the whole
// item if there is none. From "12*3,14*3" come 12 and 14, whose names are joined with "、".
TEST_F(Lookups, PositionNamesJoinedAndPartialOnFailure) {
  const DutyCase cases[] = {
      {"12*3,14*3", "会计、出纳", false},
      {"13*3,14*3", "出纳", false},  // 13 has no row: no "、" before 出纳
      {"", "", false},
      {"14", "出纳", false},
      {"12*3,", "会计", true},       // the empty last item
      {"12*3,x*3,14*3", "会计", true},  // the walk stops at the bad item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const auto r = run([&](runtime::PageContext& ctx) {
      ctx.response.write("[" + runtime::showduty(ctx, c.list).toText() + "]");
    });
    EXPECT_THAT(r.body, HasSubstr(std::string("[") + c.names + "]"));
    EXPECT_EQ(r.body.find("Routine : PQhost.showduty") != std::string::npos, c.reported);
  }
}

// The recipients are divided by stars and the parts of each one by hyphens. Field 0 is the account
// and fields 1 to 3 are the values after it.
struct StatusCase {
  const char* emailTo;
  const char* account;
  int field;
  const char* answer;
  bool reported;
};

// For clerk2 in "*clerk1-0-0-0*clerk2-1-1-0*", field 1 gives 1 and field 3 gives 0, while field 4
// does not exist and is reported. The star in front does no harm, but a double star before the
// wanted account makes an empty item that ends the search with a report.
TEST_F(Lookups, MailStatusReadsTheFirstItemOfTheAccount) {
  const StatusCase cases[] = {
      {"*clerk1-0-0-0*clerk2-1-1-0*", "clerk2", 1, "1", false},
      {"*clerk1-0-0-0*clerk2-1-1-0*", "clerk2", 3, "0", false},
      {"*clerk1-0-0-0*clerk2-1-1-0*", "clerk2", 0, "clerk2", false},
      {"*clerk1-0-0-0*clerk2-1-1-0*", "Clerk2", 1, "1", false},  // one account in any letter case
      {"*clerk1-0-0-0*clerk2-1-1-0*", "clerk1", 4, "", true},
      {"clerk1-0-0-0", "clerk1", 1, "0", false},
      {"*clerk1-1-0-0*clerk1-0-0-0*", "clerk1", 1, "1", false},
      {"*clerk1-0-0-0**clerk2-1-1-0*", "clerk2", 1, "", true},  // empty item before it
      {"", "clerk1", 1, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.emailTo) + " " + c.account);
    // The cases share one database and one mail number, so the row of the case before has to go
    // first.
    exec("DELETE FROM ZQ_Email");
    exec("INSERT INTO ZQ_Email (ZQID, EmailTo) VALUES (9, ?)", {c.emailTo});
    const auto r = run([&](runtime::PageContext& ctx) {
      ctx.response.write("[" + runtime::getemailstatus(ctx, 9, c.account, c.field).toText() + "]");
    });
    EXPECT_THAT(r.body, HasSubstr(std::string("[") + c.answer + "]"));
    // Comparing the two truth values also fails a case that reports when it should stay silent.
    EXPECT_EQ(r.body.find("Routine : PQhost.getemailstatus") != std::string::npos, c.reported);
  }
}

// A mail without a row is an ordinary empty answer, unlike a field number past the end of an item.
TEST_F(Lookups, MailStatusOfAMissingMailIsEmptyWithoutReport) {
  const auto r = run([](runtime::PageContext& ctx) {
    ctx.response.write("[" + runtime::getemailstatus(ctx, 404, "clerk1", 1).toText() + "]");
  });
  EXPECT_EQ(r.body, "[]");
}

}  // namespace
}  // namespace lumora::testing_lookups
