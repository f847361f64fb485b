// The search page: rights, roles and session keys by kind, the wizard's
// inputs, the statement built from each kind of criterion (hostile
// keywords included), paging, the result cells and the bar's buttons.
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

class SearchPage : public testing::UserTablesTest {
 protected:
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
    info_ = makeTable("I", "通讯录");
    addField("I", key(), "姓名", "字符型", {{"zdcd", "20"}});
    addField("I", key(), "照片", "图片型");
    // The choices are one text split at &, and a record with several choices stores them the same
    // way, as in 北京&天津.
    addField("I", key(), "城市", "下拉列表型", {{"xllbz", "北京&上海&天津"}, {"yxdx", "on"}});
    addField("I", key(), "省份", "省市网点型", {{"xllbz", "北京&浙江"}});
    addField("I", key(), "生日", "日期时间型");
    addField("I", key(), "网址", "下载导航型", {{"zdcd", "100"}});
    // The right carries the table's number, so this sign-in has to follow makeTable. The tests
    // then run as li, without the schema rights.
    signIn("li", {"CHKINF" + key()});
  }
  std::string key() const { return std::to_string(info_); }
  std::string table() const { return "OA_Lumora_" + key(); }
  // Writes a record straight into the table, without the entry page, so a test can store text such
  // as a date with a trailing blank. Arguments left out are stored as empty text.
  void row(const std::string& name, const std::string& city = "", const std::string& province = "",
           const std::string& birthday = "", const std::string& link = "") {
    exec("INSERT INTO " + table() + " (PQ姓名, PQ城市, PQ省份, PQ生日, PQ网址) VALUES (?, ?, ?, ?, ?)",
         {name, city, province, birthday, link});
  }
  Reply search(Fields fields) {
    fields.emplace_back("TableType", "I");
    fields.emplace_back("CurrentUsrID", key());
    return post("/Usr_searchcust.asp", fields, {{"action", "dosearch"}});
  }
  // The names in the result rows, in the order shown.
  std::vector<std::string> names(const Reply& r) {
    // Each name is paired with the offset of its cell, and sorting the pairs by offset gives the
    // order on the page. The pattern reaches both ends of the cell, so part of a cell does not
    // count.
    std::vector<std::pair<std::size_t, std::string>> at;
    // Only these names are looked for, so a row under another name goes unnoticed until it is
    // added here. A name shown twice is reported once.
    for (const auto& n : {"张三", "李四", "王五", "50%", "a_b", "O'Brien"})
      if (const std::size_t p = r.body.find(std::string("&nbsp;") + n + "</td>"); p != std::string::npos)
        at.emplace_back(p, n);
    std::sort(at.begin(), at.end());
    std::vector<std::string> out;
    for (const auto& [p, n] : at) out.push_back(n);
    return out;
  }
  long long info_ = 0;
};

// Kinds C and S answer with an empty body when the right is lacking, while CAR opens for a user
// who has no rights at all.
TEST_F(SearchPage, RightsRolesAndReturnAddressesByKind) {
  signIn("nobody");
  EXPECT_EQ(get("/Usr_searchcust.asp", {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}}).body, "");
  EXPECT_EQ(get("/Usr_searchcust.asp", {{"TableType", "S"}, {"CurrentUsrID", "Assets"}}).body, "");
  EXPECT_EQ(get("/Usr_searchcust.asp", {{"TableType", "A"}}).body, "");
  EXPECT_EQ(get("/Usr_searchcust.asp").body, "");
  // This has to stand before the car request, which is the first one let in and so the first to
  // set CurrentURL.
  EXPECT_TRUE(session().get("CurrentURL").toText().empty());
  const Reply car = get("/Usr_searchcust.asp", {{"TableType", "CAR"}, {"CurrentUsrID", "-1"}});
  EXPECT_THAT(car.body, HasSubstr("<title>用车申请信息查询</title>"));
  EXPECT_EQ(session().get("CurrentURL").toText(), "Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR");
  EXPECT_EQ(session().get("CurrentSearchCust").toText(), "-1");
  signIn("desk", {"CHKQAA02"});
  const Reply picker = get("/Usr_searchcust.asp", {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"},
                                                   {"Source", "searchCustomerFrm"}});
  EXPECT_THAT(picker.body, HasSubstr("<title>客户资料信息查询</title>"));
  EXPECT_THAT(picker.body, HasSubstr("function SelectUser()"));
  EXPECT_THAT(picker.body, HasSubstr("name=\"Source\" id=\"Source\" value=\"searchCustomerFrm\""));
  EXPECT_THAT(picker.body, HasSubstr("客户账号"));
  const Reply mail = get("/Usr_searchcust.asp", {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}, {"multi", "true"}});
  EXPECT_THAT(mail.body, HasSubstr("top.creator.document.form1.EmailTo"));
  EXPECT_THAT(mail.body, Not(HasSubstr("function SelectUser()")));
  signIn("keeper", {"CHKASS02"});
  EXPECT_THAT(get("/Usr_searchcust.asp", {{"TableType", "S"}, {"CurrentUsrID", "Assets"}}).body,
              HasSubstr("Assets/DelMulAssets.asp?dellist="));
}

