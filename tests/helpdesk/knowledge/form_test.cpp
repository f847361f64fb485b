// The knowledge-base entry form: the three modes and their rights, the
// proposed number, a request's solution from the newest record of its last
// work point, an edit with its files' delete boxes, and request values
// written as text.
#include <gmock/gmock.h>

#include "tests/helpdesk/knowledge/knowledge_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::PrintTo;
using testkit::Reply;

// Gets the form page and checks its HTML together with the session value MyEditContent, which
// holds the solution text for the editor. The fixture gives one request three work points and four
// records, so a wrongly chosen record shows by its text. Tests sign in before they get the form,
// because both the rights and the proposed number depend on the account. MyEditContent has to be
// read before the next get of the form, which sets it anew.
constexpr std::string_view kForm = "/HelpDesk/QA_DocumentInfor.asp";

class EntryForm : public testkit::KnowledgeTest {
 protected:
  // The order of the inserts and updates matters. The first UPDATE has no WHERE, so it rewrites
  // just the two records that exist by then, those of the first two points. The last point then
  // gets two records, and the second UPDATE marks the newer one by its key. Taking an earlier
  // point, or the older record of the last point, would therefore miss the subject 最新.
  void SetUp() override {
    KnowledgeTest::SetUp();
    top_ = type("硬件");
    second_ = type("打印机", top_);
    request("R1", second_, "cust", "clerk");
    const long long first = point("R1", 1, "clerk");
    const long long middle = point("R1", 2, "clerk");
    last_ = point("R1", 3, "clerk");
    record("R1", "clerk", first);
    record("R1", "clerk", middle);
    exec("UPDATE QA_Accept SET ODSubject = '早的', ODContent = '<p>早的</p>'");
    record("R1", "clerk", last_);
    const long long newest = record("R1", "clerk", last_);
    exec("UPDATE QA_Accept SET ODSubject = '最新', ODContent = '<p>最新<script>x()</script></p>' WHERE QAID = ?",
         {newest});
  }
  long long top_ = 0, second_ = 0, last_ = 0;
};

TEST_F(EntryForm, EachModeNeedsItsRight) {
  struct Case {
    std::string name;
    testkit::Rights rights;
    Fields query;
    std::string answer;
  } cases[] = {{"NewWithout06", {"CHKQAA07"}, {{"AddOrEdit", "add"}}, "您没有增加/删除/修改知识库的权限."},
               {"RequestWithout07", {"CHKQAA06"}, {{"AddOrEdit", "add"}, {"QANumber", "R1"}},
                "您没有将请求解决结果加入知识库的权限."},
               {"EditWithout06", {"CHKQAA07"}, {{"AddOrEdit", "edit"}, {"QAID", "1"}}, "您没有增加/删除/修改知识库的权限."}};
  // Each account here holds just the right that the other mode asks for, so a page that accepted
  // either right for any mode would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("clerk", c.rights);
    EXPECT_EQ(get(std::string(kForm), c.query).body, c.answer);
  }
  // With both rights held, a refusal can only come from the mode itself: Add and EDIT are not
  // taken for add and edit.
  signIn("clerk", {"CHKQAA06", "CHKQAA07"});
  for (const std::string mode : {"Add", "", "EDIT"}) EXPECT_EQ(get(std::string(kForm), {{"AddOrEdit", mode}}).body, "");
  newSession();
  EXPECT_THAT(get(std::string(kForm), {{"AddOrEdit", "add"}}).body, HasSubstr("default.htm"));
}

TEST_F(EntryForm, ANewEntryProposesTheAccountAndTheTime) {
  signIn("user1", {"CHKQAA06"});
  // Text left over from an earlier form in the same session. The get below must clear it, or a new
  // entry would open with someone's old solution.
  session().set("MyEditContent", "<p>earlier</p>");
  const Reply r = get(std::string(kForm), {{"AddOrEdit", "add"}});
  EXPECT_THAT(r.body, HasSubstr("添加知识库"));
  // The proposed number is the account followed by the test clock's time without separators: user1
  // and 2026-01-05 08:03:09 give user120260105080309.
  EXPECT_THAT(r.body, HasSubstr("name=\"DocNumber\" readonly class=\"longtext\" size=\"50\" maxlength=\"50\""
                                " value=\"user120260105080309\""));
  EXPECT_THAT(r.body, Not(HasSubstr("name=\"QANumber\"")));
  // Cuts the type list out of the page, so that a selected option in some other list cannot
  // disturb the check. If the list is missing, substr throws and the test fails.
  const std::size_t types = r.body.find("name=\"ReqTypeID\"");
  const std::string typeList = r.body.substr(types, r.body.find("</select>", types) - types);
  EXPECT_THAT(typeList, Not(HasSubstr("selected")));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
  EXPECT_THAT(r.body, HasSubstr("action=\"QA_DocumentInforDo.asp\" enctype=\"multipart/form-data\""));
}

