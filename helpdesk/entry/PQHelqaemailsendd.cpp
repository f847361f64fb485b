// Sends the mass mail as one message to every chosen customer through the
// user's own account, with the files of this post, and answers with the
// result box that leads back to the form. Nothing is stored.
#include "helpdesk/entry/pages.h"

#include "helpdesk/message_box.h"
#include "runtime/frame/startup.h"
#include "runtime/messages/account_mail.h"

namespace lumora::helpdesk {

void PQHelqaemailsendd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setBuffer(true);
  ctx.response.setExpires(0);
  runtime::UpLoadClass up(ctx);
  up.AutoSave(Value(2));
  up.UpLoadDo();
  const std::optional<runtime::MailAccount> account = runtime::ownMailAccount(ctx, up.Form("SendID"));
  if (!account) runtime::refuseWithoutAccount(ctx, "../");

  mail::MailMessage message;
  message.from = account->address;
  message.fromName = runtime::oneLine(account->senderName);
  message.subject = runtime::oneLine(up.Form("EmailSubject").toText());
  message.priority = 3;
  message.to = runtime::addressesOf(up.Form("EmailTo").toText());
  message.htmlBody = up.Form("EmailContent").toText();
  // The files of this post only, in a folder of this send that goes with it.
  runtime::SendFolder folder(ctx, up);
  message.attachments = folder.postedFiles();

  const bool sent = !message.to.empty() && runtime::sendThroughAccount(ctx, *account, message);
  ctx.session.set("CurrentSource", Value("OutEmailSend"));
  ctx.conn.reset();
  answerBox(ctx, sent ? "邮件发送成功！" : "邮件发送失败！", "HelpDesk/QA_EmailSend.asp");
}

}  // namespace lumora::helpdesk
