// The node form, the node save and the node delete: numbers handed out once
// per process (also under two saves at once), the entry rule, a node that
// has gone, the rights of each kind of process, and the delete that keeps
// nodes where applications wait.
#include <thread>

#include "approval/process_store.h"
#include "tests/approval/support/approval_fixture.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Posts the node form and the delete list as a browser would, then reads OA_ProcessNode to see
// what was stored. A successful save or delete answers with a redirect to the chart, so tests
// compare the location with chart(); a refusal comes back as a page with a message. An empty
// NodeNumber asks for a new node and a filled one edits that node. Rows made with addNode go past
// the save page and its rules, which lets a test set up any starting graph.
class Nodes : public ApprovalTest {
 protected:
  void SetUp() override {
    ApprovalTest::SetUp();
    set_ = addSet(addType("请假"), "请假流程");
  }
  // A complete, valid form whose single fields the tests vary. An empty process means the set of
  // this test, so a form with a truly empty OAID has to be changed afterwards.
  Fields nodeForm(const std::string& number, const std::string& name, const std::string& agree = "0",
                  const std::string& notAgree = "0", std::string process = "") {
    return {{"OAID", process.empty() ? std::to_string(set_) : process},
            {"NodeNumber", number},
            {"NodeName", name},
            {"AgreeNode", agree},
            {"NotAgreeNode", notAgree},
            {"EnterCondition", " zqid=1 "},
            {"EnterConditionDis", "申请者职位 是 岗位 "},
            {"AuthorDuty", "*1*"},
            {"ProcessType", "0"},
            {"AgreeFinished", "1"},
            {"DisAgreeFinished", "0"}};
  }
  Reply save(const Fields& form) { return post("/sysadmin/OA_NodeDO.asp", form); }
  // The node numbers of one process in ascending order, so that one comparison shows missing,
  // extra and doubled nodes alike.
  std::vector<long long> numbers(long long process) {
    std::vector<long long> out;
    for (const auto& r : query("SELECT NodeNumber FROM OA_ProcessNode WHERE CheckProcessID = ? ORDER BY NodeNumber",
                               {process}))
      out.push_back(r["NodeNumber"].toInt64());
    return out;
  }
  std::string chart() const { return "OA_ProcessNodesDis.asp?OAID=" + std::to_string(set_); }
  long long set_ = 0;
};

TEST_F(Nodes, NewNodesTakeNumbersTheProcessNeverGave) {
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(save(nodeForm("", "点" + std::to_string(i))).location, chart());
  EXPECT_EQ(numbers(set_), (std::vector<long long>{1, 2, 3, 4, 5}));
  const db::Recordset n = query("SELECT * FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = 1", {set_});
  // The condition is stored as sent, with its outer spaces.
  EXPECT_EQ(n["EnterCondition"].toText(), " zqid=1 ");
  EXPECT_EQ(n["AuthorDuty"].toText(), "*1*");
  EXPECT_EQ(n["ProcessType"].toText(), "0");
  EXPECT_EQ(n["AgreeFinished"].toText(), "1");
  // Deleting the highest node does not give its number back.
  post("/sysadmin/OA_NodeDel.asp", {{"OAID", std::to_string(set_)}, {"chksc", "5"}});
  // The highest number left is 4, yet the new node gets 6: the number comes from a counter and not
  // from the largest one stored.
  save(nodeForm("", "点6"));
  EXPECT_EQ(numbers(set_), (std::vector<long long>{1, 2, 3, 4, 6}));
  // Each process counts on its own; nodes stored before the counter are not numbered over.
  addNode(-1, 7);
  // Node 7 was inserted without the counter, so the next number for process -1 must be 8 and not
  // 1. The vehicle process also needs its own right, hence the new user.
  signIn("driver", {"CHKCAR06"});
  save(nodeForm("", "车", "0", "0", "-1"));
  EXPECT_EQ(numbers(-1), (std::vector<long long>{7, 8}));
}

TEST_F(Nodes, TwoSavesAtOnceNeverShareANumber) {
  constexpr int kEach = 20;
  // Each thread opens its own connection, so the two savers meet only in the database, as two
  // requests would.
  auto saver = [this](std::vector<long long>* got) {
    std::unique_ptr<db::Connection> conn = env_.dbFactory->open(connectString_);
    for (int i = 0; i < kEach; ++i) {
      // Number and row belong to one transaction, so a number is committed together with the node
      // that uses it.
      auto tx = conn->begin();
      const long long n = nextNodeNumber(*conn, set_);
      conn->execute("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName) VALUES (?, ?, 'x')", {set_, n});
      tx.commit();
      got->push_back(n);
    }
  };
  std::vector<long long> a, b;
  std::thread first(saver, &a), second(saver, &b);
  first.join();
  second.join();
  std::vector<long long> all = numbers(set_);
  // An assertion and not an expectation, because the loop below indexes 40 entries and would read
  // past the end of a shorter list.
  ASSERT_EQ(all.size(), 2u * kEach);
  // With i + 1 at each place the numbers run from 1 to 40, which rules out gaps as well as
  // duplicates.
  for (int i = 0; i < 2 * kEach; ++i) EXPECT_EQ(all[i], i + 1);
}

