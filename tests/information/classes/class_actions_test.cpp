// The class actions pop-up: the six actions by their exact names, the forms
// and saves, the deletes that take the articles with their attachment rows,
// picture records and files, in one transaction, and the answers for a row
// that has gone or a value that cannot be stored.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "runtime/files/own_pictures.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kPage = "/information/OA_ClassInfor.asp";
// Used with EndsWith, so anything printed after the opening tag, a form or a message, fails the
// case.
constexpr const char* kBodyOpen = "<body topmargin=\"5\" leftmargin=\"5\" bgcolor=\"#ffffff\">\n";

// Builds the whole script a finished action answers with: the message, closing the pop-up,
// reloading the list behind it. Tests match it as one piece, so the order of the four statements
// counts as well.
std::string resultScript(const std::string& text) {
  return "window.moveTo(-8000,-100);\nalert(\"" + text + "\");\nwindow.close();\nwindow.opener.location.reload();";
}

// Class 1 holds subclasses 10 and 11, class 2 subclass 20. Article 100 is of
// class 1 under 10, 101 of class 1 under 20, 102 of class 2 under 11, 103 of
// class 2 under 20; each has two attachments and a picture record.
class ClassActions : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, '新闻', 1), (2, '通知', 2)");
    exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES"
         " (10, 1, '国内', 1), (11, 1, '国际', 2), (20, 2, '行政', 1)");
    // Articles 101 and 102 pair a class with a subclass of the other class. That tells the two
    // keys apart: deleting class 1 must take 101 although subclass 20 stays, and must spare 102
    // although its subclass 11 goes.
    for (auto [id, cls, sub] : {std::tuple{100, 1, 10}, {101, 1, 20}, {102, 2, 11}, {103, 2, 20}}) {
      exec("INSERT INTO OA_Infor_Article (ArticleID, ClassID, SubClassID, title, UserName) VALUES (?, ?, ?, ?, 'sa')",
           {id, cls, sub, "t" + std::to_string(id)});
      for (int n : {1, 2}) {
        const std::string name = std::to_string(id) + "-ZX-" + std::to_string(n) + ".doc";
        exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, 'f')",
             {id, n, name});
        // The stream is a temporary that closes at the end of the statement, so the file is on
        // disk before a request runs. Its name equals the FileName of the row, which is how the
        // page can find it.
        std::ofstream(uploadDir_ / name) << "x";
      }
      runtime::appendPictures(db(), Value(id), "IA", "*p" + std::to_string(id) + ".png");
      std::ofstream(uploadDir_ / ("p" + std::to_string(id) + ".png")) << "x";
    }
  }
  // Joins the first column of the rows with commas in the order the query gives them, such as
  // "102,103", and gives "" for no rows. Callers need an ORDER BY for a stable text.
  std::string keys(const std::string& sql) {
    std::string out;
    for (const auto& row : query(sql)) out += (out.empty() ? "" : ",") + row[0].toText();
    return out;
  }
  // True only while both attachment files exist, so a false result means that at least one is
  // gone, not necessarily both.
  bool stored(int article) {
    return std::filesystem::exists(uploadDir_ / (std::to_string(article) + "-ZX-1.doc")) &&
           std::filesystem::exists(uploadDir_ / (std::to_string(article) + "-ZX-2.doc"));
  }
  // Makes a DELETE on the table fail through a row trigger, so it takes effect only if the
  // statement meets at least one row. PostgreSQL needs a separate trigger function; the other
  // branch uses SQLite's RAISE.
  void failDeletesOf(const std::string& table) {
    if (db().engine() == "postgresql") {
      exec("CREATE FUNCTION fail_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$");
      exec("CREATE TRIGGER fail_delete BEFORE DELETE ON " + table + " FOR EACH ROW EXECUTE FUNCTION fail_delete()");
      return;
    }
    // ABORT undoes the failing statement but leaves the transaction open, so deletes made earlier
    // in it come back only if the page rolls back.
    exec("CREATE TRIGGER fail_delete BEFORE DELETE ON " + table + " BEGIN SELECT RAISE(ABORT, 'locked'); END");
  }
};

