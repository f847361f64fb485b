// The flow page of one request: its work points between the start and the
// end box, each in its state, with the maintenance links of the flow-edit
// right; before the start the template list and the start button. Applying
// a template and starting the flow act only on a post, each one
// transaction, and answer with a redirect, so a reload repeats neither.
#include "helpdesk/flow/pages.h"

#include <optional>
#include <string>

#include "helpdesk/request_access.h"
#include "helpdesk/request_flow.h"
#include "runtime/flows/record_chart.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::flow {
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

std::string flowPage(const Value& number) { return "QA_ManageSequenceDis.asp?QANumber=" + url::param(number); }

constexpr runtime::record_chart::ChartPage kChart{.flow = record_flow::kRequestFlow,
                                                  .stages = runtime::work_point::kHelpDeskStages,
                                                  .models = "QA_FileModel",
                                                  .shownField = "QANumberDis",
                                                  .formPage = "QA_ManageSequence.asp",
                                                  .deletePage = "QA_ManageSequenceDelAlert.asp",
                                                  .assets = "../",
                                                  .numberLabel = "请求编号",
                                                  .startText = "请求办理开始",
                                                  .endText = "请求待归档"};

// Applies or starts on a post and answers with the redirect; a post of
// neither, or by a user without the right, falls through to the page.
void act(runtime::PageContext& ctx, const Value& number, const record_flow::FlowEdit& flow) {
  if (ctx.request.method() != "POST" || !mayStartFlow(ctx, flow)) return;
  const Value stored(flow.number);
  if (ctx.request["InStream"].toText() == "1") {
    if (startFlow(ctx.db(), stored) == FlowStart::NoHandler)
      runtime::messageBoxURL(ctx, 1, kNoHandlerText, "HelpDesk/" + flowPage(stored), runtime::kWholeReturn);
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

  ctx.response.write(kHead);
  runtime::record_chart::writeChart(ctx, kChart, number, runtime::record_chart::chartPoints(ctx.db(), kChart, Value(flow->number)),
                                    {.notStarted = flow->stage == 0,
                                     .ended = flow->stage == -1,
                                     .currentOrder = flow->currentOrder,
                                     .editor = flow->editor && !flow->closed,
                                     .shownModel = record_flow::postedPoint(ctx.request["FileModel"])});
}

}  // namespace lumora::helpdesk::flow
