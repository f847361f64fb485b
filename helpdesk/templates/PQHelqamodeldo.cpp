// Saves a template step: a new step right after the step whose number it was
// given (the later steps move down by one, in the same transaction as the
// insert), or the changes to a step of that template. The chosen handlers
// become the stored list; the form's checks are made again here.
#include "helpdesk/templates/pages.h"

#include <optional>
#include <string>

#include "helpdesk/templates/templates.h"
#include "runtime/access/rights.h"
#include "runtime/flows/template_steps.h"
#include "runtime/frame/startup.h"
#include "runtime/output/ordered_form.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::templates {
namespace {

// The radios offer "1" and "0" only.
std::string flagOf(const Value& posted) {
  const std::string v = posted.toText();
  if (v != "1" && v != "0") throw VbError(vberr::kTypeMismatch, "流程维护和流转方式只能是1或0。");
  return v;
}

}  // namespace

void PQHelqamodeldo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  auto& in = ctx.request;
  auto& db = ctx.db();
  // A request without the form's fields is no post of the form.
  if (in["ModelID"].isEmpty() && in["EmailTo"].isEmpty()) runtime::endPage();
  namespace steps = runtime::template_steps;
  steps::StepPost step;
  const std::string keyText = in["QAID"].toText();
  step.key = in.number("QAID");
  if (!keyText.empty() && !step.key) runtime::endPage();
  const std::optional<long long> model = in.number("ModelID");
  const std::optional<long long> stage = in.number("WorkStag");
  if (!model) throw VbError(vberr::kTypeMismatch, "请求处理流程模板不存在。");
  if (!stage) throw VbError(vberr::kTypeMismatch, "工作点不存在。");
  step.templateKey = *model;
  step.stage = *stage;
  if (!step.key) {
    const runtime::OrderNumber after = runtime::readOrderNumber(in["OrderNumber"].toText());
    if (after.check != runtime::OrderCheck::Ok) throw VbError(vberr::kTypeMismatch, "工作点的位置不是合法的序号。");
    step.after = after.value;
  }
  step.isInsert = flagOf(in["IsInsert"]);
  step.continueType = flagOf(in["ContinueType"]);
  step.handlers = runtime::work_point::handlerListOf(db, in["EmailTo"].toText());
  // A step without handlers could never be passed in a request's flow.
  if (step.handlers.empty()) runtime::refusePost(ctx, runtime::Refusal::Box, "请选择办理人员！", 1);

  const std::string modelText = in["ModelID"].toText();
  const std::string name = in["ModelName"].toText();
  switch (steps::saveTemplateStep(db, steps::kHelpDeskTemplates, step)) {
    case steps::StepSaved::TemplateGone: throw VbError(vberr::kTypeMismatch, "请求处理流程模板不存在。");
    case steps::StepSaved::StageGone: throw VbError(vberr::kTypeMismatch, "工作点不存在。");
    case steps::StepSaved::StepGone: answerToStepList(ctx, "对不起，您要修改的工作点已经不存在。", modelText, name);
    case steps::StepSaved::Added: answerToStepList(ctx, "新建工作点成功", modelText, name);
    case steps::StepSaved::Updated: break;
  }
  answerToStepList(ctx, "更新工作点成功", modelText, name);
}

}  // namespace lumora::helpdesk::templates
