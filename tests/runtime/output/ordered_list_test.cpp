// The ordered-list editor: the server's order checks, and the edits of a
// list with and without a scope, refused by box or by error report.
#include "runtime/output/ordered_list.h"

#include <gmock/gmock.h>

#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"

namespace lumora::runtime {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// The values go by position: the messages for an empty name, an empty order, an order that is no
// number and a negative one, then the form fields of the add form and those of the change form.
// All but the last are text of the same type, so a swap would compile and show only in the tests.
constexpr OrderChecks kChecks{"请填写名称", "请输入合法序号。", "请输入合法序号，序号必须是数字形式。",
                              "请输入合法序号，序号不能为负数。", "TypeNameA", "OrderNumberA", "TypeName", "OrderNumber"};

struct CheckCase {
  std::string name, typeName, order;
  EmptyName emptyName;
  // Empty means the input is accepted. Only then is the stored number compared, so the 0 in the
  // refused cases is never looked at.
  std::string refusal;
  long long stored;
};

class OrderChecksCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(OrderChecksCases, RefuseWhatTheBrowserWould) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(refusalOf(kChecks, Value(c.typeName), Value(c.order), c.emptyName), c.refusal);
  if (c.refusal.empty()) {
    EXPECT_EQ(orderNumberOf(Value(c.order)), c.stored);
  }
}

// The sign is judged after the fraction is cut off: -0.5 becomes 0 and passes, -1 is refused.
// 3000000000 is above 2147483647, the largest signed 32-bit integer, and gets the same message as
// text. The case names end up in the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    OrderedList, OrderChecksCases,
    ::testing::Values(CheckCase{"Whole", "a", "3", EmptyName::Refused, "", 3},
                      CheckCase{"BlankBefore", "a", " 4", EmptyName::Refused, "", 4},
                      CheckCase{"DecimalTakesItsWholePart", "a", "2.5", EmptyName::Refused, "", 2},
                      CheckCase{"NegativeFractionIsNotBelowZero", "a", "-0.5", EmptyName::Refused, "", 0},
                      CheckCase{"EmptyNameRefused", "", "3", EmptyName::Refused, "请填写名称", 0},
                      CheckCase{"EmptyNameStored", "", "3", EmptyName::Stored, "", 3},
                      CheckCase{"EmptyOrder", "a", "", EmptyName::Stored, "请输入合法序号。", 0},
                      CheckCase{"TextAfterNumber", "a", "3abc", EmptyName::Refused,
                                "请输入合法序号，序号必须是数字形式。", 0},
                      CheckCase{"BeyondTheColumn", "a", "3000000000", EmptyName::Refused,
                                "请输入合法序号，序号必须是数字形式。", 0},
                      CheckCase{"Negative", "a", "-1", EmptyName::Refused, "请输入合法序号，序号不能为负数。", 0}),
    [](const auto& info) { return info.param.name; });

