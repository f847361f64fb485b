// The account comparison and the stored account lists: letter case never
// decides, a whole item only, the stored spelling handed back.
#include "runtime/text/account_lists.h"

#include <gmock/gmock.h>

#include "testkit/cases.h"

namespace lumora::runtime {
namespace {

using lumora::testkit::PrintTo;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs tables of literal cases through the account comparison and the stored-list functions. Each
// comparison row is tried in both argument orders, and each list row checks the item look-up and
// the yes/no look-up against one expected value, so the two cannot drift apart. The plain tests at
// the end cover reading the accounts out of a list, taking one out, and dropping repeats.
struct SameCase {
  std::string name, a, b;
  bool same;
};

class SameAccountCases : public ::testing::TestWithParam<SameCase> {};

// Swapping the arguments must not change the answer: trailing blanks are ignored on whichever side
// they stand.
TEST_P(SameAccountCases, ComparesAsTheDatabase) {
  const SameCase& c = GetParam();
  EXPECT_EQ(sameAccount(c.a, c.b), c.same);
  EXPECT_EQ(sameAccount(c.b, c.a), c.same);
}

// Two empty names, or a blank and an empty one, do not count as the same account, so a missing
// name never matches a missing name.
INSTANTIATE_TEST_SUITE_P(
    Accounts, SameAccountCases,
    ::testing::Values(SameCase{"Equal", "clerk1", "clerk1", true},
                      SameCase{"LetterCase", "Clerk1", "cLERK1", true},
                      SameCase{"TrailingBlanks", "clerk1  ", "clerk1", true},
                      SameCase{"LeadingBlankCounts", " clerk1", "clerk1", false},
                      SameCase{"Prefix", "li", "lin", false},
                      SameCase{"BothEmpty", "", "", false},
                      SameCase{"BlankIsNoAccount", "  ", "", false},
                      SameCase{"NonAsciiExact", "张三", "张三", true},
                      SameCase{"UnderscoreIsNoWildcard", "a_b", "axb", false}),
    [](const auto& info) { return info.param.name; });

struct ListCase {
  std::string name, list;
  ListForm form;
  std::string account;
  // The whole stored item, status fields included, or nullopt when the list does not hold the
  // account.
  std::optional<std::string> item;
};

class ListItemCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListItemCases, FindsTheWholeItem) {
  const ListCase& c = GetParam();
  EXPECT_EQ(listItem(c.list, c.form, c.account), c.item);
  EXPECT_EQ(listHolds(c.list, c.form, c.account), c.item.has_value());
}

// In Status form only the part before the fields is compared: "CLERK1" finds "Clerk1-1-0-0", while
// "0" finds nothing in "*wang-0-0-0*". With two items for one account the first is returned.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListItemCases,
    ::testing::Values(
        ListCase{"StarLetterCase", "Zhang*li*", ListForm::Star, "zhang", "Zhang"},
        ListCase{"StarEnclosed", "*wang*Li*", ListForm::Star, "LI", "Li"},
        ListCase{"StarNotInsideLonger", "lin*ali*", ListForm::Star, "li", std::nullopt},
        ListCase{"StarLastWithoutStar", "a*b", ListForm::Star, "B", "b"},
        ListCase{"DepartmentItemIsNoAccount", "3#*li*", ListForm::Star, "3#", std::nullopt},
        ListCase{"CommaWithBlanks", "wang, Li ,zhao", ListForm::Comma, "li", "Li"},
        ListCase{"CommaNotInsideLonger", "lin,ali", ListForm::Comma, "li", std::nullopt},
        ListCase{"SemicolonShares", ";wang;Clerk1;", ListForm::Semicolon, "clerk1", "Clerk1"},
        ListCase{"SemicolonStarIsText", ";a*b;", ListForm::Semicolon, "a", std::nullopt},
        ListCase{"StatusWithFields", "*Clerk1-1-0-0*li-0-0-0*", ListForm::Status, "CLERK1", "Clerk1-1-0-0"},
        ListCase{"StatusFirstOfTwo", "*li-1-0-0*LI-0-0-0*", ListForm::Status, "Li", "li-1-0-0"},
        ListCase{"StatusNotInsideLonger", "*ali-0-0-0*", ListForm::Status, "li", std::nullopt},
        ListCase{"StatusFieldIsNoAccount", "*wang-0-0-0*", ListForm::Status, "0", std::nullopt},
        ListCase{"EmptyAccount", "**li*", ListForm::Star, "", std::nullopt},
        ListCase{"EmptyList", "", ListForm::Semicolon, "li", std::nullopt},
        ListCase{"WildcardsAreText", "a%b*", ListForm::Star, "a_b", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Empty items are skipped and status fields cut off, but repeats stay: "Li" and "li" both come
// back.
TEST(AccountLists, AccountsInListOrderAsStored) {
  EXPECT_THAT(listAccounts("*Li-0-0-0**wang-1-1-0*li-0-0-0*", ListForm::Status),
              ElementsAre("Li", "wang", "li"));
  EXPECT_THAT(listAccounts(";a;;B;", ListForm::Semicolon), ElementsAre("a", "B"));
  // "2#" is a department item and is left out; the blanks around "qian" are trimmed.
  EXPECT_THAT(listAccounts("2#*zhao* qian *", ListForm::Star), ElementsAre("zhao", "qian"));
  EXPECT_THAT(listAccounts("", ListForm::Comma), IsEmpty());
}

TEST(AccountLists, WithoutTakesOutEveryItemOfTheAccount) {
  EXPECT_EQ(listWithout("*u1*U2*u1*", ListForm::Star, "U1"), "*U2*");
  // Taking out the last item leaves a single star, not an empty string.
  EXPECT_EQ(listWithout("*u1*", ListForm::Star, "u1"), "*");
  EXPECT_EQ(listWithout("*u10*u1x*", ListForm::Star, "u1"), "*u10*u1x*");
  EXPECT_EQ(listWithout(";a;B;c;", ListForm::Semicolon, "b"), ";a;c;");
  // The blanks around the removed item go with it, leaving "a,c".
  EXPECT_EQ(listWithout("a, b ,c", ListForm::Comma, "B"), "a,c");
  EXPECT_EQ(listWithout("*li-0-0-0*wang-1-0-0*", ListForm::Status, "LI"), "*wang-1-0-0*");
  // An empty account takes nothing out.
  EXPECT_EQ(listWithout("*a*", ListForm::Star, ""), "*a*");
}

// "li " counts as a repeat of "Li" because trailing blanks are ignored; the empty name is dropped.
TEST(AccountLists, DistinctKeepsTheFirstSpelling) {
  EXPECT_THAT(distinctAccounts({"Li", "wang", "LI", "", "li ", "Wang"}), ElementsAre("Li", "wang"));
}

}  // namespace
}  // namespace lumora::runtime