TEST_F(Nodes, TheEntryRuleKeepsOneNodeThatFollowsNoAgreement) {
  addNode(set_, 1);
  addNode(set_, 2, 1);
  // Node 1 is the only one without an agreement predecessor. If it followed node 2, which follows
  // node 1, no node would be left to start from.
  const Reply refused = save(nodeForm("1", "改", "2"));
  EXPECT_THAT(refused.body, HasSubstr("该审批流程必须有一个审批点没有被其他审批点同意后转向"));
  EXPECT_THAT(refused.body, HasSubstr("window.history.back()"));
  // The stored name is still the one from addNode, so the refused save wrote nothing, not even the
  // fields that were valid.
  EXPECT_EQ(scalar("SELECT NodeName FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = 1", {set_}).toText(),
            "点1");
  // A new node, or a node whose agreement predecessor is none, passes.
  EXPECT_EQ(save(nodeForm("", "新", "1")).location, chart());
  EXPECT_EQ(save(nodeForm("2", "改二", "0", "1")).location, chart());
  // Node 9 follows nothing, so an entry remains and the very edit refused above now goes through.
  addNode(set_, 9);
  EXPECT_EQ(save(nodeForm("1", "改", "2")).location, chart());
  EXPECT_EQ(scalar("SELECT AgreeNode FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = 1", {set_}).toInt64(),
            2);
}

TEST_F(Nodes, AnEditOfANodeThatHasGoneIsReported) {
  // The set has no nodes, so number 4 matches no row. The save must not turn such an edit into an
  // insert.
  const Reply r = save(nodeForm("4", "旧"));
  EXPECT_THAT(r.body, HasSubstr("该审批点已经不存在，可能已被删除！"));
  EXPECT_EQ(numbers(set_), std::vector<long long>{});
}

TEST_F(Nodes, SaveRefusesWhatItCannotStore) {
  // Without a process the browser goes to the sets, even signed out.
  newSession();
  Fields noProcess = nodeForm("", "x");
  // OAID is the first field that nodeForm lists; it is blanked here because an empty process
  // argument would be replaced by the test's set.
  noProcess[0].second = "";
  EXPECT_EQ(save(noProcess).location, "OA_ChkProSet.asp");
  signIn("admin", {"CHKAPP03"});
  // Predecessors that are no numbers: the standard report, nothing stored.
  EXPECT_THAT(save(nodeForm("", "x", "a")).body, HasSubstr(" Error "));
  // A process set that does not exist, or a GET: nothing stored.
  EXPECT_EQ(save(nodeForm("", "x", "0", "0", "999")).location, "OA_ChkProSet.asp");
  EXPECT_EQ(get("/sysadmin/OA_NodeDO.asp", nodeForm("", "x")).body, "");
  // One count at the end covers all the attempts above.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ProcessNode"), 0);
}

// One user with one right against one process; an empty process stands for the office set of the
// test, -1 for vehicles and -2 for rooms.
struct RightCase {
  std::string name, right, process;
  bool allowed;
};

TEST_F(Nodes, EachKindOfProcessNeedsItsOwnRight) {
  const RightCase cases[] = {
      {"OfficeOnOffice", "CHKAPP03", "", true},      {"OfficeOnVehicle", "CHKAPP03", "-1", false},
      {"VehicleOnVehicle", "CHKCAR06", "-1", true},  {"VehicleOnOffice", "CHKCAR06", "", false},
      {"RoomOnRoom", "CHKHYS04", "-2", true},        {"RoomOnVehicle", "CHKHYS04", "-1", false},
  };
  for (const RightCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without nodes, so the count after the save is exactly 1 or 0.
    exec("DELETE FROM OA_ProcessNode");
    signIn("u" + c.name, {c.right});
    const Reply r = save(nodeForm("", "点", "0", "0", c.process));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ProcessNode"), c.allowed ? 1 : 0);
    const std::string oaid = c.process.empty() ? std::to_string(set_) : c.process;
    const Reply form = get("/sysadmin/OA_ProcessNode.asp", {{"OAID", oaid}});
    // The same right guards the save, the form and the chart; without it the two pages come back
    // with an empty body instead of a message.
    EXPECT_EQ(form.body.empty(), !c.allowed);
    const Reply chartPage = get("/sysadmin/OA_ProcessNodesDis.asp", {{"OAID", oaid}});
    EXPECT_EQ(chartPage.body.empty(), !c.allowed);
  }
}

