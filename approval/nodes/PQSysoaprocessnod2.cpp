// The chart of one process: every entry node heads a column, and under each
// node its agreement successors stand on the left and its disagreement
// successors on the right, nested as tables. The nodes are read once; the
// drawing keeps its own stack, so a deep chain costs no call depth, and
// draws each node once: a node reached again is named with a link, and a
// node reached again below itself is reported as a loop.
#include "approval/nodes/pages.h"

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "approval/nodes/node_graph.h"
#include "approval/process_store.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::nodes {
namespace {

constexpr std::string_view kLoop = "对不起，审批点间出现环路！请检查。";

// Draws nodes from an explicit stack of steps: text to write, a node to open, or a Leave that
// closes a node. Opening a node replaces it on the stack with its frame, whose pieces contain its
// successors as further nodes, so nesting in the page grows the stack instead of the call depth.
class Chart {
 public:
  // The maps keep pointers into the caller's vector, so it must outlive the chart and must not be
  // resized meanwhile.
  Chart(runtime::PageContext& ctx, long long process, const std::vector<ProcessNode>& nodes)
      : out_(ctx.response), process_(std::to_string(process)) {
    for (const ProcessNode& n : nodes) {
      byNumber_[n.number] = &n;
      // Nodes store their predecessors, and this turns the links round: node 5 with agree 2 is
      // listed under 2. A value of 0 means no predecessor and is skipped. Successors keep the
      // order of the vector, which processNodes sorts by number.
      if (n.agree != 0) agreeNext_[n.agree].push_back(&n);
      if (n.notAgree != 0) disagreeNext_[n.notAgree].push_back(&n);
    }
  }

  // Draws the column of one entry node; true when it met a loop.
  bool column(const ProcessNode& entry) {
    bool loop = false;
    std::vector<Step> steps{Step{&entry}};
    while (!steps.empty()) {
      // The step is copied out before the pop, because frame pushes onto the same vector and a
      // reference into it could dangle.
      Step step = steps.back();
      steps.pop_back();
      if (const auto* text = std::get_if<std::string>(&step)) {
        out_.write(*text);
      } else if (const auto* leave = std::get_if<Leave>(&step)) {
        path_.erase(leave->node);
      } else {
        const ProcessNode* n = std::get<const ProcessNode*>(step);
        // The path is tested before drawn_, since a node on the path is in both sets; the other
        // order would show a loop as a plain link. Example: entry 1 leads to 2, 2 leads to 3 and 3
        // back to 2. When 2 comes up again the path is {1, 2, 3}, so the notice is written and
        // nothing is pushed, which ends the descent.
        if (path_.count(n->number)) {
          out_.write("<font color=\"red\">" + std::string(kLoop) + "</font>");
          loop = true;
        } else if (drawn_.count(n->number)) {
          out_.write(reference(*n));
        } else {
          // drawn_ keeps the node for the life of the chart, path_ only until its Leave is popped.
          drawn_.insert(n->number);
          path_.insert(n->number);
          frame(*n, steps);
        }
      }
    }
    return loop;
  }

 private:
  struct Leave {
    long long node;
  };
  using Step = std::variant<std::string, Leave, const ProcessNode*>;

  std::string editLink(const ProcessNode& n) const {
    return "OA_ProcessNode.asp?OAID=" + url::param(process_) + "&NodeNumber=" + std::to_string(n.number);
  }

  std::string reference(const ProcessNode& n) const {
    return "<table width=\"100%\" class=\"TableFourLine\"><tr><td nowrap>↑<a href=\"" + html::attr(editLink(n)) +
           "\" title=\"（编辑/查看）详细信息\">" + html::text(n.name) + "</a></td></tr></table>";
  }

  // One side of a node's frame: its pieces in drawing order.
  void side(std::vector<Step>& pieces, bool ends, const std::vector<const ProcessNode*>& next, bool agreeSide) {
    // A side that ends the process should have no successors. Those that exist are still drawn,
    // each under a warning, so that they can be opened and corrected.
    if (ends) {
      pieces.emplace_back(std::string("流程结束<br><table><tr>"));
      for (const ProcessNode* s : next) {
        pieces.emplace_back(std::string("<td valign=\"top\"><font color=\"red\">此处不合理</font><br>"));
        pieces.emplace_back(s);
        pieces.emplace_back(std::string("</td>"));
      }
      pieces.emplace_back(std::string("</tr></table>"));
      return;
    }
    // Neither an ending nor a successor: the process would stop here undecided, so the side is
    // marked as interrupted.
    if (next.empty()) {
      pieces.emplace_back(std::string("<font color=\"red\">流程中断</font>"));
      return;
    }
    pieces.emplace_back(std::string("<table height=\"100%\" width=\"100%\"><tr>"));
    for (const ProcessNode* s : next) {
      pieces.emplace_back(std::string(agreeSide ? "<td valign=\"top\" height=\"100%\">" : "<td valign=\"top\">"));
      pieces.emplace_back(s);
      pieces.emplace_back(std::string("</td>"));
    }
    pieces.emplace_back(std::string("</tr></table>"));
  }

