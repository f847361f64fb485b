// The correction of an unchecked bill: cleared lines deleted, kept lines
// rewritten, new lines added under the number, and what it refuses.
#include "tests/materials/bills/bill_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using testing::FormLine;
using testing::StoredLine;
using testkit::Reply;

// Every test starts from bill 5, stock-in, with three unchecked lines, one for each material.
// Their quantity is 1, so the 8 that refused posts carry is easy to search for.
class Correction : public testing::BillTest {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    signIn("clerk", {"CHKFIN03"});
    for (const char* code : {"0101001", "0101002", "0101003"}) keys_.push_back(line({code, "1", "5", 1, 1}));
    // line() does not write CostPrice, so it is set here for the test that posts it empty.
    exec("UPDATE CS_MaterialVar SET CostPrice = 2.5 WHERE CSID = ?", {keys_[0]});
  }
  Reply correct(const std::vector<FormLine>& lines, const std::string& target = "in", const std::string& order = "5") {
    return save(form(target, "edit", lines, "[ 更新 ]", order));
  }
  std::string k(int i) { return std::to_string(keys_[i]); }
  std::vector<long long> keys_;
};

const std::string kCorrected = "MessageBox.asp?source=materialinput&OrderCode=5&msg=" + urlEncode("物资更新操作成功完成。");

TEST_F(Correction, ClearRewriteAndAdd) {
  // Four slots, three outcomes: a key with values rewrites the line, a key alone deletes it, and
  // values without a key add a line. The bill goes from 3 lines to 3 - 1 + 1 = 3.
  const Reply r = correct({{"0101001", "2", "3", "6", "", "改", k(0)}, {"", "", "", "", "", "", k(1)},
                           {"0101003", "4", "1", "4", "", "", k(2)}, {"0101002", "9", "1", "9"}});
  EXPECT_EQ(r.location, kCorrected);
  EXPECT_EQ(count("OrderCode = '5' AND OutOrIn = '1'"), 3);
  EXPECT_EQ(count("CSID = ?", {keys_[1]}), 0);
  const db::Recordset first = query("SELECT * FROM CS_MaterialVar WHERE CSID = ?", {keys_[0]});
  EXPECT_DOUBLE_EQ(first["Number"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(first["CostPrice"].toDouble(), 2.5);  // an empty cost price keeps the stored one
  EXPECT_EQ(first["OutReason"].toText(), "改");
  EXPECT_EQ(first["CSDate"].toText(), "3/7/2024");
  // The old line of 0101002 was the one deleted, so this row can only be the new one, and it took
  // the bill's number.
  EXPECT_EQ(scalar("SELECT OrderCode FROM CS_MaterialVar WHERE CS_Number = '0101002'").toText(), "5");
}

TEST_F(Correction, CheckedAndForeignLinesStay) {
  exec("UPDATE CS_MaterialVar SET FinanceMan = '会计' WHERE CSID = ?", {keys_[0]});
  const long long foreign = line({"0101001", "1", "6", 1, 1});
  // Three keys that must not be written: a checked line, a line of bill 6 and a key with no row.
  // With no line left to save, the answer is the nothing-to-save message.
  const Reply r = correct({{"0101001", "8", "8", "64", "", "", k(0)}, {"0101001", "8", "8", "64", "", "",
                           std::to_string(foreign)}, {"0101001", "8", "8", "64", "", "", "99999"}});
  EXPECT_EQ(r.location, testing::kNothing);
  EXPECT_EQ(count("Number = 8"), 0);
}

TEST_F(Correction, RefusalsStoreNothing) {
  struct Refusal {
    std::string name;
    std::vector<FormLine> lines;
    std::string target, order;
  };
  // The first case posts a stock-in line as "out", the second a new line without a bill number.
  // The third posts three new lines on top of the three stored ones, making six where the form has
  // five slots.
  const Refusal cases[] = {
      {"AnotherKind", {{"0101001", "8", "8", "64", "", "", k(0)}}, "out", "5"},
      {"NoNumber", {{"0101001", "8", "8", "64"}}, "in", ""},
      {"SixLines", {{"0101001", "8", "8", "64"}, {"0101001", "8", "8", "64"}, {"0101001", "8", "8", "64"}}, "in", "5"},
  };
  // The cases share one database without a reset, so each relies on the one before having stored
  // nothing; the total must stay at 3.
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = correct(c.lines, c.target, c.order);
    EXPECT_THAT(r.body, HasSubstr(" Error "));
    EXPECT_EQ(count("Number = 8"), 0);
    EXPECT_EQ(count(), 3);
  }
}

TEST_F(Correction, NeedsTheCorrectionRight) {
  // The right to check a bill does not include the right to correct it.
  signIn("acct", {"CHKFIN05"});
  EXPECT_FALSE(correct({{"0101001", "8", "8", "64", "", "", k(0)}}).location);
  EXPECT_EQ(count("Number = 8"), 0);
}

}  // namespace
}  // namespace lumora::materials
