// The query of all requests: each kind of term alone and together, the
// terms carried as data from one page to the next, paging in the database,
// the rows and their cells by the deleting right, and the dialog and the
// display frame.
#include <gmock/gmock.h>

#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Posts search terms to the query page and reads from the returned HTML which requests it lists.
// The ten requests of the fixture differ in type, customer, state, date and text so that each term
// picks its own set, and listed() turns a page back into their numbers for comparison. A page
// holds nine rows unless the user has a setting of his own, so tests that need another size store
// one for boss before they post. The paging cases replace the ten requests with plain numbered
// rows.
constexpr const char* kPage = "/HelpDesk/QA_Document.asp";

class Query : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    customer("zhang", "张三");
    customer("li", "李四");
    // The order of these three calls is the order in which the expected lists group their
    // requests: hardware, software, network.
    hard_ = type("硬件");
    soft_ = type("软件");
    net_ = type("网络");
    const long long st = stage("受理");
    // Q1..Q10: types, customers, states, dates and texts to tell the terms apart.
    struct Row {
      const char* number;
      long long type;
      const char* account;
      const char* subject;
      const char* content;
      int state;  // 0 entered, 1 running, -1 done
      int day;
    };
    // Several rows are there to catch a wrong match. Q10's "aXb" would answer to "a_b" if the
    // underscore were a wildcard, Q6 has no subject at all, Q7's subject is markup, and Q9 belongs
    // to an account that is not among the customers added above.
    const Row rows[] = {{"Q1", hard_, "zhang", "打印机卡纸", "<p>纸</p>", 0, 3},
                        {"Q2", hard_, "li", "显示器", "<p>花屏</p>", 1, 4},
                        {"Q3", soft_, "zhang", "安装50%停止", "<p>安装</p>", -1, 4},
                        {"Q4", soft_, "li", "a_b", "<table>表</table>", 1, 5},
                        {"Q5", net_, "zhang", "网速", "<p>慢</p>", 0, 5},
                        {"Q6", net_, "li", nullptr, "<p>无主题</p>", -1, 6},
                        {"Q7", hard_, "zhang", "<b>粗</b>", "<p>x</p>", 0, 6},
                        {"Q8", soft_, "li", "it's", "<p>q</p>", 1, 7},
                        {"Q9", net_, "nobody", "ab", "<p>y</p>", 0, 7},
                        {"Q10", hard_, "zhang", "aXb", "<p>z</p>", -1, 8}};
    for (const Row& r : rows) {
      // The requests of the 4th are dated 23:59:59 and the others midnight, so a search that ends
      // on the 4th finds Q2 and Q3 only if it covers the whole day.
      exec("INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, ImpDegree, CurrentStag,"
           " ODDate) VALUES (?, ?, ?, ?, ?, 'clerk', 'C', 0, ?)",
           {r.number, r.account, r.type, r.subject ? Value(r.subject) : Value(), r.content,
            Value(Date{2026, 1, r.day, r.day == 4 ? 23 : 0, r.day == 4 ? 59 : 0, r.day == 4 ? 59 : 0})});
      // A running request holds the key of its current point in CurrentStag. The point is made for
      // an existing number, so the row goes in with 0 first and is updated afterwards.
      if (r.state == 1) {
        const long long p = point(r.number, 1, "clerk", st);
        exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = ?", {p, r.number});
      }
      if (r.state == -1) exec("UPDATE QA_Manage SET CurrentStag = -1 WHERE QANumber = ?", {r.number});
    }
    signIn("boss", {"CHKQAA05"});
  }
  // The numbers listed, in order.
  std::vector<std::string> listed(const Reply& r) {
    std::vector<std::string> out;
    const std::string mark = "<td align=\"left\" nowrap>&nbsp;";
    for (auto p = r.body.find(mark); p != std::string::npos; p = r.body.find(mark, p + 1)) {
      const auto start = p + mark.size();
      const std::string cell = r.body.substr(start, r.body.find("</td>", start) - start);
      // The mark can open other cells as well; only text that begins with Q is taken as a number.
      // Rows numbered otherwise, like those of the paging cases, are not seen here.
      if (cell.rfind("Q", 0) == 0) out.push_back(cell);
    }
    return out;
  }
  long long hard_ = 0, soft_ = 0, net_ = 0;
};

using Numbers = std::vector<std::string>;

