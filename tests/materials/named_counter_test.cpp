// Named counters and the class and material codes taken from them: the
// start from the stored rows, the full levels, numbers never given twice
// after a delete or a rollback, and two writers at once.
#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "materials/material_codes.h"
#include "materials/named_counter.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/materials/two_writers.h"

namespace lumora::materials {
namespace {

using testkit::PrintTo;

// Takes new class and material codes from counters kept in the database and compares them with the
// codes expected from the stored rows. A counter with no row yet starts after the highest code in
// use; from then on it remembers what it gave, even if the row is deleted. Numbers are taken
// inside a transaction, so a commit keeps them and a rollback returns them. The last test takes
// numbers through two writers at once.
class Codes : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '办公'), ('02', '电器')");
    exec("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES"
         " ('0101', '01', '纸张'), ('0102', '01', '笔'), ('0201', '02', '灯具')");
  }
  // Both class ids are cut from the code: 0101001 belongs to first class 01 and second class 0101.
  void material(const std::string& code) {
    exec("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName) VALUES (?, ?, ?, ?)",
         {code, code.substr(0, 2), code.substr(0, 4), "物资" + code});
  }
  // Runs the function and commits, so that the number it took is kept for the next call. If the
  // function throws, the commit isn't reached and the transaction ends without it.
  template <class F>
  auto inTransaction(F f) {
    auto tx = db().begin();
    auto result = f(db());
    tx.commit();
    return result;
  }
};

struct MaterialCase {
  std::string name;
  std::vector<std::string> stored;
  // Empty when the class is full.
  std::optional<std::string> next;
};

TEST_F(Codes, MaterialCodesFollowTheHighestStored) {
  const MaterialCase cases[] = {
      {"FirstOfTheClass", {}, "0101001"},
      {"AfterOne", {"0101001"}, "0101002"},
      {"GapsStayFree", {"0101001", "0101002", "0101007"}, "0101008"},
      {"LastFree", {"0101998"}, "0101999"},
      {"Full", {"0101999"}, std::nullopt},
  };
  for (const MaterialCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_Material");
    // The counters have to go along with the materials. Class 0102 is asked in each case, and with
    // its counter left in place the second case would get 0102002 instead of 0102001.
    exec("DELETE FROM CS_NamedCounter WHERE CounterName <> ''");
    for (const std::string& code : c.stored) material(code);
    // Inside the lambda c is the connection; the c.next at the end belongs to the case.
    EXPECT_EQ(inTransaction([](db::Connection& c) { return newMaterialCode(c, "0101"); }), c.next);
    // Other classes keep their own numbers.
    EXPECT_EQ(inTransaction([](db::Connection& c) { return newMaterialCode(c, "0102"); }), "0102001");
  }
}

// No material has this code any more, but a bill line still does. Giving out 0101005 again would
// tie that old line to a new material.
TEST_F(Codes, BillLinesOfDeletedMaterialsKeepTheirCodes) {
  exec("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn) VALUES ('0101005', '1', '1')");
  EXPECT_EQ(inTransaction([](db::Connection& c) { return newMaterialCode(c, "0101"); }), "0101006");
}

// Once its row is deleted, the tables hold no trace of 0101001. Only the committed counter can
// lead to 0101002.
TEST_F(Codes, ADeletedHighestCodeIsNotGivenAgain) {
  const auto code = inTransaction([](db::Connection& c) { return newMaterialCode(c, "0101"); });
  material(*code);
  exec("DELETE FROM CS_Material WHERE CS_Number = ?", {*code});
  EXPECT_EQ(inTransaction([](db::Connection& c) { return newMaterialCode(c, "0101"); }), "0101002");
}

TEST_F(Codes, ARolledBackNumberIsTakenBack) {
  {
    // The transaction leaves its scope without a commit and is rolled back, counter included, so
    // the same number comes out again below.
    auto tx = db().begin();
    EXPECT_EQ(newMaterialCode(db(), "0101"), "0101001");
  }
  EXPECT_EQ(inTransaction([](db::Connection& c) { return newMaterialCode(c, "0101"); }), "0101001");
}

struct ClassCase {
  std::string name;
  std::vector<std::string> stored;
  std::optional<std::string> next;
};

// The ids are two digits long and counted as numbers, so 09 is followed by 10. After 99 there is
// no id left and the result is empty; gaps below the highest aren't filled.
TEST_F(Codes, FirstClassIds) {
  const ClassCase cases[] = {
      {"None", {}, "01"},
      {"CountedAsNumbers", {"09"}, "10"},
      {"GapsStayFree", {"01", "02", "07"}, "08"},
      {"Full", {"99"}, std::nullopt},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Second classes refer to first classes, so they are removed first.
    exec("DELETE FROM CS_MaterialSecondClass");
    exec("DELETE FROM CS_MaterialFirstClass");
    exec("DELETE FROM CS_NamedCounter WHERE CounterName <> ''");
    for (const std::string& id : c.stored)
      exec("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES (?, 'x')", {id});
    EXPECT_EQ(inTransaction([](db::Connection& c) { return newFirstClassId(c); }), c.next);
  }
}

TEST_F(Codes, SecondClassIds) {
  const ClassCase cases[] = {
      {"None", {}, "0301"},
      {"AfterTheHighest", {"0301", "0305"}, "0306"},
      {"Full", {"0399"}, std::nullopt},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only class 03 is cleared, because the last check needs the two second classes that SetUp
    // stored under 01. No first class 03 exists; the numbering works from the id passed in.
    exec("DELETE FROM CS_MaterialSecondClass WHERE FirstClassID = '03'");
    exec("DELETE FROM CS_NamedCounter WHERE CounterName <> ''");
    for (const std::string& id : c.stored)
      exec("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES (?, '03', 'x')", {id});
    EXPECT_EQ(inTransaction([](db::Connection& c) { return newSecondClassId(c, "03"); }), c.next);
  }
  EXPECT_EQ(inTransaction([](db::Connection& c) { return newSecondClassId(c, "01"); }), "0103");
}

// The multiset keeps a number given twice and the set drops it, so a set of 30 means that none was
// shared. With 1 as the lowest and 30 as the highest, those 30 different numbers also leave no
// gap.
TEST_F(Codes, TwoWritersAtOnceNeverShareANumber) {
  constexpr int kEach = 15;
  const std::multiset<long long> all = testing::numbersOfTwoWriters(env_, connectString_, "bill:test", kEach);
  EXPECT_EQ(std::set<long long>(all.begin(), all.end()).size(), 2u * kEach);
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 2 * kEach);
}

}  // namespace
}  // namespace lumora::materials