TEST_F(EntryForm, ARequestsSolutionComesFromTheNewestRecordOfItsLastPoint) {
  signIn("clerk", {"CHKQAA07"});
  const Reply r = get(std::string(kForm), {{"AddOrEdit", "add"}, {"QANumber", "R1"}});
  EXPECT_THAT(r.body, HasSubstr("name=\"QANumber\" value=\"R1\""));
  EXPECT_THAT(r.body, HasSubstr("maxlength=\"50\" value=\"R1\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"DocSubject\" class=\"longtext\" size=\"50\" maxlength=\"50\" value=\"最新\""));
  // The type is taken over from the request, and its option is indented by one step because it
  // lies under a top type.
  EXPECT_THAT(r.body, HasSubstr("<OPTION selected value=" + std::to_string(second_) + ">|--打印机"));
  // The handler's text reaches the editor sanitized.
  EXPECT_EQ(session().get("MyEditContent").toText(), "<p>最新</p>");
  // The last point without a record leaves subject and solution empty.
  exec("DELETE FROM QA_Accept WHERE CurrentStag = ?", {last_});
  // The records of the first two points still exist, so this also shows that the form does not
  // fall back to an earlier point.
  const Reply none = get(std::string(kForm), {{"AddOrEdit", "add"}, {"QANumber", "R1"}});
  EXPECT_THAT(none.body, HasSubstr("maxlength=\"50\" value=\"\""));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
}

TEST_F(EntryForm, ARequestTheUserMayNotOpenReadsAsNone) {
  signIn("stranger", {"CHKQAA07"});
  const Reply r = get(std::string(kForm), {{"AddOrEdit", "add"}, {"QANumber", "R1"}});
  // The form is not refused: it proposes a number as for a new entry, and nothing of the request's
  // solution is shown.
  EXPECT_THAT(r.body, HasSubstr("value=\"stranger20260105080309\""));
  EXPECT_THAT(r.body, Not(HasSubstr("最新")));
  // A number with markup stays text.
  const Reply odd = get(std::string(kForm), {{"AddOrEdit", "add"}, {"QANumber", "\"><b>x"}});
  EXPECT_THAT(odd.body, HasSubstr("name=\"QANumber\" value=\"&quot;&gt;&lt;b&gt;x\""));
}

TEST_F(EntryForm, AnEditShowsTheEntryWithItsFiles) {
  signIn("clerk", {"CHKQAA06"});
  const long long key = entry("KB-E", second_, "旧", Date{2026, 1, 5, 0, 0, 0}, "clerk", "<p>旧的</p>");
  entryFile(key, 2, "e2.doc", "甲");
  entryFile(key, 5, "e5.doc", "乙");
  const Reply r = get(std::string(kForm), {{"AddOrEdit", "edit"}, {"QAID", std::to_string(key)}});
  EXPECT_THAT(r.body, HasSubstr("修改知识库信息！"));
  EXPECT_THAT(r.body, HasSubstr("value=\"KB-E\""));
  EXPECT_THAT(r.body, HasSubstr("<OPTION selected value=" + std::to_string(second_) + ">"));
  const std::string k = std::to_string(key);
  EXPECT_THAT(r.body, HasSubstr("删除附件2"));
  // The fields are numbered by the file's place in the list, not by its serial. The file with
  // serial 5 is second, so its fields end in 2 and XuHaoID2 carries the 5.
  EXPECT_THAT(r.body, HasSubstr("name=\"DelFile2\" id=\"DelFile2\" value=\"e5.doc\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"DelID2\" id=\"DelID2\" value=\"" + k + "\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"XuHaoID2\" id=\"XuHaoID2\" value=\"5\""));
  EXPECT_THAT(r.body, HasSubstr(html::attr("openWin('../file/e2.doc')")));
  EXPECT_EQ(session().get("MyEditContent").toText(), "<p>旧的</p>");
  // A key that names no entry: the edit form with the proposed number.
  const Reply gone = get(std::string(kForm), {{"AddOrEdit", "edit"}, {"QAID", "999"}});
  EXPECT_THAT(gone.body, HasSubstr("修改知识库信息！"));
  EXPECT_THAT(gone.body, HasSubstr("value=\"clerk20260105080309\""));
  EXPECT_THAT(gone.body, Not(HasSubstr("删除附件")));
  // A key that is no number: the standard error report, no form.
  const Reply bad = get(std::string(kForm), {{"AddOrEdit", "edit"}, {"QAID", "1 OR 1=1"}});
  EXPECT_THAT(bad.body, HasSubstr("Routine : PQHelqadocumentin.I_init"));
  EXPECT_THAT(bad.body, Not(HasSubstr("<form")));
}

}  // namespace
}  // namespace lumora
