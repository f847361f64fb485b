// The processing save: the handler's record at the request's current work
// point, its files, and, when he passes the request on, the flow moved by
// the shared rule; a form from a point the request has left stores nothing.
#include "helpdesk/handling/pages.h"

#include "runtime/flows/record_handling.h"
#include "runtime/files/attachment_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::handling {

void PQHelqafeedbackdo::I_init(runtime::PageContext& ctx) {
  namespace handling = runtime::record_handling;
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "../file/");
  const auto box = [&](std::string_view msg) {
    runtime::messageBoxPURL(ctx, 1, msg, "HelpDesk/QA_AcceptList.asp");
  };
  switch (handling::saveHandling(ctx, up, handling::kRequestRecords)) {
    case handling::SaveOutcome::Ignored:
      runtime::endPage();
    case handling::SaveOutcome::Stale:
      box("该请求已不在此工作点，您的处理没有保存！");
    case handling::SaveOutcome::Saved:
      break;
  }
  box("请求处理成功！");
}

}  // namespace lumora::helpdesk::handling