TEST_F(Nodes, FormOffersTheOtherNodesAndShowsTheStoredValues) {
  // All five nodes get the default name built from their number, except node 2, whose brackets
  // test the escaping in the option list.
  for (int i = 1; i <= 5; ++i) addNode(set_, i, 0, 0, i == 2 ? "<二>" : "");
  // The row gets values that differ from the defaults of a new form, so a field that is not read
  // back from the table shows up in the checks below.
  exec("UPDATE OA_ProcessNode SET NotAgreeNode = 2, AgreeNode = 3, NodeName = 'a&b', AuthorDuty = '*12*9*4*',"
       " ProcessType = '0', AgreeFinished = '1', EnterCondition = ' zqid=4 ', EnterConditionDis = '</textarea>'"
       " WHERE CheckProcessID = ? AND NodeNumber = 4", {set_});
  // Position 4 sits in the department with order 1 and position 9 in the one with order 9, the
  // reverse of their order in the stored list *12*9*4*. No position 12 exists.
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (50, '后部', 0, 9), (51, '前部', 0, 1)");
  exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, Department, FunList) VALUES (9, '九', 50, ''), (4, '四', 51, '')");
  const std::string body =
      get("/sysadmin/OA_ProcessNode.asp", {{"OAID", std::to_string(set_)}, {"NodeNumber", "4"}}).body;
  EXPECT_THAT(body, HasSubstr("value=\"a&amp;b\""));
  EXPECT_THAT(body, HasSubstr("<option value=\"2\" selected>&lt;二&gt;</option>"));
  EXPECT_THAT(body, HasSubstr("<option value=\"3\" selected>点3</option>"));
  // A node is not offered as its own predecessor.
  EXPECT_THAT(body, Not(HasSubstr("<option value=\"4\"")));
  EXPECT_THAT(body, HasSubstr("<option value=\"5\">点5</option>"));
  // Labels follow the departments' order; an id without a position shows nothing.
  EXPECT_THAT(body, HasSubstr("readonly>四(前部)、九(后部)</textarea>"));
  // The hidden field keeps the stored list unchanged, with its order and the id that has no label.
  EXPECT_THAT(body, HasSubstr("name=\"AuthorDuty\" value=\"*12*9*4*\""));
  EXPECT_THAT(body, HasSubstr("readonly>&lt;/textarea&gt;</textarea>"));
  EXPECT_THAT(body, HasSubstr("name=\"AgreeFinished\" value=\"1\" checked>是"));
  EXPECT_THAT(body, HasSubstr("name=\"DisAgreeFinished\" value=\"0\" checked>否"));
  EXPECT_THAT(body, HasSubstr("name=\"ProcessType\" value=\"0\" checked>同级全部审批后"));
  const std::string fresh = get("/sysadmin/OA_ProcessNode.asp", {{"OAID", std::to_string(set_)}}).body;
  EXPECT_THAT(fresh, HasSubstr("name=\"NodeName\" size=\"40\" maxlength=\"50\" class=\"longtext\" value=\"\""));
  EXPECT_THAT(fresh, HasSubstr("name=\"ProcessType\" value=\"1\" checked>同级一个审批后"));
  // On the form for a new node, node 4 is offered like the others.
  EXPECT_THAT(fresh, HasSubstr("<option value=\"4\">a&amp;b</option>"));
  const std::string unknown =
      get("/sysadmin/OA_ProcessNode.asp", {{"OAID", std::to_string(set_)}, {"NodeNumber", "77"}}).body;
  // A number without a node keeps its place in the form beside default values, so saving it is an
  // edit of a missing node and not an addition.
  EXPECT_THAT(unknown, HasSubstr("name=\"NodeNumber\" value=\"77\""));
  EXPECT_THAT(unknown, HasSubstr("name=\"AgreeFinished\" value=\"0\" checked>否"));
}

