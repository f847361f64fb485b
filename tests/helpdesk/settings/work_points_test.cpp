// The work points: the paged list, the form, the save with its checks made
// again on the server, and the three-step delete; and the settings frame
// that shows them in one of its tabs.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::box;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Checks the work point pages by counting pieces of their markup and by reading the table after
// each post. A shared fixture signs in with the right these pages need, and the two parameterized
// fixtures derive from it, so their cases differ in data and not in user. The list is tested by
// how many filled and blank rows it draws, the save by the full contents of the table afterwards.
// The delete is followed through prompt, wait page and removal, and the settings frame is looked
// at without a sign-in.
constexpr std::string_view kList = "HelpDesk/QA_WorkStaglist.asp";

// Moves on by one character after each hit, so overlapping hits would count too: "aa" occurs twice
// in "aaa".
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

class WorkPoints : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("keeper", {"CHKQAA09"});
  }
  // Markup that stands for one filled row of the list, so its count is the number of points shown.
  // The page's cell markup and this text have to change together.
  static constexpr std::string_view kDataRow = "<td align=\"left\" nowrap>&nbsp;";
  // Starts inside the end of the row's opening tag, so it hits the first cell of a blank row and
  // not the blank cells after it.
  static constexpr std::string_view kBlankRow = "'#ffffff'\"><td align=\"center\">&nbsp;&nbsp;</td>";
};

// shown and blanks add up to 9 in all the cases: the list fills a short page with blank rows.
struct PageCase {
  std::string name;
  int points;
  std::string start;
  std::size_t shown, blanks;
  std::string footer;
};

class WorkPointPages : public WorkPoints, public ::testing::WithParamInterface<PageCase> {};

TEST_P(WorkPointPages, ListPagesInTheDatabase) {
  const PageCase& c = GetParam();
  // Order numbers rise with the names, so the points are listed in the order they are stored.
  for (int i = 1; i <= c.points; ++i) stage("点" + std::to_string(i), i);
  const Reply r = post("/HelpDesk/QA_WorkStagList.asp", {{"start", c.start}});
  EXPECT_EQ(occurrences(r.body, kDataRow), c.shown);
  EXPECT_EQ(occurrences(r.body, kBlankRow), c.blanks);
  EXPECT_THAT(r.body, HasSubstr(c.footer));
}

