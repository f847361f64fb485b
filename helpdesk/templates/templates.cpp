// The way back to a template's step list.
#include "helpdesk/templates/templates.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::templates {

std::string stepListAddress(std::string_view templateKey, std::string_view templateName) {
  return "HelpDesk/QA_ModelDis.asp?QAID=" + url::param(templateKey) + "&ModelName=" + url::param(templateName);
}

void answerToStepList(runtime::PageContext& ctx, std::string_view msg, std::string_view templateKey,
                      std::string_view templateName) {
  const std::string back = stepListAddress(templateKey, templateName);
  ctx.session.set("Input", back);
  // The whole address is one value of the box, so the name arrives with it.
  runtime::messageBoxURL(ctx, 1, msg, back, {.page = "MessageBoxURl.asp", .wholeReturn = true});
}

}  // namespace lumora::helpdesk::templates
