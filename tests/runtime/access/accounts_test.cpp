// The account helper against the real schema on the test engine: states
// read by one rule, stored spellings handed back, and the SQL comparison
// blind to letter case and served by the account index.
#include "runtime/access/accounts.h"

#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::runtime {
namespace {

using lumora::testkit::PrintTo;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Checks how account states, account names and stored name lists are matched, in C++ and in SQL.
// The state table needs no database; the other tests share a fixture that stores four accounts,
// one for each state from 0 to 3, in mixed spellings. Lookups ask in another letter case and
// expect the stored spelling back. The list cases run the SQL condition and the C++ function on
// the same data, so the two cannot drift apart unnoticed.
struct StandingCase {
  std::string name;
  Value state;
  bool acts, staff;
};

class StandingCases : public ::testing::TestWithParam<StandingCase> {};

TEST_P(StandingCases, OneRule) {
  const StandingCase& c = GetParam();
  // The two standings are checked apart because they differ for state "2", which is staff but does
  // not act.
  EXPECT_EQ(hasStanding(c.state, Standing::Acts), c.acts);
  EXPECT_EQ(hasStanding(c.state, Standing::Staff), c.staff);
}

// The state is compared as a whole with trailing blanks ignored: "1 " counts as "1", but "12" does
// not although it starts with it. Null and empty states give no standing.
INSTANTIATE_TEST_SUITE_P(
    States, StandingCases,
    ::testing::Values(StandingCase{"SystemActs", "1", true, true},
                      StandingCase{"NonSystemIsStaff", "2", false, true},
                      StandingCase{"ApplicantNothing", "0", false, false},
                      StandingCase{"DepartedNothing", "3", false, false},
                      StandingCase{"TrailingBlank", "1 ", true, true},
                      StandingCase{"Null", Value::null(), false, false},
                      StandingCase{"Empty", "", false, false},
                      StandingCase{"Other", "12", false, false}),
    [](const auto& info) { return info.param.name; });

// The names are stored in different letter cases, so a test can tell the stored spelling from the
// one it asked with.
class Accounts : public testkit::PageTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, since addUser writes to the database it prepares.
    PageTest::SetUp();
    addUser("Clerk1", "pw", "1");
    addUser("helper", "pw", "2");
    addUser("Asker", "pw", "0");
    addUser("gone", "pw", "3");
  }
};

struct WithCase {
  std::string name;
  Standing standing;
  // Names as the caller spells them, and the stored spellings expected back in the same order.
  std::vector<std::string> asked, found;
};

class AccountsWithCases : public Accounts, public ::testing::WithParamInterface<WithCase> {};

TEST_P(AccountsWithCases, StoredSpellingInTheOrderAsked) {
  const WithCase& c = GetParam();
  EXPECT_EQ(accountsWith(db(), c.standing, c.asked), c.found);
}

// Asking "HELPER" before "clerk1" gives helper before Clerk1, so the result follows the request
// and not the table. Three spellings of one account, one with a trailing blank, give it once.
// "cle%" finds nothing, as a name is never read as a pattern.
INSTANTIATE_TEST_SUITE_P(
    States, AccountsWithCases,
    ::testing::Values(
        WithCase{"ActingOnly", Standing::Acts, {"HELPER", "clerk1", "asker", "GONE"}, {"Clerk1"}},
        WithCase{"StaffBoth", Standing::Staff, {"HELPER", "clerk1", "asker", "GONE"}, {"helper", "Clerk1"}},
        WithCase{"EachOnce", Standing::Staff, {"clerk1", "CLERK1", "Clerk1 "}, {"Clerk1"}},
        WithCase{"UnknownDropped", Standing::Staff, {"nobody", "", "cle%"}, {}},
        WithCase{"NoneAsked", Standing::Acts, {}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Accounts, ManyNamesAcrossBatches) {
  std::vector<std::string> asked;
  // None of these 900 names is stored. The one real account comes last, so it is found only if the
  // lookup goes through the whole list.
  for (int i = 0; i < 900; ++i) asked.push_back("x" + std::to_string(i));
  asked.push_back("CLERK1");
  EXPECT_THAT(accountsWith(db(), Standing::Acts, asked), ElementsAre("Clerk1"));
}

TEST_F(Accounts, StoredAccountWhateverItsState) {
  // storedAccount looks at the name alone, so it finds Asker in state 0, while accountWith also
  // asks for the standing and gives nullopt for the same name.
  EXPECT_EQ(storedAccount(db(), "ASKER"), "Asker");
  EXPECT_EQ(accountWith(db(), Standing::Staff, "ASKER"), std::nullopt);
  EXPECT_EQ(accountWith(db(), Standing::Acts, "clerk1"), "Clerk1");
  EXPECT_EQ(storedAccount(db(), "nobody"), std::nullopt);
  EXPECT_EQ(storedAccount(db(), ""), std::nullopt);
}

TEST_F(Accounts, StandingSqlSelectsByState) {
  // Runs the condition as part of a real query, with the column given through the alias u; the
  // ORDER BY makes the order certain for ElementsAre.
  const auto names = [&](Standing s) {
    std::vector<std::string> out;
    for (const auto& row :
         query("SELECT UserName FROM ZQ_UserInfor u WHERE " + standingSql(s, "u.AccountState") +
               " ORDER BY UserName"))
      out.push_back(row["UserName"].toText());
    return out;
  };
  EXPECT_THAT(names(Standing::Acts), ElementsAre("Clerk1"));
  EXPECT_THAT(names(Standing::Staff), ElementsAre("Clerk1", "helper"));
}

TEST_F(Accounts, InListMatchesEveryLetterCase) {
  // The second argument is the number of placeholders, so it must equal the number of names bound.
  // All three accounts count, including gone in state 3, because this condition ignores the state.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE " + accountInSql("UserName", 3),
                   {"CLERK1", "Helper", "gONE"})
                .toInt64(),
            3);
  // A list of no names must still be valid SQL and match no row, since an empty IN () is a syntax
  // error on some engines.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE " + accountInSql("UserName", 0)).toInt64(), 0);
}

