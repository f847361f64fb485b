// Creating a bill on both roads (the bill form and the bill display's
// save): the lines stored, the kinds a Target names, the checks of every
// value before the first write, and the numbers of each kind.
#include "tests/materials/bills/bill_fixture.h"

#include <set>

#include "tests/materials/two_writers.h"
#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using testing::created;
using testing::FormLine;
using testkit::PrintTo;
using testkit::Reply;

// Runs bill creation end to end: a test builds form fields, posts them through save() and judges
// the outcome by the redirect, the body and the rows left in CS_MaterialVar. The Creation tests
// run once per path listed here, with GetParam() choosing the page, so both pages must give the
// same results. The Numbering tests use save() without naming a page and look only at how numbers
// are given out. Rows and numbers live apart: deleting rows between cases clears the table but
// does not set the numbering back.
const char* kRoads[] = {"/material/MaterialInOrOutS3.asp", "/material/MaterialOrderDis.asp"};

class Creation : public testing::BillTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    signIn("clerk", {"CHKFIN01", "CHKFIN02"});
  }
  // Posts with the submit caption to the page of the current parameter. GetParam() ties this
  // helper to TEST_P bodies, where a parameter exists.
  Reply create(const std::string& target, const std::vector<FormLine>& lines) {
    return save(form(target, "WZCRK", lines, "[ 提交 ]"), GetParam());
  }
};

TEST_P(Creation, FilledLinesBecomeOneBill) {
  // The blank second line must be passed over without ending the scan: three form lines give two
  // rows, the last one taken from line three.
  const Reply r = create("out", {{"0101001", "3", "2.5", "7.50", "2.625", "领用"}, {}, {"0101002", "500", "2.5", "1,250.00"}});
  EXPECT_EQ(r.location, created(false, 1));
  const db::Recordset rows = query("SELECT * FROM CS_MaterialVar ORDER BY CSID");
  ASSERT_EQ(rows.recordCount(), 2);
  for (const db::Row& row : rows) {
    EXPECT_EQ(row["OrderCode"].toText(), "1");
    EXPECT_EQ(row["OutOrIn"].toText(), "0");
    EXPECT_EQ(row["CSDate"].toText(), "3/7/2024");
    EXPECT_EQ(row["CSDateKey"].toDate(), (Date{2024, 3, 7}));
    EXPECT_EQ(row["StoreRoom"].toInt64(), room_);
    EXPECT_EQ(row["HandleMan"].toText(), "经手人");
    EXPECT_EQ(row["MaterialMan"].toText(), "保管员[keeper]");
    EXPECT_EQ(row["FinanceMan"].toText(), "");
    EXPECT_TRUE(row["HSDate"].isNull());
  }
  // The posted text "1,250.00" has to arrive as the number 1250; a parse that stopped at the comma
  // would store 1.
  EXPECT_DOUBLE_EQ(scalar("SELECT TotalMoney FROM CS_MaterialVar WHERE CS_Number = '0101002'").toDouble(), 1250.0);
  // Stock-in starts at 1 although the stock-out bill above already took its own 1, and the second
  // stock-in moves on to 2.
  EXPECT_EQ(create("in", {{"0101003", "1", "1", "1"}}).location, created(true, 1));
  EXPECT_EQ(create("in", {{"0101003", "1", "1", "1"}}).location, created(true, 2));
}

struct TargetCase {
  std::string name, target;
  std::string kind;  // "" when refused
};

TEST_P(Creation, OnlyInAndOutCreate) {
  // Kind "1" is stock-in and "0" stock-out. The match is exact, so "IN" is refused just like
  // "trans" and an empty target.
  const TargetCase cases[] = {
      {"In", "in", "1"}, {"Out", "out", "0"}, {"Capitals", "IN", ""}, {"Transfer", "trans", ""}, {"Absent", "", ""},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the row of the case before, so that the count and the unfiltered SELECT below can
    // only see this case's bill.
    exec("DELETE FROM CS_MaterialVar");
    const Reply r = create(c.target, {{"0101001", "1", "1", "1"}});
    if (c.kind.empty()) {
      EXPECT_THAT(r.body, HasSubstr(" Error "));
      EXPECT_EQ(count(), 0);
    } else {
      EXPECT_EQ(scalar("SELECT OutOrIn FROM CS_MaterialVar").toText(), c.kind);
    }
  }
}

struct ValueCase {
  std::string name;
  testkit::Fields changes;
  bool stored;
  // Compared only when stored is true; a refused case leaves no row to read it from.
  std::string csDate = "3/7/2024";
};

