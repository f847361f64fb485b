// The board tree: categories in order with their boards folded beneath,
// the editor links, and the empty rows that fill a page.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

class Tree : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    signIn("admin", {"CHKSYS10"});
  }
};

// A rowsPerPage of 0 means that no personal setting is stored, so the page falls back on its own
// default.
struct FillCase {
  std::string name;
  int rowsPerPage, categories;
  long long empty;
};

class Fill : public Tree, public ::testing::WithParamInterface<FillCase> {};

// The setting is stored for admin, the user signed in by SetUp. The categories get no boards, so
// each one fills exactly one row.
TEST_P(Fill, EmptyRowsMakeWholePages) {
  const FillCase& c = GetParam();
  if (c.rowsPerPage) exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('admin', ?)", {c.rowsPerPage});
  for (int i = 0; i < c.categories; ++i) category("C" + std::to_string(i), i);
  const auto r = get("/forum/Type_Forum.asp");
  EXPECT_EQ(occurrences(r.body, "<td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td>"), c.empty);
}

// Rows are filled up to the next full page: 10 categories at 9 per page need 18 rows, so 8 are
// empty. An empty list still fills one page, and the first two cases show a default of 9.
INSTANTIATE_TEST_SUITE_P(Forum, Fill,
                         ::testing::Values(FillCase{"NoneOfNine", 0, 0, 9}, FillCase{"ThreeOfNine", 0, 3, 6},
                                           FillCase{"NineOfNine", 9, 9, 0}, FillCase{"TenOfNine", 9, 10, 8},
                                           FillCase{"NoneOfOne", 1, 0, 1}, FillCase{"ThreeOfOne", 1, 3, 0}),
                         [](const auto& info) { return info.param.name; });

// Categories and boards are both inserted with the higher order number first, so that a listing by
// key instead of order number would fail.
TEST_F(Tree, CategoriesWithTheirBoardsAndLinks) {
  const long long b = category("乙", 2), a = category("甲&\"'", 1);
  board(a, "<b>板</b>", Value::null(), "", 2);
  const long long first = board(a, "先", Value::null(), "", 1);
  // The status and key in the query must have no effect; the board count at the end confirms it.
  const auto r = get("/forum/Type_Forum.asp", {{"status", "save"}, {"sfdTypeNo", "1"}});
  EXPECT_LT(r.body.find("(1)甲"), r.body.find("(2)乙"));
  EXPECT_LT(r.body.find("(1)先"), r.body.find("(2)&lt;b&gt;板"));
  EXPECT_THAT(r.body, HasSubstr("id=\"Status" + std::to_string(a) + "\" name=\"Status" + std::to_string(a) +
                                "\" style=\"display:none\""));
  EXPECT_THAT(r.body, HasSubstr("id=\"img" + std::to_string(b) + "\""));
  EXPECT_THAT(r.body, HasSubstr("甲&amp;&quot;'子类别"));
  // Inside the script string each & of the address is written \x26, and the name is
  // percent-encoded as UTF-8: 甲 becomes %E7%94%B2, and the characters &, " and ' become %26, %22
  // and %27.
  EXPECT_THAT(r.body, HasSubstr("OA_ClassInfor.asp?action=addsub\\x26ClassID=" + std::to_string(a) +
                                "\\x26class=%E7%94%B2%26%22%27"));
  EXPECT_THAT(r.body, HasSubstr("ConfirmDele(&#39;delsub&#39;, &#39;" + std::to_string(first) + "&#39;)"));
  // The two scripts have fixed places: ConfirmDele follows the closing html tag, ChangeDis comes
  // before the body.
  EXPECT_GT(r.body.find("function ConfirmDele"), r.body.find("</html>"));
  EXPECT_LT(r.body.find("function ChangeDis"), r.body.find("<body"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype"), 2);
}

}  // namespace
}  // namespace lumora::forumtest
