// The material add, edit and delete pages: the classes a save may name,
// the checks before a write, codes from the second class, what an edit
// keeps, and a material or a code that has gone.
#include "tests/materials/catalogue/catalogue_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::PrintTo;
using testkit::Reply;

// Posts forms to the add, edit and delete pages as a user holding one right, then checks both the
// reply and what is left in CS_Material. An accepted save is recognised by its success script, a
// refused one by its alert or routine text, with the table checked for an unwanted write. The
// tests build on classes the fixture supplies, such as 0101 under first class 01 and 0201 under
// 02. The add tests that loop over cases empty the table before each one, so an earlier case can't
// affect the next code or count.
constexpr std::string_view kAdded =
    "<script>window.moveTo(-8000,-100);alert(\"添加物资成功\");window.close();"
    "if (window.opener) window.opener.location.reload();</script>";

class MaterialPages : public testing::CatalogueTest {
 protected:
  // The base set-up has to come first, since the sign-in works on the fixture it prepares.
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("keeper", {"CHKFIN14"});
  }
  // The order of the fields matters: one test changes MoneyUnit by its position, index 7. Both
  // bounds default to empty text, which is stored as null.
  Fields addForm(const std::string& first, const std::string& second, const std::string& name = "复印纸",
                 const std::string& max = "", const std::string& min = "") {
    return {{"reqlevel1", first}, {"reqlevel2", second}, {"reqlevel2total", ""}, {"CSName", name},
            {"CSStandard", "A4"}, {"CSModel", "70g"}, {"Unit", "包"}, {"MoneyUnit", "元"},
            {"MaxNumber", max}, {"MiniNumber", min}, {"submit1", "提交"}};
  }
  // The action travels in the query and the fields in the body, so the same form can be posted
  // under another action.
  Reply add(const Fields& form) { return post("/material/MaterialAdd.asp", form, {{"action", "save"}}); }
};

struct ClassCase {
  std::string name, first, second;
  std::string refusal;  // "" when added
};

TEST_F(MaterialPages, AddAcceptsOnlyASecondClassOfTheFirstClass) {
  // Neither existence nor a matching prefix is enough: 0201 exists but belongs to 02, and 0199
  // starts with 01 but is no stored class.
  const ClassCase cases[] = {
      {"Matching", "01", "0101", ""},
      {"SecondOfAnotherFirst", "01", "0201", "物资小类不能为空"},
      {"NoFirstClass", "", "0101", "物资大类不能为空"},
      {"NoSuchSecondClass", "01", "0199", "物资小类不能为空"},
      {"NoSecondClass", "01", "", "物资小类不能为空"},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_Material");
    const Reply r = add(addForm(c.first, c.second));
    if (c.refusal.empty()) {
      EXPECT_THAT(r.body, HasSubstr(kAdded));
      EXPECT_THAT(r.body, Not(HasSubstr("<form")));
      // With the table emptied, the first code of class 0101 is the class followed by 001.
      EXPECT_EQ(count("CS_Material", "CS_Number = '0101001' AND FirstClassID = '01' AND SecondClassID = '0101'"), 1);
    } else {
      EXPECT_THAT(r.body, HasSubstr("<script language=javascript>alert('" + c.refusal + "');history.go(-1);</script>"));
      EXPECT_EQ(count("CS_Material"), 0);
    }
  }
}

// storedMax is read only when stored is true, so the refused cases leave it at a default Value.
struct FieldCase {
  std::string name, csName, max;
  bool stored;
  Value storedMax;
};

TEST_F(MaterialPages, FieldsAreCheckedBeforeTheWrite) {
  // Exactly 25 characters, the longest name accepted. Each takes three bytes in UTF-8, 75 in all,
  // so the limit has to count characters and not bytes.
  const std::string name25 = "一二三四五六七八九十一二三四五六七八九十一二三四五";
  const FieldCase cases[] = {
      {"EmptyBoundStaysEmpty", "纸", "", true, Value::null()},
      {"Whole", "纸", "12", true, Value(12.0)},
      {"Places", "纸", "1.5", true, Value(1.5)},
      {"Grouped", "纸", "1,000", true, Value(1000.0)},
      {"Letters", "纸", "abc", false, Value()},
      {"NameOf25", name25, "", true, Value::null()},
      {"NameOf26", name25 + "六", "", false, Value()},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_Material");
    const Reply r = add(addForm("01", "0101", c.csName, c.max));
    if (c.stored) {
      EXPECT_THAT(r.body, HasSubstr(kAdded));
      const Value max = scalar("SELECT MaxNumber FROM CS_Material");
      // Null is tested by itself, because an empty bound must stay distinct from a stored 0.
      if (c.storedMax.isNull()) {
        EXPECT_TRUE(max.isNull());
      } else {
        EXPECT_DOUBLE_EQ(max.toDouble(), c.storedMax.toDouble());
      }
    } else {
      // These refusals name the page's routine instead of showing an alert, and they must leave no
      // row behind.
      EXPECT_THAT(r.body, HasSubstr("Routine : PQMatmaterialadd.I_init"));
      EXPECT_THAT(r.body, Not(HasSubstr("添加物资成功")));
      EXPECT_EQ(count("CS_Material"), 0);
    }
  }
}

