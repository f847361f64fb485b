// The staff's own request list (only their own entries, paged in the
// database, the search that matches a typed keyword itself, the state cell
// from one join) and the request view (buttons, files by position, the
// urgency picture, content through the sanitizer); the saved page and the
// request form's own fields.
#include <gmock/gmock.h>

#include "runtime/output/search_bar.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;
namespace search = runtime::search;

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa". The markers used below cannot overlap themselves, so for them the
// result is a plain count.
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

// Gives the signed-in clerk twenty requests, Q01 to Q20, among seven entered by others. At nine
// rows a page that makes pages of 9, 9 and 2, the numbers the paging cases rest on.
class OwnList : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("clerk");
    type_ = type("硬件");
    for (int i = 1; i <= 20; ++i) {
      char number[16];
      // The number is padded to two digits but the subject is not. A keyword 主题1 therefore also
      // finds 主题10 to 主题19, while Q1 does not find Q01.
      std::snprintf(number, sizeof number, "Q%02d", i);
      request(number, type_, "cust", "clerk");
      exec("UPDATE QA_Manage SET ODSubject = ? WHERE QANumber = ?", {"主题" + std::to_string(i), std::string(number)});
    }
    for (int i = 1; i <= 5; ++i) request("O" + std::to_string(i), type_, "cust", "other");
    // The customer is the author here, so these rows show that the list goes by who entered a
    // request and not by whom it is for.
    request("P1", type_, "cust", "cust");
    request("P2", type_, "cust", "cust");
  }
  // Matches the number cell only of numbers that begin with Q. Rows of the O and P requests would
  // not be counted, so their absence needs checks of its own.
  static constexpr std::string_view kDataRow = "<td align=\"left\" nowrap>Q";
  // A short page is filled up with these rows to the full nine: the last page has 2 data rows and
  // 7 blank ones.
  static constexpr std::string_view kBlankRow = "'#ffffff'\"><td align=\"center\">&nbsp;&nbsp;</td>";
  long long type_ = 0;
};

// One request for a page and what it must show. A start of "-" stands for no start field at all,
// which is sent as a GET; other values are posted as they are.
struct PageCase {
  std::string name, start;
  std::size_t rows, blanks;
  std::string first, footer;
};

class OwnListPages : public OwnList, public ::testing::WithParamInterface<PageCase> {};

TEST_P(OwnListPages, PagesTheOwnRequestsNewestFirst) {
  const PageCase& c = GetParam();
  const Reply r = c.start == "-" ? get("/HelpDesk/QA_ManageList.asp") : post("/HelpDesk/QA_ManageList.asp", {{"start", c.start}});
  EXPECT_EQ(occurrences(r.body, kDataRow), c.rows);
  EXPECT_EQ(occurrences(r.body, kBlankRow), c.blanks);
  // Q20 on page one proves the descending order, since an ascending list would put Q01 to Q09
  // there. In the same way the last page holds Q02 and Q01.
  EXPECT_THAT(r.body, HasSubstr(">" + c.first + "</td>"));
  EXPECT_THAT(r.body, HasSubstr(c.footer));
  EXPECT_THAT(r.body, Not(HasSubstr(">O1</td>")));
  EXPECT_THAT(r.body, Not(HasSubstr(">P1</td>")));
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "QA_ManageList.asp");
}

// Page numbers outside the range are pulled to the nearest page: 0 gives page 1 and 4 gives page
// 3. Text that is no number counts as page 1.
INSTANTIATE_TEST_SUITE_P(HelpDesk, OwnListPages, ::testing::Values(
    PageCase{"Absent", "-", 9, 0, "Q20", "第 1 / 3 页"},
    PageCase{"Zero", "0", 9, 0, "Q20", "第 1 / 3 页"},
    PageCase{"Last", "3", 2, 7, "Q02", "第 3 / 3 页"},
    PageCase{"BeyondTheEnd", "4", 2, 7, "Q02", "第 3 / 3 页"},
    PageCase{"NotANumber", "x", 9, 0, "Q20", "第 1 / 3 页"}),
    [](const auto& info) { return info.param.name; });

TEST_F(OwnList, SearchWithinTheResultAndKeywordsMatchThemselves) {
  // Q05 holds the SQL wildcards as plain characters and Q06 has an x in their place. In an
  // unescaped LIKE pattern, 50%_ would also match 50x纸, so Q06 shows whether the keyword is taken
  // literally.
  exec("UPDATE QA_Manage SET ODSubject = '打印50%_纸' WHERE QANumber = 'Q05'");
  exec("UPDATE QA_Manage SET ODSubject = '打印50x纸' WHERE QANumber = 'Q06'");
  // The blanks around the keyword must be dropped before the search. Otherwise nothing would
  // match, and the criteria carried in the form would differ from the ones encoded below.
  const Reply first = post("/HelpDesk/QA_ManageList.asp", {{"kind", "ODSubject"}, {"keyword", " 主题1 "}});
  // 主题1 and 主题10 to 主题19.
  EXPECT_EQ(occurrences(first.body, kDataRow), 9u);
  EXPECT_THAT(first.body, HasSubstr("第 1 / 2 页"));
  // The page hands its criteria on in a form value, so the next search can narrow this one without
  // the server keeping it. The expected text is built with the same encoder and then escaped for
  // the attribute.
  const std::string carried = search::encodeCriteria({{"ODSubject", "主题1"}});
  EXPECT_THAT(first.body, HasSubstr("value=\"" + html::attr(carried) + "\""));
  // Both terms must hold. Q01 has the subject 主题1 but no Q1 in its number, so the eleven matches
  // shrink to ten: nine on this page and one on the next.
  const Reply within = post("/HelpDesk/QA_ManageList.asp", {{"ReSearch", "result"}, {"searchcondation", carried},
                                                            {"kind", "QANumber"}, {"keyword", "Q1"}});
  EXPECT_EQ(occurrences(within.body, kDataRow), 9u);  // Q10 to Q18 of Q10 to Q19
  EXPECT_THAT(within.body, HasSubstr("第 1 / 2 页"));
  // The same term again is not carried twice.
  const Reply again = post("/HelpDesk/QA_ManageList.asp", {{"ReSearch", "result"}, {"searchcondation", carried},
                                                           {"kind", "ODSubject"}, {"keyword", "主题1"}});
  EXPECT_THAT(again.body, HasSubstr("value=\"" + html::attr(carried) + "\""));
  // As wildcards, a lone % or _ would match every subject that is not empty. Taken as typed, they
  // leave Q05 and drop Q06.
  for (const char* typed : {"50%_", "%", "_"}) {
    SCOPED_TRACE(typed);
    const Reply r = post("/HelpDesk/QA_ManageList.asp", {{"kind", "ODSubject"}, {"keyword", typed}});
    EXPECT_THAT(r.body, HasSubstr(">Q05</td>"));
    EXPECT_THAT(r.body, Not(HasSubstr(">Q06</td>")));
  }
  // A post with an action but no search kind ends in the empty list and its message, not in the
  // full list.
  const Reply other = post("/HelpDesk/QA_ManageList.asp", {{"action", "x"}});
  EXPECT_THAT(other.body, HasSubstr("没有记录"));
  EXPECT_EQ(occurrences(other.body, kDataRow), 0u);
}

TEST_F(OwnList, StateCellOfEachFlowState) {
  // The angle brackets in the stage name let the check on the RUN link also prove that the name is
  // escaped.
  const long long stageKey = stage("受理<1>");
  // Leaves one unstarted request, so with the four added below all five rows fit on the first page
  // and a single GET shows each state.
  exec("DELETE FROM QA_Manage WHERE Author = 'clerk' AND QANumber <> 'Q01'");
  request("RUN", type_, "cust", "clerk");
  request("LOST", type_, "cust", "clerk");
  request("DONE", type_, "cust", "clerk", -1);
  request("ARCH", type_, "cust", "clerk", -1);
  exec("UPDATE QA_Manage SET IsDocument = '1' WHERE QANumber = 'ARCH'");
  exec("UPDATE QA_Manage SET ImpDegree = 'x' WHERE QANumber = 'DONE'");
  // CurrentStag takes the key of the flow point, which point() returns, and not the order number
  // 1.
  exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'RUN'", {point("RUN", 1, "a", stageKey)});
  // This point names a stage key that does not exist, so the join finds no stage name. The row
  // must still be listed, with the same state text as a request at -1.
  exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'LOST'", {point("LOST", 1, "a", stageKey + 50)});
  const Reply r = get("/HelpDesk/QA_ManageList.asp");
  const std::string& b = r.body;
  EXPECT_THAT(b, HasSubstr("value=\"定义流程\" onclick=\"window.location.href=&#39;QA_ManageSequenceDis.asp?QANumber=Q01&#39;\""));
  EXPECT_THAT(b, HasSubstr("<a href=\"QA_ManageSequenceDis.asp?QANumber=RUN\">受理&lt;1&gt;</a>"));
  EXPECT_EQ(occurrences(b, "<font color=\"green\">请求待归档</font>"), 2u);  // LOST and DONE
  EXPECT_EQ(occurrences(b, "<font color=\"green\">请求已归档</font>"), 1u);
  EXPECT_THAT(b, HasSubstr("href=\"QA_Manage.asp?AddOrEdit=edit&amp;QAID="));
  EXPECT_THAT(b, HasSubstr("href=\"QA_DisplayOnly.asp?QANumber=RUN\""));
  EXPECT_THAT(b, HasSubstr("href=\"QA_ManageDel.asp?QANumber=DONE\" onclick=\"return isdelete()\""));
  EXPECT_THAT(b, HasSubstr("<img src=\"../images/important.GIF\" alt=\"非常紧急\">"));
  // DONE was given the degree x, which has no picture. Its urgency cell must come out empty rather
  // than with a broken or default image.
  EXPECT_THAT(b, HasSubstr("<td align=\"center\" nowrap></td><td align=\"left\" nowrap>DONE</td>"));
  EXPECT_THAT(b, HasSubstr("src=\"../images/first.gif\""));
}

