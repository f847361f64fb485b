// The process sets: the paged list by type, the form that offers only free
// types, the save with its one-set-per-type rule, and the delete chain whose
// cascade runs in one transaction.
#include "tests/approval/support/approval_fixture.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the life of a process set through its pages: list, add and edit form, save, confirmation,
// delete. ProcessSets covers the pages and the save rules with bare rows, while ProcessSetDelete
// gives a set a form, a data table, nodes and a decision, and counts what is left of them after
// each delete. Saves and deletes answer with a redirect to a message page, so their text is
// checked in the location; a request that is not allowed gets an empty body. A second process
// stands beside the one deleted, to show that the cascade stays within its own set.
constexpr std::string_view kDataRow = "<td nowrap>&nbsp;";
// Matches a filler row by its first cell, so each blank row counts once, whereas a data row counts
// twice through its two name cells.
constexpr std::string_view kBlankRow = "'#ffffff'\"><td align=\"center\">&nbsp;&nbsp;</td>";

class ProcessSets : public ApprovalTest {};

// A page has 9 rows. With 19 sets there are 3 pages and the last holds one set, which gives 2
// matching cells and 8 blank rows; with 18 sets page 2 is full and gives 18 cells and no blanks.
struct ListCase {
  std::string name;
  int sets;
  std::string start;
  std::size_t shown, blanks;
  std::string footer;
};

