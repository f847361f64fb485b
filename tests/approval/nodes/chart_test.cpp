// The process chart: its title and buttons by kind of process, the columns
// of the entry nodes, the marks of a graph's faults, the fallback list, and
// graphs with a loop or a deep chain, which are drawn once per node.
#include "tests/approval/support/approval_fixture.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds graphs of nodes straight in OA_ProcessNode, asks for the chart page and checks the HTML
// it returns. A node names its own predecessors: the third argument of addNode is the node it
// follows on agreement, the fourth the one it follows on disagreement, and 0 means none. Nodes
// start with both end marks off, so a side that nothing follows counts as broken until ends()
// marks it. The graphs hang on the set made in SetUp, except for the one node of process -1.
class Chart : public ApprovalTest {
 protected:
  void SetUp() override {
    ApprovalTest::SetUp();
    set_ = addSet(addType("请假"), "请<假>流程");
  }
  std::string chart(long long process) {
    return get("/sysadmin/OA_ProcessNodesDis.asp", {{"OAID", std::to_string(process)}}).body;
  }
  // The closing quote belongs to the pattern: without it box(1) would also match the checkbox of
  // node 10 or 1000.
  static std::string box(long long n) { return "name=\"checkdel\" value=\"" + std::to_string(n) + "\""; }
  // Call it after addNode, since the UPDATE changes no row while the node is missing.
  void ends(long long n, bool agree, bool disagree) {
    exec("UPDATE OA_ProcessNode SET AgreeFinished = ?, DisAgreeFinished = ? WHERE CheckProcessID = ? AND NodeNumber = ?",
         {agree ? "1" : "0", disagree ? "1" : "0", set_, n});
  }
  long long set_ = 0;
};

TEST_F(Chart, AProcessWithoutNodes) {
  const std::string body = chart(set_);
  EXPECT_THAT(body, HasSubstr("审批流程设置－请&lt;假&gt;流程"));
  EXPECT_THAT(body, HasSubstr("<br><br><br>"));
  EXPECT_THAT(body, HasSubstr("审批流程没有定义"));
  EXPECT_THAT(body, HasSubstr("value=\" 增加 \""));
  EXPECT_THAT(body, HasSubstr("id=\"bFH\""));
  EXPECT_THAT(body, Not(HasSubstr("id=\"bSC\"")));
  EXPECT_THAT(body, Not(HasSubstr("function doDel")));
}

TEST_F(Chart, TheFixedProcessesAndAMissingSet) {
  // The right that the fixture signs in with does not open process -1, so another user is needed
  // here.
  signIn("sa");
  addNode(-1, 1);
  const std::string vehicle = chart(-1);
  EXPECT_THAT(vehicle, HasSubstr("审批流程设置－用车申请流程"));
  EXPECT_THAT(vehicle, HasSubstr("id=\"bSC\""));
  EXPECT_THAT(vehicle, Not(HasSubstr("id=\"bFH\"")));
  EXPECT_THAT(chart(-2), HasSubstr("审批流程设置－会议室申请流程"));
  for (const char* key : {"999", "x", ""})
    EXPECT_EQ(get("/sysadmin/OA_ProcessNodesDis.asp", {{"OAID", key}}).location, "OA_ChkProSet.asp") << key;
}