// Sets up one request whose content mixes markup to keep with markup to strip, plus files that
// differ in just the property each test looks at.
class RequestView : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("clerk");
    key_ = request("V1", type("硬件"), "cust", "clerk");
    exec("UPDATE QA_Manage SET ODContent = ? WHERE QAID = ?",
         {"<table><tr><td>表格</td></tr></table><img src=\"/file/pic.gif\"><script>alert(1)</script>"
          "<img src=\"x\" onerror=\"alert(2)\"><b>粗</b>",
          key_});
    attachment(key_, "S", 1, "v-1.doc", "QA", true, "一号");
    attachment(key_, "S", 2, "v-2.doc", "QA", true, "二号");
    // Serial 5 leaves a gap after 2. The sheet numbers files by position, so this one must appear
    // as 附件3, and its title must be escaped.
    attachment(key_, "S", 5, "v-5.doc", "QA", true, "五<号>");
    record("V1", "clerk", 0);
    attachment(recordKey(), "A", 1, "rec-a.doc");
    // Gives the record's file the same owner key as the request, so only its A mark tells it from
    // the request's S files. A lookup by key alone would list it on the sheet.
    exec("UPDATE OA_XingWenAttach SET XingWenID = ? WHERE FileName = 'rec-a.doc'", {key_});
  }
  // The highest key is the wanted record because SetUp has just added it.
  long long recordKey() { return scalar("SELECT MAX(QAID) FROM QA_Accept").toInt64(); }
  long long key_ = 0;
};

TEST_F(RequestView, SheetListsOwnFilesByPositionAndShowsContentSanitized) {
  const Reply r = get("/HelpDesk/QA_ManageDis.asp", {{"QANumber", "V1"}, {"none", "none"}});
  const std::string& b = r.body;
  EXPECT_THAT(b, HasSubstr("<title>请求信息查看</title>"));
  EXPECT_THAT(b, HasSubstr("附件1：<a style=\"cursor:pointer;\" onclick=\"openWin(&#39;../file/v-1.doc&#39;)\">一号</a>"));
  EXPECT_THAT(b, HasSubstr("附件3：<a style=\"cursor:pointer;\" onclick=\"openWin(&#39;../file/v-5.doc&#39;)\">五&lt;号&gt;</a>"));
  EXPECT_THAT(b, Not(HasSubstr("附件4")));
  EXPECT_THAT(b, Not(HasSubstr("rec-a.doc")));
  // The tbody was not in the stored content. It appears because the sanitizer parses the HTML into
  // a tree and writes it out again, so kept markup need not match its source character for
  // character.
  EXPECT_THAT(b, HasSubstr("<table><tbody><tr><td>表格</td></tr></tbody></table>"));
  EXPECT_THAT(b, HasSubstr("/file/pic.gif"));
  EXPECT_THAT(b, HasSubstr("<b>粗</b>"));
  EXPECT_THAT(b, Not(HasSubstr("<script>alert")));
  EXPECT_THAT(b, Not(HasSubstr("onerror")));
  EXPECT_THAT(b, HasSubstr("优先级：<img src=\"../images/important.GIF\" alt=\"首要\">"));
  EXPECT_THAT(b, Not(HasSubstr("name=\"P1\"")));
  EXPECT_THAT(b, HasSubstr("时间："));
}

