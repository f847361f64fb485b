// Saves a posted mail: a new mail or the user's own draft rewritten in
// place, sent ("1") or kept as a draft ("0"), with its attachments and
// pictures; a reply marks its source mail replied for the user.
#include "messaging/mail/attachments.h"
#include "messaging/mail/mail_store.h"
#include "messaging/mail/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/messages/mail_store.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"
#include "runtime/files/upload_calls.h"

namespace lumora::messaging::mail {
namespace {

// The source mail of a reply gets the replier's replied mark.
void markReplied(runtime::PageContext& ctx, const Mail& source) {
  runtime::RecipientList list = source.to;
  if (!list.mark(ctx.session["UserName"].toText(), runtime::StatusField::Replied)) return;
  runtime::setRecipients(ctx.db(), source.id, list);
}

// The mail's rows and files in one transaction.
void save(runtime::PageContext& ctx, runtime::UpLoadClass& up, const std::string& posted, const std::string& status,
          const std::optional<Mail>& draft, const std::optional<Mail>& source, bool forward,
          const runtime::PictureDraft& pictures, runtime::StagedCopies& copies) {
  runtime::commitWhen(ctx, [&](runtime::FileChanges& files) {
    const runtime::RecipientList to = recipientsOf(ctx, posted);
    const std::vector<Value> values = {up.Form("EmailSubject"), up.Form("EmailContent"),
                                       ctx.session["UserName"],  up.Form("ImpDegree"),
                                       Value(status),            Value(ctx.now())};
    long long key = 0;
    if (draft) {
      key = draft->id;
      std::vector<Value> params = values;
      params.insert(params.end(), {Value(key), ctx.session["UserName"], Value("0")});
      // Still the user's draft: a second window that sent it meanwhile wins.
      if (ctx.db().execute(
              "UPDATE ZQ_Email SET EmailSubject = ?, EmailContent = ?, EmailFrom = ?,"
              " ImpDegree = ?, EmailStatus = ?, EmailDate = ?"
              " WHERE ZQID = ? AND EmailFrom = ? AND EmailStatus = ?",
              params) != 1)
        runtime::msgSessionURL(ctx, 0, "邮件草稿已不存在！");
      // Also lists the recipient rows when the draft was sent.
      runtime::setRecipients(ctx.db(), key, to);
    } else {
      key = runtime::storeMail(ctx.db(), {values[0], values[1], values[2], values[3], values[4],
                                          values[5], to});
    }
    saveattach(ctx, up, key, pictures, draft.has_value(), source, copies, files);
    if (source && !forward) markReplied(ctx, *source);
    return true;
  });
}

}  // namespace

void PQmessageinfordo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::UpLoadClass up(ctx);
  up.SavePath(Value("file/"));
  up.AutoSave(Value(2));
  up.UpLoadDo();

  const std::string posted = up.Form("EmailTo").toText();
  if (posted.empty()) {
    ctx.response.write("收件人不能为空");
    runtime::endPage();
  }
  const std::string status = up.Form("EmailStatus").toText();
  const Value draftKey = up.Form("EZQID");
  std::optional<Mail> draft;
  if (!draftKey.toText().empty()) {
    draft = ownDraft(ctx, draftKey);
    // A draft that was sent or deleted meanwhile is not written again as a
    // new mail.
    if (!draft) runtime::msgSessionURL(ctx, 0, "邮件草稿已不存在！");
  }
  // The source of a reply or forward counts only when the user may see it.
  const std::optional<Mail> source = visibleMail(ctx, up.Form("ZQID"));
  const bool forward = up.Form("isToOther").toText() == "1";
  const bool sent = status == "1";
  try {
    const runtime::PictureDraft pictures = readMailPictures(ctx, up);
    // The source's files it takes over are copied, and the posted ones
    // written, before the save's transaction.
    runtime::StagedCopies copies(ctx);
    stageTakeOvers(ctx, up, source, copies);
    save(ctx, up, posted, status, draft, source, forward, pictures, copies);
  } catch (const runtime::UploadWriteFailed&) {
    // Nothing was stored: the user is told so, and may send it again.
    runtime::msgSessionURL(ctx, 0, sent ? "邮件发送失败！附件未能保存，请稍后再发送。" : "邮件保存失败！附件未能保存，请稍后再保存。");
  }
  runtime::msgSessionURL(ctx, 0, sent ? "邮件发送成功！" : "邮件保存成功！");
}

}  // namespace lumora::messaging::mail