TEST_F(Chart, EntryNodesHeadColumnsAndSidesShowTheirFaults) {
  addNode(set_, 1);
  addNode(set_, 2, 1);
  addNode(set_, 3, 0, 1);
  addNode(set_, 4);
  addNode(set_, 5, 4);
  ends(2, true, true);
  // Nodes 2 and 3 follow node 1 on its two sides and end both ways, so the first column adds
  // nothing to the count of broken sides below.
  ends(3, true, true);
  ends(4, true, false);  // ends on agreement, yet node 5 follows it there
  const std::string body = chart(set_);
  EXPECT_EQ(count(body, "bgcolor=\"#ffd700\""), 1u);
  EXPECT_LT(body.find(box(1)), body.find(box(4)));
  EXPECT_LT(body.find(box(2)), body.find(box(3)));
  EXPECT_THAT(body, HasSubstr("流程结束<br><table><tr><td valign=\"top\"><font color=\"red\">此处不合理</font><br>"
                              "<table cellspacing=\"0\" cellpadding=\"0\">\n<tr><td colspan=\"3\"><table width=\"100%\" "
                              "class=\"TableFourLine\"><tr><td width=\"1\"><input type=\"checkbox\" " + box(5)));
  // Node 4 does not end on disagreement and nothing follows it there; node 5 neither way.
  EXPECT_EQ(count(body, "流程中断"), 3u);
  EXPECT_THAT(body, HasSubstr("OA_ProcessNode.asp?OAID=" + std::to_string(set_) + "&amp;NodeNumber=3"));
  EXPECT_THAT(body, HasSubstr("function doDel"));
}

TEST_F(Chart, ANodeWithTwoPredecessorsIsDrawnOnce) {
  addNode(set_, 1);
  addNode(set_, 2, 1);
  // Node 3 follows 1 on agreement and 2 on disagreement. Its box comes once, the other place gets
  // an arrow with a link, and this is not taken for a loop.
  addNode(set_, 3, 1, 2, "合<并>");
  const std::string body = chart(set_);
  EXPECT_EQ(count(body, box(3)), 1u);
  EXPECT_THAT(body, HasSubstr("↑<a href=\"OA_ProcessNode.asp?OAID=" + std::to_string(set_) +
                              "&amp;NodeNumber=3\" title=\"（编辑/查看）详细信息\">合&lt;并&gt;</a>"));
  EXPECT_THAT(body, Not(HasSubstr("环路")));
}

TEST_F(Chart, ALoopStopsTheWalkAndLaterColumnsStillShow) {
  addNode(set_, 1);
  // Node 2 follows 1 on agreement and 3 on disagreement, while 3 follows 2, which closes the ring
  // 2, 3, 2.
  addNode(set_, 2, 1, 3);
  addNode(set_, 3, 2);
  addNode(set_, 4);
  const std::string body = chart(set_);
  for (long long n : {1, 2, 3, 4}) EXPECT_EQ(count(body, box(n)), 1u) << n;
  EXPECT_THAT(body, HasSubstr("对不起，审批点间出现环路！请检查。"));
  EXPECT_LT(body.find("环路"), body.find(box(4)));
}

TEST_F(Chart, ADeepChainIsDrawnWhole) {
  constexpr long long kDepth = 3000;
  auto tx = db().begin();
  for (long long n = 1; n <= kDepth; ++n) addNode(set_, n, n - 1);
  tx.commit();
  const std::string body = chart(set_);
  EXPECT_EQ(count(body, "name=\"checkdel\""), static_cast<std::size_t>(kDepth));
  EXPECT_THAT(body, HasSubstr(box(kDepth)));
  // Each of the 3000 nodes is open on disagreement, and the last one on agreement too, which makes
  // 3001.
  EXPECT_EQ(count(body, "流程中断"), static_cast<std::size_t>(kDepth + 1));
  EXPECT_THAT(body, HasSubstr("</html>"));
}

TEST_F(Chart, WithoutAnEntryNodeTheNodesAreListed) {
  // The two nodes follow each other on agreement, so neither can head a column.
  addNode(set_, 1, 2);
  addNode(set_, 2, 1, 0, "<b>二</b>");
  const std::string body = chart(set_);
  EXPECT_THAT(body, HasSubstr("对不起，没有入口审批点，请修改。"));
  EXPECT_THAT(body, HasSubstr("【1】"));
  EXPECT_THAT(body, HasSubstr("<font color=\"green\">【2】</font><a href=\"OA_ProcessNode.asp?OAID=" +
                              std::to_string(set_) + "&amp;NodeNumber=2\" title=\"（编辑/查看）详细信息\"><b>&lt;b&gt;二&lt;/b&gt;</b></a>"));
  EXPECT_THAT(body, HasSubstr(box(2)));
}

}  // namespace
}  // namespace lumora::approval::testing
