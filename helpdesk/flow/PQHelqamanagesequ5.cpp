// The flow page of one request: its work points between the start and the
// end box, each in its state, with the maintenance links of the flow-edit
// right; before the start the template list and the start button. Applying
// a template and starting the flow act only on a post, each one
// transaction, and answer with a redirect, so a reload repeats neither.
#include "helpdesk/flow/pages.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "helpdesk/message_box.h"
#include "helpdesk/request_access.h"
#include "helpdesk/request_flow.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
function postFlow(name, value)
{
  var f = document.createElement("form");
  f.method = "post";
  f.action = "QA_ManageSequenceDis.asp";
  var fields = [["QANumber", document.getElementById("QANumber").value], [name, value]];
  for (var i = 0; i < fields.length; i++) {
    var e = document.createElement("input");
    e.type = "hidden";
    e.name = fields[i][0];
    e.value = fields[i][1];
    f.appendChild(e);
  }
  document.body.appendChild(f);
  f.submit();
}
function button2_onclick()
{
  var model = document.getElementById("FileModel").value;
  if (model == "") {
    alert("请选择模板！");
    return;
  }
  postFlow("FileModel", model);
}
function btnstart_onclick()
{
  if (!confirm("确定已经完成请求流程定制，并且要进入请求流程吗？")) return;
  postFlow("InStream", "1");
}
</script>
</head>
<body leftmargin="1" topmargin="1">
)HTML";

std::optional<long long> wholeNumber(const Value& v) {
  const std::string t = v.toText();
  if (t.empty() || t.size() > 18 || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return std::nullopt;
  return std::stoll(t);
}

std::string flowPage(const Value& number) { return "QA_ManageSequenceDis.asp?QANumber=" + url::param(number); }

std::string sequenceLink(const db::Row& point, const std::string& mode, const std::string& extra) {
  return "QA_ManageSequence.asp?CurrentNumber=" + url::param(point["OrderNumber"]) + "&AddOrEdit=" + mode +
         "&QANumber=" + url::param(point["QANumber"]) + extra;
}

std::string arrowRow(const std::string& id, const std::string& right) {
  return "<tr><td><table id=\"" + id + "\" width=\"400\"><tr><td width=\"50%\" align=\"right\">↓</td><td width=\"50%\">" +
         right + "</td></tr></table></td></tr>\n";
}

std::string endBox(const std::string& id, std::string_view text) {
  return "<tr><td><table id=\"" + id + "\" width=\"400\" bgcolor=\"#ebebeb\" border=\"1\" bordercolordark=\"#ffffff\""
         " bordercolorlight=\"#000000\" cellspacing=\"0\"><tr><td align=\"center\">" + std::string(text) +
         "</td></tr></table></td></tr>\n";
}

// Applies or starts on a post and answers with the redirect; a post of
// neither, or by a user without the right, falls through to the page.
void act(runtime::PageContext& ctx, const Value& number, const record_flow::FlowEdit& flow) {
  if (ctx.request.method() != "POST" || !mayStartFlow(ctx, flow)) return;
  const Value stored(flow.number);
  if (ctx.request["InStream"].toText() == "1") {
    if (startFlow(ctx.db(), stored) == FlowStart::NoHandler)
      answerBox(ctx, kNoHandlerText, "HelpDesk/" + flowPage(stored));
    ctx.response.redirect("QA_ManageList.asp");
  }
  const Value posted = ctx.request["FileModel"];
  if (posted.isBlank()) return;
  // A key that is no number is refused before anything is deleted.
  const long long model = posted.toInt64();
  applyTemplate(ctx.db(), stored, model);
  ctx.response.redirect(flowPage(number) + "&FileModel=" + std::to_string(model));
}

}  // namespace

