// The check order of one material's lines: in whatever order, in whatever
// second and by however many accountants at once the lines are checked,
// each line's balance continues the line checked just before it, and the
// stock-goods ledger walks the lines in that order.
#include "tests/materials/bills/bill_fixture.h"

#include <latch>
#include <memory>
#include <thread>

#include "materials/balances.h"
#include "materials/decimal.h"
#include "runtime/frame/page_runner.h"
#include "runtime/setup/install.h"
#include "testkit/cases.h"
#include "tests/materials/report_fixture.h"

namespace lumora::materials {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FormLine;
using testkit::PrintTo;

// The three stock-in bills of every case, made in this order: quantity,
// price and amount.
struct BillLine {
  const char* number;
  const char* price;
  const char* total;
};
constexpr BillLine kBills[] = {{"2", "10", "20"}, {"3", "12", "36"}, {"5", "15", "75"}};

// One check: the bill (0 to 2) and the seconds after the first check.
struct Step {
  int bill;
  int second;
};

// A stamped balance: SpareNumber and SpareMoney.
using Stored = std::pair<std::string, std::string>;

// What the lines show once checked in `order`: each bill's stored balance
// and the ledger's balance columns (quantity, unit price, amount) row by
// row in check order.
struct Outcome {
  std::vector<int> order;
  Stored stored[3];
  std::vector<std::vector<std::string>> balances;
};

struct OrderCase {
  std::string name;
  std::vector<Step> steps;
  // Checked at once from two connections after the steps, both in the
  // second after the last step; none when empty.
  std::vector<int> atOnce;
  std::vector<Outcome> outcomes;  // one for each order the checks may land in
  std::vector<std::string> opening, totals;  // the ledger's 期初 balance and 合计 row
};

const std::vector<std::string> kOpening = {"0", "-", "0.00"};
const std::vector<std::string> kTotals = {"合计", "", "", "10", "", "131.00", "0", "", "0.00", "10", "", "131.00"};

const Outcome kCreationOrder = {
    {0, 1, 2}, {{"2", "20"}, {"5", "56"}, {"10", "131"}}, {{"2", "10.00", "20"}, {"5", "11.20", "56"}, {"10", "13.10", "131"}}};
const Outcome kReverseOrder = {
    {2, 1, 0}, {{"10", "131"}, {"8", "111"}, {"5", "75"}}, {{"5", "15.00", "75"}, {"8", "13.88", "111"}, {"10", "13.10", "131"}}};

const OrderCase kCases[] = {
    {"CreationOrder", {{0, 0}, {1, 1}, {2, 2}}, {}, {kCreationOrder}, kOpening, kTotals},
    {"ReverseOrder", {{2, 0}, {1, 1}, {0, 2}}, {}, {kReverseOrder}, kOpening, kTotals},
    {"ReverseOrderWithinOneSecond", {{2, 0}, {1, 0}, {0, 0}}, {}, {kReverseOrder}, kOpening, kTotals},
    // The second bill and then the first in one second, the third a second later.
    {"TwoInOneSecondAgainstTheirKeys",
     {{1, 0}, {0, 0}, {2, 1}},
     {},
     {{{1, 0, 2}, {{"5", "56"}, {"3", "36"}, {"10", "131"}}, {{"3", "12.00", "36"}, {"5", "11.20", "56"}, {"10", "13.10", "131"}}}},
     kOpening,
     kTotals},
    {"TwoAtOnceFromTwoConnections",
     {{0, 0}},
     {1, 2},
     {kCreationOrder,
      {{0, 2, 1}, {{"2", "20"}, {"10", "131"}, {"7", "95"}}, {{"2", "10.00", "20"}, {"7", "13.57", "95"}, {"10", "13.10", "131"}}}},
     kOpening,
     kTotals},
};

class CheckOrder : public testing::BillTest {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    signInAsTheClerk();
  }
  // The bills, their checks and the ledger.
  void signInAsTheClerk() { signIn("acct", {"CHKFIN01", "CHKFIN02", "CHKFIN05", "CHKFIN09"}); }
  // A new one-line bill of 0101001; its number and the line's key.
  std::pair<std::string, long long> bill(const std::string& target, const BillLine& l) {
    save(form(target, "WZCRK", {{"0101001", l.number, l.price, l.total}}, "[ 提交 ]"));
    const db::Recordset rs = query(
        "SELECT OrderCode, CSID FROM CS_MaterialVar WHERE CSID = (SELECT MAX(CSID) FROM CS_MaterialVar)");
    return {rs["OrderCode"].toText(), rs["CSID"].toInt64()};
  }
  testkit::Fields checkForm(const std::string& target, const std::pair<std::string, long long>& b) {
    return form(target, "lookthrough", {{"0101001", "", "", "", "", "", std::to_string(b.second)}}, "[ 审核 ]",
                b.first);
  }
  // A session of its own for another accountant, signed in as `user`.
  std::shared_ptr<Session> accountant(const std::string& user) {
    signIn(user, {"CHKFIN05"});
    auto s = std::make_shared<Session>("TESTSESSION-" + user);
    for (const std::string& k : session().keys()) s->set(k, session().get(k));
    return s;
  }
  // A post on the session, as its own browser sends it; the redirect.
  std::optional<std::string> postAs(Session& s, const testkit::Fields& fields) {
    Request::Init init;
    init.method = "POST";
    init.path = "/material/MaterialInOrOutS3.asp";
    init.rawQuery = "action=save";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields(fields);
    Request request(std::move(init));
    Response response;
    runtime::Dispatcher(env_, *env_.pages).run(request, response, s);
    return response.redirectTarget();
  }
  std::vector<std::vector<std::string>> ledgerRows() {
    const std::string body = post("/material/FinanceMaterialAccount3.asp",
                                  testing::with(testing::period({2024, 3, 1}, {2024, 3, 31}), {{"CS_Number1", "0101001"}}))
                                 .body;
    auto all = testing::rows(body);
    return {all.begin() + 4, all.end()};  // after the header table and the two heading rows
  }
};