TEST_F(SearchPage, WizardNumbersTheSearchFieldsAndOffersTheMap) {
  const Reply w = get("/Usr_searchcust.asp", {{"TableType", "I"}, {"CurrentUsrID", key()}, {"Source", "<x>"}});
  const std::string& b = w.body;
  EXPECT_THAT(b, HasSubstr("<b>通讯录信息查询</b>"));
  EXPECT_THAT(b, HasSubstr("name=\"zd1\" id=\"zd1\" class=\"longtext\" size=\"34\""));
  // The photo has no input but still takes number 2, which is why the city below is 3.
  EXPECT_THAT(b, HasSubstr("图片不能作为查询条件!!"));
  EXPECT_THAT(b, HasSubstr("<select name=\"zdxlMX3\" multiple style=\"width:260\"><option value=\"\"></option>"
                           "<option value=\"北京\">北京</option>"));
  EXPECT_THAT(b, HasSubstr("<select name=\"zdxlSx4\""));
  EXPECT_THAT(b, HasSubstr("id=\"zdyear5\""));
  EXPECT_THAT(b, HasSubstr("value=\"地图查询“通讯录”\""));
  // The address stands inside a script text, where & is written as \x26. The field's name is
  // percent-encoded as UTF-8, so 省 becomes %E7%9C%81.
  EXPECT_THAT(b, HasSubstr("mapsearch=mapsearch\\x26CurrentUsrID=" + key() + "\\x26pzdmc=PQ%E7%9C%81%E4%BB%BD"));
  EXPECT_THAT(b, HasSubstr("name=\"Source\" id=\"Source\" value=\"&lt;x&gt;\""));
  EXPECT_THAT(b, HasSubstr("value=\"模糊查询\" checked>"));
  const Reply map = get("/Usr_searchcust.asp", {{"TableType", "I"}, {"CurrentUsrID", key()},
                                                {"mapsearch", "mapsearch"}, {"pzdmc", "PQ省份"}});
  EXPECT_THAT(map.body, HasSubstr("<area href=\"Usr_searchcust.asp?Source=&amp;multi=&amp;action=dosearch&amp;"
                                  "mapsearch=result&amp;CurrentUsrID=" + key() + "&amp;TableType=I&amp;pzdmc=PQ%E7%9C%81%E4%BB%BD"
                                  "&amp;pvalue=%E6%B5%99%E6%B1%9F\" shape=\"RECT\" coords=\"410,275,441,293\" title=\"浙江\">"));
  EXPECT_THAT(map.body, HasSubstr("title=\"返回主查询页面\""));
}

// One search and the names it should find, newest row first. The case's name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct CriterionCase {
  std::string name;
  Fields posted;
  std::vector<std::string> found;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class Criteria : public SearchPage, public ::testing::WithParamInterface<CriterionCase> {};

