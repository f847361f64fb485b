// The category and board editor: the right, each action with its form or
// its result, the cascades in one transaction, order numbers read as
// decimal numbers, and no success text when nothing was done.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Each case starts from one category holding two boards and from four posts. Three posts lie in
// board_ (a lone topic, then a topic with its reply), and one lies under number 77, which is not
// the key of a board made here. The cascade tests count against these numbers, so another post
// added in SetUp changes what they expect.
class Editor : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    cat_ = category("类", 1);
    // Moderator "li", the description and order number 4 are set so that a later edit can be seen
    // to change or keep each of them.
    board_ = board(cat_, "版", "li", "简介", 4);
    other_ = board(cat_, "别版");
    topic({.board = board_});
    reply(topic({.board = board_}), {.board = board_});
    topic({.board = 77});
    signIn("admin", {"CHKSYS10"});
  }
  // The form decides the method: without one the request is a GET, with one it is a POST that
  // still carries the query in the address. Delete calls in this file that pass only a query
  // therefore go out as GET.
  testkit::Reply edit(const testkit::Fields& query, const testkit::Fields& form = {}) {
    return form.empty() ? get("/forum/OA_ClassInfor.asp", query) : post("/forum/OA_ClassInfor.asp", form, query);
  }
  // Wraps a message in the whole script statement, closing quote and semicolon included, so a
  // match proves that the message is the full alert text and not part of a longer one.
  static std::string result(std::string_view text) { return "alert(\"" + std::string(text) + "\");"; }
  // Keys given by the database in SetUp; tests use these instead of fixed numbers.
  long long cat_ = 0, board_ = 0, other_ = 0;
};

// One page of the forum administration; the name only labels the case in the test output.
struct RightCase {
  std::string name, page;
};

class Rights : public Editor, public ::testing::WithParamInterface<RightCase> {};

// The same fields go out as form and as query, and they combine the delete requests of different
// pages: action with ClassID, and status with chk_Del. One request thus fits each page in the
// list, and the board count afterwards shows that a refused one deleted nothing.
TEST_P(Rights, OnlyTheForumRight) {
  const std::string& page = GetParam().page;
  const testkit::Fields q = {{"action", "delsub"}, {"ClassID", std::to_string(board_)}, {"status", "delete"},
                             {"chk_Del", std::to_string(board_)}};
  // Without a sign-in the answer must name default.htm.
  newSession();
  EXPECT_THAT(post(page, q, q).body, HasSubstr("default.htm"));
  // A signed-in user without the right gets neither forum text nor a success message.
  signIn("clerk");
  const auto r = post(page, q, q);
  EXPECT_THAT(r.body, Not(HasSubstr("论坛")));
  EXPECT_THAT(r.body, Not(HasSubstr("删除成功")));
  // Both boards of SetUp are still there after the two refused delete requests.
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype"), 2);
  // Two ways in: admin holds CHKSYS10, while sa is let in with an empty set of rights. The
  // requests carry no fields here, so that an accepted one has nothing to delete.
  for (const std::string user : {"admin", "sa"}) {
    newSession();
    signIn(user, user == "sa" ? testkit::Rights{} : testkit::Rights{"CHKSYS10"});
    EXPECT_EQ(post(page, {}, {}).status, 200) << user;
    EXPECT_TRUE(post(page, {}, {}).logLines.empty()) << user;
  }
}

INSTANTIATE_TEST_SUITE_P(Forum, Rights,
                         ::testing::Values(RightCase{"Editor", "/forum/OA_ClassInfor.asp"},
                                           RightCase{"Tree", "/forum/Type_Forum.asp"},
                                           RightCase{"Moderators", "/forum/Set_BanZhu.asp"},
                                           RightCase{"FlatEditor", "/forum/Type_Forum1.asp"}),
                         [](const auto& info) { return info.param.name; });

// A save of "-" means that the parameter is left out of the query, which differs from sending some
// other value. The two numbers are the rows expected in the category and board tables afterwards,
// starting from 1 and 2.
struct ActionCase {
  std::string name, action, save;
  std::string shown;  // in the answer
  long long categories, boards;
};

