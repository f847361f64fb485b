// The drafting form: the number under each rule, the author's own document
// in edit mode (another author's reads as absent), the priority choice,
// the hidden template texts and the stored attachment rows.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Each test starts signed in as clerk with CHKODC01. A test that needs another user calls signIn
// again inside its body.
class DraftForm : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk", {"CHKODC01"});
  }
  // The subject carries a quote and a tag so that the edit form's escaping can be checked. The
  // returned key is the value tests post as ODID.
  long long addDocument(const std::string& author, const std::string& number, const std::string& priority) {
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, ODContent, Author, ImpDegree, CurrentStag)"
         " VALUES (?, ?, '<p>正文</p>', ?, ?, 0)",
         {number, "标题\"<b>", author, priority});
    return db().lastInsertId("OD_Manage").toInt64();
  }
};

TEST_F(DraftForm, AutomaticRuleGivesAReadOnlyNumberOfAccountAndTime) {
  const Reply r = get("/OD_Manage.asp");
  EXPECT_THAT(r.body, HasSubstr("新建内部公文"));
  // The number is the account followed by the time as year to second, here 2026-01-05 08:03:09.
  // The text is a constant, so it holds only while the test clock stands at that moment.
  EXPECT_THAT(r.body, HasSubstr("name=\"ODNumber\" class=\"longtext\" size=\"30\" value=\"clerk20260105080309\" readonly>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"C\" checked>"));
  // The closing select tag directly after the placeholder shows that no template is listed.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">-- 选择公文模板 --</option></select>"));
}

TEST_F(DraftForm, TypedRuleLeavesTheNumberEmptyAndEditable) {
  exec("INSERT INTO OD_System (ODStyle) VALUES ('B')");
  const Reply r = get("/OD_Manage.asp");
  // The bracket directly after the empty value also proves that the readonly mark is gone.
  EXPECT_THAT(r.body, HasSubstr("name=\"ODNumber\" class=\"longtext\" size=\"30\" value=\"\">"));
}

TEST_F(DraftForm, EditShowsTheAuthorsOwnDocumentWithItsPriorityAndFiles) {
  struct Case { std::string stored, checked; };
  // A and B come back as stored. X is no known priority, so the form falls back to C, the same
  // choice a new form starts with.
  for (const Case& c : {Case{"A", "A"}, Case{"B", "B"}, Case{"X", "C"}}) {
    const long long id = addDocument("clerk", "N-" + c.stored, c.stored);
    // Serial 2 is inserted before serial 1, so the first slot shows the S-1 file only if the page
    // sorts by SerialNumber. The third row has the same XingWenID but module QA, and must not
    // show.
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
         " VALUES (?, 'S', 2, ?, '第二', 'OD'), (?, 'S', 1, ?, '第一', 'OD'), (?, 'S', 3, 'x', '服务台', 'QA')",
         {id, std::to_string(id) + "-S-2.doc", id, std::to_string(id) + "-S-1.doc", id});
    const Reply r = get("/OD_Manage.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(id)}});
    EXPECT_THAT(r.body, HasSubstr("修改内部公文"));
    EXPECT_THAT(r.body, HasSubstr("value=\"N-" + c.stored + "\" readonly>"));
    EXPECT_THAT(r.body, HasSubstr("value=\"" + c.checked + "\" checked>")) << c.stored;
    EXPECT_THAT(r.body, HasSubstr("value=\"标题&quot;&lt;b&gt;\""));
    EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ODID\" value=\"" + std::to_string(id) + "\">"));
    const std::string first = "删除附件1<input type=\"hidden\" name=\"DelFile1\" value=\"" + std::to_string(id) + "-S-1.doc\">";
    EXPECT_THAT(r.body, HasSubstr(first));
    EXPECT_THAT(r.body, HasSubstr("第二"));
    EXPECT_THAT(r.body, Not(HasSubstr("服务台")));
    // The body reaches the editor through the session, unescaped, unlike the subject in the page.
    EXPECT_EQ(session().get("MyEditContent").toText(), "<p>正文</p>");
  }
}

TEST_F(DraftForm, AnotherAuthorsDocumentReadsAsAbsent) {
  const long long id = addDocument("boss", "BOSS-1", "A");
  const Reply r = get("/OD_Manage.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(id)}});
  EXPECT_THAT(r.body, HasSubstr("修改内部公文"));
  EXPECT_THAT(r.body, Not(HasSubstr("BOSS-1")));
  EXPECT_THAT(r.body, Not(HasSubstr("name=\"ODID\"")));
  // The refused body must not slip out through the session either.
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
}

// A number that is no key as the lists write it opens no document, never a
// rounded or cut one; text that is no number is the standard error report.
TEST_F(DraftForm, EditKeyOpensTheDocumentItSpellsOrNone) {
  addDocument("clerk", "ONE", "A");
  const long long id = addDocument("clerk", "TWO", "A");
  // The key texts below are written for key 2, so the test stops here if the database numbers the
  // rows differently.
  ASSERT_EQ(id, 2);
  struct Case {
    const char* key;
    bool opens;
  };
  // Leading zeros still spell 2. Rounding 1.6, cutting 2.4 or reading 2e0 as a float would each
  // give 2 and open TWO, so these must open nothing. The twenty-digit text does not fit a signed
  // 64-bit integer.
  for (const Case& c : {Case{"2", true}, Case{"002", true}, Case{"1.6", false}, Case{"2.4", false},
                        Case{"2e0", false}, Case{"+2", false}, Case{"20000000000000000002", false},
                        Case{"1234567890123456789", false}}) {
    SCOPED_TRACE(c.key);
    const Reply r = get("/OD_Manage.asp", {{"AddOrEdit", "edit"}, {"ODID", c.key}});
    EXPECT_THAT(r.body, HasSubstr("修改内部公文"));
    EXPECT_EQ(r.body.find("value=\"TWO\" readonly>") != std::string::npos, c.opens);
    EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
  }
  EXPECT_THAT(get("/OD_Manage.asp", {{"AddOrEdit", "edit"}, {"ODID", "abc"}}).body,
              HasSubstr("Routine : PQodmanage.I_init"));
}

TEST_F(DraftForm, TemplatesStandHiddenAndListed) {
  exec("INSERT INTO OD_GongWenModel (Title, Content) VALUES ('通知', '<p>a&amp;b</p></textarea>')");
  // A body left by an earlier edit must not appear in a new document, so opening the blank form
  // has to clear this value.
  session().set("MyEditContent", "left over");
  const Reply r = get("/OD_Manage.asp");
  // The stored a&amp;b is escaped once more to a&amp;amp;b, so the browser gives back the stored
  // text exactly. The escaped closing tag in the template cannot end the hidden textarea early.
  EXPECT_THAT(r.body, HasSubstr("style=\"display:none\" id=\"Content1\" name=\"Content1\">&lt;p&gt;a&amp;amp;b&lt;/p&gt;&lt;/textarea&gt;</textarea>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"1\">通知</option>"));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
}

TEST_F(DraftForm, NeedsTheDraftingRight) {
  // This second sign-in replaces clerk with an account that is given no rights.
  signIn("nobody");
  EXPECT_THAT(get("/OD_Manage.asp").body, Not(HasSubstr("form1")));
}

}  // namespace
}  // namespace lumora
