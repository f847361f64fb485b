// The steps of a borrow record: each acts only from its own states, and the
// lending and the return move the material's lent count with the record.
#include "library/borrow_records.h"

#include <gmock/gmock.h>

#include <thread>

#include "testkit/cases.h"
#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using lumora::testkit::PrintTo;
using namespace lumora::library;

// Drives borrow records through their steps on a database and reads back the state in Stag, the
// columns a step fills and the material's LendNumber. The parameterised part starts a record in a
// chosen state, lets run() turn a Step into one library call, then compares the return value, the
// lent count and the state. The tests after it follow a loan from lending to return, a deleted
// material, a NULL count and two lendings at once. The last two check the parsing of copy counts
// and the state names without a record.
const Date kNow{2026, 1, 5, 8, 3, 9};

enum class Step { Change, Refuse, Agree, Lend, Return };

// One row of the state table. `changes` is the return value expected from the call; a Change from
// "1" reports true although the state stays "1".
struct StepCase {
  std::string name;
  Step step;
  std::string from;  // "" for a key that names no record
  bool changes;
  long long lentAfter;  // the material's lent count after, from 0
};

class StepCases : public BorrowTest, public ::testing::WithParamInterface<StepCase> {};

// Refuse and Agree are the same call with a different target state, "2" or "3". The other
// arguments are fixed, so only the record's starting state decides the outcome.
bool run(db::Connection& db, Step step, long long key) {
  switch (step) {
    case Step::Change: return changeApplication(db, key, "u1", 1, 4, Value("x"), kNow);
    case Step::Refuse: return replyToApplication(db, key, "lib", "2", Value("不"), kNow);
    case Step::Agree: return replyToApplication(db, key, "lib", "3", Value("好"), kNow);
    case Step::Lend: return lendCopies(db, key, "lib", 2, Value("借"), kNow);
    case Step::Return: return returnCopies(db, key, "lib", 2, "1", Value("还"), kNow);
  }
  // An enum class can hold a value outside its enumerators, and running off the end of a non-void
  // function is undefined, so a return must follow the switch.
  return false;
}

TEST_P(StepCases, ActOnlyFromTheirStates) {
  const StepCase& c = GetParam();
  const long long key = c.from.empty() ? 999 : record("u1", c.from);
  EXPECT_EQ(run(db(), c.step, key), c.changes);
  // Checked before the early return, so a key without a record must leave the count at 0 too.
  EXPECT_EQ(lent(book), c.lentAfter);
  if (c.from.empty()) return;
  // A refused step must leave the starting state in place. AgreeRefused goes from "2" to "3",
  // while AgreeLent stays at "4".
  const std::string to = !c.changes ? c.from
                         : c.step == Step::Change ? "1"
                         : c.step == Step::Refuse ? "2"
                         : c.step == Step::Agree  ? "3"
                         : c.step == Step::Lend   ? "4"
                                                  : "5";
  EXPECT_EQ(column(key, "Stag"), to);
}