TEST_F(MaterialPages, AddStoresTheTextsAsPostedAndNumbersTheClass) {
  // With 001 and 007 taken the new code is 008: numbering goes on from the highest and leaves the
  // gap unfilled.
  material("0101001");
  material("0101007");
  Fields form = addForm("01", "0101", "<b>\"纸\"&");
  // An emptied MoneyUnit is stored empty on an add, although the form offers 元. An edit treats the
  // same empty field differently and keeps the old value.
  form[7].second = "";  // MoneyUnit emptied
  EXPECT_THAT(add(form).body, HasSubstr(kAdded));
  const db::Recordset rs = query("SELECT * FROM CS_Material WHERE CS_Number = '0101008'");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs["CSName"].toText(), "<b>\"纸\"&");
  EXPECT_EQ(rs["MoneyUnit"].toText(), "");
  EXPECT_TRUE(rs["MiniNumber"].isNull());
}

TEST_F(MaterialPages, FullClassRefusesTheAdd) {
  // 999 is the last three-digit number. The class counts as full even though 001 to 998 are
  // unused, because numbering follows the highest code.
  material("0101999");
  EXPECT_THAT(add(addForm("01", "0101")).body,
              HasSubstr("alert('对不起，编号已用完，不能再添加。');history.go(-1);"));
  EXPECT_EQ(count("CS_Material"), 1);
}

TEST_F(MaterialPages, AddFormOffersEveryClassEncoded) {
  exec("UPDATE CS_MaterialSecondClass SET CSName = '<灯&\">' WHERE SecondClassID = '0201'");
  const std::string body = get("/material/MaterialAdd.asp").body;
  EXPECT_THAT(body, HasSubstr("<title>添加物资</title>"));
  EXPECT_THAT(body, HasSubstr("<option value=\"\" selected></option><option value=\"01\">办公用品</option>"
                              "<option value=\"02\">电器</option></select>"));
  // The page is expected to carry this option twice, with the name encoded in both places.
  EXPECT_EQ(testing::occurrences(body, "<option value=\"0201\">&lt;灯&amp;&quot;&gt;</option>"), 2u);
  EXPECT_THAT(body, HasSubstr("name=\"MoneyUnit\" class=\"longtext\" maxlength=\"5\" value=\"元\""));
  EXPECT_THAT(body, HasSubstr("onsubmit=\"return IsNotOktype();\""));
  // Only the exact word "save" writes. Another case, another action or an empty one shows the form
  // again, even with complete fields posted, and the count below proves nothing was stored.
  for (const char* action : {"Save", "addclass", ""}) {
    EXPECT_THAT(post("/material/MaterialAdd.asp", addForm("01", "0101"), {{"action", action}}).body,
                HasSubstr("<form")) << action;
  }
  EXPECT_EQ(count("CS_Material"), 0);
}

TEST_F(MaterialPages, EditKeepsWhatAnEmptyFieldMustKeep) {
  // Both bounds start with a value, so the edit can show one kept and the other replaced.
  material("0101003", "旧名", Value(50.0), Value(5.0));
  const Reply r = post("/material/MaterialEdit.asp",
                       {{"CS_Number", "0101003"}, {"CSName", "新名"}, {"CSStandard", ""}, {"CSModel", ""},
                        {"Unit", ""}, {"MoneyUnit", ""}, {"MaxNumber", ""}, {"MiniNumber", "2.5"},
                        {"FirstClassID", "02"}, {"SecondClassID", "0201"}},
                       {{"action", "save"}});
  EXPECT_THAT(r.body, HasSubstr("alert(\"修改物资成功\")"));
  const db::Recordset rs = query("SELECT * FROM CS_Material WHERE CS_Number = '0101003'");
  EXPECT_EQ(rs["CSName"].toText(), "新名");
  // Empty text clears CSStandard and Unit, but leaves MoneyUnit and MaxNumber as they were: 元 and
  // 50 survive, while MiniNumber moves from 5 to 2.5.
  EXPECT_EQ(rs["CSStandard"].toText(), "");
  EXPECT_EQ(rs["Unit"].toText(), "");
  EXPECT_EQ(rs["MoneyUnit"].toText(), "元");
  EXPECT_DOUBLE_EQ(rs["MaxNumber"].toDouble(), 50.0);
  EXPECT_DOUBLE_EQ(rs["MiniNumber"].toDouble(), 2.5);
  // The posted classes 02 and 0201 are ignored. The code 0101003 begins with its class, so a
  // changed class would no longer agree with it.
  EXPECT_EQ(rs["FirstClassID"].toText(), "01");
  EXPECT_EQ(rs["SecondClassID"].toText(), "0101");
}