// One host page per kind of list: Book_Dictionary as one list answering
// with the error report, OA_Dictionary scoped by type answering with the
// return box of a page one folder down.
class OrderedEdits : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The part of the name after the dot returns in the error report as PQorderedhost.I_init,
    // which a test below looks for.
    testsupport::addScriptedPage(pages_, "QuellinSystemOne.PQorderedhost", "/one.asp", [](PageContext& ctx) {
      PQdbconnI_init(ctx);
      const OrderedList list{.table = "Book_Dictionary", .keyColumn = "BOID", .nameColumn = "TypeName",
                             .checks = kChecks, .refusal = Refusal::ErrorReport, .emptyName = EmptyName::Stored};
      // The brackets show the edit key that the call returns. The text is put together before
      // anything is written, so a call that ends in the error report leaves no bracket in the
      // body.
      ctx.response.write("[" + runOrderedEdits(ctx, list) + "]");
    });
    testsupport::addScriptedPage(pages_, "QuellinSystemOne.PQscopedhost", "/car/scoped.asp", [](PageContext& ctx) {
      PQdbconnI_init(ctx);
      // No refusal or empty-name setting is given, so this list runs on the defaults, which the
      // tests below show to be the return box and a refused empty name. The prefix leads from
      // /car/ up to the folder of the message page.
      const OrderedList list{.table = "OA_Dictionary", .keyColumn = "OAID", .nameColumn = "TypeName",
                             .scopeColumn = "ZDType", .scope = Value("1"), .checks = kChecks,
                             .folderPrefix = "../"};
      ctx.response.write("[" + runOrderedEdits(ctx, list) + "]");
    });
    // Requests look up their page through this pointer, so it is set before the first one. The
    // registry belongs to the fixture and lives as long as the test.
    env_.pages = &pages_;
    signIn("keeper");
  }
  // Inserts past the editor, so a test can start from rows that its checks have not touched, and
  // returns the new key.
  long long type(const std::string& name, int order) {
    exec("INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES (?, ?)", {name, order});
    return db().lastInsertId("Book_Dictionary").toInt64();
  }
  long long entry(const std::string& scope, const std::string& name) {
    exec("INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES (?, ?, 1)", {scope, name});
    return db().lastInsertId("OA_Dictionary").toInt64();
  }
  // Gives a table as one text, such as 新:2;旧:1; and an empty text for no rows. The table name is
  // joined into the statement, so pass only fixed names. The expected texts rely on code point
  // order, where 新 (65B0) comes before 旧 (65E7).
  std::string names(const std::string& table) {
    std::string s;
    for (const auto& r : query("SELECT TypeName, OrderNumber FROM " + table + " ORDER BY TypeName"))
      s += r["TypeName"].toText() + ":" + r["OrderNumber"].toText() + ";";
    return s;
  }
  PageRegistry pages_;
};

TEST_F(OrderedEdits, AddChangeAndDeleteWithoutAScope) {
  const long long old = type("旧", 1);
  const std::string k = std::to_string(old);
  // The blank and the fraction are accepted and the row is stored with 2. The answer is 0 because
  // no row is being edited.
  EXPECT_EQ(post("/one.asp", {{"submit", "增加"}, {"TypeNameA", "新"}, {"OrderNumberA", " 2.5"}}).body, "[0]");
  EXPECT_EQ(names("Book_Dictionary"), "新:2;旧:1;");
  // The edit key comes back as sent until a change resets it.
  EXPECT_EQ(get("/one.asp", {{"BOID", "0" + k}}).body, "[0" + k + "]");
  // The request carries the key of the old row, yet the answer is 0: a completed change ends the
  // editing.
  EXPECT_EQ(post("/one.asp", {{"submit", "改"}, {"BOID", k}, {"TypeName", "改名"}, {"OrderNumber", "7"}}).body, "[0]");
  EXPECT_EQ(names("Book_Dictionary"), "改名:7;新:2;");
  get("/one.asp", {{"DeleteBOID", k}});
  EXPECT_EQ(names("Book_Dictionary"), "新:2;");
}

// A key that is no number never reaches a statement: a list that answers
// refusals with the error report reports it as the statement would, the
// others change nothing and go on.
TEST_F(OrderedEdits, KeysThatAreNotNumbersNeverReachTheStatements) {
  type("甲", 1);
  entry("1", "乙");
  for (const char* key : {"abc", "1 OR 1=1", "1;DELETE FROM Book_Dictionary"}) {
    SCOPED_TRACE(key);
    // Name and order are valid, so only the key can be the reason for the answer.
    const auto changed = post("/one.asp", {{"submit", "改"}, {"BOID", key}, {"TypeName", "x"}, {"OrderNumber", "1"}});
    EXPECT_THAT(changed.body, HasSubstr(" Error Type mismatch"));
    EXPECT_THAT(get("/one.asp", {{"DeleteBOID", key}}).body, HasSubstr(" Error Type mismatch"));
    const auto scoped = post("/car/scoped.asp", {{"submit", "改"}, {"OAID", key}, {"TypeName", "x"}, {"OrderNumber", "1"}});
    EXPECT_EQ(scoped.body, "[0]");
    EXPECT_EQ(get("/car/scoped.asp", {{"DeleteOAID", key}}).body, "[0]");
  }
  // The third key holds a DELETE on this very table, so the surviving row shows that its text did
  // not run.
  EXPECT_EQ(names("Book_Dictionary"), "甲:1;");
  EXPECT_EQ(names("OA_Dictionary"), "乙:1;");
  // An empty key names no row.
  EXPECT_EQ(post("/one.asp", {{"submit", "改"}, {"BOID", ""}, {"TypeName", "x"}, {"OrderNumber", "1"}}).body, "[0]");
}

