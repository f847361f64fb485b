// The knowledge-base list, its view and its condition dialog, all open
// without a login: the criteria of the dialog and the bar as bound
// conditions (types by number, days by the calendar with the end day
// included, keywords that match themselves), the search in the result,
// paging brought to the nearest page, the maintainer's columns, and the
// entry view with its files and its sanitized solution.
#include <gmock/gmock.h>

#include "runtime/output/search_bar.h"
#include "tests/helpdesk/knowledge/knowledge_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::PrintTo;
using testkit::Reply;

// Reads the list, the entry view and the condition dialog as HTML and judges them by the text and
// its order. KnowledgeList supplies two types and four entries whose subjects, days and solutions
// are picked to tell near misses apart; KnowledgePaging uses its own twenty entries instead, so
// that page borders are known. Criteria reach the list as posted fields, and the page returns them
// in encoded form, to be posted again as searchcondation when the next search is to narrow the
// result. Tests run without a login unless they sign in.
constexpr std::string_view kList = "/HelpDesk/QA_Knowledge.asp";

// The number as it stands at the end of its link. The closing tag keeps KB-1 from matching a
// longer number such as KB-10, and a number that merely appears in a search field or in the
// carried criteria does not count as a listed entry.
std::string shown(const std::string& number) { return "&nbsp;" + number + "</a>"; }

class KnowledgeList : public testkit::KnowledgeTest {
 protected:
  void SetUp() override {
    KnowledgeTest::SetUp();
    parent_ = type("网络");
    child_ = type("无线", parent_);
    // KB-4 is the decoy: were % and _ wildcards, 100% would also find its 100x and a_b its axb.
    // The days test the calendar: compared as text, 2007-10-1 would come before 2007-3-5. KB-4
    // lies one day before KB-1, which checks the edge of a single-day search, and two entries
    // share the solution 换纸 so that a further term has something to narrow.
    entry("KB-1", parent_, "100%完成", Date{2007, 3, 5, 0, 0, 0}, "alice", "<p>重启</p>");
    entry("KB-2", child_, "a_b", Date{2007, 10, 1, 0, 0, 0}, "bob", "<p>换纸</p>");
    entry("KB-3", parent_, "it's", Date{2008, 1, 1, 0, 0, 0}, "alice", "<p>换纸</p>");
    entry("KB-4", child_, "100x完成 axb", Date{2007, 3, 4, 0, 0, 0}, "carol", "<p>别的</p>");
  }
  long long parent_ = 0, child_ = 0;
};

struct CriteriaCase {
  std::string name;
  Fields form;
  std::vector<std::string> listed;  // of KB-1 .. KB-4
};

// Joins the four entries of the list fixture with one case per run, so every case starts from the
// same rows.
class KnowledgeCriteria : public KnowledgeList, public ::testing::WithParamInterface<CriteriaCase> {};

TEST_P(KnowledgeCriteria, ListsTheEntriesThatMeetEveryTerm) {
  const CriteriaCase& c = GetParam();
  // Works on a copy because the parameter is const. The cases are written before SetUp has run, so
  // a type's key is not known to them; {parent} stands in for it and is replaced here.
  // {contentTerm} becomes the encoded form of a search for 换纸.
  Fields form = c.form;
  for (auto& [k, v] : form) {
    if (v == "{parent}") v = std::to_string(parent_);
    if (v == "{contentTerm}") v = runtime::search::encodeCriteria({{"DocContent", "换纸"}});
  }
  const Reply r = post(std::string(kList), form);
  // Checks the entries that must be absent as well as those that must be present, so a term that
  // is ignored fails the case too.
  for (const std::string n : {"KB-1", "KB-2", "KB-3", "KB-4"}) {
    const bool wanted = std::find(c.listed.begin(), c.listed.end(), n) != c.listed.end();
    EXPECT_EQ(r.body.find(shown(n)) != std::string::npos, wanted) << n;
  }
}