  const std::vector<const ProcessNode*>& successors(const std::map<long long, std::vector<const ProcessNode*>>& m,
                                                    long long n) const {
    // The shared empty vector gives a node without successors something lasting to refer to. find
    // is used because operator[] would insert and cannot be called on a const map.
    static const std::vector<const ProcessNode*> kNone;
    const auto it = m.find(n);
    return it == m.end() ? kNone : it->second;
  }

  // Pushes the frame of the node, in reverse, so it is written in order.
  void frame(const ProcessNode& n, std::vector<Step>& steps) {
    const auto& left = successors(agreeNext_, n.number);
    const auto& right = successors(disagreeNext_, n.number);
    // Pieces are collected in reading order first and turned round only at the end, so side can
    // simply append.
    std::vector<Step> pieces;
    pieces.emplace_back(
        "<table cellspacing=\"0\" cellpadding=\"0\">\n<tr><td colspan=\"3\"><table width=\"100%\" "
        "class=\"TableFourLine\"><tr><td width=\"1\"><input type=\"checkbox\" name=\"checkdel\" value=\"" +
        std::to_string(n.number) + "\"></td><td nowrap width=\"100%\">" + html::text(n.name) +
        "</td><td><a href=\"" + html::attr(editLink(n)) +
        "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" title=\"（编辑/查看）详细信息\"></a></td></tr></table>"
        "</td></tr>\n<tr height=\"25\"><td><font size=\"5\">↓</font>同意</td><td></td><td><font size=\"5\">↓</font>"
        "不同意</td></tr>\n<tr>");
    // The cell drops its own border only when it holds real successor frames; an ending or an
    // interruption notice gets the TableFourLine class.
    const bool leftPlain = !n.agreeEnds && !left.empty();
    pieces.emplace_back(std::string(leftPlain ? "<td valign=\"top\" height=\"100%\">" : "<td class=\"TableFourLine\">"));
    side(pieces, n.agreeEnds, left, true);
    pieces.emplace_back(std::string("</td><td width=\"3\"></td>"));
    const bool rightPlain = !n.disagreeEnds && !right.empty();
    pieces.emplace_back(std::string(rightPlain ? "<td valign=\"top\">" : "<td class=\"TableFourLine\">"));
    side(pieces, n.disagreeEnds, right, false);
    pieces.emplace_back(std::string("</td></tr>\n</table>"));
    // Leave goes in first, below all pieces, so it is popped after the whole subtree is drawn.
    // Pushed later, it would take the node off the path too early and loops below it would go
    // unnoticed.
    steps.emplace_back(Leave{n.number});
    // The last piece is pushed first, so the opening table tag ends on top and is written next.
    // The strings are moved, as pieces is discarded afterwards.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) steps.push_back(std::move(*it));
  }

  Response& out_;
  std::string process_;
  std::map<long long, const ProcessNode*> byNumber_;
  std::map<long long, std::vector<const ProcessNode*>> agreeNext_, disagreeNext_;
  std::set<long long> drawn_, path_;
};

// The ticked boxes are gathered by name, which both the chart and the fallback list use. Ticking 3
// and 7 puts "3,7" into chksc, and only then is the form's action switched to OA_NodeDel.asp. With
// nothing ticked or the question declined, the form stays untouched.
constexpr std::string_view kDeleteScript = R"HTML(<script language="javascript">
function doDel() {
  var f = document.formTJ;
  var picked = [];
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (String(e.name).toLowerCase() == "checkdel" && e.checked) picked.push(e.value);
  }
  if (picked.length == 0) {
    alert("请选择需要删除的流程节点！");
    return;
  }
  if (!confirm("确定要删除选中的流程节点吗？")) return;
  f.chksc.value = picked.join(",");
  f.action = "OA_NodeDel.asp";
  f.submit();
}
</script>
)HTML";

// The fallback list of a process whose nodes all follow another node.
void displaynode(runtime::PageContext& ctx, long long process, const std::vector<ProcessNode>& nodes) {
  auto& out = ctx.response;
  out.write("<table bgcolor=\"#ebebeb\" border=\"1\">\n<tr><td colspan=\"2\" height=\"30\"><font color=\"red\">"
            "对不起，没有入口审批点，请修改。</font></td></tr>\n");
  // The figure shown is the place in the list, not the node number: node 7 listed first appears as
  // 【1】, while its link and checkbox still carry 7.
  int row = 0;
  for (const ProcessNode& n : nodes) {
    out.write("<tr><td width=\"1\"><input type=\"checkbox\" name=\"checkdel\" value=\"" + std::to_string(n.number) +
              "\"></td><td nowrap><font color=\"green\">【" + std::to_string(++row) + "】</font><a href=\"" +
              html::attr("OA_ProcessNode.asp?OAID=" + std::to_string(process) +
                         "&NodeNumber=" + std::to_string(n.number)) +
              "\" title=\"（编辑/查看）详细信息\"><b>" + html::text(n.name) + "</b></a></td></tr>\n");
  }
  out.write("</table>\n");
}