TEST_F(CheckOrder, EachLineContinuesTheLineCheckedJustBeforeIt) {
  const Date start = clock_.now();
  for (const OrderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_MaterialVar");
    clock_.set(start);
    std::vector<std::pair<std::string, long long>> bills;
    for (const BillLine& l : kBills) bills.push_back(bill("in", l));
    for (const Step& s : c.steps) {
      clock_.set(start);
      clock_.advanceSeconds(s.second);
      ASSERT_EQ(save(checkForm("in", bills[s.bill])).location, testing::kChecked);
    }
    if (!c.atOnce.empty()) {
      clock_.advanceSeconds(1);
      // A database server runs both checks side by side: each stamp takes a
      // moment, so that the second check reads its previous balance while
      // the first is still writing. (SQLite writes one transaction at a time.)
      if (db().engine() == "postgresql") {
        exec("CREATE FUNCTION slow_stamp() RETURNS trigger LANGUAGE plpgsql AS"
             " $$ BEGIN PERFORM pg_sleep(0.3); RETURN NEW; END $$");
        exec("CREATE TRIGGER slow_stamp BEFORE UPDATE ON CS_MaterialVar FOR EACH ROW EXECUTE FUNCTION slow_stamp()");
      }
      std::shared_ptr<Session> sessions[] = {accountant("acct1"), accountant("acct2")};
      std::optional<std::string> answers[2];
      std::latch ready(2);
      auto run = [&](int i) {
        const testkit::Fields f = checkForm("in", bills[c.atOnce[i]]);
        ready.arrive_and_wait();
        answers[i] = postAs(*sessions[i], f);
      };
      std::thread a(run, 0), b(run, 1);
      a.join();
      b.join();
      EXPECT_EQ(answers[0], testing::kChecked);
      EXPECT_EQ(answers[1], testing::kChecked);
      signInAsTheClerk();
    }
    // The order the checks landed in, and the figures of that order.
    std::vector<int> landed;
    for (const db::Row& r : query("SELECT CSID, CheckSeq FROM CS_MaterialVar ORDER BY CheckSeq")) {
      for (int i = 0; i < 3; ++i)
        if (bills[i].second == r["CSID"].toInt64()) landed.push_back(i);
      EXPECT_EQ(r["CheckSeq"].toInt64(), static_cast<long long>(landed.size()));
    }
    const Outcome* outcome = nullptr;
    for (const Outcome& o : c.outcomes)
      if (o.order == landed) outcome = &o;
    ASSERT_NE(outcome, nullptr) << "an order no case foresees";
    for (int i = 0; i < 3; ++i) {
      const db::Recordset rs =
          query("SELECT SpareNumber, SpareMoney FROM CS_MaterialVar WHERE CSID = ?", {bills[i].second});
      EXPECT_EQ(Stored(plainText(rs["SpareNumber"]), plainText(rs["SpareMoney"])), outcome->stored[i]) << "bill " << i;
    }
    const auto rows = ledgerRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], "期初");
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 9, rows[0].end()), c.opening);
    for (int n = 0; n < 3; ++n) {
      const int b = outcome->order[n];
      const BillLine& l = kBills[b];
      std::vector<std::string> expected = {"2024-3-7", "R" + bills[b].first, "总库房", l.number, l.price, l.total,
                                           "", "", ""};
      expected.insert(expected.end(), outcome->balances[n].begin(), outcome->balances[n].end());
      EXPECT_THAT(rows[1 + n], ElementsAreArray(expected)) << "ledger line " << n;
    }
    EXPECT_THAT(rows[4], ElementsAreArray(c.totals));
    // The stock the picker, the alert and the room stock read.
    const std::optional<Balance> newest = newestBalance(db(), "0101001");
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->number.plain(), "10");
    EXPECT_EQ(newest->money.plain(), "131");
  }
}

