// Draws one process template as a chart: the start box, the work points in
// their order with edit, delete and insert links, and the end box.
#include "documents/templates/pages.h"

#include "documents/list_paging.h"
#include "runtime/access/rights.h"
#include "runtime/flows/template_steps.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::templates {
namespace {

const std::string kHead = std::string(kListHead) + "<body leftmargin=\"1\" topmargin=\"1\">\n";

}  // namespace

void PQodmodeldis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Only template keepers reach the chart from the menus; so only they see it.
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  namespace steps = runtime::template_steps;
  const steps::TemplateChart chart{.tables = steps::kDocumentTemplates,
                                   .head = kHead,
                                   .startText = "公文办理开始",
                                   .endText = "公文待归档",
                                   .listPage = "OD_FileModelList.asp",
                                   .formPage = "OD_Model.asp",
                                   .deletePrompt = "OD_ModelDelAlert.asp",
                                   .peoplePage = "PeopleInforDis.asp",
                                   .pictures = "images/"};
  steps::writeTemplateChart(ctx, chart, ctx.request["ODID"], ctx.request["ModelName"].toText());
}

}  // namespace lumora::documents::templates
