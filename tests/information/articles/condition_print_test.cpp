// The pages of the article maintenance that the public folder serves as
// well: the condition dialog and the printable view, alike in both folders
// and open without a login; and the file rules of the articles' files.
#include <gmock/gmock.h>

#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Seeds one set of rows that both folders' pages read, so a test can compare the two bodies whole.
// Names, title and content hold angle brackets or quotes, so output that leaves them raw misses
// the escaped text the tests look for.
class PublicArticlePages : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (3, '行政<部>', 0, 1)");
    addUser("author", "pw", "1", "", 3, "作者<甲>");
    // Class 2 goes in before class 1, and class 1 has blanks around its name; the dialog is
    // expected to order by OrderNumber and to trim.
    exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (2, '通知', 2), (1, ' 新闻 ', 1)");
    exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (11, 1, '国内', 2),"
         " (12, 1, '国\"际', 1)");
    exec("INSERT INTO OA_Infor_Article (ArticleID, ClassID, SubClassID, title, content, UserName, UpdateTime)"
         " VALUES (4, 1, 11, '标<题>', '<p onclick=\"x()\">正文<script>bad()</script></p>', 'author', ?),"
         " (5, 1, 11, '另一篇', '别的', 'author', ?)",
         {Date{2024, 3, 5, 0, 0, 0}, Date{2024, 3, 6, 0, 0, 0}});
    // Serial numbers 6, 2, 5 are inserted out of order, and the doubled quote is SQL for the name
    // x'y.doc.
    exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES"
         " (4, 6, '4-ZX-6.doc', 'c'), (4, 2, '4-ZX-2.doc', '<b>a</b>'), (4, 5, 'x''y.doc', 'b')");
  }
};

TEST_F(PublicArticlePages, TheConditionDialogIsOneInBothFoldersAndNeedsNoLogin) {
  // This request has to stay ahead of signIn, or it would no longer show that no login is needed.
  // The stray field must not change the body.
  const Reply publicPage = get("/InforForWeb/OA_Condition.asp", {{"anything", "1"}});
  signIn("clerk");
  const Reply staffPage = get("/information/OA_Condition.asp");
  EXPECT_EQ(publicPage.body, staffPage.body);
  const std::string& b = publicPage.body;
  EXPECT_THAT(b, HasSubstr("<title>查询条件</title>"));
  // Subclass 12 comes first because its OrderNumber is 1 against 2 for subclass 11. The quote in
  // its name needs the backslash, or it would end the script string early.
  EXPECT_THAT(b, HasSubstr("subcat[0] = new Array(\"国\\\"际\",\"1\",\"12\");\nsubcat[1] = new Array(\"国内\",\"1\",\"11\");"));
  EXPECT_THAT(b, HasSubstr("<option value=\"\" selected>==请选类别==</option><option value=\"1\">新闻</option>"
                           "<option value=\"2\">通知</option>"));
  EXPECT_THAT(b, HasSubstr("o.type = \"dosearch\";"));
  EXPECT_THAT(b, HasSubstr("function doSubmit()"));
}

TEST_F(PublicArticlePages, WithoutClassesTheDialogStopsAtTheClassRow) {
  exec("DELETE FROM OA_Infor_Class");
  const Reply r = get("/InforForWeb/OA_Condition.asp");
  EXPECT_THAT(r.body, HasSubstr("请先添加类别。"));
  EXPECT_THAT(r.body, Not(HasSubstr("function doSubmit()")));
  EXPECT_THAT(r.body, Not(HasSubstr("startDate")));
}

TEST_F(PublicArticlePages, ThePrintableViewShowsTheArticleOfItsKeySafely) {
  // ClassID 2 disagrees with article 4, which is of class 1; the article is still shown, so
  // ArticleID alone decides.
  const Reply publicPage = get("/InforForWeb/OA_InforDis.asp", {{"ArticleID", "4"}, {"ClassID", "2"}});
  const Reply staffPage = get("/information/OA_InforDis.asp", {{"ArticleID", "4"}, {"ClassID", "2"}});
  EXPECT_EQ(publicPage.body, staffPage.body);
  const std::string& b = publicPage.body;
  EXPECT_THAT(b, HasSubstr("&nbsp;请求主题：标&lt;题&gt;</td>"));
  EXPECT_THAT(b, HasSubstr("正文"));
  // The content keeps its text, but the script goes together with what it encloses, and the
  // handler attribute goes too.
  EXPECT_THAT(b, Not(HasSubstr("bad()")));
  EXPECT_THAT(b, Not(HasSubstr("onclick=\"x()\"")));
  EXPECT_THAT(b, HasSubstr("整理人：作者&lt;甲&gt;【author】&nbsp;&nbsp;行政&lt;部&gt;<br><br>最后更新时间：2024-3-5"));
  // The printed number is the position in SerialNumber order, not the serial itself: 2, 5, 6
  // become 1, 2, 3. File names are escaped twice, for the script string and then for the
  // attribute, so x'y.doc becomes x\'y.doc and its quote then &#39;. The browser undoes the entity
  // first, so without the backslash the quote would end the string.
  const auto a1 = b.find("附件1：<a style=\"cursor:pointer\" onclick=\"openWin(&#39;../file/4-ZX-2.doc&#39;)\">&lt;b&gt;a&lt;/b&gt;");
  const auto a2 = b.find("附件2：<a style=\"cursor:pointer\" onclick=\"openWin(&#39;../file/x\\&#39;y.doc&#39;)\">b</a>");
  const auto a3 = b.find("附件3：");
  ASSERT_NE(a1, std::string::npos);
  ASSERT_NE(a2, std::string::npos);
  EXPECT_LT(a1, a2);
  EXPECT_LT(a2, a3);
  EXPECT_THAT(b, HasSubstr(">打印</a>】"));
}

