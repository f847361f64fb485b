// Saves a work point of a process template. A new point goes right after
// the point whose number it was given: the later points move down by one,
// in the same transaction as the insert.
#include "documents/templates/pages.h"

#include "documents/templates/work_points.h"
#include "runtime/flows/template_steps.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::templates {
namespace {

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg, std::string_view back) {
  runtime::messageBoxURL(ctx, 0, msg, back, {.page = "MessageBoxURl.asp", .wholeReturn = true});
}

}  // namespace

void PQodmodeldo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  auto& in = ctx.request;
  auto& db = ctx.db();
  const std::string key = in["ODID"].toText();
  // Keys that are no number fail here with the standard error report,
  // before anything is written; a number that is no key names no row
  // (keys start at 1).
  const long long templateKey = whole::readKey(in["ModelID"], whole::kFormKey).value_or(0);
  const long long stage = whole::readKey(in["WorkStag"], whole::kFormKey).value_or(0);
  const long long after = key.empty() ? in["OrderNumber"].toInt64() : 0;

  const std::string back = chartAddress(in["ModelID"].toText(), in["ModelName"].toText());
  ctx.session.set("Input", back);
  const std::string handlers = runtime::work_point::handlerListOf(db, in["EmailTo"].toText());
  // A point without handlers could never be passed in a document's flow.
  if (handlers.empty())
    runtime::messageBoxReturn(ctx, 0, "请选择办理人员！");

  namespace steps = runtime::template_steps;
  steps::StepPost step{.templateKey = templateKey,
                       .stage = stage,
                       .after = after,
                       .handlers = handlers,
                       .isInsert = runtime::work_point::pointFlag(in["IsInsert"]),
                       .continueType = runtime::work_point::pointFlag(in["ContinueType"])};
  if (!key.empty()) step.key = whole::readKey(Value(key), whole::kFormKey).value_or(0);
  switch (steps::saveTemplateStep(db, steps::kDocumentTemplates, step)) {
    case steps::StepSaved::TemplateGone: answer(ctx, "对不起，该流程模板已经不存在。", "OD_FileModellist.asp");
    case steps::StepSaved::StageGone: answer(ctx, "对不起，您选择的工作点名称已经不存在。", back);
    case steps::StepSaved::StepGone: answer(ctx, "对不起，您要修改的工作点已经不存在。", back);
    case steps::StepSaved::Added: answer(ctx, "新建工作点成功", back);
    case steps::StepSaved::Updated: break;
  }
  answer(ctx, "更新工作点成功", back);
}

}  // namespace lumora::documents::templates