// One request of the table: the action, `save` absent or as given, with or
// without CHKIFM01; what the answer holds and what the tables hold after it.
struct ActionCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores, as GoogleTest requires.
  std::string name;
  std::string action;
  // An empty optional sends no save field at all, which is a different request from one with
  // another value.
  std::optional<std::string> save;
  bool right;
  testkit::Fields fields;
  std::string shown;  // "" for an answer that ends with the body's opening
  // Expected contents after the request, joined as keys() does: names for classes and subclasses
  // in key order, keys for articles.
  std::string classes, subclasses, articles;
};
class ClassActionCases : public ClassActions, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ClassActionCases, ActsByExactActionAndSave) {
  const ActionCase& c = GetParam();
  // The refused user is signed in with a different right, so the refusal comes from the missing
  // CHKIFM01 and not from a missing login.
  signIn("editor", c.right ? testkit::Rights{"CHKIFM01"} : testkit::Rights{"CHKIFM02"});
  // The action and save travel in the query string, while the entry fields go in the form body.
  testkit::Fields q{{"action", c.action}};
  if (c.save) q.emplace_back("save", *c.save);
  const Reply r = post(kPage, c.fields, q);
  EXPECT_THAT(r.body, HasSubstr("<title>类别编辑</title>"));
  if (c.shown.empty()) EXPECT_THAT(r.body, EndsWith(kBodyOpen));
  else EXPECT_THAT(r.body, HasSubstr(c.shown));
  EXPECT_EQ(keys("SELECT Class FROM OA_Infor_Class ORDER BY ClassID"), c.classes);
  EXPECT_EQ(keys("SELECT SubClass FROM OA_Infor_SubClass ORDER BY SubClassID"), c.subclasses);
  EXPECT_EQ(keys("SELECT ArticleID FROM OA_Infor_Article ORDER BY ArticleID"), c.articles);
}

const std::string kAll = "100,101,102,103";
// The apostrophe would end a quoted SQL literal if the name were put into the statement as text;
// AddClassSave expects it back unchanged.
const testkit::Fields kEntry{{"newTitle", "公告's"}, {"OrderNumber", "5"}};