TEST_F(PublicArticlePages, AMissingArticleGivesAnEmptySheetAndABadKeyTheReport) {
  // A numeric key without a row is no error: the sheet comes with its places blank. The key x is
  // reported as an error instead, and the print link is never reached.
  const Reply none = get("/InforForWeb/OA_InforDis.asp", {{"ArticleID", "99"}});
  EXPECT_THAT(none.body, HasSubstr("&nbsp;请求主题：</td>"));
  EXPECT_THAT(none.body, HasSubstr("整理人：【】"));
  EXPECT_THAT(none.body, HasSubstr(">关闭</font></a>】"));
  const Reply bad = get("/InforForWeb/OA_InforDis.asp", {{"ArticleID", "x"}});
  EXPECT_THAT(bad.body, HasSubstr(" Routine : PQInfoainfordis.I_init"));
  EXPECT_THAT(bad.body, Not(HasSubstr("打印")));
}

// The articles' files open to whoever may read the article: anyone, as
// every article stands in the public reader. A file no record lists (a
// picture of the editor the content no longer shows) stays with staff.
class ArticleFiles : public PublicArticlePages {
 protected:
  enum class Who { Author, Colleague, Customer, Nobody };
  // Starts from a new session each time, so the login of the previous call cannot open the file.
  // Nobody passes a null session, not an empty one.
  bool opens(Who who, const std::string& name) {
    newSession();
    switch (who) {
      case Who::Author: signIn("author", {"CHKIFM03"}); break;
      case Who::Colleague: signIn("colleague"); break;
      case Who::Customer: session().set("CurrentCustomer", Value("acme")); break;
      case Who::Nobody: return runtime::mayFetchUpload(env_, nullptr, name);
    }
    return runtime::mayFetchUpload(env_, &session(), name);
  }
};

TEST_F(ArticleFiles, FilesOfAnArticleOpenToEverySession) {
  // Article 4 exists and 77 does not, so equal records under both keys show that a record opens a
  // file only while its article is there.
  runtime::appendPictures(db(), Value(4), "IA", "*p.png");
  runtime::appendPictures(db(), Value(4), "IAQ", "*q.png");
  runtime::appendPictures(db(), Value(77), "IA", "*orphan.png");
  // Ties the file to its uploader without any article listing it, which is why the author alone
  // gets it.
  recordUpload("20260105080309author.png", "author");
  exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES (77, 1, 'gone.doc', 'g')");
  struct Case {
    const char* name;
    const char* file;
    std::string opensTo;  // a author, c colleague, p portal customer, n nobody
  };
  const Case cases[] = {
      {"an attachment", "4-ZX-2.doc", "acpn"},
      {"a content picture", "p.png", "acpn"},
      {"a picture the content shows of another record", "q.png", "acpn"},
      {"an attachment of a gone article", "gone.doc", ""},
      {"a picture of a gone article", "orphan.png", ""},
      {"an editor picture no record lists", "20260105080309author.png", "a"},
      {"a file of another name no record lists", "loose.png", ""},
  };
  const std::pair<Who, char> sessions[] = {
      {Who::Author, 'a'}, {Who::Colleague, 'c'}, {Who::Customer, 'p'}, {Who::Nobody, 'n'}};
  for (const Case& c : cases) {
    for (const auto& [who, initial] : sessions) {
      SCOPED_TRACE(std::string(c.name) + " for " + initial);
      // The letter's presence is the expected answer: 'p' is found in "acpn", so the customer may
      // fetch, while an empty string holds no letter and expects a refusal for each session.
      EXPECT_EQ(opens(who, c.file), c.opensTo.find(initial) != std::string::npos);
    }
  }
}

}  // namespace
}  // namespace lumora
