// The document form: its three modes, the author-only edit, the filing
// prefill from the newest revision at the last work point (the author's
// official documents only), and the existing attachments' fields.
#include <gmock/gmock.h>

#include "runtime/output/editor/editor.h"
#include "tests/documents/library/library_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Opens the form with different query fields and checks the HTML fields it writes, plus the
// editor's content, which travels through the session. The plain tests cover adding and editing;
// FilingForm extends the same helpers with official documents, their work points and revisions.
// Field names and numbers matter here, because the save page reads them back from the post.
class DocumentForm : public librarytest::LibraryTest {
 protected:
  Reply open(const testkit::Fields& q) { return get("/OA_DocumentInfor.asp", q); }
  // The body is handed to the editor under a session key, so it has to be read there and not
  // searched for in the page.
  std::string editorContent() { return session().get(std::string(runtime::kEditContentKey)).toText(); }
};

TEST_F(DocumentForm, ModeMustBeAddOrEditExactly) {
  signIn("clerk");
  for (const char* mode : {"", "Add", "EDIT", "delete"}) EXPECT_EQ(open({{"AddOrEdit", mode}}).body, "") << mode;
  EXPECT_EQ(open({}).body, "");
}

TEST_F(DocumentForm, AddPresetsTheFolderEncoded) {
  signIn("clerk");
  // The folder name comes from the query, and its quote and bracket would close the value
  // attribute if written as they stand.
  const Reply r = open({{"AddOrEdit", "add"}, {"CatNumber", "12"}, {"CatNumberDis", "通知\"><script>"}});
  EXPECT_THAT(r.body, HasSubstr("发布一个文档"));
  EXPECT_THAT(r.body, HasSubstr("value=\"通知&quot;&gt;&lt;script&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"CatNumber\" id=\"CatNumber\" value=\"12\""));
  EXPECT_THAT(r.body, Not(HasSubstr("IsGongWen")));
  EXPECT_THAT(r.body, HasSubstr("action=\"OA_DocumentInforDo.asp\""));
  // The folder picker's block and openWin come before the page's head.
  EXPECT_EQ(r.body.rfind("<script language=\"javascript\">\nfunction ShowSelect()", 0), 0u);
  // The blocks are compared by position, so moving one of these scripts within the page fails the
  // test even when its text is unchanged.
  EXPECT_LT(r.body.find("function openWin("), r.body.find("<html>"));
  EXPECT_LT(r.body.find("function check()"), r.body.find("<script language=\"javascript\">\nfunction GoBack()"));
}

TEST_F(DocumentForm, EditOpensOnlyTheAuthorsOwnDocument) {
  const long long id = document(12, "旧<题>", "clerk", "2026-01-04 00:00:00", "", "<p>旧</p>");
  attachment(id, 1, "f1.doc", "一");
  attachment(id, 2, "f2.doc", "二");
  // Serial 3 is left out on purpose. The fields are numbered by position, so the third attachment
  // gets DelAttach3 while XuHaoID3 carries its real serial 4.
  attachment(id, 4, "f4.doc", "四");
  signIn("clerk");
  const Reply r = open({{"AddOrEdit", "edit"}, {"OAID", std::to_string(id)}});
  EXPECT_THAT(r.body, HasSubstr("修改文档！"));
  EXPECT_THAT(r.body, HasSubstr("value=\"旧&lt;题&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"通知&lt;b&gt;\""));
  EXPECT_EQ(editorContent(), "<p>旧</p>");
  EXPECT_THAT(r.body, HasSubstr("name=\"DelAttach3\" id=\"DelAttach3\" value=\"1\">删除附件3"));
  EXPECT_THAT(r.body, HasSubstr("name=\"XuHaoID3\" id=\"XuHaoID3\" value=\"4\""));
  // All three must be refused: sa, an account that is a prefix of the author, and an unrelated
  // one.
  for (const char* who : {"sa", "cler", "boss"}) {
    signIn(who);
    EXPECT_EQ(open({{"AddOrEdit", "edit"}, {"OAID", std::to_string(id)}}).body, "对不起，您没有修改该记录的权限。") << who;
  }
}

