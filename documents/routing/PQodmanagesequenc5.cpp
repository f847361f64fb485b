// The flow page of one document: its work points between the start and the
// end box, with the links of the flow-edit right; before the start the
// template list and the start button. Applying a template and starting the
// flow each run as one transaction and answer with a redirect, so a reload
// repeats neither.
#include "documents/routing/pages.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "documents/drafting/document_access.h"
#include "documents/routing/flow_edit.h"
#include "runtime/access/accounts.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
function button2_onclick()
{
  var model = document.getElementById("FileModel").value;
  if (model == "") {
    alert("请选择模板！");
    return;
  }
  window.location.href = "OD_ManageSequenceDis.asp?ODNumber=" + encodeURIComponent(document.getElementById("ODNumber").value) + "&FileModel=" + encodeURIComponent(model);
}
function btnstart_onclick()
{
  if (!confirm("确定已经完成公文流程定制，并且要进入公文流程吗？")) return;
  window.location.href = "OD_ManageSequenceDis.asp?ODNumber=" + encodeURIComponent(document.getElementById("ODNumber").value) + "&InStream=1";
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

struct Flow {
  db::Recordset document;
  db::Recordset points;
};

db::Recordset readPoints(db::Connection& conn, const Value& number) {
  return conn.query(
      "SELECT ODID, ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber FROM OD_Sequence"
      " WHERE ODNumber = ? ORDER BY OrderNumber, ODID",
      {number});
}

bool mayEditFlow(const db::Recordset& document, const db::Recordset& points, const std::string& user) {
  if (points.eof()) return holdsFlowEditRight(document["Author"].toText(), Value(), "", user);
  const db::Row& first = *points.begin();
  return holdsFlowEditRight(document["Author"].toText(), first["IsInsert"], first["UserList"].toText(), user);
}

void applyTemplate(runtime::PageContext& ctx, const Value& number, long long model) {
  auto tx = ctx.db().begin();
  // Only while the flow has not started, checked under the row's lock.
  if (ctx.db().execute("UPDATE OD_Manage SET CurrentStag = CurrentStag WHERE ODNumber = ? AND CurrentStag = 0", {number}) == 0)
    return;
  ctx.db().execute("DELETE FROM OD_Sequence WHERE ODNumber = ?", {number});
  for (const auto& node : ctx.db().query(
           "SELECT WorkStag, UserList, IsInsert, ContinueType, OrderNumber FROM OD_FileModelDetail WHERE ModelID = ?",
           {model}))
    ctx.db().execute(
        "INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {number, node["WorkStag"], node["UserList"], node["IsInsert"], node["ContinueType"], node["OrderNumber"]});
  tx.commit();
}

void startFlow(runtime::PageContext& ctx, const Value& number) {
  auto tx = ctx.db().begin();
  // Under the document's lock the points read are those the start uses: a
  // work-point save waits for it, or has finished before.
  if (!lockFlow(ctx.db(), number)) return;
  const db::Recordset points = readPoints(ctx.db(), number);
  if (points.eof()) return;
  const db::Row& first = *points.begin();
  // The test of CurrentStag 0 and the move are one statement: of two starts
  // at once only one moves the document and adds the receiving rows.
  if (ctx.db().execute("UPDATE OD_Manage SET CurrentStag = ? WHERE ODNumber = ? AND CurrentStag = 0",
                       {first["ODID"], number}) == 0)
    return;
  const db::Recordset doc = ctx.db().query("SELECT ODSubject FROM OD_Manage WHERE ODNumber = ?", {number});
  const Value subject = doc.eof() ? Value("未知主题") : doc["ODSubject"];
  // An account listed twice receives the document once; one that can no
  // longer act receives nothing.
  for (const std::string& account : runtime::accountsWith(ctx.db(), runtime::Standing::Acts,
                                                          runtime::work_point::splitHandlers(first["UserList"].toText())))
    ctx.db().execute("INSERT INTO OD_Accept (ODNumber, ODSubject, Acceptor) VALUES (?, ?, ?)", {number, subject, account});
  tx.commit();
}

std::string sequenceLink(const db::Row& point, const std::string& mode, const std::string& extra) {
  return "OD_ManageSequence.asp?CurrentNumber=" + url::param(point["OrderNumber"]) + "&AddOrEdit=" + mode +
         "&ODNumber=" + url::param(point["ODNumber"]) + extra;
}

std::string arrowRow(const std::string& id, const std::string& right) {
  return "<tr><td><table id=\"" + id + "\" width=\"400\"><tr><td width=\"50%\" align=\"right\">↓</td><td width=\"50%\">" +
         right + "</td></tr></table></td></tr>\n";
}

}  // namespace

void PQodmanagesequenc5::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  const Value number = ctx.request["ODNumber"];
  const std::string user = ctx.session.get("UserName").toText();
  const db::Recordset document =
      ctx.db().query("SELECT ODNumber, Author, ODSubject, CurrentStag FROM OD_Manage WHERE ODNumber = ?", {number});
  // A number that names no document, or one the user neither wrote nor
  // handles, shows an empty page.
  if (document.eof() || !maySeeDocument(ctx.db(), number, user)) {
    ctx.response.write("<html>\n<body>\n</body>\n</html>\n");
    runtime::endPage();
  }
  db::Recordset points = readPoints(ctx.db(), number);
  const bool editor = mayEditFlow(document, points, user);
  const std::string self = "OD_ManageSequenceDis.asp?ODNumber=" + url::param(number);
  const auto model = wholeNumber(ctx.request["FileModel"]);
  if (ctx.request["InStream"].toText() == "1") {
    if (editor) startFlow(ctx, number);
    ctx.response.redirect("OD_ManageList.asp");
  }
  if (model && editor && document["CurrentStag"].toInt64() == 0) {
    applyTemplate(ctx, number, *model);
    ctx.response.redirect(self + "&ModelShown=" + std::to_string(*model));
  }
  const auto shown = wholeNumber(ctx.request["ModelShown"]) ? wholeNumber(ctx.request["ModelShown"]) : model;
  const bool notStarted = document["CurrentStag"].toInt64() == 0;
  long long current = 0;
  for (const auto& p : points)
    if (p["ODID"].toInt64() == document["CurrentStag"].toInt64()) current = p["OrderNumber"].toInt64();

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<input type=\"hidden\" id=\"ODNumber\" name=\"ODNumber\" value=\"" + html::attr(number) + "\">\n");
  out.write("<p align=\"center\"><table id=\"Table6\" width=\"100%\">\n<tr bgcolor=\"#336699\" height=\"23\"><td>"
            "<font color=\"#FFFFFF\"><b>【公文编号：" + html::text(number) + "】流程</b></font>");
  if (notStarted) {
    out.write("<select id=\"FileModel\" name=\"FileModel\"><option value=\"\">-----选择模板名称-----</option>");
    for (const auto& m : ctx.db().query("SELECT ODID, ModelName FROM OD_FileModel ORDER BY OrderNumber, ODID"))
      out.write("<option value=\"" + html::attr(m["ODID"]) + "\"" +
                (shown && *shown == m["ODID"].toInt64() ? " selected" : "") + ">" + html::text(m["ModelName"]) +
                "</option>");
    out.write("</select><input type=\"button\" id=\"button2\" name=\"button2\" value=\"套用模板\" class=\"buttons02\""
              " onclick=\"button2_onclick()\"><input type=\"button\" id=\"btnstart\" name=\"btnstart\" value=\"启动流程\""
              " class=\"buttons02\" onclick=\"btnstart_onclick()\">");
  }
  out.write("<input type=\"button\" id=\"Button1\" name=\"Button1\" value=\"返回\" class=\"buttons02\" onclick=\"" +
            html::attr("window.location.href='" + js::str(ctx.session.get("PQCUrrentURL").toText()) + "'") +
            "\"></td></tr>\n<tr height=\"5\"><td></td></tr>\n<tr><td align=\"center\"><table id=\"Table1\">\n");
  out.write("<tr><td><table id=\"Table2\" width=\"400\" bgcolor=\"#ebebeb\" border=\"1\" bordercolordark=\"#ffffff\""
            " bordercolorlight=\"#000000\" cellspacing=\"0\"><tr><td align=\"center\">公文办理开始</td></tr></table></td></tr>\n");
  const std::string insertExtra = "&ODNumberDis=" + url::param(ctx.request["ODNumberDis"]);
  if (points.eof()) {
    const std::string first = "OD_ManageSequence.asp?CurrentNumber=0&AddOrEdit=add&ODNumber=" + url::param(number) + insertExtra;
    out.write(arrowRow("Table7", editor ? "←<a href=\"" + html::attr(first) + "\">插入工作点</a>" : ""));
  } else {
    out.write(arrowRow("Table3", ""));
  }
  int i = 0;
  for (const auto& p : points) {
    const std::string n = std::to_string(++i);
    const long long order = p["OrderNumber"].toInt64();
    const bool done = order < current, now = order == current && current != 0;
    const db::Recordset stage = ctx.db().query("SELECT StagName FROM OD_WorkStag WHERE ODID = ?", {p["WorkStag"]});
    const std::string stageName = stage.eof() ? "不清楚" : stage["StagName"].toText();
    std::string handlers;
    bool firstHandler = true;
    for (const std::string& account : runtime::work_point::splitHandlers(p["UserList"].toText())) {
      handlers += (firstHandler ? "办理人员：" : ",");
      firstHandler = false;
      handlers += "<a href=\"" + html::attr("PeopleInforDis.asp?UserName=" + url::param(account)) + "\">" +
                  html::text(runtime::showusername(ctx, account)) + "</a>";
    }
    std::string state = done ? "已经完成" : now ? "正在进行" : "";
    if (!done && !now && editor)
      state += "<a href=\"" + html::attr(sequenceLink(p, "edit", "&ODID=" + url::param(p["ODID"]))) +
               "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改\"></a><a href=\"" +
               html::attr("OD_ManageSequenceDelAlert.asp?ODNumber=" + url::param(p["ODNumber"]) + "&ODID=" +
                          url::param(p["ODID"]) + "&ODNumberDis=" + url::param(stageName)) +
               "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a>";
    out.write("<tr><td><table id=\"Table4" + n + "\" width=\"400\" border=\"1\" bordercolordark=\"#ffffff\""
              " bordercolorlight=\"#000000\" height=\"80%\" bgcolor=\"" +
              (done ? "#dcdcdc" : now ? "Moccasin" : "LemonChiffon") + "\"><tr><td align=\"center\"><b>" +
              (stage.eof() ? std::string("<font color=\"red\">工作点：不清楚</font>") : "工作点：" + html::text(stageName)) +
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
  out.write("<tr><td><table id=\"Table8\" width=\"400\" bgcolor=\"#ebebeb\" border=\"1\" bordercolordark=\"#ffffff\""
            " bordercolorlight=\"#000000\" cellspacing=\"0\"><tr><td align=\"center\">公文待归档</td></tr></table></td></tr>\n");
  out.write("</table></td></tr>\n</table></p>\n</body>\n</html>\n");
}

}  // namespace lumora::documents
