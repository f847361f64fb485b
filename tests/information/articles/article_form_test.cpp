// The article form: who opens which article, the fields it opens with in
// both modes, the subclass table the class select fills from, and the
// listed attachments with their delete groups.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

constexpr const char* kForm = "/information/OA_Infor.asp";

// Holds two classes, four subclasses and article 4 with two attachments. The rows are stored out
// of their display order and with quotes, angle brackets and outer spaces, so that a form which
// skips sorting, trimming or encoding shows a different text.
class ArticleForm : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (7, '通知', 2), (1, '新闻', 1)");
    // By OrderNumber class 7 must read 72, 73, 71, which is neither the order of the keys nor that
    // of insertion.
    exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES"
         " (71, 7, '第三', 3), (72, 7, ' 第一 ', 1), (73, 7, '第\"二', 2), (11, 1, '国内', 1)");
    // The date is bound as a value, and both flags are stored as 1 although the form treats them
    // differently when it opens.
    exec("INSERT INTO OA_Infor_Article (ArticleID, ClassID, SubClassID, title, content, writefrom, UserName,"
         " UpdateTime, IsAllways, IsImg) VALUES (4, 7, 73, '标<题>', '<p>正文</p>', '来\"源', 'author', ?, '1', '1')",
         {Date{2024, 3, 5, 9, 30, 0}});
    // Serial 5 is inserted before serial 2, so insertion order would list the files the wrong way
    // round.
    exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES"
         " (4, 5, '4-ZX-5.doc', '第二个'), (4, 2, '4-ZX-2.doc', '第<一>个')");
  }
};