TEST_F(RequestView, ButtonsOnlyWhenTheSheetStandsAlone) {
  // A missing none field and an empty one must act alike: both show the print button and the print
  // style.
  for (const Fields& f : {Fields{{"QANumber", "V1"}}, Fields{{"QANumber", "V1"}, {"none", ""}}}) {
    const Reply r = get("/HelpDesk/QA_ManageDis.asp", f);
    EXPECT_THAT(r.body, HasSubstr("name=\"P1\" id=\"P1\" value=\"打 印\""));
    EXPECT_THAT(r.body, HasSubstr("@media print"));
  }
  // Degrees are matched by letter case: a lower-case a is no known degree, so the whole urgency
  // line is left out.
  exec("UPDATE QA_Manage SET ImpDegree = 'a' WHERE QAID = ?", {key_});
  const Reply lower = get("/HelpDesk/QA_ManageDis.asp", {{"QANumber", "V1"}, {"none", "none"}});
  EXPECT_THAT(lower.body, Not(HasSubstr("优先级：")));
  // An unknown number gives the sheet with empty fields and its button, not an error.
  const Reply unknown = get("/HelpDesk/QA_ManageDis.asp", {{"QANumber", "nope"}});
  EXPECT_THAT(unknown.body, HasSubstr("请求编号：</font>"));
  EXPECT_THAT(unknown.body, HasSubstr("时间："));
  EXPECT_THAT(unknown.body, HasSubstr("name=\"B1\""));
}

TEST_F(RequestView, SavedPageHandsTheNumberOnEncoded) {
  // Replaces the session signed in by SetUp, so the page must answer without one.
  newSession();
  // Each of these characters would break the link if passed on raw: & and # end the parameter, the
  // quotes end the script string or the attribute, and < could open a tag.
  const Reply r = get("/HelpDesk/QA_ManageDoNext.asp", {{"QANumber", "a&b#c 'd\"<"}});
  EXPECT_THAT(r.body, HasSubstr("请求撰写成功"));
  EXPECT_THAT(r.body, HasSubstr("name=\"Submit2\" id=\"Submit1\" value=\"定制请求流程\""));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"window.location.href=&#39;QA_ManageSequenceDis.asp?QANumber=" +
                                urlEncode("a&b#c 'd\"<") + "&#39;\""));
  EXPECT_THAT(r.body, HasSubstr("Quellin 系统提示"));
}

TEST_F(RequestView, FormOfAnEnteredRequest) {
  const long long t = scalar("SELECT ReqTypeID FROM QA_Manage WHERE QAID = ?", {key_}).toInt64();
  // Builds a third level below the request's type, because the option text repeats its |-- mark
  // once for each level below the top.
  const long long child = type("打印机", t);
  const long long grand = type("卡纸", child);
  exec("UPDATE QA_Manage SET ReqTypeID = ?, ImpDegree = 'B' WHERE QAID = ?", {grand, key_});
  const Reply r = get("/HelpDesk/QA_Manage.asp", {{"AddOrEdit", "edit"}, {"QAID", std::to_string(key_)}});
  const std::string& b = r.body;
  EXPECT_THAT(b, HasSubstr("修改客户请求"));
  EXPECT_THAT(b, HasSubstr("name=\"QANumber\" readonly size=\"30\" class=\"longtext\" value=\"V1\""));
  EXPECT_THAT(b, HasSubstr("<OPTION selected value=" + std::to_string(grand) + ">|--|--卡纸"));
  EXPECT_THAT(b, HasSubstr("value=\"B\" checked>"));
  EXPECT_THAT(b, HasSubstr("<input type=\"checkbox\" name=\"DelAttach1\" value=\"1\">删除附件1"));
  EXPECT_THAT(b, HasSubstr("openWin(&#39;../file/v-5.doc&#39;)"));
  // The editor starts from the sanitized content.
  EXPECT_THAT(session().get("MyEditContent").toText(), Not(HasSubstr("<script>")));
  EXPECT_THAT(session().get("MyEditContent").toText(), HasSubstr("<b>粗</b>"));
  // Same session as the edit form above, so the editor text stored there must be emptied or it
  // would show up in the new request.
  const Reply add = get("/HelpDesk/QA_Manage.asp");
  EXPECT_THAT(add.body, HasSubstr("新建客户请求"));
  // The proposed number is the user name followed by the time from year to second, so this check
  // depends on the fixture's clock standing still.
  EXPECT_THAT(add.body, HasSubstr("value=\"clerk20260105080309\""));
  EXPECT_THAT(add.body, HasSubstr("value=\"C\" checked>"));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
  EXPECT_THAT(add.body, Not(HasSubstr("DelAttach")));
}

}  // namespace
}  // namespace lumora
