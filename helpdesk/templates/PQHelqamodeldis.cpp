// The chart of one flow template's steps, with the links that keep them.
#include "helpdesk/templates/pages.h"

#include "runtime/flows/template_steps.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::templates {
namespace {

// Draws one template's steps as a chart by describing it to the shared chart writer: the page
// head, the texts at both ends, and the pages its links lead to. This head leaves the body and a
// centred paragraph open, so the chart's output continues inside them.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
</head>
<body leftmargin="1" topmargin="1" style="margin:1px">
<p align="center">
)HTML";

}  // namespace

void PQHelqamodeldis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  namespace steps = runtime::template_steps;
  // The page names are relative and must match the paths registered in pages.cpp, for instance
  // QA_Model.asp for the step form.
  const steps::TemplateChart chart{.tables = steps::kHelpDeskTemplates,
                                   .head = kHead,
                                   .startText = "请求处理开始",
                                   .endText = "请求处理完毕",
                                   .listPage = "QA_FileModelList.asp",
                                   .formPage = "QA_Model.asp",
                                   .deletePrompt = "QA_ModelDelAlert.asp",
                                   .peoplePage = "../PeopleInforDis.asp",
                                   .pictures = "../images/"};
  // QAID is the template's key here, whereas the step save and delete pages use QAID for the step
  // and ModelID for the template. The name comes from the link, not from a query in this method.
  steps::writeTemplateChart(ctx, chart, ctx.request["QAID"], ctx.request["ModelName"].toText());
}

}  // namespace lumora::helpdesk::templates