TEST_F(MaterialPages, EditRefusesWhatTheAddRefuses) {
  material("0101003", "旧名");
  // A comma after the decimal point is refused, unlike the grouped "1,000" the add accepts. The
  // old name must survive, so one bad field stops the whole write.
  const Reply r = post("/material/MaterialEdit.asp",
                       {{"CS_Number", "0101003"}, {"CSName", "新名"}, {"MaxNumber", "1.250,00"}},
                       {{"action", "save"}});
  EXPECT_THAT(r.body, HasSubstr("Routine : PQMatmaterialedit.I_init"));
  EXPECT_EQ(scalar("SELECT CSName FROM CS_Material").toText(), "旧名");
}

TEST_F(MaterialPages, EditFormShowsTheStoredValuesEncoded) {
  // The name puts a quote, a tag and an ampersand inside an attribute value; the class name below
  // does the same for the text of a cell.
  material("0101003", "a\"<b>&", Value(12.5));
  exec("UPDATE CS_MaterialSecondClass SET CSName = '<纸>' WHERE SecondClassID = '0101'");
  const std::string body = get("/material/MaterialEdit.asp", {{"CS_Number", "0101003"}}).body;
  EXPECT_THAT(body, HasSubstr("<title>物资修改</title>"));
  EXPECT_THAT(body, HasSubstr("name=\"CS_Number\" value=\"0101003\">办公用品</td>"));
  EXPECT_THAT(body, HasSubstr("物资小类：</td><td>&lt;纸&gt;</td>"));
  EXPECT_THAT(body, HasSubstr("name=\"CSName\" class=\"longtext\" maxlength=\"25\" value=\"a&quot;&lt;b&gt;&amp;\""));
  EXPECT_THAT(body, HasSubstr("name=\"MaxNumber\" class=\"longtext\" value=\"12.5\""));
}

TEST_F(MaterialPages, AGoneMaterialIsReportedNeverAddedAgain) {
  const std::string gone = "alert(\"对不起，您要修改的物资已经不存在。\")";
  EXPECT_THAT(get("/material/MaterialEdit.asp", {{"CS_Number", "0101009"}}).body, HasSubstr(gone));
  // The save must not turn into an insert when its row is missing, hence the empty table expected
  // at the end.
  const Reply r = post("/material/MaterialEdit.asp", {{"CS_Number", "0101009"}, {"CSName", "新"}},
                       {{"action", "save"}});
  EXPECT_THAT(r.body, HasSubstr(gone));
  EXPECT_THAT(r.body, Not(HasSubstr("修改物资成功")));
  EXPECT_EQ(count("CS_Material"), 0);
}

TEST_F(MaterialPages, DeleteRemovesOneMaterialAndKeepsItsLines) {
  material("0101001");
  material("0101002");
  // The bill line refers to the material about to be deleted and must outlive it.
  billLine("0101001");
  const Reply r = get("/material/MaterialDelete.asp", {{"CS_Number", "0101001"}});
  EXPECT_EQ(r.location, "Material.asp?titlebar=%E7%89%A9%E8%B5%84%E6%B5%8F%E8%A7%88");
  EXPECT_EQ(count("CS_Material"), 1);
  EXPECT_EQ(count("CS_MaterialVar", "CS_Number = '0101001'"), 1);
  // An empty code, one already deleted and one holding SQL all get the usual redirect and remove
  // nothing. The last would match every row if it were joined into the statement's text.
  for (const char* code : {"", "0101001", "' OR 1=1 --"})
    EXPECT_EQ(get("/material/MaterialDelete.asp", {{"CS_Number", code}}).location,
              "Material.asp?titlebar=%E7%89%A9%E8%B5%84%E6%B5%8F%E8%A7%88") << code;
  EXPECT_EQ(count("CS_Material"), 1);
}

}  // namespace
}  // namespace lumora::materials