// Adding and editing write only for the exact value "true"; "TRUE" shows the form again and leaves
// the tables alone. The deletes act whether save is absent, "true" or "TRUE". Action names are
// case-sensitive too, so DelClass does nothing. The key's field differs by action: delsub takes
// the subclass key from ClassID, while editsub takes it from SubClassID.
INSTANTIATE_TEST_SUITE_P(
    Classes, ClassActionCases,
    ::testing::Values(
        ActionCase{"DeleteClassSaveAbsent", "delclass", std::nullopt, true, {{"ClassID", "1"}}, resultScript("删除成功"),
                   "通知", "行政", "102,103"},
        ActionCase{"DeleteClassSaveTrue", "delclass", "true", true, {{"ClassID", "1"}}, resultScript("删除成功"),
                   "通知", "行政", "102,103"},
        ActionCase{"DeleteClassSaveUpper", "delclass", "TRUE", true, {{"ClassID", "1"}}, resultScript("删除成功"),
                   "通知", "行政", "102,103"},
        ActionCase{"DeleteClassWithoutRight", "delclass", "true", false, {{"ClassID", "1"}}, "", "新闻,通知",
                   "国内,国际,行政", kAll},
        ActionCase{"DeleteSubClassSaveAbsent", "delsub", std::nullopt, true, {{"ClassID", "10"}},
                   resultScript("删除成功"), "新闻,通知", "国际,行政", "101,102,103"},
        ActionCase{"DeleteSubClassSaveUpper", "delsub", "TRUE", true, {{"ClassID", "10"}}, resultScript("删除成功"),
                   "新闻,通知", "国际,行政", "101,102,103"},
        ActionCase{"AddClassForm", "addclass", std::nullopt, true, kEntry, "value=\"保存\"", "新闻,通知",
                   "国内,国际,行政", kAll},
        ActionCase{"AddClassSave", "addclass", "true", true, kEntry, resultScript("添加类别成功"),
                   "新闻,通知,公告's", "国内,国际,行政", kAll},
        ActionCase{"AddClassSaveUpperShowsForm", "addclass", "TRUE", true, kEntry, "<legend><b><font color=\"#ff6000\">新增类别",
                   "新闻,通知", "国内,国际,行政", kAll},
        ActionCase{"AddClassWithoutRight", "addclass", "true", false, kEntry, "", "新闻,通知", "国内,国际,行政", kAll},
        ActionCase{"EditClassForm", "editclass", std::nullopt, true, {{"ClassID", "2"}},
                   "name=\"newTitle\" id=\"newTitle\" size=\"20\" maxlength=\"10\" style=\"width: 120px\" value=\"通知\"", "新闻,通知",
                   "国内,国际,行政", kAll},
        ActionCase{"EditClassSave", "editclass", "true", true, {{"ClassID", "2"}, {"newTitle", "公文"}, {"OrderNumber", "2"}},
                   resultScript("更新类别成功"), "新闻,公文", "国内,国际,行政", kAll},
        ActionCase{"EditClassSaveUpperShowsForm", "editclass", "TRUE", true,
                   {{"ClassID", "2"}, {"newTitle", "公文"}, {"OrderNumber", "2"}}, "value=\"更新\"", "新闻,通知",
                   "国内,国际,行政", kAll},
        ActionCase{"EditClassWithoutKey", "editclass", "true", true, {{"newTitle", "x"}, {"OrderNumber", "1"}}, "",
                   "新闻,通知", "国内,国际,行政", kAll},
        ActionCase{"AddSubClassForm", "addsub", std::nullopt, true, {{"ClassID", "2"}, {"class", "通<知>"}},
                   "<td nowrap>类别名称：</td><td>通&lt;知&gt;</td>", "新闻,通知", "国内,国际,行政", kAll},
        ActionCase{"AddSubClassSave", "addsub", "true", true, {{"ClassID", "2"}, {"newTitle", "人事"}, {"OrderNumber", "2"}},
                   resultScript("添加类别成功"), "新闻,通知", "国内,国际,行政,人事", kAll},
        ActionCase{"EditSubClassForm", "editsub", std::nullopt, true, {{"SubClassID", "11"}, {"class", "新闻"}},
                   "maxlength=\"10\" style=\"width: 120px\" value=\"国际\"", "新闻,通知", "国内,国际,行政", kAll},
        ActionCase{"EditSubClassSave", "editsub", "true", true, {{"SubClassID", "11"}, {"newTitle", "海外"}, {"OrderNumber", "3"}},
                   resultScript("更新类别成功"), "新闻,通知", "国内,海外,行政", kAll},
        ActionCase{"ActionInOtherCase", "DelClass", "true", true, {{"ClassID", "1"}}, std::string(kBodyOpen) + "</body>", "新闻,通知", "国内,国际,行政",
                   kAll},
        ActionCase{"NoAction", "", "true", true, {{"ClassID", "1"}}, "</body>\n</html>\n", "新闻,通知", "国内,国际,行政",
                   kAll}),
    [](const auto& info) { return info.param.name; });

TEST_F(ClassActions, DeletingAClassRemovesItsArticlesFilesOnlyAfterTheCommit) {
  // The key now comes in the query string of a GET, where the table above sends it in a form; the
  // delete must work from either.
  signIn("sa");
  get(kPage, {{"action", "delclass"}, {"ClassID", "1"}});
  // Articles 100 and 101 were of class 1, so their attachment rows have to go with them and those
  // of 102 and 103 remain.
  EXPECT_EQ(keys("SELECT DISTINCT InforID FROM OA_Infor_Attachments ORDER BY InforID"), "102,103");
  EXPECT_EQ(keys("SELECT SourceID FROM OA_PictureFile WHERE Source = 'IA' ORDER BY SourceID"), "102,103");
  // The articles' own pictures go with them, after the commit.
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "p100.png"));
  // Article 102 keeps its picture although the subclass it names was deleted with class 1.
  EXPECT_TRUE(std::filesystem::exists(uploadDir_ / "p102.png"));
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "100-ZX-1.doc"));
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "101-ZX-2.doc"));
  EXPECT_TRUE(stored(102));
  EXPECT_TRUE(stored(103));
}

TEST_F(ClassActions, DeletingASubClassLeavesItsClassAndTheOtherSubClasses) {
  signIn("sa");
  get(kPage, {{"action", "delsub"}, {"ClassID", "10"}});
  // Subclass 10 holds article 100 alone. Article 101 shares its class but sits under subclass 20,
  // so its rows and files stay.
  EXPECT_EQ(keys("SELECT DISTINCT InforID FROM OA_Infor_Attachments ORDER BY InforID"), "101,102,103");
  EXPECT_FALSE(stored(100));
  EXPECT_TRUE(stored(101));
}