// The plan of the comparison names the account index on both engines; a
// comparison the index cannot serve would scan the table.
TEST_F(Accounts, ComparisonServedByTheIndex) {
  const std::string where = " FROM ZQ_UserInfor WHERE " + accountIsSql("UserName");
  // The query must find the row before its plan says anything of use.
  EXPECT_EQ(scalar("SELECT UserName" + where, {"cLeRk1"}).toText(), "Clerk1");
  std::string plan;
  if (db().engine() == "postgresql") {
    // On a table this small PostgreSQL prefers a sequential scan even where an index fits. With
    // such scans discouraged, the plan shows whether the index can serve the comparison at all.
    exec("SET enable_seqscan = off");
    for (const auto& row : query("EXPLAIN SELECT UserName" + where, {"cLeRk1"})) plan += row[0].toText() + "\n";
    // The setting lasts for the session, so it is put back for later statements on the connection.
    exec("SET enable_seqscan = on");
    EXPECT_THAT(plan, HasSubstr("Index"));
  } else {
    for (const auto& row : query("EXPLAIN QUERY PLAN SELECT UserName" + where, {"cLeRk1"}))
      plan += row["detail"].toText() + "\n";
    EXPECT_THAT(plan, HasSubstr("USING"));
  }
  // The line break ties the text to a plan line that ends with the table name, the form SQLite
  // prints for a scan without an index.
  EXPECT_THAT(plan, Not(HasSubstr("SCAN ZQ_UserInfor\n")));
}

struct SqlListCase {
  std::string name;
  Value list;
  ListForm form;
  std::string account;
  bool held;
};

class SqlListCases : public Accounts, public ::testing::WithParamInterface<SqlListCase> {};

// The SQL form finds what the C++ reading finds, on the test engine.
TEST_P(SqlListCases, AgreesWithTheListReading) {
  const SqlListCase& c = GetParam();
  // The list is bound as a parameter, so a null Value is stored as NULL. The query below picks
  // this row by its ZQID 7.
  exec("INSERT INTO ZQ_Calendar (ZQID, UserLists) VALUES (7, ?)", {c.list});
  // listHoldsSql gives the condition and listHoldsPattern the value bound to it; both must be
  // built for the same list form.
  const bool inSql = !query("SELECT ZQID FROM ZQ_Calendar WHERE ZQID = 7 AND " + listHoldsSql("UserLists", c.form),
                            {listHoldsPattern(c.account, c.form)})
                          .eof();
  EXPECT_EQ(inSql, c.held);
  // A NULL list has no text to hand to the C++ function, so only the SQL side is checked for it.
  if (!c.list.isNull()) EXPECT_EQ(listHolds(c.list.toText(), c.form, c.account), c.held);
}

// An item must match whole: "li" is in neither "lin" nor "ali", and "clerk1" is not in
// ";clerk10;". In a Status list the account is the part before the first hyphen, so "0" is not
// found in "*wang-0-0-0*". A percent sign in the account stands for itself: "a%" is found in
// ";a%;" but not in ";ab;".
INSTANTIATE_TEST_SUITE_P(
    Lists, SqlListCases,
    ::testing::Values(
        SqlListCase{"StarLetterCase", "Zhang*li*", ListForm::Star, "ZHANG", true},
        SqlListCase{"StarLastItemWithoutStar", "zhang*li", ListForm::Star, "Li", true},
        SqlListCase{"StarNotInsideLonger", "lin*ali*", ListForm::Star, "li", false},
        SqlListCase{"SemicolonShares", ";wang;Clerk1;", ListForm::Semicolon, "clerk1", true},
        SqlListCase{"SemicolonNotInsideLonger", ";clerk10;", ListForm::Semicolon, "clerk1", false},
        SqlListCase{"StatusFirstItem", "*Clerk1-0-0-0*", ListForm::Status, "clerk1", true},
        SqlListCase{"StatusWithoutLeadingStar", "li-1-0-0*", ListForm::Status, "LI", true},
        SqlListCase{"StatusFieldIsNoAccount", "*wang-0-0-0*", ListForm::Status, "0", false},
        SqlListCase{"UnderscoreIsText", "*a_b*", ListForm::Star, "axb", false},
        SqlListCase{"PercentIsText", ";a%;", ListForm::Semicolon, "a%", true},
        SqlListCase{"PercentMatchesNoOther", ";ab;", ListForm::Semicolon, "a%", false},
        SqlListCase{"NullList", Value::null(), ListForm::Star, "li", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::runtime
