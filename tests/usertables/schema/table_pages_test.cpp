// The table maintenance page and the table and field delete: rights by
// table type, creation on a POST only and once per process set, the field
// list, and deletes that keep definitions and columns together.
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

// Shared base of the page tests, signed in with the schema rights so that a refusal points to the
// request and not to the user.
class TablePage : public testing::UserTablesTest {
 protected:
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
  }
  // Runs a query that yields one number, which serves for counts as well as for ids and table
  // numbers.
  long long count(const std::string& sql) { return scalar(sql).toInt64(); }
};

// Pairs a table type with the one right that opens its maintenance pages.
struct RightCase {
  std::string name, type, right;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class TablePageRights : public TablePage, public ::testing::WithParamInterface<RightCase> {};

TEST_P(TablePageRights, EachTypeNeedsItsOwnRight) {
  const RightCase& c = GetParam();
  // The clerk holds a right that is valid for a different type. This proves that the pages ask for
  // the right of the posted type, not just for any schema right.
  signIn("clerk", {c.right == "CHKAPP03" ? "CHKINF00" : "CHKAPP03"});
  EXPECT_EQ(get("/Usr_Table.asp", {{"TableType", c.type}}).body, "");
  EXPECT_EQ(post("/Usr_TableDelete.asp", {{"TableType", c.type}, {"source", "custtable"}}).body, "");
  // The maintenance, delete, save and form pages each have to refuse by themselves, since any of
  // them can be requested directly.
  EXPECT_EQ(post("/Usr_FieldCreateUpdate.asp", fieldForm(c.type, "ZQ_Customer", "a", "字符型")).body, "");
  EXPECT_EQ(get("/Usr_FieldCreate.asp", {{"TableType", c.type}, {"addoredit", "add"}}).body, "");
  signIn("holder", {c.right});
  EXPECT_THAT(get("/Usr_Table.asp", {{"TableType", c.type}}).body, HasSubstr("name=\"TableType\""));
}

INSTANTIATE_TEST_SUITE_P(UserTables, TablePageRights, ::testing::Values(
    RightCase{"Form", "A", "CHKAPP03"}, RightCase{"Info", "I", "CHKINF00"},
    RightCase{"Customer", "C", "CHKQAA09"}, RightCase{"Asset", "S", "CHKASS05"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TablePage, OtherTypesShowOnlyTheEmptyBoxAndCreateNothing) {
  // The lower-case letters show that types are compared with their case: "a" and "i" do not stand
  // for A and I, even for an administrator who holds those rights.
  for (const char* type : {"CAR", "MeetingRoom", "a", "i"}) {
    SCOPED_TRACE(type);
    const Reply reply = post("/Usr_Table.asp", {{"TableType", type}, {"action", "add"}, {"OAID", "1"}});
    EXPECT_THAT(reply.body, HasSubstr("没有自定义信息！"));
    EXPECT_THAT(reply.body, Not(HasSubstr("display='none'")));
  }
  // A request without any type gets an empty body, not the box that an unknown type gets.
  EXPECT_EQ(get("/Usr_Table.asp").body, "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Table"), 0);
}

TEST_F(TablePage, FormIsCreatedOncePerProcessSetAndOnlyByAPost) {
  // The name carries angle brackets for the escaping check on the page below. A CurrentUsrID of 0
  // marks a process set that has no form table yet.
  exec("INSERT INTO OA_CheckProSet (ProcessName, CurrentUsrID) VALUES ('请假<审批>', 0)");
  const Fields create{{"TableType", "A"}, {"action", "add"}, {"CurrentUsrID", "0"}, {"OAID", "1"}};
  // The process-set list's link posts itself; the GET creates nothing.
  const Reply link = get("/Usr_Table.asp", create);
  // The GET answers with a form that holds the same parameters and submits itself, so following
  // the link still ends in creation, but through a POST.
  EXPECT_THAT(link.body, HasSubstr("document.create.submit()"));
  EXPECT_THAT(link.body, HasSubstr("name=\"OAID\" value=\"1\""));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Table"), 0);

  Reply made = post("/Usr_Table.asp", create);
  // Creation writes the new table's number into the process set. That binding is what later
  // prevents a second table for the same set.
  const long long n = count("SELECT CurrentUsrID FROM OA_CheckProSet WHERE OAID = 1");
  // Stops here on failure, because the table name and the addresses below are built from this
  // number.
  ASSERT_GT(n, 0);
  EXPECT_EQ(made.location, "Usr_Table.asp?CurrentUsrID=" + std::to_string(n) + "&TableType=A");
  const std::string table = "OA_Lumora_" + std::to_string(n);
  // A form table starts with the columns an application needs, whereas an information table starts
  // with its key alone.
  EXPECT_EQ(db().columnsOf(table),
            (std::vector<std::string>{"UsrID", "UserName", "WorkStag", "ApplyDate"}));
  // Only the applicant is given, so the stage of 0 and the apply date read below have to be filled
  // in without the insert naming them.
  exec("INSERT INTO " + table + " (UserName) VALUES ('li')");
  runtime::waiting::rebuild(db());
  EXPECT_EQ(scalar("SELECT WorkStag FROM " + table).toInt64(), 0);
  EXPECT_FALSE(scalar("SELECT ApplyDate FROM " + table).isNull());
  EXPECT_EQ(query("SELECT TableType, Name FROM Usr_Table")["TableType"].toText(), "A");

  // The same request again: the set is bound, nothing more is made.
  made = post("/Usr_Table.asp", create);
  EXPECT_EQ(made.location, "Usr_Table.asp?CurrentUsrID=" + std::to_string(n) + "&TableType=A");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Table"), 1);

  const Reply page = get("/Usr_Table.asp", {{"TableType", "A"}, {"CurrentUsrID", std::to_string(n)}});
  EXPECT_THAT(page.body, HasSubstr("申请单名称：【请假&lt;审批&gt;】"));
  EXPECT_THAT(page.body, HasSubstr("返回"));
}

TEST_F(TablePage, FormIsNotCreatedForASetThatDoesNotExist) {
  // Set 9 does not exist and "x" is no number. Neither may leave a table behind that no process
  // set points to.
  post("/Usr_Table.asp", {{"TableType", "A"}, {"action", "add"}, {"CurrentUsrID", "0"}, {"OAID", "9"}});
  post("/Usr_Table.asp", {{"TableType", "A"}, {"action", "add"}, {"CurrentUsrID", "0"}, {"OAID", "x"}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Table"), 0);
  const Reply page = get("/Usr_Table.asp", {{"TableType", "A"}, {"CurrentUsrID", "0"}});
  EXPECT_THAT(page.body, HasSubstr("申请单名称：【】"));
  // With no table chosen there is nothing a field could be added to, so the page hides the button.
  EXPECT_THAT(page.body, HasSubstr("document.getElementById('BtnAddField').style.display='none';"));
}

TEST_F(TablePage, InformationTablesAreChosenCreatedAndDeleted) {
  Reply page = get("/Usr_Table.asp", {{"TableType", "I"}});
  EXPECT_THAT(page.body, HasSubstr("没有自定义信息！"));
  EXPECT_THAT(page.body, HasSubstr("getElementById('BtnDel').style.display='none'"));
  EXPECT_EQ(post("/Usr_Table.asp", {{"TableType", "I"}, {"action", "add"}, {"tablenameDis", "通讯录"}}).location,
            "Usr_Table.asp?TableType=I");
  // The same name is posted a second time and makes a second table. Information tables are told
  // apart by number, not by name, unlike forms, which are limited to one per process set.
  post("/Usr_Table.asp", {{"TableType", "I"}, {"action", "add"}, {"tablenameDis", "通讯录"}});
  ASSERT_EQ(count("SELECT COUNT(*) FROM Usr_Table WHERE TableType = 'I' AND Name = '通讯录'"), 2);
  // UsrID in Usr_Table is the table's number, so the lowest belongs to the table made first and
  // the highest to the second.
  const long long first = count("SELECT MIN(UsrID) FROM Usr_Table");
  const long long second = count("SELECT MAX(UsrID) FROM Usr_Table");
  EXPECT_EQ(db().columnsOf("OA_Lumora_" + std::to_string(second)), std::vector<std::string>{"UsrID"});

  page = get("/Usr_Table.asp", {{"TableType", "I"}});
  // Without a table key the page selects the first table. The option value joins number and name
  // with "#$@", so both tables can be listed although their names are equal.
  EXPECT_THAT(page.body, HasSubstr("<option value=\"" + std::to_string(first) + "#$@通讯录\" selected>"));
  page = get("/Usr_Table.asp", {{"TableType", "I"}, {"CurrentUsrID", std::to_string(second)}});
  EXPECT_THAT(page.body, HasSubstr("<option value=\"" + std::to_string(second) + "#$@通讯录\" selected>"));

  // The table gets a field and a row first, so the delete has to remove definitions and data, not
  // just an empty table.
  addField("I", std::to_string(second), "电话", "字符型");
  exec("INSERT INTO OA_Lumora_" + std::to_string(second) + " (PQ电话) VALUES ('1')");
  // A link followed without the page's post changes nothing.
  const Fields del{{"TableType", "I"}, {"source", "custtabledelete"}, {"deletetable", std::to_string(second)}};
  EXPECT_EQ(get("/Usr_TableDelete.asp", del).body, "");
  EXPECT_TRUE(db().tableExists("OA_Lumora_" + std::to_string(second)));
  // A form table is not an information table.
  const long long form = makeTable("A");
  // The number exists but belongs to a form. Neither the wrong type here nor the form's own type
  // in the next request may delete it through this source.
  EXPECT_EQ(post("/Usr_TableDelete.asp", {{"TableType", "I"}, {"source", "custtabledelete"},
                                           {"deletetable", std::to_string(form)}}).body, "");
  EXPECT_EQ(post("/Usr_TableDelete.asp", {{"TableType", "A"}, {"source", "custtabledelete"},
                                           {"deletetable", std::to_string(form)}}).body, "");
  EXPECT_TRUE(db().tableExists("OA_Lumora_" + std::to_string(form)));

  EXPECT_EQ(post("/Usr_TableDelete.asp", del).location, "Usr_Table.asp?TableType=I");
  EXPECT_FALSE(db().tableExists("OA_Lumora_" + std::to_string(second)));
  // The field definitions go with the table; left behind, they would describe columns that no
  // longer exist.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Fields"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Table WHERE TableType = 'I'"), 1);
}

TEST_F(TablePage, FieldListShowsDefinitionsInOrderWithFillerRows) {
  // The definition with order 2 is inserted before the one with order 1, so the list can only come
  // out right if it is sorted by plsx.
  exec("INSERT INTO Usr_Fields (TableName, zdmc, XSMC, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH)"
       " VALUES ('ZQ_Customer', 'PQ<b>', '<b>', '字符型', 2, '1', '0', NULL, 'y')");
  exec("INSERT INTO Usr_Fields (TableName, zdmc, XSMC, zdlx, plsx) VALUES ('ZQ_Customer', 'PQ地址', '地址', '备注型', 1)");
  exec("INSERT INTO Usr_Fields (TableName, zdmc, XSMC, zdlx, plsx) VALUES ('Assets', 'PQ型号', '型号', '字符型', 1)");
  // The posted key 7 is ignored: customers have one fixed table, and the links on the page name
  // ZQ_Customer.
  const Reply page = get("/Usr_Table.asp", {{"TableType", "C"}, {"CurrentUsrID", "7"}});
  const std::string& b = page.body;
  EXPECT_LT(b.find(">地址<"), b.find(">&lt;b&gt;<"));
  EXPECT_THAT(b, Not(HasSubstr("型号")));
  // Only a stored 1 shows as a tick. The 0, the NULL and the "y" of this row all show as crosses.
  EXPECT_THAT(b, HasSubstr("<b>√</b></font></td><td align=\"center\"><font size=\"3\"><b>×</b></font></td>"
                           "<td align=\"center\"><font size=\"3\"><b>×</b></font></td><td align=\"center\">"
                           "<font size=\"3\"><b>×</b>"));
  EXPECT_THAT(b, HasSubstr("CurrentUsrID=ZQ_Customer&amp;TableType=C"));
  // The delete address stands inside a script string, so its ampersands are written as \x26, and
  // the field name is percent-encoded to keep its brackets out of the markup.
  EXPECT_THAT(b, HasSubstr("source=custtable\\x26id=1\\x26scl=%3Cb%3E"));
  // 2 rows and 7 fillers below the header.
  std::size_t rows = 0;
  for (std::size_t at = b.find("<tr height=\"23\""); at != std::string::npos; at = b.find("<tr height=\"23\"", at + 1))
    ++rows;
  EXPECT_EQ(rows, 9u);
  EXPECT_THAT(b, HasSubstr("客户资料表维护"));
}

TEST_F(TablePage, FieldDeleteDropsTheColumnOfItsOwnTableOnly) {
  addField("C", "ZQ_Customer", "爱好", "字符型");
  addField("S", "Assets", "型号", "字符型");
  const std::string customerField = scalar("SELECT UsrID FROM Usr_Fields WHERE TableName = 'ZQ_Customer'").toText();
  const std::string assetField = scalar("SELECT UsrID FROM Usr_Fields WHERE TableName = 'Assets'").toText();
  // The id is real but belongs to an asset field, while the type says customers. The page goes
  // back to the list as usual, and the count below shows that nothing was deleted.
  const Fields wrongTable{{"TableType", "C"}, {"source", "custtable"}, {"id", assetField},
                          {"CurrentUsrID", "ZQ_Customer"}};
  EXPECT_EQ(post("/Usr_TableDelete.asp", wrongTable).location, "Usr_Table.asp?CurrentUsrID=ZQ_Customer&TableType=C");
  // An empty id also just returns to the list. The address names ZQ_Customer although no key was
  // posted, since the type determines the table.
  EXPECT_EQ(post("/Usr_TableDelete.asp", {{"TableType", "C"}, {"source", "custtable"}, {"id", ""}}).location,
            "Usr_Table.asp?CurrentUsrID=ZQ_Customer&TableType=C");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Fields"), 2);
  // An unknown source gets an empty body instead of a redirect.
  EXPECT_EQ(post("/Usr_TableDelete.asp", {{"TableType", "C"}, {"source", "other"}}).body, "");

  const Fields del{{"TableType", "C"}, {"source", "custtable"}, {"id", customerField}, {"scl", "爱好"}};
  EXPECT_EQ(get("/Usr_TableDelete.asp", del).body, "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Fields"), 2);
  EXPECT_EQ(post("/Usr_TableDelete.asp", del).location, "Usr_Table.asp?CurrentUsrID=ZQ_Customer&TableType=C");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Fields"), 1);
  // Both tables are checked: the customer column has to be gone, and the asset column has to
  // remain.
  for (const auto& c : db().columnsOf("ZQ_Customer")) EXPECT_NE(c, "PQ爱好");
  EXPECT_TRUE(db().query("SELECT * FROM Assets").hasField("PQ型号"));
}

}  // namespace
}  // namespace lumora::usertables