TEST_F(ProcessSets, ListPagesInTheDatabase) {
  const ListCase cases[] = {
      {"Empty", 0, "", 0, 9, "没有记录"},
      {"TwoFullPages", 18, "2", 18 / 2 * 2, 0, "第 2 / 2 页"},
      {"ThirdPageOneRow", 19, "3", 2, 8, "第 3 / 3 页"},
      {"ZeroIsFirst", 19, "0", 18, 0, "第 1 / 3 页"},
      {"BeyondTheEndIsTheLast", 19, "7", 2, 8, "第 3 / 3 页"},
      {"NotANumberIsFirst", 19, "x'1", 18, 0, "第 1 / 3 页"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the sets and types of the case before must go or the page
    // counts would add up.
    exec("DELETE FROM OA_CheckProSet");
    exec("DELETE FROM OA_ApplyType");
    // Every set gets a type of its own, because the list drops sets whose type does not exist.
    for (int i = 1; i <= c.sets; ++i) addSet(addType("类" + std::to_string(i)), "流程" + std::to_string(i));
    const std::string body = post("/sysadmin/OA_ChkProSet.asp", {{"start", c.start}}).body;
    // Two data cells per row: the set's name and its type's name.
    EXPECT_EQ(count(body, kDataRow), c.shown);
    EXPECT_EQ(count(body, kBlankRow), c.blanks);
    EXPECT_THAT(body, HasSubstr(c.footer));
  }
}

TEST_F(ProcessSets, EmptyListFooter) {
  const std::string body = get("/sysadmin/OA_ChkProSet.asp").body;
  // Even without records the page counts itself as page 1: the previous page is 0 and the next one
  // 2, while the last page and the total are 0.
  for (const char* field : {"name=\"lastPg\" value=\"0\"", "name=\"prevPg\" value=\"0\"",
                            "name=\"nextPg\" value=\"2\"", "name=\"totalRecord\" value=\"0\"",
                            "src=\"../images/first.gif\"", "OA_ChkProcess.asp?AddOrEdit=add"})
    EXPECT_THAT(body, HasSubstr(field));
}

TEST_F(ProcessSets, ListFiltersByTypeAndLeavesOutSetsWithoutOne) {
  const long long leave = addType("请假");
  const long long pay = addType("报<销>");
  addSet(leave, "请假流程");
  addSet(pay, "报销流程");
  // No type 999 exists, so this set has no row in the list, with or without a filter.
  addSet(999, "无类别流程");
  const std::string all = get("/sysadmin/OA_ChkProSet.asp").body;
  EXPECT_THAT(all, HasSubstr("请假流程"));
  EXPECT_THAT(all, HasSubstr("&nbsp;报&lt;销&gt;&nbsp;"));
  EXPECT_THAT(all, Not(HasSubstr("无类别流程")));
  const std::string one = get("/sysadmin/OA_ChkProSet.asp", {{"lb", std::to_string(pay)}}).body;
  EXPECT_THAT(one, HasSubstr("报销流程"));
  EXPECT_THAT(one, Not(HasSubstr("请假流程")));
  EXPECT_THAT(one, HasSubstr("value=\"" + std::to_string(pay) + "\" selected>"));
  // A filter that is no number gives an empty list, not the unfiltered one. A bad page number is
  // treated differently and falls back to the first page.
  for (const char* filter : {"999", "1 OR 1=1"}) {
    const std::string none = get("/sysadmin/OA_ChkProSet.asp", {{"lb", filter}}).body;
    EXPECT_THAT(none, HasSubstr("没有记录")) << filter;
    EXPECT_THAT(none, Not(HasSubstr("流程</td>"))) << filter;
  }
}

TEST_F(ProcessSets, ListRowsLeadToDesignerChartEditAndDelete) {
  const long long set = addSet(addType("请假"), "a&b");
  const std::string id = std::to_string(set);
  const std::string body = get("/sysadmin/OA_ChkProSet.asp").body;
  // One address, three escapings: inside a script string the ampersand is a hex escape, in an href
  // it is an entity, and the one in the set's name is percent-encoded so that it does not split
  // the query.
  EXPECT_THAT(body, HasSubstr("../Usr_Table.asp?TableType=A\\x26action=add\\x26CurrentUsrID=0\\x26OAID=" + id + "'"));
  EXPECT_THAT(body, HasSubstr("OA_ProcessNodesDis.asp?OAID=" + id));
  EXPECT_THAT(body, HasSubstr("href=\"OA_ChkProcess.asp?OAID=" + id + "&amp;AddOrEdit=edit\""));
  EXPECT_THAT(body, HasSubstr("href=\"OA_ChkProcessDelAlert.asp?OAID=" + id + "&amp;ProcessName=a%26b\""));
}

TEST_F(ProcessSets, OfficePagesNeedTheOfficeRight) {
  const long long type = addType("请假");
  const long long set = addSet(type, "请假流程");
  signIn("driver", {"CHKCAR06", "CHKHYS04"});
  const std::string list = get("/sysadmin/OA_ChkProSet.asp").body;
  // The list page still sends its form, only without rows; the other three pages send nothing at
  // all.
  EXPECT_THAT(list, HasSubstr("<form id=\"info\""));
  EXPECT_THAT(list, Not(HasSubstr("请假流程")));
  EXPECT_EQ(get("/sysadmin/OA_ChkProcess.asp", {{"AddOrEdit", "add"}}).body, "");
  // The type is made on the spot and therefore free, so only the missing right can stop this save.
  EXPECT_EQ(post("/sysadmin/OA_ChkProcessDo.asp", {{"OAID", ""}, {"ApplyType", std::to_string(addType("新"))},
                                                   {"ProcessName", "x"}, {"Remark", ""}}).body, "");
  EXPECT_EQ(post("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", std::to_string(set)}}).body, "");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProSet"), 1);
}

TEST_F(ProcessSets, AddFormOffersOnlyFreeTypes) {
  const long long used = addType("已用");
  const long long free = addType("空<闲>");
  // One set is enough to take a type out of the choice, as the save accepts no second set for it.
  addSet(used, "流程");
  const std::string add = get("/sysadmin/OA_ChkProcess.asp", {{"AddOrEdit", "add"}}).body;
  EXPECT_THAT(add, HasSubstr("添加审批流程"));
  EXPECT_THAT(add, HasSubstr("<option value=\"" + std::to_string(free) + "\">空&lt;闲&gt;</option>"));
  EXPECT_THAT(add, Not(HasSubstr(">已用</option>")));
  EXPECT_THAT(add, HasSubstr("OpenType('OA_ApplyTypeTab.asp')"));
  EXPECT_THAT(add, HasSubstr("name=\"OAID\" value=\"\""));
  // The mode is compared exactly, capitals included, and anything else gives an empty page.
  for (const char* mode : {"Add", "EDIT", ""})
    EXPECT_EQ(get("/sysadmin/OA_ChkProcess.asp", {{"AddOrEdit", mode}}).body, "") << mode;
}