// A stock-out checked in the same second as a stock-in, before it though
// its key is higher: its out amount comes off the running amount, and the
// stock-in then continues from it.
TEST_F(CheckOrder, AStockOutInTheSecondOfAStockIn) {
  const auto r1 = bill("in", {"5", "10", "50"});
  const auto r2 = bill("in", {"3", "12", "36"});
  const auto c1 = bill("out", {"2", "12", "24"});
  ASSERT_EQ(save(checkForm("in", r1)).location, testing::kChecked);
  clock_.advanceSeconds(1);
  ASSERT_EQ(save(checkForm("out", c1)).location, testing::kChecked);
  ASSERT_EQ(save(checkForm("in", r2)).location, testing::kChecked);
  auto balance = [&](long long key) {
    const db::Recordset rs = query("SELECT SpareNumber, SpareMoney FROM CS_MaterialVar WHERE CSID = ?", {key});
    return Stored(plainText(rs["SpareNumber"]), plainText(rs["SpareMoney"]));
  };
  EXPECT_EQ(balance(r1.second), Stored("5", "50"));
  EXPECT_EQ(balance(c1.second), Stored("3", "26"));
  EXPECT_EQ(balance(r2.second), Stored("6", "62"));
  const auto rows = ledgerRows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 9, rows[0].end()), kOpening);
  EXPECT_THAT(rows[1], ElementsAre("2024-3-7", "R" + r1.first, "总库房", "5", "10", "50", "", "", "", "5", "10.00", "50"));
  EXPECT_THAT(rows[2], ElementsAre("2024-3-7", "C" + c1.first, "总库房", "", "", "", "2", "10.00", "20.00", "3", "8.67",
                                   "26"));
  EXPECT_THAT(rows[3], ElementsAre("2024-3-7", "R" + r2.first, "总库房", "3", "12", "36", "", "", "", "6", "10.33", "62"));
  EXPECT_THAT(rows[4], ElementsAre("合计", "", "", "8", "", "86.00", "2", "", "24.00", "6", "", "62.00"));
  EXPECT_EQ(costPrice(newestBalance(db(), "0101001")), "10.3333");
}