TEST_F(ClassActions, AFailureInsideTheDeleteLeavesEverythingAsItWas) {
  signIn("sa");
  // Class 1 has two subclasses, so the trigger is sure to fire once the delete reaches that table.
  // Anything deleted before that point must be restored.
  failDeletesOf("OA_Infor_SubClass");
  const Reply r = get(kPage, {{"action", "delclass"}, {"ClassID", "1"}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQInfoaclassinfor.I_init"));
  EXPECT_THAT(r.body, Not(HasSubstr("删除成功")));
  EXPECT_EQ(keys("SELECT Class FROM OA_Infor_Class ORDER BY ClassID"), "新闻,通知");
  EXPECT_EQ(keys("SELECT ArticleID FROM OA_Infor_Article ORDER BY ArticleID"), kAll);
  // Four articles with two attachments each make 8 rows.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_Attachments").toInt64(), 8);
  // A removed file cannot be rolled back, so files may go only after the commit. Removing them
  // earlier would leave restored rows pointing to missing files.
  EXPECT_TRUE(stored(100));
  EXPECT_TRUE(stored(101));
}

TEST_F(ClassActions, ASubClassKeyGivenOnlyAsSubClassIdDeletesNothing) {
  signIn("sa");
  // delsub does not fall back to SubClassID. The absent ClassID ends in a type mismatch report,
  // and subclass 10 stays.
  const Reply r = get(kPage, {{"action", "delsub"}, {"SubClassID", "10"}});
  EXPECT_THAT(r.body, HasSubstr(" Error Type mismatch LINE0 Routine : PQInfoaclassinfor.I_init"));
  EXPECT_EQ(keys("SELECT SubClass FROM OA_Infor_SubClass ORDER BY SubClassID"), "国内,国际,行政");
  EXPECT_TRUE(stored(100));
}

TEST_F(ClassActions, ARowThatHasGoneIsReportedAndTheListReloaded) {
  signIn("sa");
  struct Case {
    const char* name;
    testkit::Fields query, form;
  };
  // Keys 9 and 99 have no row. The third case would add a subclass without a class if the page did
  // not look for the class first.
  const Case cases[] = {
      {"edit a gone class", {{"action", "editclass"}, {"save", "true"}}, {{"ClassID", "9"}, {"newTitle", "x"}, {"OrderNumber", "1"}}},
      {"edit a gone subclass", {{"action", "editsub"}, {"save", "true"}}, {{"SubClassID", "99"}, {"newTitle", "x"}, {"OrderNumber", "1"}}},
      {"subclass under a missing class", {{"action", "addsub"}, {"save", "true"}}, {{"ClassID", "9"}, {"newTitle", "x"}, {"OrderNumber", "1"}}},
      {"delete a gone class", {{"action", "delclass"}}, {{"ClassID", "9"}}},
      {"delete a gone subclass", {{"action", "delsub"}}, {{"ClassID", "99"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = post(kPage, c.form, c.query);
    // The answer closes the pop-up and reloads the list just as a success does, so the user sees
    // the list without the vanished row.
    EXPECT_THAT(r.body, HasSubstr(resultScript("该类别不存在，可能已被删除！")));
  }
  // The totals of SetUp, 2 classes, 3 subclasses and 4 articles, show that no case added or
  // removed a row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_Class").toInt64(), 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_SubClass").toInt64(), 3);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_Article").toInt64(), 4);
}

TEST_F(ClassActions, ValuesThatCannotBeStoredAreReportedBeforeAnyWrite) {
  signIn("sa");
  struct Case {
    const char* name;
    testkit::Fields form;
  };
  // 99999999999 is a well-formed number but exceeds 2147483647, the largest 32-bit integer. The
  // 51-letter name also shows that the form's maxlength of 10 does not bind a posted value, so the
  // page has to check lengths itself.
  const Case cases[] = {
      {"order number of letters", {{"newTitle", "x"}, {"OrderNumber", "abc"}}},
      {"empty order number", {{"newTitle", "x"}, {"OrderNumber", ""}}},
      {"order number past the column", {{"newTitle", "x"}, {"OrderNumber", "99999999999"}}},
      {"name past its column", {{"newTitle", std::string(51, 'n')}, {"OrderNumber", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = post(kPage, c.form, {{"action", "addclass"}, {"save", "true"}});
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQInfoaclassinfor.I_init"));
    EXPECT_THAT(r.body, Not(HasSubstr("添加类别成功")));
  }
  // The key begins with a digit but is not a number, so it must be refused as a whole. Taken as
  // SQL text, its condition would match every class.
  const Reply badKey = post(kPage, {{"ClassID", "1 OR 1=1"}, {"newTitle", "x"}, {"OrderNumber", "1"}},
                            {{"action", "editclass"}, {"save", "true"}});
  EXPECT_THAT(badKey.body, HasSubstr(" Routine : PQInfoaclassinfor.I_init"));
  EXPECT_EQ(keys("SELECT Class FROM OA_Infor_Class ORDER BY ClassID"), "新闻,通知");
}

TEST_F(ClassActions, AnOrderNumberKeepsItsWholePartAndANameIsStoredAsTyped) {
  signIn("sa");
  // 2.7 has to be cut to 2, where rounding would give 3. The name of two blanks is neither trimmed
  // nor refused.
  post(kPage, {{"newTitle", "  "}, {"OrderNumber", "2.7"}}, {{"action", "addclass"}, {"save", "true"}});
  // SetUp uses keys 1 and 2, so a greater key can only be the class just added.
  const db::Recordset added = query("SELECT Class, OrderNumber FROM OA_Infor_Class WHERE ClassID > 2");
  ASSERT_FALSE(added.eof());
  EXPECT_EQ(added["Class"].toText(), "  ");
  EXPECT_EQ(added["OrderNumber"].toInt64(), 2);
}

TEST_F(ClassActions, TheFormsPostBackToTheirOwnAction) {
  signIn("sa");
  const Reply r = get(kPage, {{"action", "editsub"}, {"SubClassID", "11"}, {"class", "新闻"}});
  // The form posts the exact "true" that saving needs, with the ampersand written as an entity
  // because it stands in an attribute.
  EXPECT_THAT(r.body, HasSubstr("action=\"?action=editsub&amp;save=true\" onsubmit=\"return check()\""));
  // The hidden field brings the key back on saving, since the form's address carries none.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"SubClassID\" id=\"SubClassID\" value=\"11\">"));
  EXPECT_THAT(r.body, HasSubstr("子类别名称："));
  EXPECT_THAT(r.body, HasSubstr("<legend><b><font color=\"#ff6000\">修改类别</font></b></legend>"));
}

}  // namespace
}  // namespace lumora