void PQHelqamanagesequ5::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  const Value number = ctx.request["QANumber"];
  const std::string user = ctx.session.get("UserName").toText();
  // A number that names no request, or one the user may not open, shows an
  // empty page and changes nothing.
  std::optional<record_flow::FlowEdit> flow = record_flow::flowEditOf(ctx.db(), kRequestFlow, number, user);
  if (!flow || !isStaffSession(ctx) || !mayOpenRequest(ctx, number)) {
    ctx.response.write("<html>\n<body>\n</body>\n</html>\n");
    runtime::endPage();
  }
  act(ctx, number, *flow);

  const db::Recordset points = ctx.db().query(
      "SELECT s.QAID, s.QANumber, s.WorkStag, s.UserList, s.IsInsert, s.ContinueType, s.OrderNumber, w.StagName,"
      " w.QAID AS StageKey FROM QA_Sequence s LEFT JOIN QA_WorkStag w ON w.QAID = s.WorkStag"
      " WHERE s.QANumber = ? ORDER BY s.OrderNumber, s.QAID",
      {Value(flow->number)});
  const bool notStarted = flow->stage == 0, ended = flow->stage == -1;
  const bool editor = flow->editor && !flow->closed;
  const auto shown = wholeNumber(ctx.request["FileModel"]);

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<input type=\"hidden\" id=\"QANumber\" name=\"QANumber\" value=\"" + html::attr(number) + "\">\n");
  out.write("<p align=\"center\"><table id=\"Table6\" width=\"100%\">\n<tr bgcolor=\"#336699\" height=\"23\"><td>"
            "<font color=\"#FFFFFF\"><b>【请求编号：" + html::text(number) + "】流程</b></font>");
  if (notStarted) {
    out.write("<select id=\"FileModel\" name=\"FileModel\"><option value=\"\">-----选择模板名称-----</option>");
    for (const auto& m : ctx.db().query("SELECT QAID, ModelName FROM QA_FileModel ORDER BY OrderNumber, QAID"))
      out.write("<option value=\"" + html::attr(m["QAID"]) + "\"" +
                (shown && *shown == m["QAID"].toInt64() ? " selected" : "") + ">" + html::text(m["ModelName"]) +
                "</option>");
    out.write("</select><input type=\"button\" id=\"button2\" name=\"button2\" value=\"套用模板\" class=\"buttons02\""
              " onclick=\"button2_onclick()\"><input type=\"button\" id=\"btnstart\" name=\"btnstart\" value=\"启动流程\""
              " class=\"buttons02\" onclick=\"btnstart_onclick()\">");
  }
  out.write("<input type=\"button\" id=\"Button1\" name=\"Button1\" value=\"返回\" class=\"buttons02\" onclick=\"" +
            html::attr("window.location.href='" + js::str(ctx.session.get("PQCUrrentURL").toText()) + "'") +
            "\"></td></tr>\n<tr height=\"5\"><td></td></tr>\n<tr><td align=\"center\"><table id=\"Table1\">\n");
  out.write(endBox("Table2", "请求办理开始"));
  const std::string insertExtra = "&QANumberDis=" + url::param(ctx.request["QANumberDis"]);
  if (points.eof()) {
    const std::string first = "QA_ManageSequence.asp?CurrentNumber=0&AddOrEdit=add&QANumber=" + url::param(number) + insertExtra;
    out.write(arrowRow("Table7", editor ? "←<a href=\"" + html::attr(first) + "\">插入工作点</a>" : ""));
  } else {
    out.write(arrowRow("Table3", ""));
  }
  int i = 0;
  for (const auto& p : points) {
    const std::string n = std::to_string(++i);
    const long long order = p["OrderNumber"].toInt64();
    // An ended flow has done every point.
    const bool done = ended || order < flow->currentOrder;
    const bool now = !ended && flow->currentOrder != 0 && order == flow->currentOrder;
    const bool known = !p["StageKey"].isNull();
    const std::string stageName = known ? p["StagName"].toText() : "不清楚";
    std::string handlers;
    bool firstHandler = true;
    for (const std::string& account : runtime::work_point::splitHandlers(p["UserList"].toText())) {
      handlers += (firstHandler ? "办理人员：" : ",");
      firstHandler = false;
      handlers += "<a href=\"" + html::attr("../PeopleInforDis.asp?UserName=" + url::param(account)) + "\">" +
                  html::text(runtime::showusername(ctx, Value(account))) + "</a>";
    }
    std::string state = done ? "已经完成" : now ? "正在进行" : "";
    if (!done && !now && editor)
      state += "<a href=\"" + html::attr(sequenceLink(p, "edit", "&QAID=" + url::param(p["QAID"]))) +
               "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改\"></a><a href=\"" +
               html::attr("QA_ManageSequenceDelAlert.asp?QANumber=" + url::param(p["QANumber"]) + "&QAID=" +
                          url::param(p["QAID"]) + "&QANumberDis=" + url::param(stageName)) +
               "\"><img src=\"../images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a>";
    out.write("<tr><td><table id=\"Table4" + n + "\" width=\"400\" border=\"1\" bordercolordark=\"#ffffff\""
              " bordercolorlight=\"#000000\" height=\"80%\" bgcolor=\"" +
              (done ? "#dcdcdc" : now ? "Moccasin" : "LemonChiffon") + "\"><tr><td align=\"center\"><b>" +
              (known ? "工作点：" + html::text(stageName) : std::string("<font color=\"red\">工作点：不清楚</font>")) +
              "</b></td><td>" + handlers + "</td><td align=\"center\" width=\"60\">&nbsp;" + state + "</td></tr>\n");
    out.write(std::string("<tr><td colspan=\"3\">") +
              (p["ContinueType"].toText() == "1" ? "流转方式：一人完成继续" : "流转方式：全部完成继续") + "&nbsp;&nbsp;" +
              (p["IsInsert"].toText() == "1" ? "<font color=\"green\">√流程维护</font>" : "<font color=\"red\">×流程维护</font>") +
              "</td></tr></table></td></tr>\n");
    const std::string below = done ? "完成"
                              : editor ? "←<a href=\"" + html::attr(sequenceLink(p, "add", insertExtra)) + "\">插入工作点</a>"
                                       : "";
    out.write(arrowRow("Table5" + n, below));
  }
  out.write(endBox("Table8", "请求待归档"));
  out.write("</table></td></tr>\n</table></p>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk
