// The class pop-ups and deletes: ids from the counters, the checks of the
// second-class add, renames and gone classes, and deletes that run in one
// transaction and only for an id that names a class.
#include "tests/materials/catalogue/catalogue_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;
using testkit::Reply;

// Drives the add, rename and delete pages for both class levels and checks the alerts or redirects
// together with the tables. The counts start from the seeded two first and three second classes,
// so an expected number is those plus or minus what the test did. Adds and renames are posted with
// a save flag among the query parameters, while deletes are plain GETs. Much of the checking is
// about what must stay unchanged: other classes, other classes' bill lines and the parent of a
// renamed class.
class ClassPages : public testing::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("clerk", {"CHKFIN12", "CHKFIN13"});
  }
};

TEST_F(ClassPages, FirstClassAddTakesTheNextIdAndTheNameAsPosted) {
  // The blanks around the name are meant to survive; first-class names are stored as posted,
  // unlike second-class names.
  const Reply r = post("/material/MaterialFirstClassAdd.asp", {{"CSName", " 五金 "}}, {{"action", "save"}});
  EXPECT_THAT(r.body, HasSubstr("<title>添加物资大类</title>"));
  EXPECT_THAT(r.body, HasSubstr("alert(\"添加类别成功\");window.close();"));
  EXPECT_EQ(scalar("SELECT CSName FROM CS_MaterialFirstClass WHERE FirstClassID = '03'").toText(), " 五金 ");
  // A deleted highest id is not given again.
  exec("DELETE FROM CS_MaterialFirstClass WHERE FirstClassID = '03'");
  // Only 01 and 02 are left, so taking the highest id plus one would give 03 again; the counter
  // gives 04.
  post("/material/MaterialFirstClassAdd.asp", {{"CSName", "工具"}}, {{"action", "save"}});
  EXPECT_EQ(scalar("SELECT CSName FROM CS_MaterialFirstClass WHERE FirstClassID = '04'").toText(), "工具");
  // Only the exact action "save" stores. "Save", "addclass" and an empty action show the entry
  // form, and the count stays at 01, 02 and 04.
  for (const char* action : {"addclass", "Save", ""})
    EXPECT_THAT(get("/material/MaterialFirstClassAdd.asp", {{"action", action}}).body,
                HasSubstr("onsubmit=\"return IsNotOkinfosource()\"")) << action;
  EXPECT_EQ(count("CS_MaterialFirstClass"), 3);
}

TEST_F(ClassPages, AFullLevelIsRefused) {
  // Ids of a level have two digits, so 99 is the last. Going on would need a third digit and break
  // the prefix scheme of the codes.
  exec("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('99', '满')");
  EXPECT_THAT(post("/material/MaterialFirstClassAdd.asp", {{"CSName", "x"}}, {{"action", "save"}}).body,
              HasSubstr("alert('对不起，编号已用完，不能再添加。');history.go(-1);"));
  // Second classes count within their first class: 0199 fills up 01 while 02 still has room.
  exec("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0199', '01', '满')");
  EXPECT_THAT(post("/material/MaterialSecondClassAdd.asp", {{"FirstClassID", "01"}, {"CSName", "x"}},
                   {{"action", "save"}}).body,
              HasSubstr("alert('对不起，编号已用完，不能再添加。');history.go(-1);"));
  // Two seeded classes plus the 99 here, and three plus the 0199 below: neither refused add left a
  // row.
  EXPECT_EQ(count("CS_MaterialFirstClass"), 3);
  EXPECT_EQ(count("CS_MaterialSecondClass"), 4);
}

struct SecondAddCase {
  std::string name, first, csName;
  std::string refusal;  // "" when added
};

TEST_F(ClassPages, SecondClassAddNeedsAFirstClassAndAName) {
  // Blanks are trimmed before the checks, so " 02 " finds class 02 and a name of three blanks
  // counts as empty. When both fields are empty, the first class is reported. An id that names no
  // class gets the same message as a missing one.
  const SecondAddCase cases[] = {
      {"Added", " 02 ", "  开关  ", ""},
      {"NoFirstClass", "", "开关", "对不起,物资大类不能为空"},
      {"BothEmptyFirstClassFirst", "", "", "对不起,物资大类不能为空"},
      {"NoSuchFirstClass", "07", "开关", "对不起,物资大类不能为空"},
      {"BlankName", "02", "   ", "对不起,物资小类不能为空"},
  };
  for (const SecondAddCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the class that the first case adds, so the refused cases can count on the three
    // seeded ones.
    exec("DELETE FROM CS_MaterialSecondClass WHERE SecondClassID = '0202'");
    const Reply r = post("/material/MaterialSecondClassAdd.asp", {{"FirstClassID", c.first}, {"CSName", c.csName}},
                         {{"action", "save"}});
    if (c.refusal.empty()) {
      EXPECT_THAT(r.body, HasSubstr("alert(\"添加类别成功\")"));
      const db::Recordset rs = query("SELECT FirstClassID, CSName FROM CS_MaterialSecondClass WHERE SecondClassID = '0202'");
      // Stops the test here if nothing was added, since the fields below need a row to read.
      ASSERT_FALSE(rs.eof());
      EXPECT_EQ(rs["FirstClassID"].toText(), "02");
      EXPECT_EQ(rs["CSName"].toText(), "开关");
    } else {
      EXPECT_THAT(r.body, HasSubstr("alert('" + c.refusal + "');history.go(-1);"));
      EXPECT_EQ(count("CS_MaterialSecondClass"), 3);
    }
  }
}

TEST_F(ClassPages, RenamesChangeTheNameAlone) {
  // Each level has its own save word, MaterialFirstClass here and infocontent below. The
  // first-class name keeps its outer blanks.
  post("/material/MaterialFirstClassEdit.asp", {{"FirstClassID", "01"}, {"CSName", " 办公 "}},
       {{"save", "MaterialFirstClass"}});
  EXPECT_EQ(scalar("SELECT CSName FROM CS_MaterialFirstClass WHERE FirstClassID = '01'").toText(), " 办公 ");
  const Reply r = post("/material/MaterialSecondClassEdit.asp", {{"SecondClassID", "0102"}, {"CSName", "  笔 类 "}},
                       {{"save", "infocontent"}});
  EXPECT_THAT(r.body, HasSubstr("alert(\"修改类别成功\")"));
  // The outer blanks are trimmed and the inner one stays: "  笔 类 " becomes "笔 类".
  EXPECT_EQ(scalar("SELECT CSName FROM CS_MaterialSecondClass WHERE SecondClassID = '0102'").toText(), "笔 类");
  EXPECT_EQ(scalar("SELECT FirstClassID FROM CS_MaterialSecondClass WHERE SecondClassID = '0102'").toText(), "01");
  const std::string form = get("/material/MaterialSecondClassEdit.asp", {{"SecondClassID", "0102"}}).body;
  // The parent's name is printed with the blanks stored by the rename above.
  EXPECT_THAT(form, HasSubstr("<font size=\"2\"> 办公 </font>"));
  EXPECT_THAT(form, HasSubstr("value=\"笔 类\""));
  // The first class has gone: the form shows no name and still renames.
  exec("DELETE FROM CS_MaterialFirstClass WHERE FirstClassID = '02'");
  // Class 0201 has lost its parent; the page must still open, with an empty place where the name
  // would be.
  EXPECT_THAT(get("/material/MaterialSecondClassEdit.asp", {{"SecondClassID", "0201"}}).body,
              HasSubstr("<font size=\"2\"></font>"));
}

TEST_F(ClassPages, AGoneClassIsReportedAndNotAddedAgain) {
  const std::string gone = "alert(\"对不起，您要修改的类别已经不存在。\")";
  EXPECT_THAT(get("/material/MaterialFirstClassEdit.asp", {{"FirstClassID", "09"}}).body, HasSubstr(gone));
  // A rename that finds no row must report it and not insert one; the counts at the end would show
  // an added class.
  EXPECT_THAT(post("/material/MaterialFirstClassEdit.asp", {{"FirstClassID", "09"}, {"CSName", "x"}},
                   {{"save", "MaterialFirstClass"}}).body,
              HasSubstr(gone));
  EXPECT_THAT(get("/material/MaterialSecondClassEdit.asp", {{"SecondClassID", "0909"}}).body, HasSubstr(gone));
  EXPECT_THAT(post("/material/MaterialSecondClassEdit.asp", {{"SecondClassID", "0909"}, {"CSName", "x"}},
                   {{"save", "infocontent"}}).body,
              HasSubstr(gone));
  EXPECT_EQ(count("CS_MaterialFirstClass"), 2);
  EXPECT_EQ(count("CS_MaterialSecondClass"), 3);
}

TEST_F(ClassPages, DeletesRefuseWhileChildrenExist) {
  // Gives 0201 a material, which blocks its delete. First class 01 is blocked by its seeded second
  // classes without further setup.
  material("0201001");
  billLine("0201001");
  const Reply first = get("/material/MaterialFirstDelete.asp", {{"FirstClassID", "01"}});
  EXPECT_EQ(first.location,
            "MessageBox.asp?source=materialfirstdeletefalse&msg=" +
                urlEncode("物资大类删除失败!请先删除其下属的所有小类."));
  const Reply second = get("/material/MaterialSecondDelete.asp", {{"SecondClassID", "0201"}});
  EXPECT_EQ(second.location,
            "MessageBox.asp?source=materialseconddeletefalse&msg=" +
                urlEncode("物资小类删除失败!请先删除其下属的所有物资."));
  EXPECT_EQ(count("CS_MaterialFirstClass"), 2);
  EXPECT_EQ(count("CS_MaterialSecondClass"), 3);
  // The line of the refused class is still there, so the check for children comes before lines are
  // deleted.
  EXPECT_EQ(count("CS_MaterialVar"), 1);
}

TEST_F(ClassPages, DeletesTakeTheClassLinesAndKeepOthers) {
  // Only the bill line exists, not the material, so 0102 counts as empty and may be deleted
  // together with this line.
  billLine("0102004");  // a deleted material of 0102
  billLine("0101001");
  billLine("0201001", "3");
  const Reply second = get("/material/MaterialSecondDelete.asp", {{"SecondClassID", "0102"}});
  EXPECT_EQ(second.location, "MaterialSecondClass.asp?titlebar=" + urlEncode("物资小类"));
  EXPECT_EQ(count("CS_MaterialSecondClass", "SecondClassID = '0102'"), 0);
  // Of three lines, the one starting with 0102 is gone.
  EXPECT_EQ(count("CS_MaterialVar"), 2);
  exec("DELETE FROM CS_MaterialSecondClass WHERE FirstClassID = '02'");
  const Reply first = get("/material/MaterialFirstDelete.asp", {{"FirstClassID", "02"}});
  EXPECT_EQ(first.location, "MaterialFirstClass.asp?titlebar=" + urlEncode("物资大类"));
  EXPECT_EQ(count("CS_MaterialFirstClass"), 1);
  EXPECT_EQ(count("CS_MaterialVar"), 1);
  EXPECT_EQ(count("CS_MaterialVar", "CS_Number = '0101001'"), 1);
}

TEST_F(ClassPages, AFailureBetweenTheStatementsDeletesNothing) {
  exec("DELETE FROM CS_MaterialSecondClass WHERE FirstClassID = '02'");
  // Without this table the delete of the bill lines must fail while the class itself could still
  // be deleted.
  exec("DROP TABLE CS_MaterialVar");
  const Reply r = get("/material/MaterialFirstDelete.asp", {{"FirstClassID", "02"}});
  EXPECT_THAT(r.body, HasSubstr("Routine : PQMatmaterialfirs4.I_init"));
  // The class is still there: the statements succeed or fail together.
  EXPECT_EQ(count("CS_MaterialFirstClass", "FirstClassID = '02'"), 1);
}

TEST_F(ClassPages, DeletesNeedAnIdThatNamesAClass) {
  // Leaves 02 without children, so a loosely matched id would really delete it and show up in the
  // counts.
  exec("DELETE FROM CS_MaterialSecondClass WHERE FirstClassID = '02'");
  billLine("0901001");
  billLine("0201001");
  for (const char* id : {"%", "_", "0", "abc", "9", "09", "2", "002", " 02"}) {
    SCOPED_TRACE(id);
    const Reply r = get("/material/MaterialFirstDelete.asp", {{"FirstClassID", id}});
    EXPECT_EQ(r.location, "MaterialFirstClass.asp?titlebar=" + urlEncode("物资大类"));
  }
  // Too short, too long, with a wildcard or naming no class; the replies are not looked at, the
  // counts at the end decide.
  for (const char* id : {"%", "01%", "0909", "01", "010"}) {
    SCOPED_TRACE(id);
    get("/material/MaterialSecondDelete.asp", {{"SecondClassID", id}});
  }
  // An empty or absent id gives an empty body, not the redirect that an unknown id gets.
  EXPECT_EQ(get("/material/MaterialFirstDelete.asp", {{"FirstClassID", ""}}).body, "");
  EXPECT_EQ(get("/material/MaterialSecondDelete.asp").body, "");
  // Both first classes, the two second classes of 01 and both bill lines have outlasted all the
  // requests.
  EXPECT_EQ(count("CS_MaterialFirstClass"), 2);
  EXPECT_EQ(count("CS_MaterialSecondClass"), 2);
  EXPECT_EQ(count("CS_MaterialVar"), 2);
}

}  // namespace
}  // namespace lumora::materials