TEST_F(ProcessSets, EditFormShowsTheTypeAsText) {
  const long long type = addType("请<假>");
  const long long set = addSet(type, "名\"称");
  exec("UPDATE OA_CheckProSet SET Remark = '说明</textarea>' WHERE OAID = ?", {set});
  const std::string edit =
      get("/sysadmin/OA_ChkProcess.asp", {{"AddOrEdit", "edit"}, {"OAID", std::to_string(set)}}).body;
  EXPECT_THAT(edit, HasSubstr("修改审批流程"));
  // The type is plain text with a hidden key here, so an edit offers no choice of another type.
  EXPECT_THAT(edit, HasSubstr("请&lt;假&gt;<input type=\"hidden\" id=\"ApplyType\" name=\"ApplyType\" value=\"" +
                              std::to_string(type) + "\">"));
  EXPECT_THAT(edit, HasSubstr("value=\"名&quot;称\""));
  EXPECT_THAT(edit, HasSubstr(">说明&lt;/textarea&gt;</textarea>"));
  EXPECT_THAT(edit, Not(HasSubstr("OpenType('OA_ApplyTypeTab.asp')\">")));
  for (const char* key : {"999", "x"}) {
    const std::string gone = get("/sysadmin/OA_ChkProcess.asp", {{"AddOrEdit", "edit"}, {"OAID", key}}).body;
    // A set that is gone still gets a form, with an unknown type and the key as it came. Saving it
    // then ends in the message that the set no longer exists.
    EXPECT_THAT(gone, HasSubstr("不清楚类别<input type=\"hidden\" id=\"ApplyType\" name=\"ApplyType\" value=\"\">"));
    EXPECT_THAT(gone, HasSubstr("name=\"OAID\" value=\"" + std::string(key) + "\""));
  }
}

// The address of the message page that leads back to the list. The message is encoded and the
// return address is not, and the tests compare the whole string, so both must match exactly.
std::string box(std::string_view msg) {
  return "../MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=sysadmin/OA_ChkProSet.asp";
}

TEST_F(ProcessSets, SaveCreatesOneSetPerType) {
  const long long type = addType("请假");
  const Fields add{{"OAID", ""}, {"ApplyType", std::to_string(type)}, {"ProcessName", "请假 流程"}, {"Remark", "r"}};
  EXPECT_EQ(post("/sysadmin/OA_ChkProcessDo.asp", add).location, box("新建审批流程成功"));
  const db::Recordset set = query("SELECT * FROM OA_CheckProSet");
  ASSERT_FALSE(set.eof());
  EXPECT_EQ(set["ProcessName"].toText(), "请假 流程");
  // A new set starts with form number 0, which means that it has no form yet.
  EXPECT_EQ(set["CurrentUsrID"].toInt64(), 0);
  // The same fields once more: the type is now taken, so the second save is refused with its own
  // message.
  EXPECT_EQ(post("/sysadmin/OA_ChkProcessDo.asp", add).location, box("该申请类别已经定义了审批流程！"));
  for (const char* bad : {"", "999", "1 OR 1=1"}) {
    const Fields other{{"OAID", ""}, {"ApplyType", bad}, {"ProcessName", "x"}, {"Remark", ""}};
    // A refusal redirects as well, so the location can be dereferenced and only its message
    // differs.
    EXPECT_THAT(*post("/sysadmin/OA_ChkProcessDo.asp", other).location, Not(HasSubstr("成功"))) << bad;
  }
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProSet"), 1);
  // A GET changes nothing.
  const Fields again{{"OAID", ""}, {"ApplyType", std::to_string(addType("报销"))}, {"ProcessName", "x"}, {"Remark", ""}};
  EXPECT_EQ(get("/sysadmin/OA_ChkProcessDo.asp", again).body, "");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProSet"), 1);
}