TEST_P(Criteria, EachCriterionFindsItsRowsAndKeywordsMatchThemselves) {
  row("张三", "北京&天津", "浙江", "2005-03-07 ", "http://a.cn+++主页");
  row("李四", "上海", "北京", "2006-01-02 ");
  row("王五", "", "", "");
  row("50%");
  row("a_b");
  row("O'Brien");
  const CriterionCase& c = GetParam();
  const Reply r = search(c.posted);
  // An error page lists no names and would satisfy the cases that expect none, so it is ruled out
  // first.
  EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
  EXPECT_EQ(names(r), c.found);
}

// The keyword is trimmed, so 三 between blanks finds 张三, while the exact mode wants the whole
// value. A % or _ taken as a wildcard would find all six rows. OneChoice looks at the province
// alone: 张三 has 北京 as a city and stays out. The date 2005, 3, 7 finds the padded 2005-03-07, but a
// year alone adds no condition. The refine cases start from 四, which finds 李四; excluding 李 leaves
// nothing and requiring it keeps the row. The map search ignores zd1, or 李 would rule out 张三.
INSTANTIATE_TEST_SUITE_P(UserTables, Criteria, ::testing::Values(
    CriterionCase{"Nothing", {}, {"O'Brien", "a_b", "50%", "王五", "李四", "张三"}},
    CriterionCase{"Contains", {{"cxfs", "模糊查询"}, {"zd1", " 三 "}}, {"张三"}},
    CriterionCase{"EqualsNeedsTheWholeValue", {{"cxfs", "准确查询"}, {"zd1", "三"}}, {}},
    CriterionCase{"EqualsWhole", {{"cxfs", "准确查询"}, {"zd1", "李四"}}, {"李四"}},
    CriterionCase{"PercentMatchesItself", {{"cxfs", "模糊查询"}, {"zd1", "%"}}, {"50%"}},
    CriterionCase{"UnderscoreMatchesItself", {{"cxfs", "模糊查询"}, {"zd1", "_"}}, {"a_b"}},
    CriterionCase{"QuoteIsText", {{"cxfs", "模糊查询"}, {"zd1", "' OR 1=1 --"}}, {}},
    CriterionCase{"QuoteMatchesItself", {{"cxfs", "模糊查询"}, {"zd1", "O'B"}}, {"O'Brien"}},
    CriterionCase{"AnyOfSeveralChoices", {{"zdxlMX3", "天津"}, {"zdxlMX3", "上海"}}, {"张三"}},
    CriterionCase{"OneChoice", {{"zdxlSx4", "北京"}}, {"李四"}},
    CriterionCase{"Date", {{"cxfs", "模糊查询"}, {"zdyear5", "2005"}, {"zdmonth5", "3"}, {"zdday5", "7"}}, {"张三"}},
    CriterionCase{"IncompleteDateAddsNothing", {{"zdyear5", "2005"}}, {"O'Brien", "a_b", "50%", "王五", "李四", "张三"}},
    CriterionCase{"RefineExcludes", {{"cxfs", "模糊查询"}, {"zd1", "四"}, {"pcORcz", "李"}, {"ReSearch", "del"}}, {}},
    CriterionCase{"RefineWithin", {{"cxfs", "模糊查询"}, {"zd1", "四"}, {"pcORcz", "李"}, {"ReSearch", "result"}}, {"李四"}},
    CriterionCase{"Map", {{"mapsearch", "result"}, {"pzdmc", "PQ省份"}, {"pvalue", "浙江"}, {"zd1", "李"}}, {"张三"}}),
    [](const auto& info) { return info.param.name; });