TEST_P(Creation, EveryValueIsCheckedBeforeTheWrite) {
  // Pairs of neighbours mark the borders: "1,250.00" passes but "1.250,00" does not, and a keeper
  // of 50 characters passes where 51 fails. Month "03" and day "07" are stored as "3/7/2024",
  // without the zeros. "1 OR 1=1" begins with a digit, so a room must be a number as a whole.
  const ValueCase cases[] = {
      {"Plain", {}, true},
      {"DateWithoutLeadingZeros", {{"year", "2024"}, {"month", "03"}, {"day", "07"}}, true, "3/7/2024"},
      {"ThirtiethFebruary", {{"month", "2"}, {"day", "30"}}, false},
      {"LettersForDate", {{"year", "a"}, {"month", "b"}, {"day", "c"}}, false},
      {"EuropeanAmount", {{"TotalMoney1", "1.250,00"}}, false},
      {"GroupedAmount", {{"TotalMoney1", "1,250.00"}}, true},
      {"QuantityOfLetters", {{"Number1", "x"}}, false},
      {"NoQuantity", {{"Number1", ""}}, false},
      {"UnknownRoom", {{"StoreRoom", "9999"}}, false},
      {"RoomNotANumber", {{"StoreRoom", "1 OR 1=1"}}, false},
      {"UnknownMaterial", {{"CS_Number1", "0909009"}}, false},
      {"KeeperOf50", {{"MaterialMan", std::string(50, 'k')}}, true},
      {"KeeperOf51", {{"MaterialMan", std::string(51, 'k')}}, false},
      {"KeyOfLetters", {{"CSID1", "x"}}, false},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_MaterialVar");
    testkit::Fields f = form("in", "WZCRK", {{"0101001", "2", "5", "10"}}, "[ 提交 ]");
    // Overwrites fields in place and appends nothing, so a case has to use names that form()
    // already writes, such as TotalMoney1 for the first line.
    for (const auto& [name, value] : c.changes)
      for (auto& [n, v] : f)
        if (n == name) v = value;
    const Reply r = save(f, GetParam());
    if (c.stored) {
      // Numbers go on across the cases: the counter never gives one twice.
      EXPECT_THAT(r.location.value_or(""), HasSubstr("source=materialinput&OrderCode="));
      EXPECT_EQ(scalar("SELECT CSDate FROM CS_MaterialVar").toText(), c.csDate);
    } else {
      EXPECT_THAT(r.body, HasSubstr(" Error "));
      EXPECT_FALSE(r.location);
      // The table was emptied before the post, so zero rows shows that no part of the bill was
      // written before the bad value was found.
      EXPECT_EQ(count(), 0);
    }
  }
}

TEST_P(Creation, ABillWithoutLinesTakesNoNumber) {
  // Quantity, price and amount are filled in, but without a material number the line does not
  // count as one.
  const Reply r = create("in", {{"", "3", "2", "6"}});
  EXPECT_EQ(r.location, testing::kNothing);
  EXPECT_EQ(count(), 0);
  // Had the empty bill drawn a number, this one would be 2.
  EXPECT_EQ(create("in", {{"0101001", "1", "1", "1"}}).location, created(true, 1));
}

TEST_P(Creation, TheRightOfTheKind) {
  // Replaces the clerk of SetUp by a user who may create stock-in bills only.
  signIn("inOnly", {"CHKFIN01"});
  const Reply out = create("out", {{"0101001", "1", "1", "1"}});
  EXPECT_FALSE(out.location);
  EXPECT_THAT(out.body, ::testing::Not(HasSubstr("MessageBox")));
  EXPECT_EQ(count(), 0);
  // The same user succeeds with the other kind, so the refusal above came from the kind, and it
  // used up no number.
  EXPECT_EQ(create("in", {{"0101001", "1", "1", "1"}}).location, created(true, 1));
}

// Test names may hold only letters, digits and underscores, so the path is turned into a word
// instead of being used itself.
INSTANTIATE_TEST_SUITE_P(Bills, Creation, ::testing::ValuesIn(kRoads), [](const auto& info) {
  return std::string(info.param).find("OrderDis") != std::string::npos ? "Display" : "Form";
});

class Numbering : public testing::BillTest {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    signIn("clerk", {"CHKFIN01", "CHKFIN02"});
  }
  // Saves a one-line bill and returns its redirect; a save without one gives "", which matches no
  // created() result.
  std::string next(const std::string& target) {
    return save(form(target, "WZCRK", {{"0101001", "1", "1", "1"}}, "[ 提交 ]")).location.value_or("");
  }
};

TEST_F(Numbering, EachKindCountsByItself) {
  // The two rows tell numeric order from text order: as text "9" sorts after "10" and the next
  // number would be 10, while as numbers it is 11.
  line({"0101001", "1", "9"});
  line({"0101001", "1", "10"});
  EXPECT_EQ(next("in"), created(true, 11));
  EXPECT_EQ(next("out"), created(false, 1));
  // A bill emptied by corrections leaves its number used.
  exec("DELETE FROM CS_MaterialVar WHERE OrderCode = '11' AND OutOrIn = '1'");
  // The highest number still stored is 10, so counting on from the rows alone would give 11 a
  // second time.
  EXPECT_EQ(next("in"), created(true, 12));
}

TEST_F(Numbering, TheLastNumberIsRefused) {
  // This is the largest signed 32-bit value, so there is no next number; the count of 1 below is
  // this seeded row alone.
  line({"0101001", "1", "2147483647"});
  const Reply r = save(form("in", "WZCRK", {{"0101001", "1", "1", "1"}}, "[ 提交 ]"));
  EXPECT_THAT(r.body, HasSubstr(" Error Overflow"));
  EXPECT_EQ(count(), 1);
}

TEST_F(Numbering, CreationsAtOnceGetTheirOwnNumbers) {
  constexpr int kEach = 8;
  // A multiset keeps repeated numbers, so copying it into a set shows them: two writers drawing 8
  // each must leave 16 distinct values.
  const std::multiset<long long> all = testing::numbersOfTwoWriters(
      env_, connectString_, "bill:1", kEach, [](db::Connection& conn, long long n) {
        conn.execute("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode) VALUES ('0101001', '1', ?)",
                     {std::to_string(n)});
      });
  EXPECT_EQ(std::set<long long>(all.begin(), all.end()).size(), 2u * kEach);
  // The page goes on from the writers' numbers: after 16 comes 17.
  EXPECT_EQ(next("in"), created(true, 2 * kEach + 1));
}

}  // namespace
}  // namespace lumora::materials