TEST_F(ProcessSets, SaveUpdatesOnlyASetThatExists) {
  const long long type = addType("请假");
  // Form number 7 is there to show that an edit of name and remark does not reset it.
  const long long set = addSet(type, "旧", 7);
  const Fields edit{{"OAID", std::to_string(set)}, {"ApplyType", std::to_string(addType("他"))},
                    {"ProcessName", "新"}, {"Remark", "备注"}};
  EXPECT_EQ(post("/sysadmin/OA_ChkProcessDo.asp", edit).location, box("更新审批流程成功"));
  const db::Recordset row = query("SELECT * FROM OA_CheckProSet WHERE OAID = ?", {set});
  EXPECT_EQ(row["ProcessName"].toText(), "新");
  EXPECT_EQ(row["Remark"].toText(), "备注");
  // The post named another type, but the set keeps its own; an edit cannot move a set and so
  // cannot get round the rule of one set per type.
  EXPECT_EQ(row["ApplyType"].toInt64(), type);
  EXPECT_EQ(row["CurrentUsrID"].toInt64(), 7);
  // Only an empty OAID means a new set. A key that is unknown or no number is an edit of something
  // gone and must not create a set.
  for (const char* gone : {"999", "x"}) {
    const Fields stale{{"OAID", gone}, {"ApplyType", std::to_string(type)}, {"ProcessName", "再"}, {"Remark", ""}};
    EXPECT_EQ(post("/sysadmin/OA_ChkProcessDo.asp", stale).location, box("该审批流程已经不存在，可能已被删除！"));
  }
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProSet"), 1);
}

TEST_F(ProcessSets, ConfirmAndWaitPagesCarryTheKeyToAPost) {
  // The confirmation and the wait page pass the key on as it came, escaped but not checked. The
  // delete page is the one that turns down a key that is no number.
  const std::string confirm =
      get("/sysadmin/OA_ChkProcessDelAlert.asp", {{"OAID", "5\"x"}, {"ProcessName", "<b>请假</b>"}}).body;
  EXPECT_THAT(confirm, HasSubstr("您确信要删除审批流程：&lt;b&gt;请假&lt;/b&gt;吗？"));
  EXPECT_THAT(confirm, HasSubstr("4、该流程审批流程设置记录"));
  EXPECT_THAT(confirm, HasSubstr("action=\"OA_ChkProcessDelWait.asp\""));
  EXPECT_THAT(confirm, HasSubstr("name=\"OAID\" value=\"5&quot;x\""));
  const std::string wait = post("/sysadmin/OA_ChkProcessDelWait.asp", {{"OAID", "5\"x"}}).body;
  EXPECT_THAT(wait, HasSubstr("method=\"POST\" action=\"OA_ChkProcessDel.asp\""));
  EXPECT_THAT(wait, HasSubstr("name=\"OAID\" value=\"5&quot;x\""));
  EXPECT_THAT(wait, HasSubstr("系统正在删除，请稍候..."));
}

