// The card class editor: the user's own classes only, in order, with the
// order number checked on the server too; and its dialog frame.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The blank cells counted below cannot overlap, so there the result is their plain
// number.
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

class CardClasses : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
  }
  // Inserts straight into the table, past the checks of the page, and returns the new id for use
  // in later requests.
  long long cls(const std::string& owner, const std::string& name, int order) {
    exec("INSERT INTO OA_CardClass (UserName, ClassName, OrderNumber) VALUES (?, ?, ?)", {owner, name, order});
    return db().lastInsertId("OA_CardClass").toInt64();
  }
  long long count() { return scalar("SELECT COUNT(*) FROM OA_CardClass").toInt64(); }
};

TEST_F(CardClasses, ListsOwnClassesInOrderWithFillers) {
  cls("me", "七", 7);
  cls("me", "三<b>", 3);
  cls("other", "别人的", 1);
  // The classes go in as 7, 3, 5, so a list in insertion order would fail the checks below. The
  // answer to the post is itself the refreshed list, and no second request is made.
  const Reply added = post("/OA_CardClassEdit.asp", {{"submit", "增加"}, {"ClassNameA", "五"}, {"OrderNumberA", "5"}});
  const std::size_t three = added.body.find("三&lt;b&gt;"), five = added.body.find(">五<"), seven = added.body.find(">七<");
  // npos is the largest size_t, so if 五 were missing, "three < five" would hold without meaning
  // anything. The test therefore stops here first.
  ASSERT_NE(five, std::string::npos);
  EXPECT_LT(three, five);
  EXPECT_LT(five, seven);
  EXPECT_THAT(added.body, Not(HasSubstr("别人的")));
  // With three classes listed, 21 blank cells are expected, written as 7 times 3. Another class in
  // this test would change that number.
  EXPECT_EQ(occurrences(added.body, "<td align=\"center\" nowrap>&nbsp;&nbsp;</td>"), 7u * 3);
  EXPECT_THAT(added.body, HasSubstr("name=\"OAID\" value=\"0\""));
}

TEST_F(CardClasses, ValuesThatPassedTheBrowserChecksAreCheckedAgain) {
  // An empty refusal marks a value that is accepted, and stored is then the order number expected
  // in the table. For the refused cases stored is not read.
  struct Case { std::string name, order, refusal; long long stored; };
  const Case cases[] = {
      {"a", "3", "", 3},
      {"a", " 4", "", 4},
      {"a", "2.5", "", 2},
      {"", "3", "请填写名片类别名称", 0},
      {"a", "", "请输入合法名片类别序号。", 0},
      {"a", "3abc", "请输入合法名片类别序号，名片类别序号必须是数字形式。", 0},
      {"a", "-1", "请输入合法名片类别序号，名片类别序号不能为负数。", 0},
  };
  // A leading blank is tolerated (" 4" gives 4) and "2.5" is stored as 2, but "3abc" is refused
  // although it starts with a number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "|" + c.order);
    // The table is emptied for each case so that the scalar below reads the row of this case and a
    // refusal can be checked as a count of 0.
    exec("DELETE FROM OA_CardClass");
    const Reply r = post("/OA_CardClassEdit.asp", {{"submit", "增加"}, {"ClassNameA", c.name}, {"OrderNumberA", c.order}});
    if (c.refusal.empty()) {
      EXPECT_EQ(scalar("SELECT OrderNumber FROM OA_CardClass").toInt64(), c.stored);
    } else {
      EXPECT_EQ(r.location, "MessageBoxReturn.asp?msg=" + urlEncode(c.refusal));
      EXPECT_EQ(count(), 0);
    }
  }
}

TEST_F(CardClasses, ChangeAndDeleteTouchOnlyOwnClasses) {
  const long long mine = cls("me", "mine", 1);
  const long long foreign = cls("other", "foreign", 1);
  // The button 改 appears only when the page has opened a class for editing, so its presence or
  // absence tells whether the id was accepted.
  EXPECT_THAT(get("/OA_CardClassEdit.asp", {{"OAID", std::to_string(mine)}}).body, HasSubstr("value=\"改\""));
  EXPECT_THAT(get("/OA_CardClassEdit.asp", {{"OAID", std::to_string(foreign)}}).body, Not(HasSubstr("value=\"改\"")));
  // A zero in front leaves the number the same but not the text, and such an id opens nothing.
  EXPECT_THAT(get("/OA_CardClassEdit.asp", {{"OAID", "0" + std::to_string(mine)}}).body, Not(HasSubstr("value=\"改\"")));
  const Reply changed = post("/OA_CardClassEdit.asp", {{"submit", "改"}, {"OAID", std::to_string(mine)},
                                                       {"ClassName", "新"}, {"OrderNumber", "2"}});
  // After a successful change the page leaves editing and no longer offers the button.
  EXPECT_THAT(changed.body, Not(HasSubstr("value=\"改\"")));
  EXPECT_EQ(scalar("SELECT ClassName FROM OA_CardClass WHERE OAID = ?", {mine}).toText(), "新");
  // Neither answer is looked at here; the unchanged name of the foreign row, read next, covers
  // both the change and the delete.
  post("/OA_CardClassEdit.asp", {{"submit", "改"}, {"OAID", std::to_string(foreign)}, {"ClassName", "x"}, {"OrderNumber", "2"}});
  get("/OA_CardClassEdit.asp", {{"DeleteOAID", std::to_string(foreign)}});
  EXPECT_EQ(scalar("SELECT ClassName FROM OA_CardClass WHERE OAID = ?", {foreign}).toText(), "foreign");
  // Taken as SQL, this value would match every row. The page must neither report an error nor
  // delete anything, hence the count of 2 that follows.
  EXPECT_THAT(get("/OA_CardClassEdit.asp", {{"DeleteOAID", "1 OR 1=1"}}).body, Not(HasSubstr(" Error ")));
  EXPECT_EQ(count(), 2);
  get("/OA_CardClassEdit.asp", {{"DeleteOAID", std::to_string(mine)}});
  EXPECT_EQ(count(), 1);
}

TEST_F(CardClasses, DialogFrameNeedsNoLoginButTheEditorDoes) {
  // Drops the login made in SetUp. The frame is still served, while the editor inside it answers
  // with the login page address.
  newSession();
  EXPECT_THAT(get("/OA_CardClassTab.asp").body, HasSubstr("src=\"OA_CardClassEdit.asp\""));
  EXPECT_THAT(get("/OA_CardClassEdit.asp").body, HasSubstr("default.htm"));
}

}  // namespace
}  // namespace lumora
