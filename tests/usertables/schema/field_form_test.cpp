// The field form: add defaults, the stored definition written back by
// type, and the pop-up frameset around it.
#include <gmock/gmock.h>

#include "tests/usertables/support/usertables_fixture.h"

namespace lumora::usertables {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::kSchemaRights;
using testkit::Fields;
using testkit::Reply;

// Each test starts signed in as an administrator holding the schema rights, so the pages answer
// with the form and not with a rights refusal.
class FieldForm : public testing::UserTablesTest {
 protected:
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
  }
  // Writes a definition straight into Usr_Fields, past the save page, and opens it in the form.
  // Both arguments are pasted into the SQL, so the text values must arrive quoted. The row opened
  // is the one with the highest UsrID, so a test can call this repeatedly and get its newest
  // definition each time.
  std::string edit(const std::string& columns, const std::string& values) {
    exec("INSERT INTO Usr_Fields (TableName, " + columns + ") VALUES ('ZQ_Customer', " + values + ")");
    return get("/Usr_FieldCreate.asp", {{"TableType", "C"}, {"addoredit", "edit"},
                                         {"id", scalar("SELECT MAX(UsrID) FROM Usr_Fields").toText()},
                                         {"CurrentUsrID", "ZQ_Customer"}}).body;
  }
};

TEST_F(FieldForm, AddModeShowsTheDefaults) {
  // The quote inside the table key is there for the escaping check further down, where it must
  // come back as &quot; inside the attribute.
  const std::string b = get("/Usr_FieldCreate.asp", {{"TableType", "C"}, {"addoredit", "add"},
                                                     {"CurrentUsrID", "ZQ_\"Customer"}}).body;
  EXPECT_THAT(b, HasSubstr("<title>添加字段</title>"));
  EXPECT_THAT(b, HasSubstr("name=\"DisSize\" maxlength=\"25\" size=\"36\" class=\"longtext\" value=\"30\""));
  EXPECT_THAT(b, HasSubstr("name=\"zdcd\" size=\"11\" class=\"shorttext\" value=\"50\""));
  EXPECT_THAT(b, HasSubstr("<option value=\"字符型\" selected>"));
  // The default type is a text type, so its length and default-value rows are visible while the
  // date and list rows are hidden.
  EXPECT_THAT(b, HasSubstr("<tr id=\"trzdcd\">"));
  EXPECT_THAT(b, HasSubstr("<tr id=\"trzfxqsz\">"));
  EXPECT_THAT(b, HasSubstr("<tr id=\"rqsj\" style=\"display:none\">"));
  EXPECT_THAT(b, HasSubstr("<tr id=\"trlbx\" style=\"display:none\">"));
  // The closing bracket is part of the expected text: "checked>" proves a ticked box, and a
  // bracket right after the name proves an unticked one.
  EXPECT_THAT(b, HasSubstr("name=\"bhrq\" checked>"));
  EXPECT_THAT(b, HasSubstr("name=\"bhsj\">"));
  EXPECT_THAT(b, HasSubstr("name=\"LBZSFXS\" checked>"));
  EXPECT_THAT(b, HasSubstr("name=\"bnwk\">"));
  EXPECT_THAT(b, HasSubstr("name=\"cszly0\" id=\"cszly0\" value=\"0\" onclick=\"cszly0_onclick()\" checked>"));
  EXPECT_THAT(b, HasSubstr("style=\"width:320px\"></select>"));
  EXPECT_THAT(b, HasSubstr("value=\"ZQ_&quot;Customer\""));
  EXPECT_THAT(b, Not(HasSubstr("name=\"zdm\"")));
  EXPECT_THAT(b, Not(HasSubstr("<option value=\"环视影像型\"")));
}