// Some results worth tracing. The parent type alone leaves out KB-2 and KB-4, which belong to its
// child. The writer is trimmed and matched in part, so " ali " finds KB-1 and KB-3. An end day of
// 2007-10-1 still includes KB-2, dated that very day, and drops KB-3 of 2008. A blank value sets
// no condition, and neither does a kind the bar does not know, so both list all four entries.
// InTheResult starts from KB-2 and KB-3, and the apostrophe leaves KB-3.
INSTANTIATE_TEST_SUITE_P(
    Knowledge, KnowledgeCriteria,
    ::testing::Values(
        CriteriaCase{"NoTerm", {}, {"KB-1", "KB-2", "KB-3", "KB-4"}},
        CriteriaCase{"ParentTypeAlone", {{"ReqTypeID", "{parent}"}}, {"KB-1", "KB-3"}},
        CriteriaCase{"Writer", {{"UserName", " ali "}}, {"KB-1", "KB-3"}},
        CriteriaCase{"Number", {{"QANumber", "KB-2"}}, {"KB-2"}},
        CriteriaCase{"PercentIsItself", {{"DocName", "100%"}}, {"KB-1"}},
        CriteriaCase{"UnderscoreIsItself", {{"DocName", "a_b"}}, {"KB-2"}},
        CriteriaCase{"Apostrophe", {{"DocName", "'"}}, {"KB-3"}},
        CriteriaCase{"Solution", {{"DocContent", "换纸"}}, {"KB-2", "KB-3"}},
        CriteriaCase{"FromDayByTheCalendar", {{"StartDate", "2007-10-1"}}, {"KB-2", "KB-3"}},
        CriteriaCase{"ToDayIncluded", {{"EndDate", "2007-10-1"}}, {"KB-1", "KB-2", "KB-4"}},
        CriteriaCase{"OneDay", {{"StartDate", "2007-3-5"}, {"EndDate", "2007-03-05"}}, {"KB-1"}},
        CriteriaCase{"BlankDialogValueIsEmptyTerm", {{"UserName", "   "}}, {"KB-1", "KB-2", "KB-3", "KB-4"}},
        CriteriaCase{"KindWithEmptyKeyword", {{"kind", "ODSubject"}, {"keyword", " "}}, {"KB-1", "KB-2", "KB-3", "KB-4"}},
        CriteriaCase{"KindNumber", {{"kind", "QANumber"}, {"keyword", "3"}}, {"KB-3"}},
        CriteriaCase{"OtherKindIsNoTerm", {{"kind", "ODContent"}, {"keyword", "重启"}}, {"KB-1", "KB-2", "KB-3", "KB-4"}},
        CriteriaCase{"InTheResult",
                     {{"ReSearch", "result"}, {"searchcondation", "{contentTerm}"}, {"kind", "ODSubject"}, {"keyword", "'"}},
                     {"KB-3"}},
        CriteriaCase{"NewSearchDropsTheCarried",
                     {{"ReSearch", "new"}, {"searchcondation", "{contentTerm}"}, {"kind", "ODSubject"}, {"keyword", "'"}},
                     {"KB-3"}},
        CriteriaCase{"ResultWithoutCarried", {{"ReSearch", "result"}, {"kind", "QANumber"}, {"keyword", "KB-1"}}, {"KB-1"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(KnowledgeList, TypeThatIsNoNumberOrDayThatIsNoDateReachesNoStatement) {
  // Each form holds a single field, so form[0] is the bad value and names the case in a failure
  // message.
  for (const Fields& form : {Fields{{"ReqTypeID", "1 OR 1=1"}}, Fields{{"ReqTypeID", "1.5"}},
                             Fields{{"StartDate", "2007-13-1"}}, Fields{{"EndDate", "soon"}}}) {
    SCOPED_TRACE(form[0].second);
    const Reply r = post(std::string(kList), form);
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelqaknowledge.I_init"));
    // The report must take the place of the list: dropping the bad term and listing everything
    // would be wrong as well.
    EXPECT_THAT(r.body, Not(HasSubstr(shown("KB-1"))));
  }
}

TEST_F(KnowledgeList, CarriesItsTermsForTheNextSearch) {
  const Reply first = post(std::string(kList), {{"DocContent", "换纸"}});
  const Reply second =
      post(std::string(kList),
           {{"ReSearch", "result"},
            {"searchcondation", runtime::search::encodeCriteria({{"DocContent", "换纸"}})},
            {"kind", "QANumber"},
            {"keyword", "KB-2"}},
           {{"action", "search"}});
  // KB-2 and KB-3 both hold 换纸. Only the added number separates them, so both the carried and the
  // new term must have been applied.
  EXPECT_THAT(second.body, HasSubstr(shown("KB-2")));
  EXPECT_THAT(second.body, Not(HasSubstr(shown("KB-3"))));
  // The new term is appended after the carried one, and the one from the bar is stored under its
  // kind, QANumber. The encoded text is compared as a whole, so the order of the terms counts.
  EXPECT_THAT(second.body,
              HasSubstr(html::attr(runtime::search::encodeCriteria({{"DocContent", "换纸"}, {"QANumber", "KB-2"}}))));
  EXPECT_THAT(first.body, HasSubstr(html::attr(runtime::search::encodeCriteria({{"DocContent", "换纸"}}))));
}

class KnowledgePaging : public testkit::KnowledgeTest {
 protected:
  void SetUp() override {
    KnowledgeTest::SetUp();
    const long long t = type("类型");
    // Counting from 101 gives every number three digits, so order as text and order by count
    // agree. At nine rows a page, the pages hold P101 to P109, P110 to P118, and P119 to P120.
    for (int i = 1; i <= 20; ++i) entry("P" + std::to_string(100 + i), t);
  }
};

TEST_F(KnowledgePaging, ABadStartIsBroughtToTheNearestPage) {
  struct Case {
    std::string name;
    // nullopt leaves the field out of the form altogether, which is a different request from a
    // field sent with no value.
    std::optional<std::string> start;
    int page;
    std::vector<std::string> shownNumbers;
  } cases[] = {{"Absent", std::nullopt, 1, {"P101", "P109"}}, {"Empty", "", 1, {"P101"}},
               {"NoNumber", "x", 1, {"P101"}},               {"Zero", "0", 1, {"P101"}},
               {"Negative", "-1", 1, {"P101"}},              {"Last", "3", 3, {"P119", "P120"}},
               {"PastTheEnd", "4", 3, {"P119", "P120"}}};
  // The page number is checked along with the rows, since the two could disagree. A start of 4 is
  // brought back to page 3, the last one for twenty entries, while 0, -1 and x go to page 1. P110
  // and P118 are the neighbours just beyond the border of the page shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields form;
    if (c.start) form.push_back({"start", *c.start});
    const Reply r = post(std::string(kList), form, {{"action", "search"}});
    EXPECT_THAT(r.body, Not(HasSubstr("Routine :")));
    EXPECT_THAT(r.body, HasSubstr("name=\"currentPg\" value=\"" + std::to_string(c.page) + "\""));
    for (const std::string& n : c.shownNumbers) EXPECT_THAT(r.body, HasSubstr(shown(n)));
    // A visitor reads nine rows a page.
    EXPECT_THAT(r.body, Not(HasSubstr(shown(c.page == 1 ? "P110" : "P118"))));
  }
}

TEST_F(KnowledgeList, TheMaintainersColumnsNeedTheRight) {
  struct Case {
    std::string name, user;
    testkit::Rights rights;
    bool maintainer;
  } cases[] = {{"Visitor", "", {}, false}, {"Staff", "clerk", {"CHKQAA07"}, false},
               {"Maintainer", "clerk", {"CHKQAA06"}, true}, {"Sa", "sa", {}, true}};
  // A new session for each case keeps the rights of the one before from carrying over. The account
  // sa holds no listed right and still counts as a maintainer, while CHKQAA07 alone does not make
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    newSession();
    if (!c.user.empty()) signIn(c.user, c.rights);
    const Reply r = get(std::string(kList));
    EXPECT_THAT(r.body, HasSubstr(shown("KB-1")));
    EXPECT_EQ(r.body.find("删除选中项") != std::string::npos, c.maintainer);
    EXPECT_EQ(r.body.find("name=\"clickall\"") != std::string::npos, c.maintainer);
    EXPECT_EQ(r.body.find("QA_DocumentInfor.asp?AddOrEdit=edit&amp;QAID=") != std::string::npos, c.maintainer);
  }
}

TEST_F(KnowledgeList, RowsShowTheirTypeAndDayAndOpenTheView) {
  const Reply r = get(std::string(kList));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;100%完成</td><td align=\"center\" nowrap>&nbsp;网络</td>"
                                "<td align=\"left\" nowrap>&nbsp;2007-3-5</td>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;it's</td>"));
  // The link sits in a script string inside an attribute: the ampersand is written as \x26 for the
  // script, and html::attr then applies the attribute's own escaping to the whole call.
  EXPECT_THAT(r.body, HasSubstr(html::attr("openWin('QA_KnowledgeInforDis.asp?QANumber=KB-1\\x26QAID=")));
  // Ordered by type: the parent's entries before the child's.
  EXPECT_LT(r.body.find(shown("KB-3")), r.body.find(shown("KB-2")));
}