// Gives the set under test something in each place the cascade reaches, so that a table left out
// of it shows as a count that is not 0.
class ProcessSetDelete : public ApprovalTest {
 protected:
  void SetUp() override {
    ApprovalTest::SetUp();
    type_ = addType("请假");
    set_ = addSet(type_, "请假流程");
    // The form needs the set's row first, because the designer writes the new form number into it.
    form_ = addForm(set_);
    addNode(set_, 1);
    addNode(set_, 2, 1);
    // Another process's rows stay whatever happens.
    other_ = addSet(addType("报销"), "报销流程");
    otherForm_ = addForm(other_);
    addNode(other_, 1);
    // The fixed process -1 has no set of its own, and its node must outlive the deletes of other
    // processes.
    addNode(-1, 1);
  }
  // The form's number is part of the name of its data table, which is also the key of its rows in
  // Usr_Fields.
  std::string table() const { return "OA_Lumora_" + std::to_string(form_); }
  // What the set has in each place it lives.
  std::vector<long long> footprint() {
    // After SetUp this is 1, 2, 1, 1, 1, 1: the set, its two nodes, the one field, the form, the
    // decision and the data table. Nodes hang on the set's key, the rest on the form's number.
    return {rows("SELECT COUNT(*) FROM OA_CheckProSet WHERE OAID = ?", {set_}),
            rows("SELECT COUNT(*) FROM OA_ProcessNode WHERE CheckProcessID = ?", {set_}),
            rows("SELECT COUNT(*) FROM Usr_Fields WHERE TableName = ?", {table()}),
            rows("SELECT COUNT(*) FROM Usr_Table WHERE UsrID = ?", {form_}),
            rows("SELECT COUNT(*) FROM OA_CheckProcess WHERE CurrentUsrID = ?", {form_}),
            db().tableExists(table()) ? 1 : 0};
  }
  void expectOthersKept() {
    EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProSet WHERE OAID = ?", {other_}), 1);
    // Two nodes are expected, one of the other set and one of process -1.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ProcessNode WHERE CheckProcessID IN (?, -1)", {other_}), 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProcess WHERE CurrentUsrID = ?", {otherForm_}), 1);
    EXPECT_TRUE(db().tableExists("OA_Lumora_" + std::to_string(otherForm_)));
  }
  // Makes every delete from the table fail inside the database.
  void failDeletesOf(const std::string& table) {
    // PostgreSQL triggers call a function, so that one is made first; the other engine takes the
    // RAISE inside the trigger body.
    if (db().engine() == "postgresql") {
      exec("CREATE OR REPLACE FUNCTION lumora_test_fail() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$"
           " LANGUAGE plpgsql");
      // The trigger fires per row, so it only fails a delete that finds a row to remove. The set
      // has rows in each table named by the tests, and the type has its own.
      exec("CREATE TRIGGER fail_" + table + " BEFORE DELETE ON " + table +
           " FOR EACH ROW EXECUTE FUNCTION lumora_test_fail()");
    } else {
      exec("CREATE TRIGGER fail_" + table + " BEFORE DELETE ON " + table +
           " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    }
  }
  long long type_ = 0, set_ = 0, form_ = 0, other_ = 0, otherForm_ = 0;
};

TEST_F(ProcessSetDelete, RemovesTheSetWithEverythingItOwns) {
  EXPECT_EQ(footprint(), (std::vector<long long>{1, 2, 1, 1, 1, 1}));
  const Reply r = post("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", std::to_string(set_)}});
  // The same address that box() builds, with the success message of the delete.
  EXPECT_EQ(r.location, "../MessageBoxURL.asp?msg=" + urlEncode("审批流程删除成功！") + "&url=sysadmin/OA_ChkProSet.asp");
  EXPECT_EQ(footprint(), (std::vector<long long>{0, 0, 0, 0, 0, 0}));
  expectOthersKept();
  // The type is free again for a new set.
  EXPECT_THAT(get("/sysadmin/OA_ChkProcess.asp", {{"AddOrEdit", "add"}}).body,
              HasSubstr("<option value=\"" + std::to_string(type_) + "\">"));
  // Twice, and for the fixed processes: nothing more goes, the message stays.
  for (const char* key : {"", "-1", "-2"}) {
    const std::string k = *key ? key : std::to_string(set_);
    EXPECT_THAT(*post("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", k}}).location, HasSubstr("url=")) << k;
  }
  expectOthersKept();
}

TEST_F(ProcessSetDelete, AFailureAnywhereLeavesEverything) {
  // The failure moves from table to table, so wherever it strikes, deletes that were already done
  // must be rolled back with the rest.
  for (const char* table : {"OA_ProcessNode", "OA_CheckProcess", "Usr_Fields", "Usr_Table", "OA_CheckProSet"}) {
    SCOPED_TRACE(table);
    failDeletesOf(table);
    const Reply r = post("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", std::to_string(set_)}});
    // A failed delete must not redirect, as the location would carry the message of success.
    EXPECT_FALSE(r.location.has_value());
    EXPECT_THAT(r.body, HasSubstr(" Error "));
    // Full counts in each round also mean that the next round starts from the same state. The last
    // 1 shows that the data table is still there too.
    EXPECT_EQ(footprint(), (std::vector<long long>{1, 2, 1, 1, 1, 1}));
    // The trigger has to go before the next round, or two tables would fail at once. PostgreSQL
    // wants the table named in DROP TRIGGER, the other engine does not.
    exec(std::string("DROP TRIGGER fail_") + table + (db().engine() == "postgresql" ? std::string(" ON ") + table : ""));
  }
  expectOthersKept();
}