// A change needs "1", a lending "3" and a return "4"; a reply can be repeated or reversed until
// the copies are lent. ReturnLent expects -2 because the record is put into "4" directly, without
// a lending: 0 - 2 = -2, with no floor at zero.
INSTANTIATE_TEST_SUITE_P(
    Borrowing, StepCases,
    ::testing::Values(
        StepCase{"ChangeWaiting", Step::Change, "1", true, 0}, StepCase{"ChangeRefused", Step::Change, "2", false, 0},
        StepCase{"ChangeAgreed", Step::Change, "3", false, 0}, StepCase{"ChangeLent", Step::Change, "4", false, 0},
        StepCase{"ChangeReturned", Step::Change, "5", false, 0}, StepCase{"ChangeMissing", Step::Change, "", false, 0},
        StepCase{"RefuseWaiting", Step::Refuse, "1", true, 0}, StepCase{"RefuseRefused", Step::Refuse, "2", true, 0},
        StepCase{"AgreeRefused", Step::Agree, "2", true, 0}, StepCase{"AgreeAgreed", Step::Agree, "3", true, 0},
        StepCase{"AgreeLent", Step::Agree, "4", false, 0}, StepCase{"AgreeReturned", Step::Agree, "5", false, 0},
        StepCase{"AgreeMissing", Step::Agree, "", false, 0}, StepCase{"LendWaiting", Step::Lend, "1", false, 0},
        StepCase{"LendRefused", Step::Lend, "2", false, 0}, StepCase{"LendAgreed", Step::Lend, "3", true, 2},
        StepCase{"LendLent", Step::Lend, "4", false, 0}, StepCase{"LendReturned", Step::Lend, "5", false, 0},
        StepCase{"LendMissing", Step::Lend, "", false, 0}, StepCase{"ReturnWaiting", Step::Return, "1", false, 0},
        StepCase{"ReturnAgreed", Step::Return, "3", false, 0}, StepCase{"ReturnLent", Step::Return, "4", true, -2},
        StepCase{"ReturnReturned", Step::Return, "5", false, 0}, StepCase{"ReturnMissing", Step::Return, "", false, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(BorrowTest, LendingAndReturnKeepTheLentCount) {
  struct Case {
    std::string name;
    long long lend, back;  // back < 0: not returned
    long long lentAfter;
  } cases[] = {{"LendTwo", 2, -1, 2}, {"LendTwoReturnTwo", 2, 2, 0}, {"LendTwoReturnOne", 2, 1, 1},
               {"ReturnNothing", 2, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one material, so the count is reset; otherwise the 2 left by LendTwo would
    // add to the next case.
    exec("UPDATE Book_List SET LendNumber = 0 WHERE BOID = ?", {book});
    const long long key = record("u1", "3");
    EXPECT_TRUE(lendCopies(db(), key, "lib", c.lend, Value(""), kNow));
    // Zero is a real return that brings no copies back: the call must succeed and the count stays
    // at 2.
    if (c.back >= 0) {
      EXPECT_TRUE(returnCopies(db(), key, "lib", c.back, "1", Value(""), kNow));
    }
    EXPECT_EQ(lent(book), c.lentAfter);
    // Number is the stock owned and must stay at 5; only LendNumber moves.
    EXPECT_EQ(scalar("SELECT Number FROM Book_List WHERE BOID = ?", {book}).toInt64(), 5);
  }
}

TEST_F(BorrowTest, StepsWritesTheirOwnColumns) {
  const long long key = record("u1", "3");
  lendCopies(db(), key, "lib", 1, Value("借<x>"), kNow);
  // The lending fills the J columns, leaves the reply in HContent alone and GUser empty. The text
  // is stored unencoded, and the date has no leading zero in month, day or hour.
  EXPECT_EQ(column(key, "JUser") + "|" + column(key, "JDate") + "|" + column(key, "JNumber") + "|" +
                column(key, "JContent") + "|" + column(key, "HContent") + "|" + column(key, "GUser"),
            "lib|2026-1-5 8:03:09|1|借<x>|回复|");
  // A second name, "lib2", shows that the return writes GUser without overwriting JUser.
  returnCopies(db(), key, "lib2", 1, "3", Value(""), kNow);
  EXPECT_EQ(column(key, "GUser") + "|" + column(key, "IsStatus") + "|" + column(key, "GContent") + "|" +
                column(key, "JUser"),
            "lib2|3||lib");
}

TEST_F(BorrowTest, MaterialThatHasGoneLetsTheRecordMove) {
  const long long orphanBook = material("孤", 3, 0);
  const long long key = record("u1", "3", orphanBook);
  // Deleted after the record is made, so the record points at a material that no longer exists.
  exec("DELETE FROM Book_List WHERE BOID = ?", {orphanBook});
  EXPECT_TRUE(lendCopies(db(), key, "lib", 2, Value(""), kNow));
  EXPECT_EQ(column(key, "Stag"), "4");
  EXPECT_TRUE(returnCopies(db(), key, "lib", 2, "1", Value(""), kNow));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List WHERE LendNumber <> 0"), 0);
}

TEST_F(BorrowTest, MissingLentCountStartsFromZero) {
  // In SQL, NULL + 2 is NULL, so the lending has to read a missing count as 0.
  exec("UPDATE Book_List SET LendNumber = NULL WHERE BOID = ?", {book});
  EXPECT_TRUE(lendCopies(db(), record("u1", "3"), "lib", 2, Value(""), kNow));
  EXPECT_EQ(lent(book), 2);
}

TEST_F(BorrowTest, TwoLendingsAtOnceBothCount) {
  const long long first = record("u1", "3"), second = record("u2", "3");
  std::unique_ptr<db::Connection> a = env_.dbFactory->open(connectString_), b = env_.dbFactory->open(connectString_);
  // Each thread has its own connection and record. An exception leaving a thread function would
  // end the process, so it is caught inside the thread.
  std::thread one([&] { EXPECT_NO_THROW(lendCopies(*a, first, "lib", 1, Value(""), kNow)); });
  std::thread two([&] { EXPECT_NO_THROW(lendCopies(*b, second, "lib", 2, Value(""), kNow)); });
  one.join();
  two.join();
  // 1 + 2 = 3; if one lending overwrote the other's update, 1 or 2 would remain.
  EXPECT_EQ(lent(book), 3);
}

// Blanks around the digits are dropped, but a sign, a fraction or a seventh digit gives no count.
TEST(BorrowCounts, AreWholeNumbersOfSixDigits) {
  const std::pair<std::string, std::optional<long long>> cases[] = {
      {"2", 2}, {"0", 0}, {" 7 ", 7}, {"999999", 999999}, {"1000000", std::nullopt}, {"-1", std::nullopt},
      {"2.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"+3", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(copyCount(Value(text)), expected);
  }
}

// The same code reads differently per list. An unknown code is "" in Own but "未还" in Query.
TEST(BorrowStates, NamesPerList) {
  EXPECT_EQ(stateName(StateNames::Own, "3"), "已回复同意借阅");
  EXPECT_EQ(stateName(StateNames::Reply, "2"), "回复且不同意");
  EXPECT_EQ(stateName(StateNames::ReplyFilter, "2"), "已回复且不同意");
  EXPECT_EQ(stateName(StateNames::Reply, "4"), "");
  EXPECT_EQ(stateName(StateNames::Return, "5"), "已归还");
  EXPECT_EQ(stateName(StateNames::Query, "5"), "已还");
  EXPECT_EQ(stateName(StateNames::Query, "x"), "未还");
  EXPECT_EQ(stateName(StateNames::Own, "x"), "");
}

}  // namespace
}  // namespace lumora::borrowtest