TEST_F(KnowledgeList, ABarAloneForAnotherAction) {
  // A get without an action lists the entries, and so does a post with action=search; another
  // action leaves the search bar with the notice that there are no records.
  const Reply r = get(std::string(kList), {{"action", "other"}});
  EXPECT_THAT(r.body, Not(HasSubstr(shown("KB-1"))));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
  EXPECT_THAT(r.body, HasSubstr("name=\"form1\""));
}

TEST_F(KnowledgeList, TheViewShowsOneEntryWithItsFiles) {
  exec("INSERT INTO ZQ_Department (DepartName, ParentID) VALUES ('客服部', 0)");
  const long long dept = db().lastInsertId("ZQ_Department").toInt64();
  addUser("alice", "pw", "1", "", dept, "爱丽丝");
  const long long key = entry("KB-V", parent_, "<b>主题</b>", Date{2007, 3, 5, 0, 0, 0}, "alice",
                              "<table><tr><td>步骤</td></tr></table><script>alert(1)</script>");
  // Added out of order, so the view has to sort by serial. The labels count places, not serials:
  // the file with serial 5 comes third and is labelled 附件3.
  entryFile(key, 5, "v5.doc", "第三");
  entryFile(key, 1, "v1.doc", "第一");
  entryFile(key, 2, "v2.doc", "第二");
  const Reply r = get("/HelpDesk/QA_KnowledgeInforDis.asp", {{"QANumber", "KB-V"}, {"QAID", std::to_string(key)}});
  // The subject is plain text, so its markup is escaped and shown. The solution is HTML, so its
  // table survives while the script is removed.
  EXPECT_THAT(r.body, HasSubstr("请求主题：&lt;b&gt;主题&lt;/b&gt;"));
  EXPECT_THAT(r.body, HasSubstr("<td>步骤</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("<script>alert")));
  EXPECT_THAT(r.body, HasSubstr("整理人：爱丽丝【alice】&nbsp;&nbsp;客服部<br><br>最后更新时间：2007-3-5"));
  const std::size_t one = r.body.find("附件1：");
  ASSERT_NE(one, std::string::npos);
  EXPECT_LT(r.body.find("v1.doc"), r.body.find("v2.doc"));
  EXPECT_LT(r.body.find("附件3："), r.body.find("第三"));
  EXPECT_THAT(r.body, HasSubstr("打印"));
  // A compiler who has gone keeps his account in the brackets.
  const Reply gone = get("/HelpDesk/QA_KnowledgeInforDis.asp", {{"QANumber", "KB-4"}, {"QAID", "0"}});
  // The entry is found by its number even though the posted key is 0, and a key without file rows
  // is no error.
  EXPECT_THAT(gone.body, HasSubstr("整理人：【carol】&nbsp;&nbsp;<br><br>"));
  // Without a key the files cannot be read.
  const Reply bare = get("/HelpDesk/QA_KnowledgeInforDis.asp");
  EXPECT_THAT(bare.body, HasSubstr("Routine : PQHelqaknowledgei.I_init"));
}

struct CompilerCase {
  std::string name, account, shown;
};

// Under the entry, to staff and to visitors alike: the compiler's
// department, or nothing for an account in none (sa, in every
// installation) or one that has gone; never an error report.
TEST_F(KnowledgeList, TheViewShowsTheCompilersDepartmentOrNothing) {
  exec("INSERT INTO ZQ_Department (DepartName, ParentID) VALUES ('客服部', 0)");
  addUser("alice", "pw", "1", "", db().lastInsertId("ZQ_Department").toInt64(), "爱丽丝");
  // Inserted directly with no department column, which gives the account a name but no department
  // to look up.
  exec("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName) VALUES ('sa', 'x', '1', '管理员')");
  const CompilerCase cases[] = {
      {"InADepartment", "alice", "整理人：爱丽丝【alice】&nbsp;&nbsp;客服部<br><br>"},
      {"InNone", "sa", "整理人：管理员【sa】&nbsp;&nbsp;<br><br>"},
      {"Gone", "carol", "整理人：【carol】&nbsp;&nbsp;<br><br>"},
  };
  for (const CompilerCase& c : cases) {
    // Each case gets an entry of its own with the case name in its number, so that the view cannot
    // pick up the compiler of another case.
    const long long key = entry("KB-" + c.name, parent_, "主题", Date{2007, 3, 5, 0, 0, 0}, c.account);
    for (const bool staff : {true, false}) {
      SCOPED_TRACE(c.name + (staff ? " to staff" : " to a visitor"));
      newSession();
      if (staff) signIn("clerk");
      const Reply r = get("/HelpDesk/QA_KnowledgeInforDis.asp", {{"QANumber", "KB-" + c.name}, {"QAID", std::to_string(key)}});
      EXPECT_THAT(r.body, HasSubstr(c.shown));
      EXPECT_THAT(r.body, Not(HasSubstr("Routine :")));
      // A failed lookup of the department must not be hidden from the page and then written to the
      // log either.
      EXPECT_TRUE(r.logLines.empty());
    }
  }
}

TEST_F(KnowledgeList, TheDialogListsTheTypeTree) {
  // Makes the tree three levels deep. Each level below the top adds one |-- to the option's text,
  // so 五楼 appears as |--|--五楼.
  const long long grandchild = type("五楼", child_);
  type("服务器", 0, 2);
  const Reply r = get("/HelpDesk/QA_KBCondition.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">----所有类型----</option>"));
  // The surrounding > and < make each search match an option's whole text, indentation included.
  // The four positions then prove that a type's descendants are listed right after it, before the
  // next top type.
  const std::size_t top = r.body.find(">网络<");
  const std::size_t child = r.body.find(">|--无线<");
  const std::size_t grand = r.body.find(">|--|--五楼<");
  const std::size_t next = r.body.find(">服务器<");
  ASSERT_NE(grand, std::string::npos) << r.body;
  EXPECT_LT(top, child);
  EXPECT_LT(child, grand);
  EXPECT_LT(grand, next);
  EXPECT_THAT(r.body, Not(HasSubstr("selected")));
  EXPECT_THAT(r.body, HasSubstr("value=" + std::to_string(grandchild) + ">|--|--五楼"));
}

}  // namespace
}  // namespace lumora
