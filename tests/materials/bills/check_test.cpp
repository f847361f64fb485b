// The finance check on both roads: each posted line's running balance from
// its material's newest checked line, the stamp of checker and time, the
// lines that stay untouched, and a check that cannot count twice.
#include "tests/materials/bills/bill_fixture.h"

#include "testkit/cases.h"
#include "testkit/refusing_trigger.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using testing::FormLine;
using testing::StoredLine;
using testkit::PrintTo;
using testkit::Reply;

// Both pages take the same posted fields, and each test below runs once for each of them.
const char* kRoads[] = {"/material/MaterialInOrOutS3.asp", "/material/MaterialOrderDis.asp"};

class Check : public testing::BillTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    signIn("acct", {"CHKFIN05"});
  }
  // Checks the keys as lines of bill `orderCode`, each posted with its material.
  Reply check(const std::string& orderCode, const std::vector<long long>& keys, const std::string& accountant = "会计",
              const std::string& postedCode = "0101001") {
    std::vector<FormLine> lines;
    // Quantity and amount are posted empty, so the balances the tests expect can come only from
    // the stored rows. The order of keys is the order of the posted slots.
    for (long long k : keys) lines.push_back({postedCode, "", "", "", "", "", std::to_string(k)});
    // The target is "in" even for tests that check stock-out lines; those still subtract, because
    // the stored kind decides.
    testkit::Fields f = form("in", "lookthrough", lines, "[ 审核 ]", orderCode);
    // form() fills in a fixed accountant, which is replaced here so that a test can post another
    // name or a blank one.
    for (auto& [n, v] : f)
      if (n == "financeman") v = accountant;
    return save(f, GetParam());
  }
  // Tests compare these doubles exactly, which works because their figures, such as 7.5, have
  // exact binary forms.
  std::pair<double, double> balance(long long key) {
    const db::Recordset rs = query("SELECT SpareNumber, SpareMoney FROM CS_MaterialVar WHERE CSID = ?", {key});
    return {rs["SpareNumber"].toDouble(), rs["SpareMoney"].toDouble()};
  }
  const Value earlier_ = Value(Date{2026, 1, 1, 9, 0, 0});
};

TEST_P(Check, StockInAddsToThePreviousBalance) {
  line({"0101001", "1", "1", 4, 30, "旧", earlier_, 4, 30});
  const long long in = line({"0101001", "1", "2", 10, 100});
  EXPECT_EQ(check("2", {in}).location, testing::kChecked);
  // 4 + 10 = 14 pieces and 30 + 100 = 130 in money, continued from the line checked earlier.
  EXPECT_EQ(balance(in), std::make_pair(14.0, 130.0));
  const db::Recordset rs = query("SELECT FinanceMan, HSDate FROM CS_MaterialVar WHERE CSID = ?", {in});
  EXPECT_EQ(rs["FinanceMan"].toText(), "会计");
  EXPECT_EQ(rs["HSDate"].toDate(), clock_.now());
}

TEST_P(Check, StockOutSubtractsItsOutAmount) {
  line({"0101001", "1", "1", 10, 50, "旧", earlier_, 10, 50});
  const long long out = line({"0101001", "0", "1", 4, 20});
  check("1", {out});
  // 10 - 4 = 6 and 50 - 20 = 30: the line's own total comes off, not a cost worked out from the
  // balance.
  EXPECT_EQ(balance(out), std::make_pair(6.0, 30.0));
}

// With no checked line before it, a material starts from zero. The stock-out goes to -2 and -5, as
// the balance is not held at zero, and the two materials do not affect each other.
TEST_P(Check, TheFirstCheckStartsFromNothing) {
  const long long in = line({"0101002", "1", "1", 3, 7.5});
  const long long out = line({"0101003", "0", "1", 2, 5});
  check("1", {in, out});
  EXPECT_EQ(balance(in), std::make_pair(3.0, 7.5));
  EXPECT_EQ(balance(out), std::make_pair(-2.0, -5.0));
}