class Actions : public Editor, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(Actions, FormOrResult) {
  const ActionCase& c = GetParam();
  // ClassID has two meanings: delsub reads it as a board key, the other actions as a category key.
  // The editsub action takes its board from fdTypeNo instead, so both are sent each time. The
  // class text ends in "<" to show that the addsub form encodes it, as "类&lt;".
  testkit::Fields q = {{"action", c.action}, {"ClassID", std::to_string(c.action == "delsub" ? board_ : cat_)},
                       {"fdTypeNo", std::to_string(board_)}, {"class", "类<"}};
  if (c.save != "-") q.push_back({"save", c.save});
  // The form fields are sent even when only the form is asked for, so the cases without a save
  // also prove that posted values alone store nothing.
  const auto r = edit(q, {{"newTitle", "新名"}, {"OrderNumber", "3"}, {"txt_fdforumdescribe", "说明"}});
  EXPECT_THAT(r.body, HasSubstr(c.shown));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumTypeParent"), c.categories);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype"), c.boards);
}

// Action and save are matched by exact case: "TRUE" brings the form back and leaves 1 category,
// and "AddClass" gives just the page. EditClassForm expects the stored name 类, not the "类<" sent
// in the query. DelClass ends at 0 and 0 because both boards go with their category.
INSTANTIATE_TEST_SUITE_P(
    Forum, Actions,
    ::testing::Values(ActionCase{"AddClassForm", "addclass", "-", "<legend><b><font color=\"#ff6000\">新增类别", 1, 2},
                      ActionCase{"AddClassSave", "addclass", "true", "alert(\"添加类别成功\")", 2, 2},
                      ActionCase{"AddClassCapitalTrue", "addclass", "TRUE", "name=\"newTitle\"", 1, 2},
                      ActionCase{"EditClassForm", "editclass", "-", "value=\"类\"", 1, 2},
                      ActionCase{"EditClassSave", "editclass", "true", "alert(\"更新类别成功\")", 1, 2},
                      ActionCase{"DelClass", "delclass", "-", "alert(\"删除成功\")", 0, 0},
                      ActionCase{"AddSubForm", "addsub", "-", "类&lt;", 1, 2},
                      ActionCase{"AddSubSave", "addsub", "true", "alert(\"添加类别成功\")", 1, 3},
                      ActionCase{"EditSubForm", "editsub", "-", ">简介</textarea>", 1, 2},
                      ActionCase{"EditSubSave", "editsub", "true", "alert(\"更新类别成功\")", 1, 2},
                      ActionCase{"DelSub", "delsub", "-", "alert(\"删除成功\")", 1, 1},
                      ActionCase{"CapitalActionIsNone", "AddClass", "true", "<body", 1, 2},
                      ActionCase{"NoAction", "", "true", "<body", 1, 2}),
    [](const auto& info) { return info.param.name; });

