// Sends the mass mail as one message to every chosen customer through the
// user's own account, with the files of this post, and answers with the
// result box that leads back to the form. Nothing is stored.
#include "helpdesk/entry/pages.h"

#include "runtime/frame/startup.h"
#include "runtime/messages/account_mail.h"

namespace lumora::helpdesk::entry {

void PQHelqaemailsendd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::UpLoadClass up(ctx);
  runtime::PostedMail mail = runtime::readPostedMail(ctx, up, 1);
  // The files of this post only, as it carries them.
  mail.message.attachments = runtime::postedAttachments(up);
  runtime::sendPostedMail(ctx, mail, 1, "HelpDesk/QA_EmailSend.asp", true, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::entry
