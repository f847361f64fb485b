// The card form: only the user's own card and classes, its fields encoded,
// the birthday split into its boxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testkit/page_test.h"

namespace lumora::desk::cards {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CardForm : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
    // Order 3 is inserted before 1, so a list in order of insertion would fail the check that 一
    // stands ahead of 三.
    exec("INSERT INTO OA_CardClass (UserName, ClassName, OrderNumber) VALUES ('me', '三', 3), ('me', '一', 1),"
         " ('other', '别人的', 2)");
    const Value cls = scalar("SELECT OAID FROM OA_CardClass WHERE ClassName = '一'");
    exec("INSERT INTO ZQ_AddressList (UserName, CardClass, Name, Sex, Birthday, Remark)"
         " VALUES ('me', ?, 'a\"<b>', '女', ?, 'r&d')",
         {cls, Date{1980, 5, 3, 0, 0, 0}});
    // The key of the single card, kept as text because it goes into the query as is.
    key_ = scalar("SELECT ZQID FROM ZQ_AddressList").toText();
  }
  std::string key_;
};

TEST_F(CardForm, ShowsTheUsersOwnCardAndClasses) {
  const std::string body = get("/AddressListInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", key_}}).body;
  EXPECT_THAT(body, HasSubstr("修改联系人信息"));
  EXPECT_THAT(body, HasSubstr("value=\"a&quot;&lt;b&gt;\""));
  EXPECT_THAT(body, HasSubstr("value=\"女\" checked"));
  EXPECT_THAT(body, HasSubstr("value=\"1980\""));
  // 3 May 1980 is split into boxes without padding, so the month is 5, not 05.
  EXPECT_THAT(body, HasSubstr("name=\"bmonth\" class=\"monthtext\" size=\"2\" maxlength=\"2\" value=\"5\""));
  EXPECT_THAT(body, HasSubstr(" selected>一</option>"));
  EXPECT_LT(body.find(">一</option>"), body.find(">三</option>"));
  EXPECT_THAT(body, Not(HasSubstr("别人的")));
  EXPECT_THAT(body, HasSubstr("r&amp;d</textarea>"));
}

TEST_F(CardForm, NamesNoCardOfAnotherAndNeedsItsMode) {
  signIn("other");
  const std::string body = get("/AddressListInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", key_}}).body;
  EXPECT_THAT(body, Not(HasSubstr("a&quot;")));
  // The stored card has 女, so a checked 男 shows that the form opened blank and took nothing from
  // the other user's card.
  EXPECT_THAT(body, HasSubstr("value=\"男\" checked"));
  EXPECT_THAT(get("/AddressListInfor.asp", {{"AddOrEdit", "add"}}).body, HasSubstr("新建联系人信息"));
  // The mode is case-sensitive: Add with a capital, like no mode at all, gives an empty body.
  EXPECT_EQ(get("/AddressListInfor.asp", {{"AddOrEdit", "Add"}}).body, "");
  EXPECT_EQ(get("/AddressListInfor.asp").body, "");
}

}  // namespace
}  // namespace lumora::desk::cards
