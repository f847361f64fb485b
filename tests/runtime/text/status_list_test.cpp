// The recipient status list: whole-account look-ups and the marks.
#include "runtime/text/status_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumora::runtime {
namespace {

// Builds recipient lists from literal text, then checks look-ups, the account order, added items
// and marks by the answers and the text that results. An item is an account followed by three
// fields, as in "u1-0-0-0", with stars around it. Look-ups compare the whole account in any letter
// case, and marking rewrites fields inside the stored text.
struct LookupCase {
  std::string list, account;
  bool found;
};

TEST(RecipientList, AnAccountNeverMatchesAnotherThatContainsIt) {
  const LookupCase cases[] = {
      {"*lin-0-0-0*", "li", false},   {"*li-0-0-0*", "lin", false},
      {"*ali-0-0-0*", "li", false},   {"*lin-0-0-0*li-1-0-0*", "li", true},
      {"*Li-0-0-0*", "li", true},     {"*", "li", false},  // one account in any letter case
      {"", "li", false},              {"**li-0-0-0**", "li", true},
      {"*li-0-0-0*", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list + " / " + c.account);
    EXPECT_EQ(RecipientList(c.list).has(c.account), c.found);
  }
}

// Both the gap between two stars and "-1-0-0", an item whose account is empty, are left out.
TEST(RecipientList, AccountsInOrderWithoutEmptyItems) {
  EXPECT_EQ(RecipientList("*u1-0-0-0**u2-1-0-0*-1-0-0*").accounts(),
            (std::vector<std::string>{"u1", "u2"}));
  EXPECT_TRUE(RecipientList("*").accounts().empty());
}

TEST(RecipientList, NewItemsHaveEveryFieldZero) {
  RecipientList list;
  EXPECT_EQ(list.text(), "*");
  list.add("u1");
  list.add("u2");
  EXPECT_EQ(list.text(), "*u1-0-0-0*u2-0-0-0*");
  // A list built from empty text gains its opening star with the first add, so it ends up like one
  // that began as "*".
  RecipientList empty("");
  empty.add("u1");
  EXPECT_EQ(empty.text(), "*u1-0-0-0*");
}

struct MarkCase {
  std::string name, list, account;
  StatusField field;
  std::string after;
};

// Read sets the first field and Replied the second. Where an account has several items, only those
// with the same text as the first are marked: "u2-0-1-0" stays when the first is "u2-0-0-0". Of
// two equal items side by side only the first changes. An item with too few fields is left alone.
TEST(RecipientList, MarksChangeTheAccountsItemsOnly) {
  const MarkCase cases[] = {
      {"Read", "*u1-0-0-0*u2-0-1-0*", "u2", StatusField::Read, "*u1-0-0-0*u2-1-1-0*"},
      {"ReadTwiceSame", "*u2-1-0-0*", "u2", StatusField::Read, "*u2-1-0-0*"},
      {"Replied", "*u1-0-0-0*u2-1-0-0*", "u2", StatusField::Replied, "*u1-0-0-0*u2-1-1-0*"},
      {"PrefixAccountUntouched", "*b-0-0-0*ab-0-0-0*", "b", StatusField::Read, "*b-1-0-0*ab-0-0-0*"},
      {"EndingAccountUntouched", "*ab-0-0-0*b-0-0-0*", "b", StatusField::Read, "*ab-0-0-0*b-1-0-0*"},
      {"AdjacentEqualFirstOnly", "*u2-1-0-0*u2-1-0-0*", "u2", StatusField::Replied, "*u2-1-1-0*u2-1-0-0*"},
      {"ApartBoth", "*u2-0-0-0*u1-0-0-0*u2-0-0-0*", "u2", StatusField::Read, "*u2-1-0-0*u1-0-0-0*u2-1-0-0*"},
      {"DifferentStatusOnlyEqual", "*u2-0-0-0*u1-0-0-0*u2-0-1-0*", "u2", StatusField::Read, "*u2-1-0-0*u1-0-0-0*u2-0-1-0*"},
      {"Missing", "*u1-0-0-0*", "u2", StatusField::Read, "*u1-0-0-0*"},
      {"ShortItem", "*u2-0*", "u2", StatusField::Read, "*u2-0*"},
      {"OtherLetterCase", "*U2-0-0-0*u1-0-0-0*", "u2", StatusField::Read, "*U2-1-0-0*u1-0-0-0*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecipientList list(c.list);
    // The return value tells whether the text changed, so marking an item already read gives
    // false, as does a missing account.
    EXPECT_EQ(list.mark(c.account, c.field), c.after != c.list);
    EXPECT_EQ(list.text(), c.after);
  }
}

}  // namespace
}  // namespace lumora::runtime