TEST_F(ProcessSetDelete, OnlyAPostWithAKeyDeletes) {
  EXPECT_EQ(get("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", std::to_string(set_)}}).body, "");
  // A key that is no number ends in an empty page, without the message that a key of a vanished
  // set gets.
  EXPECT_EQ(post("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", "x"}}).body, "");
  EXPECT_EQ(footprint(), (std::vector<long long>{1, 2, 1, 1, 1, 1}));
}

TEST_F(ProcessSetDelete, AFormWhoseDataTableIsGoneStillGoes) {
  // With the table dropped beforehand the cascade must skip it; if it failed there, the rollback
  // would make such a set impossible to delete.
  db().dropTable(table());
  post("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", std::to_string(set_)}});
  EXPECT_EQ(footprint(), (std::vector<long long>{0, 0, 0, 0, 0, 0}));
}

TEST_F(ProcessSetDelete, ASetWithoutFormLosesItsRowAndNodes) {
  // addSet leaves the form number at 0, so the cascade has no data table, fields or decisions to
  // look for and must leave those of other sets alone.
  const long long bare = addSet(addType("出差"), "出差流程");
  addNode(bare, 1);
  post("/sysadmin/OA_ChkProcessDel.asp", {{"OAID", std::to_string(bare)}});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProSet WHERE OAID = ?", {bare}), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ProcessNode WHERE CheckProcessID = ?", {bare}), 0);
  EXPECT_EQ(footprint(), (std::vector<long long>{1, 2, 1, 1, 1, 1}));
  expectOthersKept();
}

TEST_F(ProcessSetDelete, TheApplyTypeDeleteCascadesOverItsSets) {
  // Inserted directly, because the save page would refuse a second set for the type. The cascade
  // therefore has to go over all sets of a type and not stop at the first.
  const long long second = addSet(type_, "第二流程");
  addNode(second, 1);
  post("/sysadmin/OA_ApplyType.asp", {}, {{"DeleteOAID", std::to_string(type_)}});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType WHERE OAID = ?", {type_}), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_CheckProSet WHERE ApplyType = ?", {type_}), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ProcessNode WHERE CheckProcessID = ?", {second}), 0);
  // The first set goes with its form, data table and decision, exactly as if it had been deleted
  // by itself.
  EXPECT_EQ(footprint(), (std::vector<long long>{0, 0, 0, 0, 0, 0}));
  expectOthersKept();
}

TEST_F(ProcessSetDelete, TheApplyTypeDeleteIsOneTransaction) {
  // Here the type's own row is what cannot be deleted, and the deletes of its sets must not stand
  // without it.
  failDeletesOf("OA_ApplyType");
  const Reply r = post("/sysadmin/OA_ApplyType.asp", {}, {{"DeleteOAID", std::to_string(type_)}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType WHERE OAID = ?", {type_}), 1);
  EXPECT_EQ(footprint(), (std::vector<long long>{1, 2, 1, 1, 1, 1}));
}

TEST_F(ProcessSetDelete, TheStaticSampleChartNeedsNoLogin) {
  newSession();
  const std::string a = get("/sysadmin/OA_ChkProcessDis.asp").body;
  // A POST with a field returns the same bytes as the GET, so the page depends on neither the
  // method nor the input.
  EXPECT_EQ(post("/sysadmin/OA_ChkProcessDis.asp", {{"x", "1"}}).body, a);
  EXPECT_THAT(a, HasSubstr("公文办理开始"));
  EXPECT_THAT(a, HasSubstr("doedit('4', '3', '13', '')"));
  EXPECT_THAT(a, HasSubstr("公文待归档"));
}

}  // namespace
}  // namespace lumora::approval::testing