// A database from before the check order: the issue's three bills, the
// second and then the first checked in one second, the third a second
// later, with the balances the checks stamped then (the third continued
// from the second); and a line checked without a time. The upgrade orders
// the lines by check time and key and keeps every stored balance, so the
// ledger reads back what it showed before; the next check continues from
// the line that was the newest.
TEST_F(CheckOrder, AnUpgradedDatabaseKeepsItsStoredBalances) {
  db::Driver& d = db().driver();
  exec("DROP INDEX " + d.quoteIdent("UX_CS_MaterialVar_CheckSeq"));
  db().dropColumn("CS_MaterialVar", "CheckSeq");
  exec("CREATE INDEX " + d.quoteIdent("IX_CS_MaterialVar_Checked") + " ON CS_MaterialVar (CS_Number, HSDate, CSID)");
  exec("UPDATE OA_SchemaVersion SET Version = 15");
  auto stored = [&](const std::string& code, const std::string& order, double number, const Value& checked,
                    double spareNumber) {
    exec("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, Number, Price,"
         " TotalMoney, FinanceMan, HSDate, SpareNumber, SpareMoney) VALUES (?, '1', ?, '3/7/2024', ?, ?, ?, 10, ?,"
         " '会计', ?, ?, ?)",
         {code, order, Date{2024, 3, 7}, room_, number, number * 10, checked, spareNumber, spareNumber * 10});
    return db().lastInsertId("CS_MaterialVar").toInt64();
  };
  const Date t{2026, 1, 5, 8, 0, 0}, t1{2026, 1, 5, 8, 0, 1};
  const long long r74 = stored("0101001", "74", 2, t, 5), r75 = stored("0101001", "75", 3, t, 3),
                  r76 = stored("0101001", "76", 5, t1, 8);
  const long long timed = stored("0101002", "1", 1, t, 1), untimed = stored("0101002", "2", 4, Value::null(), 4);
  runtime::prepareDatabase(db());
  EXPECT_GE(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), 16);  // later versions may follow
  auto line = [&](long long key) {
    const db::Recordset rs = query("SELECT SpareNumber, SpareMoney, CheckSeq FROM CS_MaterialVar WHERE CSID = ?", {key});
    return std::vector<std::string>{plainText(rs["SpareNumber"]), plainText(rs["SpareMoney"]), rs["CheckSeq"].toText()};
  };
  EXPECT_THAT(line(r74), ElementsAre("5", "50", "1"));
  EXPECT_THAT(line(r75), ElementsAre("3", "30", "2"));
  EXPECT_THAT(line(r76), ElementsAre("8", "80", "3"));
  EXPECT_THAT(line(untimed), ElementsAre("4", "40", "1"));
  EXPECT_THAT(line(timed), ElementsAre("1", "10", "2"));
  if (db().engine() == "sqlite")
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'IX_CS_MaterialVar_Checked'").toInt64(), 0);
  // The ledger as it was shown before the upgrade.
  auto rows = ledgerRows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(rows[0].begin() + 9, rows[0].end()), ElementsAre("3", "10.00", "30.00"));
  EXPECT_THAT(rows[1], ElementsAre("2024-3-7", "R74", "总库房", "2", "10", "20", "", "", "", "5", "10.00", "50"));
  EXPECT_THAT(rows[2], ElementsAre("2024-3-7", "R75", "总库房", "3", "10", "30", "", "", "", "3", "10.00", "30"));
  EXPECT_THAT(rows[3], ElementsAre("2024-3-7", "R76", "总库房", "5", "10", "50", "", "", "", "8", "10.00", "80"));
  EXPECT_THAT(rows[4], ElementsAre("合计", "", "", "10", "", "100.00", "0", "", "0.00", "13", "", "130.00"));
  // A second start changes nothing; the next check goes on from the newest.
  runtime::prepareDatabase(db());
  EXPECT_THAT(line(r76), ElementsAre("8", "80", "3"));
  const auto r77 = bill("in", {"1", "10", "10"});
  ASSERT_EQ(save(checkForm("in", r77)).location, testing::kChecked);
  EXPECT_THAT(line(r77.second), ElementsAre("9", "90", "4"));
  EXPECT_THAT(line(timed), ElementsAre("1", "10", "2"));
}

}  // namespace
}  // namespace lumora::materials
