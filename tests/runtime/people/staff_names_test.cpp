// The names and departments of a list's accounts: found as the database
// compares accounts, Null where a left join gives Null, and read in parts
// when a page names more accounts than one statement takes.
#include "runtime/people/staff_names.h"

#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora::runtime {
namespace {

// Loads a list of accounts from a scratch table and checks which name and department StaffNames
// gives for each. The accounts go through accounts() into a recordset, StaffNames::of reads them
// from its column 1, which is A, and the answers are then asked by account.
class StaffNamesTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (7, '行政部', 0, 1)");
    addUser("li", "pw", "1", "", 7, "李四");
    addUser("wang", "pw", "1", "", 99, "王五");  // a department that is gone
  }
  db::Recordset accounts(const std::vector<Value>& names) {
    // The table is created anew without a check, so a test can call this once.
    exec("CREATE TABLE T_Accounts (K INT, A VARCHAR(50))");
    // K holds the position in the list, so ORDER BY K gives back the given order even with null or
    // equal names.
    for (std::size_t i = 0; i < names.size(); ++i)
      exec("INSERT INTO T_Accounts (K, A) VALUES (?, ?)", {static_cast<long long>(i), names[i]});
    return db().query("SELECT K, A FROM T_Accounts ORDER BY K");
  }
};

TEST_F(StaffNamesTest, AsALeftJoinGivesThem) {
  const db::Recordset rows = accounts({"li", "LI ", "wang", "nobody", Value::null(), ""});
  const StaffNames names = StaffNames::of(db(), rows, 1);
  struct Expect {
    Value account;
    std::string name, department;
    bool nameNull, departmentNull;
  };
  // wang has a name but a Null department, because no row has the number 99. Li is not spelled so
  // in the rows, yet finds li.
  const Expect expects[] = {
      {"li", "李四", "行政部", false, false},    {"Li", "李四", "行政部", false, false},
      {"LI ", "李四", "行政部", false, false},   {"wang", "王五", "", false, true},
      {"nobody", "", "", true, true},            {Value::null(), "", "", true, true},
      {"", "", "", true, true},                  {"not-in-rows", "", "", true, true},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.account.toText());
    EXPECT_EQ(names.name(e.account).toText(), e.name);
    // Null reads as empty text too, so only isNull tells a missing name from an empty one.
    EXPECT_EQ(names.name(e.account).isNull(), e.nameNull);
    EXPECT_EQ(names.department(e.account).toText(), e.department);
    EXPECT_EQ(names.department(e.account).isNull(), e.departmentNull);
  }
}

TEST_F(StaffNamesTest, ManyAccountsAreReadInParts) {
  std::vector<Value> list;
  for (int i = 0; i < 1200; ++i) {
    const std::string a = "u" + std::to_string(i);
    // One account in a hundred exists, u0 to u1100; the others must come back as Null.
    if (i % 100 == 0)
      exec("INSERT INTO ZQ_UserInfor (UserName, TureName, DepartMentID) VALUES (?, ?, 7)", {a, "名" + std::to_string(i)});
    list.emplace_back(a);
  }
  const db::Recordset rows = accounts(list);
  // Taken after accounts(), whose 1200 inserts would otherwise be counted as well.
  const long long before = db().statements();
  const StaffNames names = StaffNames::of(db(), rows, 1);
  EXPECT_EQ(db().statements() - before, 3);
  for (int i : {0, 500, 1000, 1100}) EXPECT_EQ(names.name(Value("u" + std::to_string(i))).toText(), "名" + std::to_string(i));
  EXPECT_TRUE(names.name(Value("u1199")).isNull());
}

}  // namespace
}  // namespace lumora::runtime