struct KindCase {
  std::string name;
  Fields fields;
  Numbers expected;  // in type order, then key order
};
class KindCases : public Query, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindCases, EachKindAloneAndCombined) {
  const KindCase& c = GetParam();
  Fields f = c.fields;
  // The parameters are built before SetUp has created the types, so a case writes HARD and the
  // real key is put in here.
  for (auto& [name, value] : f)
    if (value == "HARD") value = std::to_string(hard_);
  // At nine rows a page, the tenth request would be missing from the cases that expect them all.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('boss', 20)");
  EXPECT_EQ(listed(post(kPage, f)), c.expected);
}

// Terms narrow each other. In Combined, the type leaves Q1, Q2, Q7 and Q10, the state drops Q10
// and the account drops Q2. The number matches as a part, so "Q1" also finds Q10. A blank keyword
// from the bar is still a term: it matches any subject but a null one, which leaves out Q6. An
// unknown ReqStatus is no term and lists everything.
INSTANTIATE_TEST_SUITE_P(
    Query, KindCases,
    ::testing::Values(
        KindCase{"Everything", {}, {"Q1", "Q2", "Q7", "Q10", "Q3", "Q4", "Q8", "Q5", "Q6", "Q9"}},
        KindCase{"Type", {{"ReqTypeID", "HARD"}}, {"Q1", "Q2", "Q7", "Q10"}},
        KindCase{"NotDone", {{"ReqStatus", "0"}}, {"Q1", "Q2", "Q7", "Q4", "Q8", "Q5", "Q9"}},
        KindCase{"Done", {{"ReqStatus", "1"}}, {"Q10", "Q3", "Q6"}},
        KindCase{"OtherStateIsNoTerm", {{"ReqStatus", "x"}}, {"Q1", "Q2", "Q7", "Q10", "Q3", "Q4", "Q8", "Q5", "Q6", "Q9"}},
        KindCase{"CustomerAccount", {{"UserName", " li "}}, {"Q2", "Q4", "Q8", "Q6"}},
        KindCase{"CustomerName", {{"TureName", "张"}}, {"Q1", "Q7", "Q10", "Q3", "Q5"}},
        KindCase{"Number", {{"QANumber", "Q1"}}, {"Q1", "Q10"}},
        KindCase{"Subject", {{"DocName", "显示"}}, {"Q2"}},
        KindCase{"PercentMatchesItself", {{"DocName", "50%"}}, {"Q3"}},
        KindCase{"UnderscoreMatchesItself", {{"DocName", "a_b"}}, {"Q4"}},
        KindCase{"QuoteIsPlain", {{"DocName", "it's"}}, {"Q8"}},
        KindCase{"ContentMarkup", {{"DocContent", "table"}}, {"Q4"}},
        KindCase{"SameDay", {{"StartDate", "2026-1-4"}, {"EndDate", "2026-01-04"}}, {"Q2", "Q3"}},
        KindCase{"FromADay", {{"StartDate", "2026-1-7"}}, {"Q10", "Q8", "Q9"}},
        KindCase{"BarSubjectEmptySkipsNull", {{"kind", "ODSubject"}, {"keyword", "  "}},
                 {"Q1", "Q2", "Q7", "Q10", "Q3", "Q4", "Q8", "Q5", "Q9"}},
        KindCase{"Combined", {{"ReqTypeID", "HARD"}, {"ReqStatus", "0"}, {"UserName", "zhang"}, {"kind", "QANumber"},
                              {"keyword", "Q"}},
                 {"Q1", "Q7"}}),
    [](const auto& info) { return info.param.name; });

struct BadCase {
  std::string name;
  Fields fields;
};
class BadCases : public Query, public ::testing::WithParamInterface<BadCase> {};

// A value that cannot be read must stop the page, not be dropped as a term: the report names the
// routine, and the list's heading is absent.
TEST_P(BadCases, StandardErrorReport) {
  const Reply r = post(kPage, GetParam().fields);
  EXPECT_THAT(r.body, HasSubstr("PQHelqadocument.I_init"));
  EXPECT_THAT(r.body, Not(HasSubstr("客户请求查询")));
}