void writeChart(runtime::PageContext& ctx, long long process, const std::vector<ProcessNode>& nodes) {
  auto& out = ctx.response;
  std::vector<const ProcessNode*> entries;
  // An entry node has no predecessor of either kind; one link is enough to make a node a
  // successor.
  for (const ProcessNode& n : nodes)
    if (n.agree == 0 && n.notAgree == 0) entries.push_back(&n);
  if (entries.empty()) {
    displaynode(ctx, process, nodes);
    return;
  }
  // One chart serves all columns, so drawn_ carries over: a node that follows both entry 1 and
  // entry 2 is drawn in the first column and only linked in the second.
  Chart chart(ctx, process, nodes);
  out.write("<table border=\"0\"><tr>\n");
  bool first = true;
  for (const ProcessNode* entry : entries) {
    if (!first) out.write("<td width=\"3\" bgcolor=\"#ffd700\"></td>\n");
    first = false;
    out.write("<td valign=\"top\">");
    const bool loop = chart.column(*entry);
    out.write("</td>\n");
    // The notice inside the column may sit deep in nested tables, so it is repeated beside the
    // column.
    if (loop) out.write("<td><font color=\"red\">" + std::string(kLoop) + "</font></td>\n");
  }
  out.write("</tr></table>\n");
}

}  // namespace

void PQSysoaprocessnod2::I_init(runtime::PageContext& ctx) {
  ctx.response.setExpires(0);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string oaid = ctx.request["OAID"].toText();
  const std::optional<long long> process = whole::read(oaid, whole::kKindKey);
  // The right is checked before the number is judged, with 0 standing in for an unreadable one.
  // The next line's redirect must not return, because *process is read right after it.
  if (!runtime::haspower(ctx, std::string(setupRightOf(process.value_or(0))))) runtime::endPage();
  if (!process) ctx.response.redirect("OA_ChkProSet.asp");
  auto& db = ctx.db();
  std::string title;
  // The vehicle and room processes take their titles from here and need no row in OA_CheckProSet;
  // for other processes a missing row sends the user back to the list.
  if (*process == kVehicleProcess) {
    title = "用车申请流程";
  } else if (*process == kRoomProcess) {
    title = "会议室申请流程";
  } else {
    const db::Recordset set = db.query("SELECT ProcessName FROM OA_CheckProSet WHERE OAID = ?", {*process});
    if (set.eof()) ctx.response.redirect("OA_ChkProSet.asp");
    // Escaped here because title is later joined into the markup as it stands.
    title = html::text(set["ProcessName"]);
  }
  // This vector must stay alive and unchanged until writeChart returns, as the chart points into
  // it.
  const std::vector<ProcessNode> nodes = processNodes(db, *process);
  const bool fixed = *process == kVehicleProcess || *process == kRoomProcess;
  const std::string key = std::to_string(*process);

  auto& out = ctx.response;
  out.write(R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
</head>
<body leftmargin="0" topmargin="0">
<table width="100%" height="100%" class="ISSUETBL" style="font-family:宋体;font-size:9pt;color:#000099" bordercolor="#d3d3d3" cellspacing="0" cellpadding="0">
<tr bgcolor="#336699" height="23"><td><font color="#ffffff"><img src="../images/arrow1.gif">审批流程设置－)HTML" +
            title + R"HTML(</font></td></tr>
<tr class="tabletoolbar"><td>
<form name="formTJ" id="formTJ" method="post" action="OA_ChkProSet.asp">
)HTML");
  out.write("<input type=\"hidden\" name=\"OAID\" value=\"" + key + "\">\n<input type=\"hidden\" name=\"chksc\" value=\"\">\n");
  out.write("<table width=\"100%\"><tr><td><b><font color=\"#ff6000\">申请流程设置</font></b></td><td align=\"right\">");
  // The link carries no NodeNumber, which makes the node form open for a new node.
  out.write("<input type=\"button\" id=\"bZJ\" name=\"bZJ\" value=\" 增加 \" class=\"buttons02\" onclick=\"window.location.href='"
            "OA_ProcessNode.asp?OAID=" + key + "'\">");
  if (!nodes.empty())
    out.write(" <input type=\"button\" id=\"bSC\" name=\"bSC\" value=\" 删除 \" class=\"buttons02\" onclick=\"doDel()\">");
  if (!fixed)
    out.write(" <input type=\"button\" id=\"bFH\" name=\"bFH\" value=\"返回\" class=\"buttons02\" "
              "onclick=\"window.location.href='OA_ChkProSet.asp'\">");
  out.write("</td></tr></table>\n</td></tr>\n<tr><td bgcolor=\"#f2f8ff\" height=\"100%\" align=\"center\" valign=\"top\" "
            "class=\"TableFourLine\">\n");
  // This branch closes the page itself and leaves out the delete script, which is not needed as
  // the delete button was not written either.
  if (nodes.empty()) {
    out.write("<br><br><br>");
    runtime::messagebox(ctx, "审批流程没有定义");
    out.write("</td></tr>\n</form>\n</table>\n</body>\n</html>\n");
    return;
  }
  out.write("<br>");
  writeChart(ctx, *process, nodes);
  out.write("</td></tr>\n</form>\n</table>\n");
  out.write(kDeleteScript);
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::approval::nodes
