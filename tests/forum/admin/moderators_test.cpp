// The moderators: "0" clears, a system account is taken by its stored
// spelling, anything else is refused with the posted text shown encoded.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// The three accounts differ in their state: bob has the default "1", nonsys "2" and left "3". The
// board starts with moderator "old", for whom no account is made here, so a value left untouched
// cannot be mistaken for one the page accepted.
class Moderators : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    person("bob", "鲍勃");
    person("nonsys", "非系统", "2");
    person("left", "离职", "3");
    board_ = board(category("类", 1), "版", "old");
    signIn("admin", {"CHKSYS10"});
  }
  long long board_ = 0;
};

// What is posted as moderator, what the column holds afterwards, and whether the refusal text
// appears.
struct ModCase {
  std::string name, posted;
  std::string stored;  // the column afterwards
  bool refused;
};

class Set : public Moderators, public ::testing::WithParamInterface<ModCase> {};

// SetUp makes a single board, so the column can be read without naming its key. A refusal must
// show the message and also leave "old" in place.
TEST_P(Set, TakesOnlyASystemAccount) {
  const ModCase& c = GetParam();
  const auto r = post("/forum/Set_BanZhu.asp", {{"status", "modify"}, {"typeno", std::to_string(board_)}, {"banzhu", c.posted}});
  EXPECT_EQ(scalar("SELECT fdbanzhu FROM OA_forumtype").toText(), c.stored);
  EXPECT_EQ(r.body.find("不存在！请检查您的拼写是否有错误！") != std::string::npos, c.refused);
}

// " BOB " is trimmed and matched without regard to case, and what is stored is "bob" from the
// account, not the posted spelling. Accounts nonsys and left exist but are refused just like an
// unknown name.
INSTANTIATE_TEST_SUITE_P(Forum, Set,
                         ::testing::Values(ModCase{"ZeroClears", "0", "", false},
                                           ModCase{"TrimmedAndStoredSpelling", " BOB ", "bob", false},
                                           ModCase{"Unknown", "nobody", "old", true},
                                           ModCase{"NonSystemAccount", "nonsys", "old", true},
                                           ModCase{"Departed", "left", "old", true}),
                         [](const auto& info) { return info.param.name; });

// The posted markup must come back as text. The message is written before the page itself, so it
// is found ahead of the <html> tag.
TEST_F(Moderators, RefusalShowsThePostedTextEncoded) {
  const auto r = post("/forum/Set_BanZhu.asp", {{"status", "modify"}, {"typeno", std::to_string(board_)},
                                                {"banzhu", " <script>x</script> "}});
  EXPECT_THAT(r.body, HasSubstr("您所填写的用户登录账号   &lt;script&gt;x&lt;/script&gt;   不存在！"));
  EXPECT_LT(r.body.find("不存在！"), r.body.find("<html>"));
}

// The query asks for a change with status "MODIFY" and banzhu "0", yet "old" stays: this GET only
// lists.
TEST_F(Moderators, ListShowsAccountsNamesAndGaps) {
  board(1, "无人");
  const auto r = get("/forum/Set_BanZhu.asp", {{"status", "MODIFY"}, {"typeno", std::to_string(board_)}, {"banzhu", "0"}});
  EXPECT_EQ(scalar("SELECT fdbanzhu FROM OA_forumtype WHERE fdTypeNo = ?", {board_}).toText(), "old");
  // An account without a matching person is still listed, with its name cell left blank. The two
  // 暂缺 marks come from the board that has no moderator at all.
  EXPECT_THAT(r.body, HasSubstr("<td align=\"center\">&nbsp;old</td><td align=\"center\">&nbsp;</td>"));
  EXPECT_EQ(occurrences(r.body, "<font color=\"red\">暂缺</font>"), 2);
  // The call sits inside an HTML attribute, so its quotes are expected as &#39;.
  EXPECT_THAT(r.body, HasSubstr("openWin(&#39;../PeopleSelect.asp&#39;, &#39;" + std::to_string(board_) + "&#39;)"));
  EXPECT_THAT(r.body, HasSubstr("pickerOpen(url"));
}

// A board key that is not a number must end in the error report before the column is cleared,
// although "0" is otherwise a valid request to clear it.
TEST_F(Moderators, BoardThatIsNoNumberIsTheErrorReport) {
  const auto r = post("/forum/Set_BanZhu.asp", {{"status", "modify"}, {"typeno", "1 OR 1=1"}, {"banzhu", "0"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_EQ(scalar("SELECT fdbanzhu FROM OA_forumtype").toText(), "old");
}

}  // namespace
}  // namespace lumora::forumtest
