// Saves the request form. A new request gets its row under a number no
// other request has; an edit rewrites an entered request that the user may
// change, found by its number. Ticked attachments go, posted files are
// stored under the request's numbered names. Rows change in one
// transaction; files removed by the save go after the commit, those a
// failed save wrote go with it.
#include "helpdesk/entry/pages.h"

#include <string>

#include "helpdesk/request_access.h"
#include "helpdesk/request_form.h"
#include "runtime/files/attachment_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::entry {

void PQHelqamanagedo::I_init(runtime::PageContext& ctx) {
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "../file/");
  // A request that posts no form at all is no save.
  if (!up.FormItem) runtime::endPage();
  const RequestPost post = readRequestPost(ctx, up);
  const RequestWrite write{.edit = up.Form("AddOrEdit").toText() == "edit",
                           .author = ctx.session.get("UserName"),
                           .mayChange = [&](std::string_view author) { return mayChangeRequest(ctx, author); }};
  switch (saveRequest(ctx, up, post, write).outcome) {
    case RequestSave::Duplicate: runtime::messageBoxURL(ctx, 1, kDuplicateNumber, "HelpDesk/QA_Manage.asp", runtime::kWholeReturn);
    case RequestSave::Gone:
    case RequestSave::Others: runtime::messageBoxURL(ctx, 1, kRequestGone, "HelpDesk/QA_ManageList.asp", runtime::kWholeReturn);
    case RequestSave::Started: runtime::messageBoxURL(ctx, 1, kRequestStarted, "HelpDesk/QA_ManageList.asp", runtime::kWholeReturn);
    case RequestSave::Saved: break;
  }
  ctx.response.redirect("QA_ManageDoNext.asp?QANumber=" + url::param(post.number));
}

}  // namespace lumora::helpdesk::entry