// Deleting board_ removes its three posts, a reply among them, and leaves 4 - 3 = 1. A new topic
// in other_ makes it 2, and deleting the category takes that topic away through its board, which
// brings the count back to 1.
TEST_F(Editor, DeletesTakeThePostsOfTheirBoards) {
  edit({{"action", "delsub"}, {"ClassID", std::to_string(board_)}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail WHERE fdTypeNo = ?", {board_}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 1);
  topic({.board = other_});
  edit({{"action", "delclass"}, {"ClassID", std::to_string(cat_)}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 1);  // the post of no board stays
}

// The delete on the board table is made to fail in the middle of the category cascade. The
// category and all four posts must still be there, whatever order the statements ran in, which
// holds only if the steps are rolled back together.
TEST_F(Editor, FailedCascadeKeepsEverything) {
  failOn("OA_forumtype", "DELETE");
  const auto r = edit({{"action", "delclass"}, {"ClassID", std::to_string(cat_)}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_THAT(r.body, Not(HasSubstr("删除成功")));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumTypeParent"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 4);
}

// The form sends just the name, the order number and the description. ParentID and fdbanzhu are
// not posted, so an update that wrote them from the request would lose the category and the
// moderator "li".
TEST_F(Editor, EditingABoardKeepsItsCategoryAndModerator) {
  edit({{"action", "editsub"}, {"fdTypeNo", std::to_string(board_)}, {"save", "true"}},
       {{"newTitle", "新名"}, {"OrderNumber", "3"}, {"txt_fdforumdescribe", "说明"}});
  const auto row = query("SELECT * FROM OA_forumtype WHERE fdTypeNo = ?", {board_});
  EXPECT_EQ(row["fdforumname"].toText(), "新名");
  EXPECT_EQ(row["fdforumdescribe"].toText(), "说明");
  EXPECT_EQ(row["OrderNumber"].toInt64(), 3);
  EXPECT_EQ(row["ParentID"].toInt64(), cat_);
  EXPECT_EQ(row["fdbanzhu"].toText(), "li");
}

// An order number as typed, and whether a category may be stored with it.
struct OrderCase {
  std::string name, order;
  bool stored;
};

class Orders : public Editor, public ::testing::WithParamInterface<OrderCase> {};

// The row count and the success text are checked against the same flag, so a refused number must
// neither add a category nor report one as added.
TEST_P(Orders, DecimalNumbersOnly) {
  const auto r = edit({{"action", "addclass"}, {"save", "true"}}, {{"newTitle", "新"}, {"OrderNumber", GetParam().order}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumTypeParent"), GetParam().stored ? 2 : 1);
  EXPECT_EQ(r.body.find("添加类别成功") != std::string::npos, GetParam().stored);
}

// Several refused values are numbers under a looser reading: "1e3" would be 1000 and "&H10" would
// be 16 in VBScript notation. Zero is accepted, a negative or blank value is not.
INSTANTIATE_TEST_SUITE_P(Forum, Orders,
                         ::testing::Values(OrderCase{"Zero", "0", true}, OrderCase{"Twelve", "12", true},
                                           OrderCase{"Negative", "-1", false}, OrderCase{"Fraction", "1.5", false},
                                           OrderCase{"Exponent", "1e3", false}, OrderCase{"Hexadecimal", "&H10", false},
                                           OrderCase{"Blank", " ", false}),
                         [](const auto& info) { return info.param.name; });

// Key 999 matches no row, so an update or delete touches nothing and must answer with the message
// that the category is gone. For addsub the missing row is the parent, and the count of 2 shows
// that no board was inserted under it.
TEST_F(Editor, NothingDoneIsNoSuccess) {
  const testkit::Fields form = {{"newTitle", "新"}, {"OrderNumber", "1"}};
  const std::string gone = result("对不起，您要修改的类别已经不存在。");
  EXPECT_THAT(edit({{"action", "editclass"}, {"ClassID", "999"}, {"save", "true"}}, form).body, HasSubstr(gone));
  EXPECT_THAT(edit({{"action", "editsub"}, {"fdTypeNo", "999"}, {"save", "true"}}, form).body, HasSubstr(gone));
  EXPECT_THAT(edit({{"action", "addsub"}, {"ClassID", "999"}, {"save", "true"}}, form).body, HasSubstr(gone));
  EXPECT_THAT(edit({{"action", "delclass"}, {"ClassID", "999"}}).body, HasSubstr(gone));
  EXPECT_THAT(edit({{"action", "delsub"}, {"ClassID", "999"}}).body, HasSubstr(gone));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype"), 2);
  // Without a ClassID there is no category to edit, and no form may be shown.
  const auto empty = edit({{"action", "editclass"}});
  EXPECT_THAT(empty.body, Not(HasSubstr("<form")));
  // A key that is not a number gives the error report, and the count after it proves that the text
  // never widened the delete to other boards.
  EXPECT_THAT(edit({{"action", "delsub"}, {"ClassID", "1 OR 1=1"}}).body, HasSubstr(" Error "));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype"), 2);
}

}  // namespace
}  // namespace lumora::forumtest
