// The delete behind the panel lists' delete icon: the owner deletes the
// event, a user on its list leaves the list; back to the list it came from.
#include "desk/schedule/pages.h"

#include "desk/schedule/schedule_event.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::schedule {

void PQdelclendarbotto::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  const auto key = whole::read(ctx.request["ZQID"], whole::kFormKey);
  // No key is a link that was never written: nothing to answer.
  if (!key) runtime::endPage();
  const std::string source = ctx.request["source"].toText();
  const char* list = source == "left"    ? "CalendarBottom1.asp"
                     : source == "mid"   ? "CalendarBottom2.asp"
                     : source == "right" ? "CalendarBottom3.asp"
                                         : nullptr;
  // A key of no event the user sees deletes nothing and is reported, as a
  // second click on the same link is.
  const auto event = viewerEvent(ctx, key);
  if (event) removeForViewer(ctx, *event);
  if (!list) runtime::endPage();
  if (!event)
    runtime::messageBoxURL(ctx, 0, "对不起，您要删除的事件已经不存在。", list, {.page = "MessageboxURL.asp"});
  runtime::messageBoxURL(ctx, 0, "事件删除成功。", list, {.page = "MessageboxURL.asp"});
}

}  // namespace lumora::desk::schedule