TEST_F(FieldForm, EditWritesTheStoredDefinitionBack) {
  // The stored default is split at the ampersand. Each option's value is trimmed, but its label
  // keeps the blanks: " 北京 " gives the value "北京" and the label " 北京 ".
  std::string b = edit("zdmc, XSMC, zdlx, zdqsz, cszly, yxdx, bnwk",
                       "'PQ城市', '城市', '下拉列表型', ' 北京 & 上海', '0', '1', '1'");
  EXPECT_THAT(b, HasSubstr("<option value=\"北京\"> 北京 </option><option value=\"上海\"> 上海</option>"));
  // The form shows the display name from XSMC, without the PQ that starts the column name in zdmc.
  EXPECT_THAT(b, HasSubstr("name=\"zdm\" maxlength=\"25\" size=\"36\" disabled value=\"城市\""));
  EXPECT_THAT(b, HasSubstr("value=\"城市\" readonly>"));
  EXPECT_THAT(b, HasSubstr("<tr id=\"trlbx\">"));
  EXPECT_THAT(b, HasSubstr("name=\"yxdx\" checked>"));
  EXPECT_THAT(b, HasSubstr("name=\"LBZSFXS\">"));  // stored as NULL: no

  // With cszly at 1 the default holds a query instead of items, so it goes escaped into the text
  // area and the row for own items is hidden.
  b = edit("zdmc, XSMC, zdlx, zdqsz, cszly", "'PQ部门', '部门', '下拉列表型', 'SELECT <x>', '1'");
  EXPECT_THAT(b, HasSubstr("<tr id=\"tttt\">"));
  EXPECT_THAT(b, HasSubstr("<tr id=\"trlbx\" style=\"display:none\">"));
  EXPECT_THAT(b, HasSubstr("cols=\"40\">SELECT &lt;x&gt;</textarea>"));
  EXPECT_THAT(b, HasSubstr("onclick=\"cszly1_onclick()\" checked>"));

  // Only the first two parts of the three have a box of their own to land in.
  b = edit("zdmc, XSMC, zdlx, zdqsz", "'PQ是否', '是否', '逻辑型', '是&否&也许'");
  EXPECT_THAT(b, HasSubstr("name=\"ljxone\" size=\"11\" class=\"shorttext\" value=\"是\""));
  EXPECT_THAT(b, HasSubstr("name=\"ljxtwo\" size=\"11\" class=\"shorttext\" value=\"否\""));

  b = edit("zdmc, XSMC, zdlx, zdqsz", "'PQ照片', '照片', '图片型', ''");
  // The type of a picture field cannot be chosen again. Browsers do not submit a disabled input,
  // so the hidden one beside it has to carry zdlx.
  EXPECT_THAT(b, HasSubstr("<input type=\"text\" size=\"13\" disabled value=\"图片型\"><input type=\"hidden\" "
                           "name=\"zdlx\" id=\"zdlx\" value=\"图片型\">"));
  EXPECT_THAT(b, Not(HasSubstr("<select name=\"zdlx\"")));
  EXPECT_THAT(b, HasSubstr("name=\"zdcd\" size=\"11\" class=\"shorttext\" value=\"\""));  // no length stored

  b = edit("zdmc, XSMC, zdlx, zdqsz, zdcd", "'PQ网址', '网址', '下载导航型', 'http://a', ''");
  EXPECT_THAT(b, HasSubstr("value=\"http://a\"></td></tr>"));
  // An empty string stored as the length brings back the default 50 for this type, whereas the
  // picture field above, saved without any length, shows an empty box.
  EXPECT_THAT(b, HasSubstr("class=\"shorttext\" value=\"50\""));
}

TEST_F(FieldForm, OtherModesAndTypesShowNothingOfAField) {
  EXPECT_EQ(get("/Usr_FieldCreate.asp", {{"TableType", "CAR"}, {"addoredit", "add"}}).body, "");
  // The mode is compared with its letter case: "Edit" is neither add nor edit, so the page comes
  // without a title and without the field inputs.
  const std::string b = get("/Usr_FieldCreate.asp", {{"TableType", "C"}, {"addoredit", "Edit"}, {"id", "1"}}).body;
  EXPECT_THAT(b, HasSubstr("<title></title>"));
  EXPECT_THAT(b, Not(HasSubstr("name=\"zdmc\"")));
  // No definition is inserted in this test, so id 77 finds none and the page reports an error
  // instead of showing an empty form.
  EXPECT_THAT(get("/Usr_FieldCreate.asp", {{"TableType", "C"}, {"addoredit", "edit"}, {"id", "77"}}).body,
              HasSubstr(" Error "));
}

TEST_F(FieldForm, FramesetPassesTheParametersOn) {
  newSession();  // the frameset needs no login
  const std::string b = get("/Usr_FieldCreateMain.asp", {{"addoredit", "edit"}, {"id", "3"},
                                                         {"CurrentUsrID", "a&b"}, {"TableType", "C"}}).body;
  EXPECT_THAT(b, HasSubstr("<title>修改用户表字段</title>"));
  // Two encodings are layered here. The ampersand inside the value becomes %26 so that it does not
  // split the query string, and the separators become &amp; because the address stands in an HTML
  // attribute.
  EXPECT_THAT(b, HasSubstr("src=\"Usr_FieldCreate.asp?addoredit=edit&amp;id=3&amp;CurrentUsrID=a%26b&amp;TableType=C\""));
  EXPECT_THAT(b, HasSubstr("您的浏览器不支持Frame格式，请下载新版本。"));
}

}  // namespace
}  // namespace lumora::usertables
