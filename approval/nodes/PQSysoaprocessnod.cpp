// The form of one node: a new node of the process, or the node that
// NodeNumber names. Its two dialogs (approver positions, entry condition)
// fill the form's fields; the form posts to the node save.
#include "approval/nodes/pages.h"

#include <string>

#include "approval/nodes/node_graph.h"
#include "approval/process_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::nodes {
namespace {

// I_init fills this by position, and all members are strings, so reordering them compiles and
// silently puts values into the wrong form fields. Change the member order and that initializer
// together.
struct NodeValues {
  std::string notAgree, agree, condition, conditionDis, name, duty, processType;
  // These defaults make a new node open with "否" chosen for both endings. The other members start
  // empty, which selects "无" for both predecessors and value 1 for ProcessType.
  std::string agreeFinished = "0", disAgreeFinished = "0";
};

// The head element is left open on purpose: I_init adds the picker tag and kScript before it
// closes it.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
)HTML";

// An undefined, null or empty result leaves the form as it was, so a cancelled dialog changes
// nothing. Otherwise the text before the separator goes to the hidden field and the text after it
// to the readonly area; without a separator the readonly area is emptied. The url is compared with
// the exact text used in the onclick of writeForm, and any other url fills the position fields, so
// rename both places together.
constexpr std::string_view kScript = R"HTML(<script language="javascript">
function openWin(url) {
  pickerOpen(url, {width: 465, height: 380, args: ""}, function (value) {
    if (value === undefined || value === null || String(value) == "") return;
    var parts = String(value).split("$#@&!");
    var f = document.frmNode;
    if (url == "OA_NodeEnterCondition.asp") {
      f.EnterCondition.value = parts[0];
      f.EnterConditionDis.value = parts.length > 1 ? parts[1] : "";
    } else {
      f.AuthorDuty.value = parts[0];
      f.AuthorDutyDis.value = parts.length > 1 ? parts[1] : "";
    }
  });
}
</script>
)HTML";

// The name is trimmed before it is tested, so a name of spaces alone is refused; only ASCII spaces
// are cut, not full-width ones. An empty entry condition is allowed. The form has no submit
// button, so the save button reaches f.submit() only through these checks.
constexpr std::string_view kSaveScript = R"HTML(<script language="javascript">
function SaveAndExit() {
  var f = document.frmNode;
  f.NodeName.value = f.NodeName.value.replace(/^ +| +$/g, "");
  f.EnterConditionDis.value = f.EnterConditionDis.value.replace(/^ +| +$/g, "");
  if (f.NodeName.value == "") {
    alert("请输入审批点名称！");
    f.NodeName.focus();
    return;
  }
  if (f.AuthorDuty.value == "") {
    alert("请选择审批者职位！");
    return;
  }
  f.submit();
}
</script>
)HTML";

// The other nodes of the process, "无" first; the stored predecessor is shown.
void writePredecessors(runtime::PageContext& ctx, std::string_view name, long long process,
                       const std::optional<long long>& self, const std::string& stored) {
  auto& out = ctx.response;
  out.write("<select name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\">\n");
  // This option is always marked selected. When a later option is marked too, a single-choice list
  // shows the last marked one, so the stored predecessor wins; if none matches, "无" stays and 0 is
  // posted.
  out.write("<option value=\"0\" selected>无</option>\n");
  // A node is not offered as its own predecessor. For a new node the excluded number is 0, the
  // value that stands for no predecessor, so the nodes of the process are listed in full.
  for (const auto& node : ctx.db().query(
           "SELECT NodeNumber, NodeName FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber <> ?"
           " ORDER BY NodeNumber",
           {process, self.value_or(0)})) {
    const std::string number = node["NodeNumber"].toText();
    out.write("<option value=\"" + html::attr(number) + "\"" + (number == stored ? " selected" : "") + ">" +
              html::text(node["NodeName"]) + "</option>\n");
  }
  out.write("</select>");
}