// A column name cannot be bound like a value, so the field of a map search has to match one of the
// table's definitions. Put into the statement as it stands, this text would make a condition that
// is true for the stored row.
TEST_F(SearchPage, AMapFieldThatIsNoDefinitionIsRefused) {
  row("张三");
  const Reply r = search({{"mapsearch", "result"}, {"pzdmc", "PQ姓名 = PQ姓名 OR 1"}, {"pvalue", "x"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_THAT(r.body, Not(HasSubstr("张三")));
  EXPECT_THAT(search({{"zd1", "x"}}).body, Not(HasSubstr(" Error ")));
}

TEST_F(SearchPage, CellsByTypeAndPagingInTheDatabase) {
  // The update serves a user who already has a settings row and the insert one who has none, so
  // the page size is two either way.
  exec("UPDATE SA_SysPersonal SET MaxRowPerPage = 2 WHERE UserName = 'li'");
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) SELECT 'li', 2 WHERE NOT EXISTS"
       " (SELECT 1 FROM SA_SysPersonal WHERE UserName = 'li')");
  row("张三", "北京&天津", "浙江", "", "http://a.cn+++主<页>");
  row("李四", "", "", "", "javascript:alert(1)");
  row("王五");
  Reply r = search({});
  EXPECT_EQ(names(r), (std::vector<std::string>{"王五", "李四"}));  // newest first
  EXPECT_THAT(r.body, HasSubstr("第 1 / 2 页"));
  EXPECT_THAT(r.body, HasSubstr("name=\"nextPg\" value=\"2\""));
  r = search({{"start", "2"}});
  EXPECT_EQ(names(r), std::vector<std::string>{"张三"});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;北京，天津</td>"));
  // The part before +++ becomes the address and the part after it the label, which is encoded.
  EXPECT_THAT(r.body, HasSubstr("<a href=\"http://a.cn\" target=\"_blank\">主&lt;页&gt;</a>"));
  EXPECT_THAT(r.body, HasSubstr(">&nbsp;1&nbsp;</a>"));  // rows are numbered from 1 on every page
  // One record row and one filler row on the second page.
  r = search({{"start", "9"}});  // beyond the end: the last page
  EXPECT_THAT(r.body, HasSubstr("第 2 / 2 页"));
  r = search({{"start", "1"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;javascript:alert(1)</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("href=\"javascript:")));
  EXPECT_THAT(search({{"cxfs", "模糊查询"}, {"zd1", "无此人"}}).body, HasSubstr("没有记录"));
}

// Stage 0 shows 写申请, the number of a node shows that node's name, 9998 shows 同意, and 7, for which
// there is no node, shows 不同意. The row of wang is there to be left out, since li sees only his own
// applications.
TEST_F(SearchPage, ApplicationsShowTheirOwnRowsWithStatesAndActions) {
  exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName) VALUES (-1, 3, '部门<审批>')");
  exec("INSERT INTO OA_Car (CodeNumber) VALUES ('京A1')");
  const long long car = scalar("SELECT MAX(OAID) FROM OA_Car").toInt64();
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason, CarID) VALUES ('li', 0, '甲', NULL)");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason, CarID) VALUES ('li', 3, '乙', ?)", {car});
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason) VALUES ('li', 9998, '丙')");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason) VALUES ('li', 7, '丁')");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason) VALUES ('wang', 0, '别人')");
  // The helper search() names the table of type I, so the other kinds have to post their own type
  // and key.
  const Reply r = post("/Usr_searchcust.asp", {{"TableType", "CAR"}, {"CurrentUsrID", "-1"}}, {{"action", "dosearch"}});
  const std::string& b = r.body;
  EXPECT_THAT(b, Not(HasSubstr("别人")));
  EXPECT_THAT(b, HasSubstr(">写申请</a>"));
  EXPECT_THAT(b, HasSubstr(">部门&lt;审批&gt;</a>"));
  EXPECT_THAT(b, HasSubstr(">同意</a>"));
  EXPECT_THAT(b, HasSubstr(">不同意</a>"));  // a node that no longer exists
  EXPECT_THAT(b, HasSubstr("<font color=\"red\">待调度</font>"));
  EXPECT_THAT(b, HasSubstr(">京A1</a>"));
  EXPECT_THAT(b, HasSubstr("value=\"申请\""));
  EXPECT_THAT(b, Not(HasSubstr("删除选中项")));
  // Only the row that has not entered its flow offers the modify icon.
  std::size_t edits = 0;
  for (std::size_t at = b.find("alt=\"修改当前行记录\""); at != std::string::npos; at = b.find("alt=\"修改当前行记录\"", at + 1))
    ++edits;
  EXPECT_EQ(edits, 1u);
  EXPECT_THAT(b, HasSubstr("onclick=\"return isdelete()\"><img src=\"images/L_quit.gif\""));

  const Reply rooms = post("/Usr_searchcust.asp", {{"TableType", "MeetingRoom"}, {"CurrentUsrID", "-2"}},
                           {{"action", "dosearch"}});
  EXPECT_THAT(rooms.body, HasSubstr("没有记录"));
  EXPECT_EQ(post("/Usr_searchcust.asp", {{"TableType", "A"}, {"CurrentUsrID", "0"}}, {{"action", "dosearch"}}).location,
            "MessageboxNone.asp?msg=" + urlEncode("请定义<font color=red>【申请单、审批流程】</font>"));
}

