// The class list: the right, the classes in order each with its own
// subclasses, the empty rows up to the rows per page, the action links with
// the class name carried safely, and the session check alone for a visitor.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kPage = "/information/ZQ_ClassList.asp";

class ClassList : public testkit::PageTest {
 protected:
  // Leaves the keys to the database and numbers the classes from 1, so names and order agree; n of
  // 0 adds nothing.
  void classes(int n) {
    for (int i = 1; i <= n; ++i)
      exec("INSERT INTO OA_Infor_Class (Class, OrderNumber) VALUES (?, ?)", {"类" + std::to_string(i), i});
  }
  // Counts matches that do not overlap, going on behind each one. The text sought must not be
  // empty, or the search would stay at the same place forever.
  static int count(const std::string& body, const std::string& what) {
    int n = 0;
    for (auto at = body.find(what); at != std::string::npos; at = body.find(what, at + what.size())) ++n;
    return n;
  }
};

struct FillCase {
  std::string name;
  int classes;
  int emptyRows;
};
class ClassListFill : public ClassList, public ::testing::WithParamInterface<FillCase> {};

// Without a personal setting a block has 9 rows, and the last one is filled up: 10 classes need a
// second block, so 18 - 10 = 8 empty rows. No classes still give one full block of 9, while
// exactly 9 give no empty row.
TEST_P(ClassListFill, EmptyRowsFillTheLastBlockOfRows) {
  signIn("sa");
  classes(GetParam().classes);
  const Reply r = get(kPage);
  EXPECT_EQ(count(r.body, "<td bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td>"), GetParam().emptyRows);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassListFill,
                         ::testing::Values(FillCase{"None", 0, 9}, FillCase{"Three", 3, 6}, FillCase{"Nine", 9, 0},
                                           FillCase{"Ten", 10, 8}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ClassList, RowsPerPageSettingSetsTheEmptyRowsAndBelowOneCountsAsOne) {
  signIn("sa");
  classes(3);
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('sa', 5)");
  // The pattern ends with the row's closing tag, so it matches at most once per row: 5 rows less 3
  // classes leaves 2.
  EXPECT_EQ(count(get(kPage).body, "<td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td></tr>"), 2);
  // With 0 taken as 1, each class fills a block of its own and nothing is left to pad.
  exec("UPDATE SA_SysPersonal SET MaxRowPerPage = 0 WHERE UserName = 'sa'");
  EXPECT_EQ(count(get(kPage).body, "<td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td></tr>"), 0);
}

TEST_F(ClassList, ClassesInOrderEachWithOnlyItsOwnSubclasses) {
  signIn("sa");
  // Classes 1 and 3 share OrderNumber 2, and the test expects key 1 first. The bracketed number on
  // the page is the OrderNumber, so both show (2).
  exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, 'B<类>', 2), (2, 'A类', 1), (3, 'C类', 2)");
  exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES"
       " (10, 1, '子二', 2), (11, 1, '子一', 1), (20, 2, '别的', 1)");
  const Reply r = get(kPage);
  const auto a = r.body.find("(1)A类"), b = r.body.find("(2)B&lt;类&gt;"), c = r.body.find("(2)C类");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // Cuts out the block of class 1 up to the end of its table, because 别的 does stand elsewhere on
  // the page, under class 2. If the id were missing, substr would throw and fail the test.
  const std::string status1 = r.body.substr(r.body.find("id=\"Status1\""));
  const std::string ofClass1 = status1.substr(0, status1.find("</table>"));
  EXPECT_LT(ofClass1.find("(1)子一"), ofClass1.find("(2)子二"));
  EXPECT_THAT(ofClass1, Not(HasSubstr("别的")));
  EXPECT_THAT(ofClass1, HasSubstr("B&lt;类&gt;子类别"));
  // A class without subclasses still gets its hidden row.
  EXPECT_THAT(r.body, HasSubstr("<tr id=\"Status3\" name=\"Status3\" style=\"display:none\">"));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/tree_CFolder.gif\" id=\"img1\" name=\"img1\""));
}

TEST_F(ClassList, TheClassNameTravelsUrlEncodedInsideTheScriptAndTheAttribute) {
  signIn("sa");
  exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (4, 'a&b''\"<c> 新', 1)");
  exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (40, 4, 's', 1)");
  const Reply r = get(kPage);
  // The name passes three layers. URL encoding turns its own & into %26 and the blank into +, the
  // script string writes the separating & as \x26, and the attribute writes quotes as &#39;. So an
  // & in the name cannot be taken for the start of another field.
  EXPECT_THAT(r.body, HasSubstr("onclick=\"window.open(&#39;OA_ClassInfor.asp?action=addsub\\x26ClassID=4\\x26class="
                                "a%26b%27%22%3Cc%3E+%E6%96%B0&#39;,&#39;&#39;,&#39;width=250,height=140,top=100,left=180&#39;)\""));
  EXPECT_THAT(r.body, HasSubstr("OA_ClassInfor.asp?action=editsub\\x26SubClassID=40\\x26class=a%26b"));
  // The delete links carry just the action and the key, so the name needs no encoding there.
  EXPECT_THAT(r.body, HasSubstr("onclick=\"ConfirmDele('delsub',40)\">【删除子类别】"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"ConfirmDele('delclass',4)\">【删除类别】"));
}

TEST_F(ClassList, WithoutTheRightTheHeadAloneAndWithoutALoginTheEntryScriptAlone) {
  // Signed in but with another right, this user gets the page's head and an opened body with no
  // class in it.
  signIn("clerk", {"CHKIFM02"});
  classes(2);
  const Reply refused = get(kPage);
  EXPECT_THAT(refused.body, EndsWith("marginwidth=\"0\" marginheight=\"0\">\n"));
  EXPECT_THAT(refused.body, Not(HasSubstr("类1")));
  // Drops the login, so the next request is a visitor's: it gets the script that sends the top
  // window to the entry page, and none of the list's own script.
  newSession();
  const Reply visitor = get(kPage);
  EXPECT_THAT(visitor.body, HasSubstr("top.location.href =\"default.htm\""));
  EXPECT_THAT(visitor.body, Not(HasSubstr("ChangeDis")));
}

}  // namespace
}  // namespace lumora
