// The field save: the definition row and the column of each field type,
// refusals of names, lengths and list statements, and edits that rename or
// change the column while the rows stay.
#include <gmock/gmock.h>

#include "tests/usertables/support/usertables_fixture.h"
#include "testkit/cases.h"

namespace lumora::usertables {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::kSchemaRights;
using testkit::Fields;
using testkit::Reply;

// Start of the script a successful save answers with, which sends the opening window back to the
// table page. It stops before the table key so that a test can append the one it expects; refusals
// are checked for its absence.
constexpr std::string_view kClosed = "parent.creator.location.href='Usr_Table.asp?CurrentUsrID=";

// Gives every test a fresh information table. The number n_ is what the pages take as
// CurrentUsrID, and table_ is the database table built from it, so number 12 would be
// OA_Lumora_12.
class FieldSave : public testing::UserTablesTest {
 protected:
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
    n_ = makeTable("I");
    table_ = "OA_Lumora_" + std::to_string(n_);
  }
  // Looks a definition up by its column name, which includes the PQ prefix that the save puts
  // before the posted name. The table is not part of the condition, so a test should use a name in
  // one table only.
  db::Recordset definition(const std::string& zdmc) {
    return query("SELECT * FROM Usr_Fields WHERE zdmc = ?", {zdmc});
  }
  long long n_ = 0;
  std::string table_;
};