// The box or button in front of a customer carries what the role needs: the account for deleting
// and for picking one customer, the mail address when multi is set.
TEST_F(SearchPage, CustomersAndAssetsByRoleAndRight) {
  exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress) VALUES ('kh1', '客一', 'k1@a.cn')");
  exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress) VALUES ('', '无账号', '')");
  signIn("desk", {"CHKQAA02", "CHKQAA10", "CHKQAA11"});
  Reply r = post("/Usr_searchcust.asp", {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}}, {{"action", "dosearch"}});
  EXPECT_THAT(r.body, HasSubstr("value=\"删除选中项\""));
  EXPECT_THAT(r.body, HasSubstr("<b><font color=\"ff6000\">修改</font></b>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"CHKS1\" value=\"kh1\""));
  EXPECT_THAT(r.body, Not(HasSubstr("无账号")));
  r = post("/Usr_searchcust.asp", {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}, {"multi", "true"}},
           {{"action", "dosearch"}});
  EXPECT_THAT(r.body, HasSubstr("name=\"CHKS1\" value=\"k1@a.cn\""));
  // The user still holds the right to modify, but the mail role drops the column all the same.
  EXPECT_THAT(r.body, Not(HasSubstr(">修改<")));
  EXPECT_THAT(r.body, HasSubstr("title=\"选中选择项\""));
  r = post("/Usr_searchcust.asp", {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}, {"Source", "searchCustomerFrm"}},
           {{"action", "dosearch"}});
  EXPECT_THAT(r.body, HasSubstr("name=\"RADIO1\" value=\"kh1\""));
  signIn("reader", {"CHKQAA02"});
  r = post("/Usr_searchcust.asp", {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}}, {{"action", "dosearch"}});
  EXPECT_THAT(r.body, Not(HasSubstr("删除选中项")));
  EXPECT_THAT(r.body, Not(HasSubstr("CHKS1")));

  // Assets: only those within the scope of a user without CHKASS01.
  exec("INSERT INTO ZQ_Department (DepartName, ParentID) VALUES ('甲', 0)");
  // The numbers 1 and 2 used below are those the database gives to the first two departments and
  // assets, so the tables must start empty and the order of these inserts matters.
  exec("INSERT INTO ZQ_Department (DepartName, ParentID) VALUES ('乙', 0)");
  exec("INSERT INTO Assets (TagTitle, Name) VALUES ('ZC-IN', '内')");
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (1, '2', '1')");
  exec("INSERT INTO Assets (TagTitle, Name) VALUES ('ZC-OUT', '外')");
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (2, '2', '2')");
  // The last argument is the user's department, so ZC-IN is within reach and ZC-OUT, which belongs
  // to department 2, is not.
  signIn("keeper", {"CHKASS02"}, 1);
  r = post("/Usr_searchcust.asp", {{"TableType", "S"}, {"CurrentUsrID", "Assets"}}, {{"action", "dosearch"}});
  EXPECT_THAT(r.body, HasSubstr("ZC-IN"));
  EXPECT_THAT(r.body, Not(HasSubstr("ZC-OUT")));
  // Asking for department 2 narrows the user's own scope and does not replace it, so nothing is
  // left to show.
  r = post("/Usr_searchcust.asp", {{"TableType", "S"}, {"CurrentUsrID", "Assets"}, {"OwnerType", "2"},
                                   {"DepartMentID", "2"}}, {{"action", "dosearch"}});
  EXPECT_THAT(r.body, Not(HasSubstr("ZC-")));
  signIn("boss", {"CHKASS01"}, 1);
  r = post("/Usr_searchcust.asp", {{"TableType", "S"}, {"CurrentUsrID", "Assets"}, {"OwnerType", "2"},
                                   {"DepartMentID", "2"}}, {{"action", "dosearch"}});
  EXPECT_THAT(r.body, HasSubstr("ZC-OUT"));
  EXPECT_THAT(r.body, Not(HasSubstr("ZC-IN")));
}

}  // namespace
}  // namespace lumora::usertables