// With 9 rows to a page, 10 points make two pages, and the second shows 1 point and 8 blanks. A
// start of 0 or one that is no number falls back to the first page; 3 and 40000 lie beyond the end
// and give the last. 40000 does not fit a signed 16-bit number, so a narrower read would go wrong
// there.
INSTANTIATE_TEST_SUITE_P(HelpDesk, WorkPointPages, ::testing::Values(
    PageCase{"Empty", 0, "", 0, 9, "没有记录"},
    PageCase{"OneFullPage", 9, "", 9, 0, "第 1 / 1 页"},
    PageCase{"SecondPage", 10, "2", 1, 8, "第 2 / 2 页"},
    PageCase{"ZeroIsFirst", 10, "0", 9, 0, "第 1 / 2 页"},
    PageCase{"BeyondTheEndIsTheLast", 10, "3", 1, 8, "第 2 / 2 页"},
    PageCase{"AboveSixteenBits", 10, "40000", 1, 8, "第 2 / 2 页"},
    PageCase{"NotANumberIsFirst", 10, "x'1", 9, 0, "第 1 / 2 页"}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorkPoints, ListShowsOrderThenKeyWithEncodedLinks) {
  // Stored first but with order 2, so it has to come last. The other two share order 1, and
  // between them the lower key goes first.
  const long long b = stage("后<b>", 2);
  const long long a = stage("a&\"b", 1);
  const long long same = stage("同序", 1);
  const Reply r = get("/HelpDesk/QA_WorkStagList.asp");
  EXPECT_LT(r.body.find("a&amp;&quot;b"), r.body.find("同序"));
  EXPECT_LT(r.body.find("同序"), r.body.find("后&lt;b&gt;"));
  EXPECT_THAT(r.body, HasSubstr("href=\"QA_WorkStag.asp?AddOrEdit=edit&amp;QAID=" + std::to_string(b) + "\""));
  // The name is encoded for the address and the result is then escaped for the attribute, as it
  // passes through both.
  EXPECT_THAT(r.body, HasSubstr("href=\"QA_WorkStagDelAlert.asp?QAID=" + std::to_string(a) + "&amp;StagName=" +
                                html::attr(urlEncode("a&\"b")) + "\""));
  EXPECT_THAT(r.body, HasSubstr("请求处理工作点管理"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"window.location.href='QA_WorkStag.asp?AddOrEdit=add'\""));
  EXPECT_THAT(r.body, HasSubstr("src=\"../images/first.gif\""));
  (void)same;
  // A user's own page size.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('keeper', 2)");
  // Three points are stored, so two rows show that the user's own page size replaces the usual 9.
  EXPECT_EQ(occurrences(get("/HelpDesk/QA_WorkStagList.asp").body, kDataRow), 2u);
  // Signed in but without the right, the user gets an empty page.
  signIn("clerk");
  EXPECT_EQ(get("/HelpDesk/QA_WorkStagList.asp").body, "");
}

TEST_F(WorkPoints, FormShowsTheStoredPointOrNothingForABadKey) {
  const long long p = stage("受理", 4);
  exec("UPDATE QA_WorkStag SET Remark = '<i>' WHERE QAID = ?", {p});
  const Reply edit = get("/HelpDesk/QA_WorkStag.asp", {{"AddOrEdit", "edit"}, {"QAID", std::to_string(p)}});
  EXPECT_THAT(edit.body, HasSubstr("修改请求处理工作点"));
  EXPECT_THAT(edit.body, HasSubstr("请求处理工作点名称<font color=\"red\">*</font>"));
  EXPECT_THAT(edit.body, HasSubstr("<input type=\"hidden\" name=\"QAID\" value=\"" + std::to_string(p) + "\">"));
  EXPECT_THAT(edit.body, HasSubstr("value=\"受理\""));
  EXPECT_THAT(edit.body, HasSubstr(">&lt;i&gt;</textarea>"));
  const Reply add = get("/HelpDesk/QA_WorkStag.asp", {{"AddOrEdit", "add"}, {"QAID", "7"}});
  EXPECT_THAT(add.body, HasSubstr("新建请求处理工作点"));
  // An add form still writes the key it was given into the hidden field.
  EXPECT_THAT(add.body, HasSubstr("name=\"QAID\" value=\"7\""));
  // A well-formed key without a row still draws the edit form, while a key that is no number, as
  // below, gives an empty page.
  const Reply gone = get("/HelpDesk/QA_WorkStag.asp", {{"AddOrEdit", "edit"}, {"QAID", "999"}});
  EXPECT_THAT(gone.body, HasSubstr("修改请求处理工作点"));
  for (const Fields& f : {Fields{{"AddOrEdit", "Add"}}, Fields{}, Fields{{"AddOrEdit", "edit"}, {"QAID", "x"}}})
    EXPECT_EQ(get("/HelpDesk/QA_WorkStag.asp", f).body, "");
}

struct SaveCase {
  std::string name;
  bool existing;     // posts the stored key
  std::string key;   // else this key
  std::string stagName, order;
  std::string msg;   // "" for the error report, "EMPTY" for an empty page
  std::string rows;  // every row afterwards, "name:order" joined by ","
};

// Takes the sign-in from WorkPoints, so the test goes straight to the post.
class WorkPointSaves : public WorkPoints, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(WorkPointSaves, StoresOnlyWhatTheFormWouldSend) {
  const SaveCase& c = GetParam();
  // The one row there is before the post, "旧:1" in the expected texts.
  const long long p = stage("旧", 1);
  const Reply r = post("/HelpDesk/QA_WorkStagDo.asp", {{"QAID", c.existing ? std::to_string(p) : c.key},
                                                      {"StagName", c.stagName}, {"OrderNumber", c.order},
                                                      {"Remark", "r"}});
  // A post can end in three ways: an empty page for a key that is no number, the error report for
  // a bad name or order, and a redirect with a message for the rest.
  if (c.msg == "EMPTY") {
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location.has_value());
  } else if (c.msg.empty()) {
    EXPECT_FALSE(r.location.has_value());
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelqaworkstagdo.I_init"));
  } else {
    EXPECT_EQ(r.location, box("../MessageBoxURL.asp", c.msg, kList));
  }
  // Joins all rows by key, so a new point follows the old one, as in "旧:1,新点:2". That shows an
  // unwanted insert and an unwanted change alike.
  std::string rows;
  for (const db::Row& row : query("SELECT StagName, OrderNumber FROM QA_WorkStag ORDER BY QAID"))
    rows += (rows.empty() ? "" : ",") + row[0].toText() + ":" + row[1].toText();
  EXPECT_EQ(rows, c.rows);
}