// One field type: the inputs posted over the usual form, the column expected from them, and the
// length and default text expected in the definition row.
struct TypeCase {
  std::string name, zdlx;
  Fields posted;
  int width;  // characters the column takes; 0 for long text, -1 for bytes
  std::string zdcd, zdqsz;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class FieldTypes : public FieldSave, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(FieldTypes, DefinitionAndColumnFollowTheType) {
  const TypeCase& c = GetParam();
  const Reply reply = addField("I", std::to_string(n_), "字段", c.zdlx, c.posted);
  EXPECT_THAT(reply.body, HasSubstr(std::string(kClosed) + std::to_string(n_) + "&TableType=I';"));
  const db::Recordset d = definition("PQ字段");
  ASSERT_FALSE(d.eof());
  EXPECT_EQ(d["TableName"].toText(), table_);
  EXPECT_EQ(d["zdlx"].toText(), c.zdlx);
  // The stored length is not always the column width. A text field keeps what was typed, such as
  // "6,8-10", while a list field stores a length worked out from its items.
  EXPECT_EQ(d["zdcd"].toText(), c.zdcd);
  // Each type takes its default from its own input. The number case posts both bzxqsz and zfxqsz
  // and must store the 5 from the first.
  EXPECT_EQ(d["zdqsz"].toText(), c.zdqsz);
  if (c.width > 0) {
    // Testing the width and one character more pins the column size exactly; a column that is
    // merely large enough would fail the second check.
    EXPECT_TRUE(takes(table_, "PQ字段", c.width));
    EXPECT_FALSE(takes(table_, "PQ字段", c.width + 1));
  } else if (c.width == 0) {
    EXPECT_TRUE(takes(table_, "PQ字段", 10000));
  } else {
    // The length is given explicitly because the data ends in a zero byte, which a plain C string
    // would lose. Reading 5 bytes back shows that the column keeps binary data whole.
    exec("INSERT INTO " + table_ + " (PQ字段) VALUES (?)", {Value::bytes(Bytes("\x89PNG\0", 5))});
    EXPECT_EQ(scalar("SELECT PQ字段 FROM " + table_).rawBytes().size(), 5u);
  }
}

// Text columns get twice the length: 10 gives 20, "6,8-10" uses its largest number and also gives
// 20, and 0.6 rounds to 1 and gives 2. A link gets five times, 30 giving 150. Own list items count
// double, so "a&b" gives 6, and an empty list falls back to a column of 50. The 36 characters of
// the query store 72, but its column takes 100.
INSTANTIATE_TEST_SUITE_P(UserTables, FieldTypes, ::testing::Values(
    TypeCase{"Text", "字符型", {{"zdcd", "10"}, {"zfxqsz", "北京"}}, 20, "10", "北京"},
    TypeCase{"TextLimitedToLengths", "字符型", {{"zdcd", "6,8-10"}, {"xdcd", "on"}}, 20, "6,8-10", ""},
    TypeCase{"TextRoundedLength", "字符型", {{"zdcd", "0.6"}}, 2, "0.6", ""},
    TypeCase{"Number", "数字型", {{"bzxqsz", "5"}, {"zfxqsz", "x"}}, 20, "", "5"},
    TypeCase{"TwoChoices", "逻辑型", {{"ljxone", "是"}, {"ljxtwo", "否"}}, 6, "", "是&否"},
    TypeCase{"Picture", "图片型", {{"tpxwidth", " 120 "}, {"tpxheight", "160"}}, -1, "", ""},
    TypeCase{"Memo", "备注型", {{"bzxqsz", "长文"}}, 0, "", "长文"},
    TypeCase{"DateTime", "日期时间型", {{"bhsj", "on"}}, 28, "", ""},
    TypeCase{"Email", "电子邮件型", {{"zfxqsz", "a@b.cn"}}, 100, "", "a@b.cn"},
    TypeCase{"ListOwnItems", "下拉列表型", {{"xllbz", "a&b"}}, 6, "6", "a&b"},
    TypeCase{"ListWithoutItems", "下拉列表型", {{"xllbz", ""}}, 50, "0", ""},
    TypeCase{"ListFromStatement", "下拉列表型",
             {{"cszly0", ""}, {"cszly1", "1"}, {"SQLxz", "SELECT DepartName FROM ZQ_Department"}}, 100, "72",
             "SELECT DepartName FROM ZQ_Department"},
    TypeCase{"Link", "下载导航型", {{"zdcd", "30"}, {"zfxqsz", "http://x"}}, 150, "30", "http://x"},
    TypeCase{"Region", "省市网点型", {{"xllbz", "北京&上海"}}, 10, "10", "北京&上海"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FieldSave, FlagsAreStoredAsOneAndZero) {
  // LBZSFXS is posted empty, as opposed to "on", and must be stored as 0. CXZSFXS is posted as
  // "on" and still ends as 0, because the memo type overrules it.
  addField("I", std::to_string(n_), "备注", "备注型", {{"CXZSFXS", "on"}, {"SFZH", "on"}, {"LBZSFXS", ""}});
  const db::Recordset d = definition("PQ备注");
  EXPECT_EQ(d["CXZSFXS"].toText(), "0");  // never a search condition
  EXPECT_EQ(d["SFZH"].toText(), "1");
  EXPECT_EQ(d["LBZSFXS"].toText(), "0");
  EXPECT_EQ(d["CXJGXS"].toText(), "1");
  EXPECT_EQ(d["bnwk"].toText(), "0");
  EXPECT_EQ(d["plsx"].toInt64(), 1);
  // An order that is not a number does not refuse the save; the field is stored with a NULL order.
  addField("I", std::to_string(n_), "图", "图片型", {{"plsx", "第一"}, {"XDTP", "on"}, {"tpxwidth", "120"}});
  const db::Recordset p = definition("PQ图");
  EXPECT_TRUE(p["plsx"].isNull());
  EXPECT_EQ(p["xdtp"].toText(), "1");
  EXPECT_EQ(p["photowidth"].toText(), "120");
  EXPECT_TRUE(p["xdcd"].isNull());
}

// One refused form: the inputs that spoil an otherwise valid post, and a piece of the message that
// must name the reason.
struct RefusalCase {
  std::string name;
  Fields posted;
  std::string message;
};

class FieldRefusals : public FieldSave, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal writes nothing, says why and sends the administrator back to the form.
TEST_P(FieldRefusals, NothingIsWrittenAndTheReasonIsShown) {
  // This first field gives the taken-name case something to collide with, and it is the single
  // definition counted after the refusal.
  addField("I", std::to_string(n_), "电话", "字符型");
  // The column list is taken before the post, since a refusal must leave the table itself as
  // untouched as the definitions.
  const auto before = db().columnsOf(table_);
  const RefusalCase& c = GetParam();
  // The name and type are acceptable by themselves, so the refusal can only come from the inputs
  // of the case.
  const Fields form = fieldForm("I", std::to_string(n_), "新字段", "字符型", c.posted);
  const Reply reply = post("/Usr_FieldCreateUpdate.asp", form);
  EXPECT_THAT(reply.body, HasSubstr(c.message));
  EXPECT_THAT(reply.body, HasSubstr("history.back();"));
  EXPECT_THAT(reply.body, Not(HasSubstr("parent.creator")));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Fields").toInt64(), 1);
  EXPECT_EQ(db().columnsOf(table_), before);
}

// The length 0.4 rounds to zero and is refused, while 0.6 passes in the type cases above. The two
// statement cases must clear cszly0 and set cszly1, because otherwise the list would be built from
// own items and SQLxz would not be what is tested.
INSTANTIATE_TEST_SUITE_P(UserTables, FieldRefusals, ::testing::Values(
    RefusalCase{"EmptyName", {{"zdmc", ""}}, "字段名称只能由"},
    RefusalCase{"NameWithBlank", {{"zdmc", "a b"}}, "字段名称只能由"},
    RefusalCase{"NameWithIdeographicBlank", {{"zdmc", "a\u3000b"}}, "字段名称只能由"},
    RefusalCase{"NameWithQuote", {{"zdmc", "a\"];DROP"}}, "字段名称只能由"},
    RefusalCase{"TakenName", {{"zdmc", "电话"}}, "已经存在同名的字段"},
    RefusalCase{"UnknownType", {{"zdlx", "整数型"}}, "字段类型不正确"},
    RefusalCase{"LengthOfLetters", {{"zdcd", "abc"}}, "字段长度不正确"},
    RefusalCase{"LengthZero", {{"zdcd", "0.4"}}, "字段长度不正确"},
    RefusalCase{"StatementThatWrites", {{"zdlx", "下拉列表型"}, {"cszly0", ""}, {"cszly1", "1"},
                                        {"SQLxz", "DELETE FROM ZQ_UserInfor"}}, "只能由一条查询语句"},
    RefusalCase{"TwoStatements", {{"zdlx", "下拉列表型"}, {"cszly0", ""}, {"cszly1", "1"},
                                  {"SQLxz", "SELECT 1; DROP TABLE Usr_Fields"}}, "只能由一条查询语句"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FieldSave, ATakenNameInAnotherLetterCaseIsTaken) {
  // Names are compared without regard to letter case, but only within one table, so the same name
  // can be used again for the assets.
  addField("C", "ZQ_Customer", "Phone", "字符型");
  EXPECT_THAT(addField("C", "ZQ_Customer", "PHONE", "字符型").body, HasSubstr("已经存在同名的字段"));
  // Another table may use it.
  EXPECT_THAT(addField("S", "Assets", "PHONE", "字符型").body, HasSubstr(kClosed));
}

TEST_F(FieldSave, EditRenamesAndChangesTheColumnKeepingRows) {
  addField("I", std::to_string(n_), "电话", "字符型", {{"zdcd", "5"}});
  exec("INSERT INTO " + table_ + " (PQ电话) VALUES ('12345')");
  // No condition is needed, since this test has saved one definition only.
  const std::string id = scalar("SELECT UsrID FROM Usr_Fields").toText();
  Fields edit = fieldForm("I", std::to_string(n_), "手机", "字符型",
                          {{"addoredit", "edit"}, {"UsrID", id}, {"zdcd", "20"}, {"plsx", ""}});
  EXPECT_THAT(post("/Usr_FieldCreateUpdate.asp", edit).body, HasSubstr(kClosed));
  // The value is read under the new column name, which shows that the column was renamed and not
  // dropped and created anew.
  EXPECT_EQ(scalar("SELECT PQ手机 FROM " + table_).toText(), "12345");
  // The new length of 20 allows 40 characters, up from the 10 that the length of 5 gave.
  EXPECT_TRUE(takes(table_, "PQ手机", 40));
  EXPECT_EQ(definition("PQ手机")["plsx"].toInt64(), 1);  // an empty order keeps the stored one

  // To a number: the column becomes a text of 20.
  edit = fieldForm("I", std::to_string(n_), "手机", "数字型", {{"addoredit", "edit"}, {"UsrID", id}});
  post("/Usr_FieldCreateUpdate.asp", edit);
  EXPECT_FALSE(takes(table_, "PQ手机", 21));
  EXPECT_EQ(definition("PQ手机")["zdlx"].toText(), "数字型");
}

TEST_F(FieldSave, MemoAndPictureColumnsKeepTheirType) {
  addField("I", std::to_string(n_), "说明", "备注型");
  const std::string id = scalar("SELECT UsrID FROM Usr_Fields").toText();
  // The edit asks for a text of length 2, which would be a column of 4 characters. The definition
  // follows the request, but the column stays long text, so 5000 characters still fit.
  post("/Usr_FieldCreateUpdate.asp", fieldForm("I", std::to_string(n_), "说明", "字符型",
                                               {{"addoredit", "edit"}, {"UsrID", id}, {"zdcd", "2"}}));
  EXPECT_EQ(definition("PQ说明")["zdlx"].toText(), "字符型");
  EXPECT_TRUE(takes(table_, "PQ说明", 5000));
}

TEST_F(FieldSave, EditChecksTheDefinitionBelongsToTheTable) {
  addField("C", "ZQ_Customer", "爱好", "字符型");
  const std::string id = scalar("SELECT UsrID FROM Usr_Fields").toText();
  // The id is that of a customer field, but the form names the information table. The save must
  // match both, or an edit could rename a column in a table the posted type does not cover.
  const Reply reply = post("/Usr_FieldCreateUpdate.asp",
                           fieldForm("I", std::to_string(n_), "改名", "字符型", {{"addoredit", "edit"}, {"UsrID", id}}));
  EXPECT_THAT(reply.body, HasSubstr("已经不存在"));
  EXPECT_EQ(definition("PQ爱好")["TableName"].toText(), "ZQ_Customer");
  EXPECT_TRUE(db().query("SELECT * FROM ZQ_Customer").hasField("PQ爱好"));
}

TEST_F(FieldSave, TableNumbersThatNameNoTableOfTheTypeChangeNothing) {
  const long long form = makeTable("A");
  // The first number belongs to an existing table, but one of type A, so the type must be checked
  // along with the number. The others are an unused number, a text that only begins with a number,
  // and an empty key.
  for (const std::string& table : {std::to_string(form), std::string("99"), std::string("1 OR 1=1"), std::string("")}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(addField("I", table, "字段", "字符型").body, "");
  }
  EXPECT_EQ(addField("CAR", "-1", "字段", "字符型").body, "");
  // A GET never changes the schema.
  EXPECT_EQ(get("/Usr_FieldCreateUpdate.asp", fieldForm("I", std::to_string(n_), "字段", "字符型")).body, "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Fields").toInt64(), 0);
}

TEST_F(FieldSave, ADatabaseRefusalLeavesNoDefinition) {
  addField("I", std::to_string(n_), "编号", "字符型", {{"zdcd", "5"}});
  exec("INSERT INTO " + table_ + " (PQ编号) VALUES ('1234567890')");
  const std::string id = scalar("SELECT UsrID FROM Usr_Fields").toText();
  // The length of 5 gave a column of 10, which the stored value fills exactly. Length 2 would
  // shrink it to 4, so the database refuses the change.
  const Reply reply = post("/Usr_FieldCreateUpdate.asp",
                           fieldForm("I", std::to_string(n_), "编号", "字符型",
                                     {{"addoredit", "edit"}, {"UsrID", id}, {"zdcd", "2"}, {"zfxqsz", "新"}}));
  EXPECT_THAT(reply.body, HasSubstr(" Error "));
  EXPECT_THAT(reply.body, Not(HasSubstr("parent.creator")));
  // The old length must still be there: if the definition were kept while the column change
  // failed, the form and the table would disagree.
  EXPECT_EQ(definition("PQ编号")["zdcd"].toText(), "5");
  EXPECT_EQ(scalar("SELECT PQ编号 FROM " + table_).toText(), "1234567890");
}

}  // namespace
}  // namespace lumora::usertables