TEST_F(Nodes, FormGoesToTheSetsWithoutAProcess) {
  EXPECT_EQ(get("/sysadmin/OA_ProcessNode.asp").location, "OA_ChkProSet.asp");
  EXPECT_EQ(get("/sysadmin/OA_ProcessNode.asp", {{"OAID", "999"}}).location, "OA_ChkProSet.asp");
  // A key that is no number is treated like a missing set and does not reach the query as SQL.
  EXPECT_EQ(get("/sysadmin/OA_ProcessNode.asp", {{"OAID", "1 OR 1=1"}}).location, "OA_ChkProSet.asp");
  // A set whose type has gone counts as missing.
  const long long orphan = addSet(999, "孤");
  EXPECT_EQ(get("/sysadmin/OA_ProcessNode.asp", {{"OAID", std::to_string(orphan)}}).location, "OA_ChkProSet.asp");
}

TEST_F(Nodes, DeleteClearsReferencesInOneTransaction) {
  addNode(set_, 1);
  addNode(set_, 2, 1);
  addNode(set_, 3, 2);
  addNode(set_, 4, 1, 2);
  // The second process repeats the numbers 2 and 3 with the same link, so a clearing not limited
  // to the process would show in its node 3.
  const long long other = addSet(addType("报销"), "报销");
  addNode(other, 2);
  addNode(other, 3, 2);
  EXPECT_EQ(post("/sysadmin/OA_NodeDel.asp", {{"OAID", std::to_string(set_)}, {"chksc", "2"}}).location, chart());
  EXPECT_EQ(numbers(set_), (std::vector<long long>{1, 3, 4}));
  // Node 3 followed the deleted node on agreement and node 4 on disagreement; both columns must
  // fall back to 0, or they would point at a node that is gone.
  EXPECT_EQ(rows("SELECT AgreeNode FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = 3", {set_}), 0);
  EXPECT_EQ(rows("SELECT NotAgreeNode FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = 4", {set_}), 0);
  EXPECT_EQ(rows("SELECT AgreeNode FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = 3", {other}), 2);
  // An item that is no number deletes nothing of the list.
  const Reply bad = post("/sysadmin/OA_NodeDel.asp", {{"OAID", std::to_string(set_)}, {"chksc", "1,,3"}});
  EXPECT_THAT(bad.body, HasSubstr("删除碰到意外错误，操作未完成！"));
  // Node 1 stands before the faulty item and is valid by itself, but it stays too: the list is
  // carried out whole or not at all.
  EXPECT_EQ(numbers(set_), (std::vector<long long>{1, 3, 4}));
  // Nothing ticked, or a GET: nothing changes.
  EXPECT_EQ(post("/sysadmin/OA_NodeDel.asp", {{"OAID", std::to_string(set_)}, {"chksc", ""}}).location, chart());
  EXPECT_EQ(get("/sysadmin/OA_NodeDel.asp", {{"OAID", std::to_string(set_)}, {"chksc", "1"}}).body, "");
  EXPECT_EQ(numbers(set_), (std::vector<long long>{1, 3, 4}));
}

TEST_F(Nodes, ANodeWhereApplicationsWaitIsNotDeleted) {
  // Besides the form this puts one application at stage 1, and the node added next has that
  // number.
  const long long form = addForm(set_);  // its application waits at node 1
  addNode(set_, 1, 0, 0, "部门<审批>");
  addNode(set_, 2, 1);
  // Nothing waits at node 2, which comes first in the list, yet it stays along with node 1.
  const Reply r = post("/sysadmin/OA_NodeDel.asp", {{"OAID", std::to_string(set_)}, {"chksc", "2,1"}});
  EXPECT_THAT(r.body, HasSubstr("还有正在等待审批的申请，不能删除！"));
  // The node's name is part of a script string in the answer, hence the hex escapes.
  EXPECT_THAT(r.body, HasSubstr("部门\\x3C审批\\x3E"));
  EXPECT_EQ(numbers(set_), (std::vector<long long>{1, 2}));
  exec("UPDATE OA_Lumora_" + std::to_string(form) + " SET WorkStag = 9998");
  // The UPDATE above moves the application behind the engine's back, so the waiting counts have to
  // be rebuilt by hand; TearDown compares them as well.
  runtime::waiting::rebuild(db());
  post("/sysadmin/OA_NodeDel.asp", {{"OAID", std::to_string(set_)}, {"chksc", "2,1"}});
  EXPECT_EQ(numbers(set_), std::vector<long long>{});
  // The vehicle process looks at the vehicle applications.
  signIn("driver", {"CHKCAR06"});
  addNode(-1, 1);
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag) VALUES ('driver', 1)");
  post("/sysadmin/OA_NodeDel.asp", {{"OAID", "-1"}, {"chksc", "1"}});
  EXPECT_EQ(numbers(-1), std::vector<long long>{1});
}

}  // namespace
}  // namespace lumora::approval::testing
