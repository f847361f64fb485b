// The numbering rule: the number an automatic rule gives, the rule read
// from its setting row, and the form and save pages that keep the row.
#include <gmock/gmock.h>

#include "documents/admin/numbering.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// An account and a moment with the complete number expected for them.
struct NumberCase {
  std::string account;
  Date when;
  std::string number;
};

TEST(AutomaticNumber, AccountThenFourteenDigits) {
  // Month, day and time are padded to two digits and the year to four: 3 January 2003, 12:08:08
  // gives 20030103120808, and the year 999 gives 0999. The account stands in front unchanged, also
  // when it is not ASCII.
  const NumberCase cases[] = {
      {"sa", {2003, 1, 3, 12, 8, 8}, "sa20030103120808"},
      {"clerk", {2026, 12, 31, 23, 59, 59}, "clerk20261231235959"},
      {"u", {2004, 3, 7, 0, 0, 0}, "u20040307000000"},
      {"王五", {999, 9, 9, 9, 9, 9}, "王五09990909090909"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(documents::admin::automaticDocumentNumber(c.account, c.when), c.number);
  }
}

class NumberingRule : public testkit::PageTest {};

// A missing row and an empty stored value are different states with different results: the first
// numbers automatically, the second does not.
struct StyleCase {
  std::string name;
  std::optional<std::string> stored;  // nullopt: the table has no row
  bool automatic;
};

TEST_F(NumberingRule, TheStoredRuleDecidesWhetherDraftingNumbers) {
  const StyleCase cases[] = {
      {"NoRowIsAutomatic", std::nullopt, true},
      {"A", "A", true},
      {"B", "B", false},
      {"LowerCaseIsNotA", "a", false},
      {"Empty", "", false},
      {"Other", "X", false},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty table, so the row it inserts is the only one that can be
    // read.
    exec("DELETE FROM OD_System");
    if (c.stored) exec("INSERT INTO OD_System (ODStyle) VALUES (?)", {*c.stored});
    const auto number = documents::admin::newDocumentNumber(db(), "sa", Date{2003, 1, 3, 12, 8, 8});
    EXPECT_EQ(number.has_value(), c.automatic);
    // The account and time are the same in every case, so each automatic result is the same
    // number.
    if (c.automatic) EXPECT_EQ(*number, "sa20030103120808");
  }
  // A row holding NULL is a third state that StyleCase cannot express, because nullopt already
  // stands for no row. It must behave like any value other than A, not like the missing row.
  exec("DELETE FROM OD_System");
  exec("INSERT INTO OD_System (ODStyle) VALUES (NULL)");
  EXPECT_FALSE(documents::admin::newDocumentNumber(db(), "sa", Date{}).has_value());
}

// Both flags may be false: a stored value that is neither A nor B leaves both choices unmarked, as
// the lower-case a shows.
struct FormCase {
  std::string name;
  std::optional<std::string> stored;
  bool checkedA, checkedB;
};

TEST_F(NumberingRule, FormPreselectsTheRuleInForce) {
  signIn("admin", {"CHKODC02"});
  const FormCase cases[] = {
      {"NoRow", std::nullopt, true, false},
      {"B", "B", false, true},
      {"LowerCase", "a", false, false},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM OD_System");
    if (c.stored) exec("INSERT INTO OD_System (ODStyle) VALUES (?)", {*c.stored});
    const Reply reply = get("/OD_System.asp");
    EXPECT_THAT(reply.body, HasSubstr("action=\"OD_SystemDo.asp\" onsubmit=\"return check()\""));
    // The text is searched with what follows the value up to the label. An unchecked choice must
    // therefore close its tag right after the value, and a stray checked mark breaks the match.
    const std::string a = "name=\"ODStyle\" value=\"A\"";
    const std::string b = "name=\"ODStyle\" value=\"B\"";
    EXPECT_THAT(reply.body, HasSubstr(a + (c.checkedA ? " checked>" : ">") + "系统自动编号"));
    EXPECT_THAT(reply.body, HasSubstr(b + (c.checkedB ? " checked>" : ">") + "用户编号"));
  }
}

TEST_F(NumberingRule, SaveKeepsOneRowAndAnswersInTheBox) {
  signIn("admin", {"CHKODC02"});
  // The first save meets a table without a row and the second meets the row B. One remaining row
  // that holds A shows that the second save replaced the first instead of adding to it.
  const Reply first = post("/OD_SystemDo.asp", {{"ODStyle", "B"}});
  // The message is URL-encoded while the return page stands as it is, and the comparison covers
  // the whole address.
  EXPECT_EQ(first.location, "MessageBoxURL.asp?msg=" + urlEncode("公文管理系统设置成功！") +
                                "&url=OD_System.asp");
  post("/OD_SystemDo.asp", {{"ODStyle", "A"}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_System").toInt64(), 1);
  EXPECT_EQ(scalar("SELECT ODStyle FROM OD_System").toText(), "A");
  EXPECT_THAT(get("/OD_System.asp").body, HasSubstr("value=\"A\" checked>"));
}

TEST_F(NumberingRule, WithoutTheRightBothPagesAreEmptyAndNothingIsStored) {
  // This right opens the work stages, not the numbering rule, so the account is signed in but must
  // still be refused.
  signIn("clerk", {"CHKODC03"});
  // The stored B differs from the A posted below, so a save that slipped through would be visible.
  exec("INSERT INTO OD_System (ODStyle) VALUES ('B')");
  EXPECT_EQ(get("/OD_System.asp").body, "");
  const Reply save = post("/OD_SystemDo.asp", {{"ODStyle", "A"}});
  EXPECT_EQ(save.body, "");
  // A refusal is an empty answer without a redirect, unlike a save, which goes to the message box.
  EXPECT_FALSE(save.location.has_value());
  EXPECT_EQ(scalar("SELECT ODStyle FROM OD_System").toText(), "B");
}

TEST_F(NumberingRule, SignedOutGoesToTheEntryPage) {
  // No sign-in comes before this request. It carries a valid rule, so the empty table checked next
  // shows that nothing is saved on the way to the entry page.
  EXPECT_THAT(get("/OD_SystemDo.asp", {{"ODStyle", "A"}}).body, HasSubstr("default.htm"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_System").toInt64(), 0);
}

}  // namespace
}  // namespace lumora
