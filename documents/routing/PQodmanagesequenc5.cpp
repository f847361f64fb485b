// The flow page of one document: its work points between the start and the
// end box, with the links of the flow-edit right; before the start the
// template list and the start button. Applying a template and starting the
// flow each run as one transaction and answer with a redirect, so a reload
// repeats neither.
#include "documents/routing/pages.h"

#include <optional>
#include <string>
#include <vector>

#include "documents/drafting/document_access.h"
#include "documents/routing/flow_edit.h"
#include "runtime/access/accounts.h"
#include "runtime/flows/record_chart.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::routing {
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

constexpr runtime::record_chart::ChartPage kChart{.flow = runtime::record_flow::kDocumentFlow,
                                                  .stages = runtime::work_point::kDocumentStages,
                                                  .models = "OD_FileModel",
                                                  .shownField = "ODNumberDis",
                                                  .formPage = "OD_ManageSequence.asp",
                                                  .deletePage = "OD_ManageSequenceDelAlert.asp",
                                                  .assets = "",
                                                  .numberLabel = "公文编号",
                                                  .startText = "公文办理开始",
                                                  .endText = "公文待归档"};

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
  if (document.eof() || !drafting::maySeeDocument(ctx.db(), number, user)) {
    ctx.response.write("<html>\n<body>\n</body>\n</html>\n");
    runtime::endPage();
  }
  db::Recordset points = readPoints(ctx.db(), number);
  const bool editor = mayEditFlow(document, points, user);
  const std::string self = "OD_ManageSequenceDis.asp?ODNumber=" + url::param(number);
  const auto model = runtime::record_flow::postedPoint(ctx.request["FileModel"]);
  if (ctx.request["InStream"].toText() == "1") {
    if (editor) startFlow(ctx, number);
    ctx.response.redirect("OD_ManageList.asp");
  }
  if (model && editor && document["CurrentStag"].toInt64() == 0) {
    applyTemplate(ctx, number, *model);
    ctx.response.redirect(self + "&ModelShown=" + std::to_string(*model));
  }
  const auto shown = runtime::record_flow::postedPoint(ctx.request["ModelShown"]) ? runtime::record_flow::postedPoint(ctx.request["ModelShown"]) : model;
  const bool notStarted = document["CurrentStag"].toInt64() == 0;
  long long current = 0;
  for (const auto& p : points)
    if (p["ODID"].toInt64() == document["CurrentStag"].toInt64()) current = p["OrderNumber"].toInt64();

  ctx.response.write(kHead);
  // A finished document shows its points as they stood (no current point).
  runtime::record_chart::writeChart(ctx, kChart, number, runtime::record_chart::chartPoints(ctx.db(), kChart, number),
                                    {.notStarted = notStarted, .currentOrder = current, .editor = editor, .shownModel = shown});
}

}  // namespace lumora::documents::routing