TEST_F(DocumentForm, EditOfAMissingDocumentOpensEmpty) {
  signIn("clerk");
  const Reply r = open({{"AddOrEdit", "edit"}, {"OAID", "999"}});
  EXPECT_THAT(r.body, HasSubstr("修改文档！"));
  // The unknown key is kept in the form. Posting it later adds a new document, as the save tests
  // show.
  EXPECT_THAT(r.body, HasSubstr("name=\"ZQID\" id=\"ZQID\" value=\"999\""));
  EXPECT_THAT(r.body, Not(HasSubstr("DelAttach")));
}

// Adds two official documents by different authors, so the prefill can be tested for choosing the
// right revision and for refusing another author's text.
class FilingForm : public DocumentForm {
 protected:
  void SetUp() override {
    DocumentForm::SetUp();
    exec("INSERT INTO OD_Manage (ODNumber, Author, CurrentStag) VALUES ('GW-1', 'clerk', -1), ('GW-2', 'boss', -1)");
    // GW-1 has work point 31 in first place and 32 in second, which makes 32 its last one.
    exec("INSERT INTO OD_Sequence (ODID, ODNumber, OrderNumber) VALUES (31, 'GW-1', 1), (32, 'GW-1', 2),"
         " (33, 'GW-2', 1)");
    // Revision 103 has the highest key of GW-1 but belongs to the earlier point 31. Of 101 and
    // 102, both at point 32, the higher key wins, so 102 is expected.
    exec("INSERT INTO OD_Accept (ODID, ODNumber, CurrentStag, ODSubject, ODContent) VALUES"
         " (101, 'GW-1', 32, '旧的末点', '<p>old</p>'), (102, 'GW-1', 32, '末点最新', '<p>last</p>'),"
         " (103, 'GW-1', 31, '前点更新', '<p>earlier</p>'), (104, 'GW-2', 33, '别人的', '<p>other</p>')");
  }
};

TEST_F(FilingForm, TakesTheNewestRevisionAtTheLastWorkPoint) {
  signIn("clerk");
  const Reply r = open({{"ODNumber", "GW-1"}, {"AddOrEdit", "add"}});
  EXPECT_THAT(r.body, HasSubstr("value=\"末点最新\""));
  EXPECT_EQ(editorContent(), "<p>last</p>");
  EXPECT_THAT(r.body, HasSubstr("name=\"Source\" id=\"Source\" value=\"IsGongWen\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"ODNumber\" id=\"ODNumber\" value=\"GW-1\""));
  // An official document brings no library folder with it, so the user still has to choose one.
  EXPECT_THAT(r.body, HasSubstr("name=\"CatNumber\" id=\"CatNumber\" value=\"\""));
}

TEST_F(FilingForm, AnotherAuthorsOfficialDocumentIsNotShown) {
  signIn("clerk");
  const Reply r = open({{"ODNumber", "GW-2"}, {"AddOrEdit", "add"}});
  EXPECT_THAT(r.body, Not(HasSubstr("别人的")));
  // Without the Source field the form is an ordinary add, so posting it would not file the other
  // author's document.
  EXPECT_THAT(r.body, Not(HasSubstr("IsGongWen")));
  EXPECT_EQ(editorContent(), "");
}

TEST_F(FilingForm, DocumentWithoutRevisionsOpensEmpty) {
  exec("INSERT INTO OD_Manage (ODNumber, Author, CurrentStag) VALUES ('GW-3', 'clerk', -1)");
  signIn("clerk");
  const Reply r = open({{"ODNumber", "GW-3"}, {"AddOrEdit", "add"}});
  // The filing fields depend on the official document itself, so they are present even when there
  // is no revision to fill in the subject.
  EXPECT_THAT(r.body, HasSubstr("IsGongWen"));
  EXPECT_THAT(r.body, HasSubstr("name=\"DocSubject\" size=\"50\" maxlength=\"50\" class=\"longtext\" value=\"\""));
}

}  // namespace
}  // namespace lumora