// The mode is compared exactly, so "Add" opens nothing even with the full right, while the owner
// is matched in any letter case. CHKIFM03 opens the add form and the user's own articles; CHKIFM02
// opens another's as well.
TEST_F(ArticleForm, OpensForTheRightsAndTheOwner) {
  struct Case {
    const char* name;
    std::string user;
    testkit::Rights rights;
    testkit::Fields query;
    bool opens;
  };
  const Case cases[] = {
      {"add with all right", "clerk", {"CHKIFM02"}, {{"AddOrEdit", "add"}}, true},
      {"add with own right", "clerk", {"CHKIFM03"}, {{"AddOrEdit", "add"}}, true},
      {"add without right", "clerk", {"CHKIFM01"}, {{"AddOrEdit", "add"}}, false},
      {"mode in other case", "clerk", {"CHKIFM02"}, {{"AddOrEdit", "Add"}}, false},
      {"no mode", "clerk", {"CHKIFM02"}, {}, false},
      {"own article", "author", {"CHKIFM03"}, {{"AddOrEdit", "edit"}, {"ArticleID", "4"}}, true},
      {"own article in another letter case", "AUTHOR", {"CHKIFM03"}, {{"AddOrEdit", "edit"}, {"ArticleID", "4"}}, true},
      {"another's article with own right", "clerk", {"CHKIFM03"}, {{"AddOrEdit", "edit"}, {"ArticleID", "4"}}, false},
      {"another's article with all right", "clerk", {"CHKIFM02"}, {{"AddOrEdit", "edit"}, {"ArticleID", "4"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.user, c.rights);
    const Reply r = get(kForm, c.query);
    // A refusal is an empty body, with no message and no part of the form.
    if (c.opens) EXPECT_THAT(r.body, HasSubstr("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"OA_InforDo.asp\""));
    else EXPECT_EQ(r.body, "");
  }
}

// The date fields fall back to the test's today, 5 January 2026, with month and day padded to two
// digits. The class select is filled at once, but the subclass select holds just its placeholder.
TEST_F(ArticleForm, AddModeOpensEmptyOnTodayWithThePlaceholders) {
  signIn("sa");
  const Reply r = get(kForm, {{"AddOrEdit", "add"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;添加资讯</font>"));
  EXPECT_THAT(r.body, HasSubstr("class=\"smallSel\" onchange=\"changelocation(this.options[this.selectedIndex].value)\">"
                                "<option value=\"\" selected>==请选类别==</option><option value=\"1\">新闻</option>"
                                "<option value=\"7\">通知</option></select>"));
  EXPECT_THAT(r.body, HasSubstr("style=\"width: 370px\"><option value=\"\" selected>==请选类别==</option></select>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"2026\">年"));
  EXPECT_THAT(r.body, HasSubstr("value=\"01\">月"));
  EXPECT_THAT(r.body, HasSubstr("value=\"05\">日"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" name=\"IsAllways\" id=\"IsAllways\">总是显示"));
  EXPECT_THAT(r.body, Not(HasSubstr("DelAttach")));
  // The content travels to the editor through the session, so add mode must leave an empty text
  // there; edit mode puts the article's content under the same key.
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
}

TEST_F(ArticleForm, EditModeLoadsTheArticleAndListsItsFilesInSerialOrder) {
  signIn("sa");
  const Reply r = get(kForm, {{"AddOrEdit", "edit"}, {"ArticleID", "4"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;修改资讯信息</font>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"7\" selected>通知</option>"));
  // With class 7 selected, the placeholder may no longer be the selected entry ahead of the
  // classes.
  EXPECT_THAT(r.body, Not(HasSubstr("<option value=\"\" selected>==请选类别==</option><option value=\"1\">")));
  // Every class's subclasses, the article's selected.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"11\">国内</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"73\" selected>第&quot;二</option>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"标&lt;题&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"来&quot;源\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"2024\">年"));
  EXPECT_THAT(r.body, HasSubstr("value=\"03\">月"));
  // The stored IsAllways comes back as a ticked box. The stored IsImg does not, as the checks
  // below show.
  EXPECT_THAT(r.body, HasSubstr("id=\"IsAllways\" checked>"));
  // The title picture box opens unticked, its cell hidden.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" name=\"IsImg\" id=\"IsImg\" onclick=\"IsImg_onclick()\">"));
  EXPECT_THAT(r.body, HasSubstr("id=\"tImgFile\" name=\"tImgFile\" style=\"display: none\""));
  EXPECT_EQ(session().get("MyEditContent").toText(), "<p>正文</p>");
  // The number in the field names is the file's place in the list, not its serial: the first group
  // carries serial 2 and the second serial 5. The save reads the file name, article key and serial
  // from these hidden fields.
  const auto first = r.body.find("删除附件1<input type=\"hidden\" name=\"DelFile1\" id=\"DelFile1\" value=\"4-ZX-2.doc\">"
                                 "<input type=\"hidden\" name=\"DelID1\" id=\"DelID1\" value=\"4\">"
                                 "<input type=\"hidden\" name=\"XuHaoID1\" id=\"XuHaoID1\" value=\"2\">");
  const auto second = r.body.find("name=\"XuHaoID2\" id=\"XuHaoID2\" value=\"5\"");
  // Both must be found before they are compared, since a missing second group would be npos and
  // still count as later than the first.
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // The apostrophes of the script call stand inside an attribute and are written as character
  // references.
  EXPECT_THAT(r.body, HasSubstr("onclick=\"openWin(&#39;../file/4-ZX-2.doc&#39;)\">第&lt;一&gt;个</a>"));
  EXPECT_THAT(r.body, HasSubstr("<td id=\"bottomFJ\"></td>"));
}

// Each entry holds the subclass name, its class key and its own key, so the script can pick the
// rows of one class. The name with a quote must be escaped for a script string, not for HTML. The
// count of 4 covers both classes: three rows in 7 and one in 1.
TEST_F(ArticleForm, TheSubclassTableIsInOrderTrimmedAndScriptEncoded) {
  signIn("sa");
  const Reply r = get(kForm, {{"AddOrEdit", "add"}});
  const auto one = r.body.find("new Array(\"第一\",\"7\",\"72\")");
  const auto two = r.body.find("new Array(\"第\\\"二\",\"7\",\"73\")");
  const auto three = r.body.find("new Array(\"第三\",\"7\",\"71\")");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  EXPECT_THAT(r.body, HasSubstr("onecount = 4;"));
}

// Key 99 is a valid number without a row: the form stays in edit mode, keeps the key in its hidden
// field, selects no class or subclass and shows today's year. Key x is no number and ends in the
// error report instead.
TEST_F(ArticleForm, AKeyThatNamesNoArticleOpensEmptyAndABadKeyIsReported) {
  signIn("sa");
  const Reply none = get(kForm, {{"AddOrEdit", "edit"}, {"ArticleID", "99"}});
  EXPECT_THAT(none.body, HasSubstr("&nbsp;修改资讯信息</font>"));
  EXPECT_THAT(none.body, HasSubstr("name=\"ArticleID\" value=\"99\""));
  EXPECT_THAT(none.body, Not(HasSubstr("<option value=\"7\" selected>")));
  EXPECT_THAT(none.body, Not(HasSubstr("<option value=\"73\" selected>")));
  EXPECT_THAT(none.body, HasSubstr("value=\"2026\">年"));
  EXPECT_THAT(get(kForm, {{"AddOrEdit", "edit"}, {"ArticleID", "x"}}).body,
              HasSubstr(" Routine : PQInfoainfor.I_init"));
}

// The text stands in the select itself, in place of the placeholder and the class options.
TEST_F(ArticleForm, NoClassesLeaveTheTextInTheSelect) {
  signIn("sa");
  exec("DELETE FROM OA_Infor_Class");
  EXPECT_THAT(get(kForm, {{"AddOrEdit", "add"}}).body, HasSubstr("this.selectedIndex].value)\">Not record.</select>"));
}

}  // namespace
}  // namespace lumora
