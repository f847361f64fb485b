// The two address pickers: which cards and classes they offer, in which
// order, and that stored names reach the script and the markup unchanged
// but inert.
#include "tests/messaging/extsend/extsend_fixture.h"

namespace lumora::messaging::extsend {
namespace {

// Stores cards and classes that differ in one condition at a time, requests a picker page and
// searches the returned text for the exact markup or script lines. The recipient picker ties a
// card to a class of the same user, while the address picker looks at the card's owner and address
// alone. The last test repeats both requests without a signed-in user.
class Pickers : public ExtSendTest {};

TEST_F(Pickers, RecipientPickerOffersTheUsersCardsWithAnAddress) {
  // The class with the higher order number is stored first and so has the lower key; the expected
  // list can then only come from OrderNumber.
  const long long later = addCardClass("writer", "同事\"<b>", 2);
  const long long first = addCardClass("writer", "客户", 1);
  const long long gone = addCardClass("writer", "已删", 3);
  const long long foreignClass = addCardClass("other", "别人的类", 0);
  addCard("writer", first, "王\"</script><script>x()//", "wang@x.test");
  addCard("writer", later, "李", "li@x.test");
  addCard("writer", first, "无地址", "");
  addCard("writer", first, "空地址", Value::null());
  addCard("writer", gone, "类已删", "gone@x.test");
  // These two cards are mirror images: the writer's card in a class of "other", then a card of
  // "other" in the writer's class. Both must stay out, so the owner has to match on card and class
  // alike.
  addCard("writer", foreignClass, "别人的类下", "fc@x.test");
  addCard("other", first, "别人的名片", "oc@x.test");
  // Deleting the class after its card is stored leaves a card whose class key matches no row.
  exec("DELETE FROM OA_CardClass WHERE OAID = ?", {gone});

  for (const std::string query : {"", "cc", "bc"}) {
    SCOPED_TRACE(query);
    // The empty entry stands for a request without the source parameter, not for one with an empty
    // value.
    const Reply r = query.empty() ? get("/SA_SelectPeople.asp") : get("/SA_SelectPeople.asp", {{"source", query}});
    EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\" selected>----所有类别----</option><option value=\"" +
                                  std::to_string(first) + "\">客户</option><option value=\"" +
                                  std::to_string(later) + "\">同事&quot;&lt;b&gt;</option></select>"));
    // This text also begins the name of the card in that class, so one check covers both the class
    // and the card.
    EXPECT_THAT(r.body, Not(HasSubstr("别人的类")));
    // Seven cards are stored and two remain: five fail on an empty or null address, a deleted
    // class, or a foreign class or owner.
    EXPECT_THAT(r.body, HasSubstr("var TotalCount = 2;"));
    EXPECT_THAT(r.body, HasSubstr("AddressArray[1][1] = \"wang@x.test#" + std::to_string(first) + "\";"));
    // The second index is the card's position, counted from 1. Writing the angle brackets as \x3C
    // and \x3E gives the script the same characters, while the HTML parser sees no closing script
    // tag.
    EXPECT_THAT(r.body, HasSubstr("AddressArray[2][1] = \"王\\\"\\x3C/script\\x3E"));
    EXPECT_THAT(r.body, HasSubstr("AddressArray[1][2] = \"li@x.test#" + std::to_string(later) + "\";"));
    EXPECT_THAT(r.body, HasSubstr("AddressArray[2][2] = \"李(同事\\\"\\x3Cb\\x3E)\";"));
    EXPECT_THAT(r.body, Not(HasSubstr("</script><script>x()")));
    for (const char* hidden : {"无地址", "空地址", "类已删", "fc@x.test", "oc@x.test"})
      EXPECT_THAT(r.body, Not(HasSubstr(hidden))) << hidden;
  }
}

TEST_F(Pickers, RecipientPickerWithoutClasses) {
  // No class row exists in this test, so key 7 leads nowhere and the card must not be offered.
  addCard("writer", Value(7), "孤儿", "orphan@x.test");
  const Reply r = get("/SA_SelectPeople.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\" selected>----所有类别----</option></select>"));
  EXPECT_THAT(r.body, HasSubstr("var TotalCount = 0;"));
  EXPECT_THAT(r.body, Not(HasSubstr("orphan@x.test")));
}

TEST_F(Pickers, AddressPickerListsOwnCardsInKeyOrder) {
  const long long cls = addCardClass("writer", "客户", 1);
  addCard("writer", cls, "甲\"", "a@x.test");
  addCard("writer", Value(), "无类", "b@x.test");  // the class plays no part here
  addCard("writer", cls, "无地址", "");
  addCard("other", cls, "别人的", "c@x.test");
  const Reply r = get("/SA_SelectAddress.asp", {{"source", "\"><script>"}});
  // The closing brace right after the second option proves that the list ends there.
  EXPECT_THAT(r.body, HasSubstr("\tlist.options[0] = new Option(\"甲\\\"\", \"a@x.test\");\r\n"
                                "\tlist.options[1] = new Option(\"无类\", \"b@x.test\");\r\n}"));
  EXPECT_THAT(r.body, Not(HasSubstr("c@x.test")));
  EXPECT_THAT(r.body, Not(HasSubstr("无地址")));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"source\" value=\"&quot;&gt;&lt;script&gt;\">"));
}

TEST_F(Pickers, SignedOut) {
  addCardClass("writer", "客户", 1);
  // The new session drops the sign-in but not the stored class, so the class name could still
  // appear if the page ran its query.
  newSession();
  const Reply people = get("/SA_SelectPeople.asp");
  EXPECT_THAT(people.body, HasSubstr("default.htm"));
  EXPECT_THAT(people.body, Not(HasSubstr("客户")));
  const Reply address = get("/SA_SelectAddress.asp");
  EXPECT_THAT(address.body, HasSubstr("default.htm"));
  EXPECT_THAT(address.body, Not(HasSubstr("选择联系人")));
}

}  // namespace
}  // namespace lumora::messaging::extsend