TEST_P(Check, LinesOfOneMaterialChainInCheckOrder) {
  // Checked last but entered first, in the same second: its lower key does
  // not keep it from being the newest.
  line({"0101001", "1", "8", 5, 5, "旧", earlier_, 5, 5, 2});
  // The decoy: same check time and a higher key, but place 1 against 2. Were it taken as the
  // newest, the first check would give 100 and 109.
  line({"0101001", "1", "9", 1, 1, "旧", earlier_, 99, 99, 1});
  const long long a = line({"0101001", "1", "10", 1, 10});
  const long long b = line({"0101001", "0", "10", 2, 4});
  check("10", {a, b});
  // From 5 and 5, the first line gives 5 + 1 = 6 and 5 + 10 = 15. The second continues from that:
  // 6 - 2 = 4 and 15 - 4 = 11.
  EXPECT_EQ(balance(a), std::make_pair(6.0, 15.0));
  EXPECT_EQ(balance(b), std::make_pair(4.0, 11.0));
  EXPECT_EQ(scalar("SELECT CheckSeq FROM CS_MaterialVar WHERE CSID = ?", {a}).toInt64(), 3);
  EXPECT_EQ(scalar("SELECT CheckSeq FROM CS_MaterialVar WHERE CSID = ?", {b}).toInt64(), 4);
}

TEST_P(Check, ASecondPostCountsNothing) {
  const long long in = line({"0101001", "1", "1", 10, 100});
  EXPECT_EQ(check("1", {in}).location, testing::kChecked);
  // The first post filled FinanceMan, so the line no longer counts as unchecked. Counted again, it
  // would stand at 20 and 200 under the other name.
  EXPECT_EQ(check("1", {in}, "别人").location, testing::kNothing);
  EXPECT_EQ(balance(in), std::make_pair(10.0, 100.0));
  EXPECT_EQ(scalar("SELECT FinanceMan FROM CS_MaterialVar WHERE CSID = ?", {in}).toText(), "会计");
}

// Each line fails one condition: the first belongs to bill 2, the second is of kind 3, the third
// is already checked.
TEST_P(Check, OnlyUncheckedStockLinesOfTheBill) {
  const long long other = line({"0101001", "1", "2", 1, 1});
  const long long transfer = line({"0101001", "3", "1", 1, 1});
  const long long done = line({"0101001", "1", "1", 1, 1, "旧", earlier_, 7, 7});
  const Reply r = check("1", {other, transfer, done});
  EXPECT_EQ(r.location, testing::kNothing);
  EXPECT_EQ(count("FinanceMan = '会计'"), 0);
  EXPECT_EQ(balance(done), std::make_pair(7.0, 7.0));
}

TEST_P(Check, TheRowsOwnMaterialCounts) {
  line({"0101002", "1", "1", 5, 50, "旧", earlier_, 5, 50});
  const long long in = line({"0101002", "1", "2", 1, 10});
  // The post names 0101001 but the row holds 0101002. Going by the posted code would find no
  // earlier line and give 1 and 10 instead of 6 and 60.
  check("2", {in}, "会计", "0101001");
  EXPECT_EQ(balance(in), std::make_pair(6.0, 60.0));
}

TEST_P(Check, ABlankAccountantStampsNothing) {
  const long long in = line({"0101001", "1", "1", 1, 1});
  EXPECT_EQ(check("1", {in}, "   ").location, testing::kNothing);
  // Three spaces count as blank, and the line keeps its empty accountant, open for a later check.
  EXPECT_EQ(count("FinanceMan = ''"), 1);
}

TEST_P(Check, AFailureInsideStampsNothing) {
  const long long a = line({"0101001", "1", "1", 1, 1});
  const long long b = line({"0101002", "1", "1", 1, 1});
  // The trigger refuses only the update of b, which is posted after a. The stamp on a must then be
  // undone as well, hence two unstamped lines at the end.
  for (const std::string& sql :
       testkit::refusingTrigger(db().engine(), "CS_MaterialVar", "UPDATE", "NEW.CSID = " + std::to_string(b)))
    exec(sql);
  const Reply r = check("1", {a, b});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_EQ(count("FinanceMan = ''"), 2);
}

TEST_P(Check, NeedsTheCheckRight) {
  const long long in = line({"0101001", "1", "1", 1, 1});
  signIn("clerk", {"CHKFIN01", "CHKFIN02", "CHKFIN03"});
  // Without CHKFIN05 there is no redirect at all, not even the one for nothing to check.
  EXPECT_FALSE(check("1", {in}).location);
  EXPECT_EQ(count("FinanceMan = ''"), 1);
}

// Test names may hold only letters, digits and underscores, so the path itself cannot serve. Names
// must also be unique: a third road would need its own branch here.
INSTANTIATE_TEST_SUITE_P(Bills, Check, ::testing::ValuesIn(kRoads), [](const auto& info) {
  return std::string(info.param).find("OrderDis") != std::string::npos ? "Display" : "Form";
});

}  // namespace
}  // namespace lumora::materials