// Each value fails as a whole: "1 OR 1=1" begins with a number, and "2026-13-01" has the form of a
// date but no such month.
INSTANTIATE_TEST_SUITE_P(Query, BadCases,
                         ::testing::Values(BadCase{"TypeNoNumber", {{"ReqTypeID", "1 OR 1=1"}}},
                                           BadCase{"StartNoDate", {{"StartDate", "2026-13-01"}}},
                                           BadCase{"EndNoDate", {{"EndDate", "morgen"}}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Query, TermsRoundTripAsData) {
  namespace search = runtime::search;
  // The values hold the characters that an encoded query gives a meaning to, along with quotes, a
  // blank and Chinese text; they must come back unchanged and in the same order.
  const search::Criteria terms{{"DocName", "a&b%c+d"}, {"UserName", "it's \"q\""}, {"TureName", "张三 李"}};
  EXPECT_EQ(search::decodeCriteria(search::encodeCriteria(terms)), terms);
}

TEST_F(Query, PageTurnAfterADialogSearchKeepsItsTerms) {
  // One row a page, so that the four hardware requests make four pages and page 2 is exactly Q2.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('boss', 1)");
  const Reply first = post(kPage, {{"ReqTypeID", std::to_string(hard_)}});
  EXPECT_EQ(listed(first), Numbers{"Q1"});
  const auto at = first.body.find("name=\"searchcondation\" value=\"");
  ASSERT_NE(at, std::string::npos);
  // 30 is the length of the text searched for above, name="searchcondation" value=", and must
  // change with it.
  const auto from = at + 30;
  std::string carried = first.body.substr(from, first.body.find('"', from) - from);
  // Does what a browser does with the attribute: dropping the four characters after the & turns
  // &amp; back into &. The search goes on behind that &, so no text is decoded twice.
  for (auto p = carried.find("&amp;"); p != std::string::npos; p = carried.find("&amp;", p + 1)) carried.erase(p + 1, 4);
  // The bar's paging link posts the carried terms back with the next page.
  const Reply second = post(kPage, {{"action", "search"}, {"start", "2"}, {"ReSearch", "result"}, {"searchcondation", carried}});
  EXPECT_EQ(listed(second), Numbers{"Q2"});
  // The four pages also prove the type term arrived: without it, all ten requests would be
  // counted.
  EXPECT_THAT(second.body, HasSubstr("第 2 / 4 页"));
  // A term already carried is not appended again.
  const Reply again = post(kPage, {{"action", "search"}, {"ReSearch", "result"}, {"searchcondation", carried}, {"ReqTypeID", std::to_string(hard_)}});
  // Encoded again for the comparison, as the page writes it into an attribute. A type added a
  // second time would make the value longer.
  EXPECT_THAT(again.body, HasSubstr("name=\"searchcondation\" value=\"" + html::attr(carried) + "\""));
}

// start is the page asked for, not a row; "absent" sends no start at all.
struct PagingCase {
  std::string name;
  int rows;
  std::string start;
  std::string shown;  // the bar's indicator
  int listed, fillers;
};
class PagingCases : public Query, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingCases, PagesInTheDatabase) {
  const PagingCase& c = GetParam();
  // Clears the fixture's ten requests and their points, so that the page count depends on c.rows
  // alone.
  exec("DELETE FROM QA_Sequence");
  exec("DELETE FROM QA_Manage");
  // Numbers run from R101, so with up to 99 rows each begins with R1, which is what the count
  // below looks for.
  for (int i = 1; i <= c.rows; ++i)
    exec("INSERT INTO QA_Manage (QANumber, ReqTypeID, ODSubject, CurrentStag) VALUES (?, 1, 's', 0)",
         {"R" + std::to_string(100 + i)});
  Fields f{{"action", "search"}};
  if (c.start != "absent") f.push_back({"start", c.start});
  const Reply r = post(kPage, f);
  int shown = 0;
  for (auto p = r.body.find("&nbsp;R1"); p != std::string::npos; p = r.body.find("&nbsp;R1", p + 1)) ++shown;
  EXPECT_EQ(shown, c.listed);
  int blanks = 0;
  for (auto p = r.body.find("<td align=\"center\">&nbsp;&nbsp;</td>"); p != std::string::npos;
       p = r.body.find("<td align=\"center\">&nbsp;&nbsp;</td>", p + 1))
    ++blanks;
  // A filler row has seven blank cells. For 10 rows, page 2 shows one request and 8 fillers, which
  // makes 56 such cells.
  EXPECT_EQ(blanks / 7, c.fillers);
  EXPECT_THAT(r.body, HasSubstr(c.shown));
}

// Twenty rows make pages of 9, 9 and 2, so page 3 has 7 fillers. A page past the end becomes the
// last one; 0 and text become the first. With no rows there is no page indicator, but the nine
// fillers are still written.
INSTANTIATE_TEST_SUITE_P(Query, PagingCases,
                         ::testing::Values(PagingCase{"Empty", 0, "absent", "没有记录", 0, 9},
                                           PagingCase{"OnePageFull", 9, "absent", "第 1 / 1 页", 9, 0},
                                           PagingCase{"TenRowsPageTwo", 10, "2", "第 2 / 2 页", 1, 8},
                                           PagingCase{"EighteenTwoPages", 18, "0", "第 1 / 2 页", 9, 0},
                                           PagingCase{"TwentyPageThree", 20, "3", "第 3 / 3 页", 2, 7},
                                           PagingCase{"PastTheEndIsTheLast", 20, "4", "第 3 / 3 页", 2, 7},
                                           PagingCase{"TextIsTheFirst", 20, "abc", "第 1 / 3 页", 9, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Query, RowsShowStateActionAndTheDeleteBoxesOnlyWithTheRight) {
  // Q3 is done, and this flag makes its state read as stored in the library. Q10, done without the
  // flag, gives the waiting text looked for under the hardware type below.
  exec("UPDATE QA_Manage SET IsDocument = '1' WHERE QANumber = 'Q3'");
  const Reply plain = post(kPage, {{"ReqTypeID", std::to_string(soft_)}});
  EXPECT_THAT(plain.body, Not(HasSubstr("id=\"clickall\"")));
  EXPECT_THAT(plain.body, Not(HasSubstr("name=\"checkQ3\"")));
  EXPECT_THAT(plain.body, HasSubstr("解决方案已入库"));
  // Q4 is running, so its state is the name of its current stage, linked to the sequence page.
  EXPECT_THAT(plain.body, HasSubstr("<a href=\"QA_ManageSequenceDis.asp?QANumber=Q4\">受理</a>"));
  EXPECT_THAT(plain.body, HasSubstr("QA_Display.asp?QANumber=Q4"));
  newSession();
  signIn("boss", {"CHKQAA05", "CHKQAA12"});
  const Reply deleter = post(kPage, {{"ReqTypeID", std::to_string(hard_)}});
  EXPECT_THAT(deleter.body, HasSubstr("id=\"clickall\""));
  EXPECT_THAT(deleter.body, HasSubstr("name=\"checkQ1\" value=\"on\""));
  // Comes from the requests that are entered but have no point yet, Q1 and Q7 among the hardware.
  EXPECT_THAT(deleter.body, HasSubstr("value=\"定义流程\""));
  EXPECT_THAT(deleter.body, HasSubstr("解决方案待入库"));
  EXPECT_THAT(deleter.body, HasSubstr("QA_Manage.asp?AddOrEdit=edit&amp;QAID="));
  EXPECT_THAT(deleter.body, HasSubstr("&lt;b&gt;粗&lt;/b&gt;"));
  EXPECT_THAT(deleter.body, HasSubstr("&nbsp;张三［zhang］&nbsp;"));
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "QA_Document.asp");
}

TEST_F(Query, NeedsTheRightAndAnActionOtherThanSearchWritesTheBarAlone) {
  // An action that is present but empty does not search, whereas the cases that send no action at
  // all do get their list.
  const Reply bar = get(kPage, {{"action", ""}});
  EXPECT_THAT(bar.body, HasSubstr("没有记录"));
  EXPECT_THAT(bar.body, Not(HasSubstr("客户请求查询")));
  EXPECT_THAT(bar.body, HasSubstr("name=\"form1\""));
  newSession();
  signIn("clerk");
  EXPECT_EQ(get(kPage).body, "");
}

TEST_F(Query, DialogListsTheTypeTreeAndTheDisplayFrameItsTabsByRight) {
  // Created last but under hardware, so it must stand between hardware and software: the dialog
  // follows the tree, not the order of creation.
  type("打印机", hard_);
  const Reply dialog = get("/HelpDesk/QA_DoSearchcondition.asp");
  EXPECT_THAT(dialog.body, HasSubstr("<option value=\"\">----所有类型----</option>"));
  EXPECT_LT(dialog.body.find(">硬件</option>"), dialog.body.find("|--打印机"));
  EXPECT_LT(dialog.body.find("|--打印机"), dialog.body.find(">软件</option>"));
  const Reply two = get("/HelpDesk/QA_Display.asp", {{"QANumber", "Q2"}});
  EXPECT_THAT(two.body, Not(HasSubstr("QA_DocumentInfor.asp")));
  EXPECT_THAT(two.body, HasSubstr("QA_FeedDis.asp?QANumber=Q2&amp;none=none"));
  // The same request opened with one more right, CHKQAA07; the tab that was missing above must now
  // be there.
  newSession();
  signIn("boss", {"CHKQAA05", "CHKQAA07"});
  const Reply three = get("/HelpDesk/QA_Display.asp", {{"QANumber", "Q2"}});
  EXPECT_THAT(three.body, HasSubstr("QA_DocumentInfor.asp?QANumber=Q2&amp;AddOrEdit=add"));
}

}  // namespace
}  // namespace lumora
