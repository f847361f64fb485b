// The date, account and password rules that both forms and their save
// pages apply.
#include <gmock/gmock.h>

#include "runtime/access/account_form.h"

namespace lumora {
namespace {

// Checks the date, account name and password rules by running tables of texts through
// readFormDate, isRegistrableAccount and isPasswordText. A date comes back as an optional Date,
// the two other rules answer yes or no. The functions take plain values, so no page or database is
// set up.
TEST(FormDate, ReadsCalendarDatesOnly) {
  struct Case {
    std::string text;
    std::optional<Date> date;
  };
  // The place of the four-digit year decides the order: "2004-2-29" is year, month, day, and
  // "1-2-2004" is month, day, year, so January 2. The day must exist in its month: 2000 has a
  // February 29 because it divides by 400, while 1900 does not.
  for (const Case& c : std::vector<Case>{
           {"1999-1-2", Date{1999, 1, 2}},
           {"1999-01-02", Date{1999, 1, 2}},
           {"2004-2-29", Date{2004, 2, 29}},
           {"2000-2-29", Date{2000, 2, 29}},
           {"1-2-2004", Date{2004, 1, 2}},
           {"12-31-1999", Date{1999, 12, 31}},
           {"2003-2-29", std::nullopt},
           {"1900-2-29", std::nullopt},
           {"1999-02-30", std::nullopt},
           {"2004-13-1", std::nullopt},
           {"2004-0-1", std::nullopt},
           {"2004-1-0", std::nullopt},
           {"1999/1/2", std::nullopt},
           {"1999-1-2-3", std::nullopt},
           {"04-1-1", std::nullopt},
           {"2004-01-011", std::nullopt},
           {"0999-1-2", std::nullopt},
           {"1999-+1-2", std::nullopt},
           {"1999- 1-2", std::nullopt},
           {"abcd-1-2", std::nullopt},
           {"", std::nullopt}}) {
    // Puts the text into each failure message, which would otherwise not tell the rows apart.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(runtime::readFormDate(c.text), c.date);
  }
}

TEST(AccountName, LettersDigitsUnderscoreNeverSa) {
  struct Case {
    std::string name;
    bool ok;
  };
  // Sixteen characters are the longest name taken and seventeen are refused. "sa" is refused in
  // each letter case, but "sa1" passes, so the whole name is compared and not its beginning.
  for (const Case& c : std::vector<Case>{{"clerk_1", true},
                                         {"A", true},
                                         {"abcdefghijklmnop", true},
                                         {"abcdefghijklmnopq", false},
                                         {"", false},
                                         {"sa", false},
                                         {"SA", false},
                                         {"sA", false},
                                         {"sa1", true},
                                         {"a b", false},
                                         {"a-b", false},
                                         {"../x", false},
                                         {"张三", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runtime::isRegistrableAccount(c.name), c.ok);
  }
  // Passwords here follow the same characters as names: letters, digits and the underscore.
  EXPECT_TRUE(runtime::isPasswordText("Abc_123"));
  EXPECT_FALSE(runtime::isPasswordText("a b"));
  EXPECT_FALSE(runtime::isPasswordText("a-b"));
}

}  // namespace
}  // namespace lumora