// The labels of the node's positions, in the order of their departments.
std::string positionLabels(runtime::PageContext& ctx, const std::string& duty) {
  // A new node has no positions yet, so the query is spared.
  if (duty.empty()) return {};
  std::string out;
  for (const auto& p : ctx.db().query(
           "SELECT p.ZQID, p.DutyName, d.DepartName FROM ZQ_DutyPower p"
           " JOIN ZQ_Department d ON p.Department = d.DepartMentID ORDER BY d.OrderNumber, p.ZQID")) {
    // Ids are stored between stars, and searching with both stars keeps one id from matching
    // inside another: "*3*12*" yields positions 3 and 12, but not 1 or 2. An id without a position
    // row gets no label, though it stays in the hidden field.
    if (duty.find("*" + p["ZQID"].toText() + "*") == std::string::npos) continue;
    out += (out.empty() ? "" : "、") + p["DutyName"].toText() + "(" + p["DepartName"].toText() + ")";
  }
  return out;
}

// Value and label are written unescaped, so pass literals only, as the callers here do.
std::string radio(std::string_view name, std::string_view value, bool checked, std::string_view label) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" value=\"" + std::string(value) + "\"" +
         (checked ? " checked" : "") + ">" + std::string(label);
}

// The star is only a mark; what is really required is decided in kSaveScript.
std::string label(std::string_view text, bool required) {
  return "<td width=\"150\" align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(text) + "</font>" +
         (required ? "<font color=\"red\">*</font>" : "") + "</td>";
}

void writeForm(runtime::PageContext& ctx, long long process, const std::optional<long long>& self,
               const NodeValues& v) {
  auto& out = ctx.response;
  out.write(R"HTML(<body leftmargin="0" topmargin="0">
<table width="100%" class="ISSUETBL" style="font-family:宋体;font-size:9pt" cellspacing="0" cellpadding="0">
<tr bgcolor="#336699" height="23"><td><font color="#ffffff"><img src="../images/arrow1.gif">审批点设置</font></td></tr>
</table>
<br>
<center>
<form name="frmNode" id="frmNode" method="post" action="OA_NodeDO.asp">
)HTML");
  // Both hidden fields repeat the query string as it came, so a new node posts an empty
  // NodeNumber.
  out.write("<input type=\"hidden\" name=\"OAID\" value=\"" + html::attr(ctx.request.queryString()["OAID"]) + "\">\n");
  out.write("<input type=\"hidden\" name=\"NodeNumber\" value=\"" +
            html::attr(ctx.request.queryString()["NodeNumber"]) + "\">\n");
  out.write("<table width=\"96%\" bgcolor=\"#ffffff\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
            "bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\">\n");
  out.write("<tr>" + label("审批点名称", true) + "<td><input type=\"text\" name=\"NodeName\" size=\"40\" "
            "maxlength=\"50\" class=\"longtext\" value=\"" + html::attr(v.name) + "\"></td></tr>\n");
  // Links are stored at the node they lead to: both lists choose a predecessor, one whose refusal
  // leads here and one whose approval leads here. The chart turns these links round to find
  // successors.
  out.write("<tr>" + label("在审批点", false) + "<td>");
  writePredecessors(ctx, "NotAgreeNode", process, self, v.notAgree);
  out.write("不同意的情况下转向本审批点处理</td></tr>\n<tr>" + label("在审批点", false) + "<td>");
  writePredecessors(ctx, "AgreeNode", process, self, v.agree);
  out.write("同意的情况下转到本审批点处理</td></tr>\n");
  // The machine form travels in the hidden field and the wording in a readonly area, so the two
  // change together through the dialog and cannot be edited apart by typing.
  out.write("<tr><td width=\"150\" align=\"right\" nowrap><font color=\"#ff6000\">直接进入本审批点条件<br>"
            "<a style=\"cursor:pointer\" onclick=\"openWin('OA_NodeEnterCondition.asp')\">定义</a></font></td><td>"
            "<input type=\"hidden\" name=\"EnterCondition\" value=\"" + html::attr(v.condition) + "\">"
            "<textarea name=\"EnterConditionDis\" rows=\"5\" style=\"width:100%\" readonly>" +
            html::text(v.conditionDis) + "</textarea></td></tr>\n");
  // Unlike the condition's wording, which is loaded from the node's row, the position labels are
  // rebuilt from the ids on each load and so follow renamed positions and departments.
  out.write("<tr><td width=\"150\" align=\"right\" nowrap><font color=\"#ff6000\">审批者职位</font>"
            "<font color=\"red\">*</font><br><a style=\"cursor:pointer\" onclick=\"openWin('OA_NodeDuty.asp')\">"
            "<font color=\"#ff6000\">定义</font></a></td><td><input type=\"hidden\" name=\"AuthorDuty\" value=\"" +
            html::attr(v.duty) + "\"><textarea name=\"AuthorDutyDis\" rows=\"3\" style=\"width:100%\" readonly>" +
            html::text(positionLabels(ctx, v.duty)) + "</textarea></td></tr>\n");
  // Only the exact text "1" counts as yes; an empty or other stored value shows "否".
  const bool agreeEnds = v.agreeFinished == "1", disagreeEnds = v.disAgreeFinished == "1";
  out.write("<tr>" + label("同意后终止审批", true) + "<td>" + radio("AgreeFinished", "1", agreeEnds, "是") +
            radio("AgreeFinished", "0", !agreeEnds, "否") + "</td></tr>\n");
  out.write("<tr>" + label("不同意后终止审批", true) + "<td>" + radio("DisAgreeFinished", "1", disagreeEnds, "是") +
            radio("DisAgreeFinished", "0", !disagreeEnds, "否") + "</td></tr>\n");
  // Only "0" selects waiting for all approvers of the level. The empty value of a new node
  // therefore selects 1, where one approval is enough.
  const bool all = v.processType == "0";
  out.write("<tr>" + label("进入下一审批点流程方式", true) + "<td>" +
            radio("ProcessType", "1", !all, "同级一个审批后") + radio("ProcessType", "0", all, "同级全部审批后") +
            "</td></tr>\n");
  out.write(R"HTML(<tr class="InputFrameButtonLine"><td colspan="2" align="left" height="23">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;注意：加<font color="red">*</font>号的为必添项.</td></tr>
<tr class="InputFrameButtonLine"><td colspan="2" align="center"><input type="button" name="bBC" value="保存" class="buttons02" onclick="SaveAndExit()"> <input type="button" name="bFQ" value="返回" class="buttons02" onclick="window.history.back()"></td></tr>
</table>
</form>
</center>
</body>
)HTML");
}

}  // namespace