TEST_F(OrderedEdits, SubmitCountsOnlyFromTheForm) {
  get("/one.asp", {{"submit", "增加"}, {"TypeNameA", "x"}, {"OrderNumberA", "1"}});
  // The same fields add a row when they are posted, as the first test shows; in the query string
  // they do nothing.
  EXPECT_EQ(names("Book_Dictionary"), "");
}

TEST_F(OrderedEdits, RefusalAsErrorReportStoresNothing) {
  const long long k = type("甲", 1);
  const auto added = post("/one.asp", {{"submit", "增加"}, {"TypeNameA", "x"}, {"OrderNumberA", "abc"}});
  EXPECT_THAT(added.body, HasSubstr(" Error 请输入合法序号，序号必须是数字形式。"));
  EXPECT_THAT(added.body, HasSubstr(" Routine : PQorderedhost.I_init"));
  // The report ends the page's own output, so the bracketed edit key is missing.
  EXPECT_THAT(added.body, Not(HasSubstr("[")));
  const auto changed =
      post("/one.asp", {{"submit", "改"}, {"BOID", std::to_string(k)}, {"TypeName", "y"}, {"OrderNumber", "-2"}});
  EXPECT_THAT(changed.body, HasSubstr(" Error 请输入合法序号，序号不能为负数。"));
  // An empty name is this list's to store.
  post("/one.asp", {{"submit", "增加"}, {"TypeNameA", ""}, {"OrderNumberA", "3"}});
  // The row with the empty name sorts first. 甲 still has its order 1, so the refused change stored
  // neither the new name nor the -2.
  EXPECT_EQ(names("Book_Dictionary"), ":3;甲:1;");
}

TEST_F(OrderedEdits, ScopedListTouchesOnlyItsScope) {
  const long long mine = entry("1", "轿车"), other = entry("2", "维修中");
  post("/car/scoped.asp", {{"submit", "增加"}, {"TypeNameA", "货车"}, {"OrderNumberA", "2"}});
  // The form sends no scope; the 1 comes from the list's own setting.
  EXPECT_EQ(scalar("SELECT ZDType FROM OA_Dictionary WHERE TypeName = ?", {"货车"}).toText(), "1");
  post("/car/scoped.asp", {{"submit", "改"}, {"OAID", std::to_string(other)}, {"TypeName", "x"}, {"OrderNumber", "1"}});
  get("/car/scoped.asp", {{"DeleteOAID", std::to_string(other)}});
  // One look covers both requests: a change would show x, and a delete would leave no row.
  EXPECT_EQ(scalar("SELECT TypeName FROM OA_Dictionary WHERE OAID = ?", {other}).toText(), "维修中");
  get("/car/scoped.asp", {{"DeleteOAID", std::to_string(mine)}});
  // The same request works on a row of scope 1, so the row of scope 2 was kept because of its
  // scope.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Dictionary WHERE OAID = ?", {mine}).toInt64(), 0);
}

TEST_F(OrderedEdits, RefusalBoxIsThePagesOwnFolders) {
  const auto r = post("/car/scoped.asp", {{"submit", "增加"}, {"TypeNameA", ""}, {"OrderNumberA", "1"}});
  EXPECT_EQ(r.location, "../MessageBoxReturn.asp?msg=" + urlEncode("请填写名称"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Dictionary").toInt64(), 0);
}

TEST(OrderedListMarkup, FillerRowsMakeUpTens) {
  // No rows give a full ten fillers, while 10 and 20 rows give none, so a bare remainder would not
  // do: both 0 and 10 leave 0. For 13 rows the next ten is 20, hence 7.
  const struct {
    long long rows, fillers;
  } cases[] = {{0, 10}, {3, 7}, {10, 0}, {13, 7}, {20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::string o = fillerRowsToMultipleOfTen(c.rows, 3, "<tr>");
    long long n = 0;
    for (std::size_t p = o.find("<tr>"); p != std::string::npos; p = o.find("<tr>", p + 1)) ++n;
    EXPECT_EQ(n, c.fillers);
  }
}

}  // namespace
}  // namespace lumora::runtime