namespace lumora::usertables {
namespace {

struct RoleCase {
  // The table "form" stands for the number of the form made in the test, which is not known when
  // the cases are written.
  std::string name, type, table;
  testkit::Rights rights;
  testkit::Fields role;
  bool deleteButton, applyButton, modifyHead, selectColumn;
};

class KindRightRole : public testing::UserTablesTest, public ::testing::WithParamInterface<RoleCase> {};

// What the list offers follows the kind, the user's rights and the role.
TEST_P(KindRightRole, ButtonsAndColumns) {
  const RoleCase& c = GetParam();
  signIn("admin", testing::kSchemaRights);
  const long long form = makeTable("A");
  signIn("user", c.rights);
  testkit::Fields f = c.role;
  f.emplace_back("TableType", c.type);
  f.emplace_back("CurrentUsrID", c.table == "form" ? std::to_string(form) : c.table);
  const std::string b = post("/Usr_searchcust.asp", f, {{"action", "dosearch"}}).body;
  EXPECT_EQ(b.find("value=\"删除选中项\"") != std::string::npos, c.deleteButton);
  EXPECT_EQ(b.find("value=\"申请\"") != std::string::npos, c.applyButton);
  EXPECT_EQ(b.find(">修改</font>") != std::string::npos, c.modifyHead);
  // The column is headed either by a box named clickall or by the word 选择, and one of the two is
  // enough.
  EXPECT_EQ(b.find("name=\"clickall\"") != std::string::npos || b.find(">选择</font>") != std::string::npos,
            c.selectColumn);
}

// The customer picker holds the rights to modify and delete, yet its role takes both away and
// leaves only the column for choosing. CHKASS01 brings delete and modify for assets but nothing
// for customers. Vehicles, rooms and forms need no right and offer only the application button,
// and the picker's Source makes no difference to a form.
INSTANTIATE_TEST_SUITE_P(UserTables, KindRightRole, ::testing::Values(
    RoleCase{"CustomerReader", "C", "ZQ_Customer", {"CHKQAA02"}, {}, false, false, false, false},
    RoleCase{"CustomerDeleter", "C", "ZQ_Customer", {"CHKQAA02", "CHKQAA11"}, {}, true, false, false, true},
    RoleCase{"CustomerEditor", "C", "ZQ_Customer", {"CHKQAA02", "CHKQAA10"}, {}, false, false, true, false},
    RoleCase{"CustomerPicker", "C", "ZQ_Customer", {"CHKQAA02", "CHKQAA10", "CHKQAA11"},
             {{"Source", "searchCustomerFrm"}}, false, false, false, true},
    RoleCase{"MailPicker", "C", "ZQ_Customer", {"CHKQAA02", "CHKQAA10"}, {{"multi", "true"}}, false, false, false, true},
    RoleCase{"AssetsOwnDepartment", "S", "Assets", {"CHKASS02"}, {}, true, false, true, true},
    RoleCase{"AssetsAllDepartments", "S", "Assets", {"CHKASS01"}, {}, true, false, true, true},
    RoleCase{"CustomersWithAssetRight", "C", "ZQ_Customer", {"CHKQAA02", "CHKASS01"}, {}, false, false, false, false},
    RoleCase{"Vehicles", "CAR", "-1", {}, {}, false, true, false, false},
    RoleCase{"Rooms", "MeetingRoom", "-2", {}, {}, false, true, false, false},
    RoleCase{"Forms", "A", "form", {}, {}, false, true, false, false},
    RoleCase{"FormsInPickerRole", "A", "form", {}, {{"Source", "searchCustomerFrm"}}, false, true, false, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::usertables