void PQSysoaprocessnod::I_init(runtime::PageContext& ctx) {
  ctx.response.setExpires(0);
  // This call comes before any markup because it may redirect or end the page; the code below
  // relies on getting a process number back.
  const long long process =
      startNodePage(ctx, ctx.request.queryString()["OAID"].toText(), NodeRequest::Read);
  const std::string posted = ctx.request.queryString()["NodeNumber"].toText();
  // A missing number and one that cannot be read both leave self empty, and the form then opens
  // with the defaults of a new node.
  const std::optional<long long> self = posted.empty() ? std::nullopt : whole::read(posted, whole::kKindKey);
  NodeValues v;
  if (self) {
    // The process is part of the key, so a node number that belongs to another process finds no
    // row and the defaults stay.
    const db::Recordset node = ctx.db().query(
        "SELECT NotAgreeNode, AgreeNode, EnterCondition, EnterConditionDis, NodeName, AuthorDuty, ProcessType,"
        " DisAgreeFinished, AgreeFinished FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = ?",
        {process, *self});
    if (!node.eof())
      v = {node["NotAgreeNode"].toText(), node["AgreeNode"].toText(),      node["EnterCondition"].toText(),
           node["EnterConditionDis"].toText(), node["NodeName"].toText(), node["AuthorDuty"].toText(),
           node["ProcessType"].toText(),       node["AgreeFinished"].toText(), node["DisAgreeFinished"].toText()};
  }
  ctx.response.write(kHead);
  // The picker tag goes ahead of kScript, whose openWin calls pickerOpen.
  ctx.response.write(runtime::pickerScriptTag(1));
  ctx.response.write(kScript);
  ctx.response.write("</head>\n");
  writeForm(ctx, process, self, v);
  ctx.response.write(kSaveScript);
  ctx.response.write("</html>\n");
}

}  // namespace lumora::approval::nodes
