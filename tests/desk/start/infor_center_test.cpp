// The information centre's tabs: which tables show, the strip only for two
// tabs or more, and the frame bodies in the same order.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks which tabs the information centre builds from Usr_Table and the user's rights. The insert
// in SetUp gives the tables the keys 1 to 3, and the right CHKINF with that number opens the
// table; CHKINF00 opens column management, which comes first. The strip of tabs appears from two
// tabs on, and the frames follow the order of the tabs with the first one shown.
class InforCenter : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO Usr_Table (Name, TableType) VALUES ('通知<b>', 'I'), ('规章', 'I'), ('申请', 'A')");
  }
  // Builds the whole body of one tab, line ends included, so that a test can join several and
  // prove that nothing stands between them.
  static std::string frame(const std::string& src, bool shown) {
    return std::string("<tbody style=\"DISPLAY: ") + (shown ? "block" : "none") +
           "\">\r\n<tr>\r\n<td valign=bottom align=middle><div align=\"bottom\"><iframe frameborder=0"
           " height=\"100%\" marginHeight=\"2\" marginWidth=\"0\" scrolling=\"auto\" src=\"" + src +
           "\" width=\"100%\" framespacing=0 border=0></iframe></div></td>\r\n</tr>\r\n</tbody>\r\n";
  }
};

TEST_F(InforCenter, ColumnManagementAloneHasNoStrip) {
  signIn("li", {"CHKINF00"});
  const Reply r = get("/OA_InforCenter.asp", {{"TableType", "I"}});
  EXPECT_THAT(r.body, Not(HasSubstr("id=secTable")));
  EXPECT_THAT(r.body, HasSubstr(frame("Usr_Table.asp?TableType=I", true) + "</table>"));
}

TEST_F(InforCenter, ColumnManagementAndTwoTablesMakeThreeTabs) {
  // CHKINF3 belongs to 申请, whose type is A and not I, and CHKINF9 to no table here, so neither
  // adds a tab.
  signIn("li", {"CHKINF00", "CHKINF1", "CHKINF2", "CHKINF3", "CHKINF9"});
  const Reply r = get("/OA_InforCenter.asp", {{"TableType", "I"}});
  EXPECT_THAT(r.body, HasSubstr("<tr align=middle height=20>\r\n"
                                "<td class=\"sec2\" onclick=\"secBoard(0)\" width=\"10%\"><div align=\"center\">栏目管理</div></td>\r\n"
                                "<td class=\"sec1\" onclick=\"secBoard(1)\" width=\"10%\"><div align=\"center\">【通知&lt;b&gt;】维护</div></td>\r\n"
                                "<td class=\"sec1\" onclick=\"secBoard(2)\" width=\"10%\"><div align=\"center\">【规章】维护</div></td>\r\n"
                                "</tr>"));
  EXPECT_THAT(r.body, HasSubstr(frame("Usr_Table.asp?TableType=I", true) +
                                frame("Usr_infocust.asp?CurrentUsrID=1&amp;TableType=I", false) +
                                frame("Usr_infocust.asp?CurrentUsrID=2&amp;TableType=I", false) + "</table>"));
  EXPECT_THAT(r.body, Not(HasSubstr("申请")));
}

TEST_F(InforCenter, OneTableRightWithoutTableTypeShowsItsListAlone) {
  signIn("li", {"CHKINF2"});
  const Reply r = get("/OA_InforCenter.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("id=secTable")));
  EXPECT_THAT(r.body, HasSubstr(frame("Usr_infocust.asp?CurrentUsrID=2&amp;TableType=", true) + "</table>"));
}

TEST_F(InforCenter, NoRightGivesTheEmptyFrameTable) {
  signIn("li");
  const Reply r = get("/OA_InforCenter.asp");
  // With no tab the frame table is closed right after it is opened.
  EXPECT_THAT(r.body, HasSubstr("cellSpacing=0 cellPadding=2 border=0 align=\"center\">\r\n</table>\r\n</body>"));
}

}  // namespace
}  // namespace lumora::testkit