// GoneKey brings a message and adds no row: a key without a point does not turn an edit into an
// add. The order 1.5 is stored as 1, and 0 is accepted.
INSTANTIATE_TEST_SUITE_P(HelpDesk, WorkPointSaves, ::testing::Values(
    SaveCase{"Add", false, "", "新点", "2", "新建请求处理工作点成功", "旧:1,新点:2"},
    SaveCase{"Edit", true, "", "改", "0", "更新请求处理工作点成功", "改:0"},
    SaveCase{"GoneKey", false, "999", "改", "3", "对不起，您要修改的请求处理工作点已经不存在。", "旧:1"},
    SaveCase{"Fraction", false, "", "新", "1.5", "新建请求处理工作点成功", "旧:1,新:1"},
    SaveCase{"Negative", false, "", "新", "-1", "", "旧:1"},
    SaveCase{"Letters", false, "", "新", "abc", "", "旧:1"},
    SaveCase{"EmptyOrder", false, "", "新", "", "", "旧:1"},
    SaveCase{"SixteenCharacters", false, "", "一二三四五六七八九十一二三四五六", "1", "", "旧:1"},
    SaveCase{"KeyNoNumber", false, "1;2", "新", "1", "EMPTY", "旧:1"}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorkPoints, DeleteInThreeStepsKeepsStepsThatNameIt) {
  const long long p = stage("a&b\"<", 1);
  const long long model = flowTemplate("模板");
  // A template step that refers to the point, to see what the delete does to it.
  templateStep(model, 1, p);
  // The prompt and the wait page answer without a session; the sign-in comes back before the
  // delete itself, which needs the right.
  newSession();
  const Reply prompt = get("/HelpDesk/QA_WorkStagDelAlert.asp", {{"QAID", std::to_string(p)}, {"StagName", "a&b\"<"}});
  EXPECT_THAT(prompt.body, HasSubstr("您确信要删除请求处理工作点：a&amp;b&quot;&lt;吗？"));
  EXPECT_THAT(prompt.body, HasSubstr("action=\"QA_WorkStagDelWait.asp\""));
  EXPECT_THAT(prompt.body, HasSubstr("href=\"../style.css\""));
  // Posts another name than the stored one: the wait page sends just the key on.
  const Reply wait = post("/HelpDesk/QA_WorkStagDelWait.asp", {{"QAID", std::to_string(p)}, {"StagName", "x"}});
  EXPECT_THAT(wait.body, HasSubstr("content=\"0;url=QA_WorkStagDel.asp?QAID=" + std::to_string(p) + "\""));
  signIn("keeper", {"CHKQAA09"});
  EXPECT_EQ(get("/HelpDesk/QA_WorkStagDel.asp", {{"QAID", std::to_string(p)}}).location,
            box("../MessageBoxURL.asp", "请求处理工作点删除成功！", kList));
  EXPECT_EQ(count("QA_WorkStag"), 0);
  // The step keeps the key of a point that is gone, so code that reads steps has to cope with a
  // point that cannot be found.
  EXPECT_EQ(count("QA_FileModelDetail", "WorkStag = ?", {p}), 1);
  // A second delete of the same key finds nothing and says so.
  EXPECT_EQ(get("/HelpDesk/QA_WorkStagDel.asp", {{"QAID", std::to_string(p)}}).location,
            box("../MessageBoxURL.asp", "对不起，您要删除的请求处理工作点已经不存在。", kList));
  // Keys that are no whole number end in an empty page, without a message.
  for (const char* bad : {"", "x", "1.5"}) EXPECT_EQ(get("/HelpDesk/QA_WorkStagDel.asp", {{"QAID", bad}}).body, "");
}

TEST_F(WorkPoints, SettingsFrameHoldsFourTabsWithTheFirstShown) {
  newSession();
  const Reply r = get("/HelpDesk/InfoMain.asp");
  const std::string& b = r.body;
  EXPECT_THAT(b, HasSubstr("<td class=\"sec2\" width=\"10%\" align=\"center\" onclick=\"secBoard(0)\">客户资料字段</td>"));
  EXPECT_THAT(b, HasSubstr("onclick=\"secBoard(3)\">请求处理流程模板</td>"));
  EXPECT_THAT(b, HasSubstr("<iframe src=\"../Usr_Table.asp?CurrentUsrID=ZQ_Customer&amp;TableType=C\""));
  EXPECT_THAT(b, HasSubstr("<iframe src=\"ReqTypeList.asp\""));
  EXPECT_THAT(b, HasSubstr("<iframe src=\"QA_WorkStagList.asp\""));
  EXPECT_THAT(b, HasSubstr("<iframe src=\"QA_FileModelList.asp\""));
  // Three of the four tab bodies start hidden, which leaves one open; the tab marked sec2 above is
  // the first.
  EXPECT_EQ(occurrences(b, "<tbody style=\"display:none\">"), 3u);
  EXPECT_THAT(b, HasSubstr("bodies[n].style.display = \"\";"));
  EXPECT_THAT(b, HasSubstr("MM_reloadPage(true);"));
}

}  // namespace
}  // namespace lumora
