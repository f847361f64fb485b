// The card save and delete: own cards only, classes of the card's owner
// only, and the birthday kept unless all three boxes are given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testkit/page_test.h"

namespace lumora::desk::cards {
namespace {

using ::testing::HasSubstr;
using testkit::Reply;

class CardSave : public testkit::PageTest {
 protected:
  // The base set-up runs first because signIn and exec work on what it prepares. One class is
  // stored for the signed-in user and one for a stranger, and both ids are read back rather than
  // assumed, so the tests hold whatever numbers the database hands out.
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
    exec("INSERT INTO OA_CardClass (UserName, ClassName, OrderNumber) VALUES ('me', '朋友', 1), ('other', '客户', 1)");
    mine_ = scalar("SELECT OAID FROM OA_CardClass WHERE UserName = 'me'").toText();
    theirs_ = scalar("SELECT OAID FROM OA_CardClass WHERE UserName = 'other'").toText();
  }
  // The order of the pairs matters: the edit test changes fields by position, 2 for Name, 6 for
  // bmonth and 7 for bday. A field inserted before these would silently shift what that test
  // changes.
  testkit::Fields form(std::string mode, std::string cls, std::string key = "") {
    return {{"AddOrEdit", mode}, {"ZQID", key},      {"Name", "张三"},  {"sex", "男"},     {"Telphone", ""},
            {"byear", "1990"},   {"bmonth", "2"},     {"bday", "28"},     {"Mobile", "139"}, {"BP", ""},
            {"Email", ""},       {"Address", "addr"}, {"CardClass", cls}, {"Zip", "100000"}, {"Remark", "r"}};
  }
  long long cards() { return scalar("SELECT COUNT(*) FROM ZQ_AddressList").toInt64(); }
  std::string mine_, theirs_;
};

TEST_F(CardSave, AddsUnderTheUsersOwnClassOnly) {
  Reply r = post("/AddressListInforDo.asp", form("add", mine_, "77"));
  EXPECT_THAT(r.location.value_or(""), HasSubstr("MessageBoxURL.asp?msg="));
  // No WHERE is needed as long as the add above stored the only card.
  auto row = query("SELECT UserName, Sex, ZIP, Telphone, Birthday FROM ZQ_AddressList");
  EXPECT_EQ(row["UserName"].toText(), "me");
  EXPECT_EQ(row["ZIP"].toText(), "100000");
  EXPECT_EQ(row["Telphone"].toText(), "");
  EXPECT_FALSE(row["Birthday"].isNull());
  // An existing class of another user, an empty class and one that is no number are all refused.
  // The count after the loop stays at 1, the card of the first add.
  for (const std::string& bad : {theirs_, std::string(""), std::string("x")}) {
    SCOPED_TRACE(bad);
    r = post("/AddressListInforDo.asp", form("add", bad));
    // HasSubstr is case-sensitive, so this spelling tells a refusal from the MessageBoxURL.asp of
    // a successful add.
    EXPECT_THAT(r.location.value_or(""), HasSubstr("MessageboxUrl.asp"));
  }
  EXPECT_EQ(cards(), 1);
  // The mode is matched with its case: "Add" is neither "add" nor "edit", so the answer is empty
  // and no card is stored.
  EXPECT_EQ(post("/AddressListInforDo.asp", form("Add", mine_)).body, "");
  EXPECT_EQ(cards(), 1);
}

TEST_F(CardSave, EditsOwnCardsAndKeepsAPartlyGivenBirthday) {
  post("/AddressListInforDo.asp", form("add", mine_));
  const std::string key = scalar("SELECT ZQID FROM ZQ_AddressList").toText();
  testkit::Fields edit = form("edit", mine_, key);
  // Year 1990 and day 28 are still sent. The new name must be stored while the birthday of the
  // first save stays, instead of becoming null.
  edit[6].second = "";  // month emptied
  edit[2].second = "李四";
  EXPECT_THAT(post("/AddressListInforDo.asp", edit).location.value_or(""), HasSubstr("url=AddressListList.asp"));
  auto row = query("SELECT Name, Birthday FROM ZQ_AddressList");
  EXPECT_EQ(row["Name"].toText(), "李四");
  EXPECT_FALSE(row["Birthday"].isNull());
  // A day that does not exist stores nothing.
  edit = form("edit", mine_, key);
  // This makes 30 February 1990. The fresh form carries the name 张三 again, so finding 李四
  // afterwards proves that the whole update was dropped, not just the date.
  edit[7].second = "30";
  post("/AddressListInforDo.asp", edit);
  EXPECT_EQ(scalar("SELECT Name FROM ZQ_AddressList").toText(), "李四");
  signIn("other");
  // The class sent here does belong to the user now signed in, so only the owner of the card can
  // be the reason for the refusal.
  EXPECT_THAT(post("/AddressListInforDo.asp", form("edit", theirs_, key)).location.value_or(""),
              HasSubstr("MessageboxUrl.asp"));
  EXPECT_EQ(scalar("SELECT UserName FROM ZQ_AddressList").toText(), "me");
  // Someone else's delete removes nothing but answers as usual.
  EXPECT_THAT(get("/AddressListDel.asp", {{"ZQID", key}}).location.value_or(""), HasSubstr("AddressListlist.asp"));
  EXPECT_EQ(cards(), 1);
  EXPECT_EQ(get("/AddressListDel.asp", {{"ZQID", ""}}).body, "");
  // The same delete request now comes from the owner and removes the card, which shows that the
  // key was good and that ownership stopped the earlier attempt.
  signIn("me");
  get("/AddressListDel.asp", {{"ZQID", key}});
  EXPECT_EQ(cards(), 0);
}

}  // namespace
}  // namespace lumora::desk::cards
