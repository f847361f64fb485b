// The multi-delete of the three mail lists: from the drafts a draft goes
// whole; from the sent box the mail is hidden from its sender; from the
// inbox the user leaves its recipient list (a fetched mail goes whole). A
// mail that its sender has hidden and no recipient keeps goes with its
// files. Everything runs in one transaction; files go after the commit.
#include "messaging/mail/pages.h"

#include "messaging/mail/mail_store.h"
#include "runtime/access/accounts.h"
#include "platform/value/vb.h"
#include "runtime/messages/mail_lists.h"
#include "runtime/messages/mail_store.h"
#include "runtime/frame/startup.h"
#include "runtime/text/status_list.h"
#include "runtime/people/user_removal.h"
#include "platform/value/whole.h"

namespace lumora::messaging::mail {
namespace {

namespace ml = runtime::maillist;

// Only plain stored names are ours to delete.
bool isPlainName(const std::string& name) {
  return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

// An EmailTo that another request changed since it was read is read again:
// the change is applied to what is stored now.
constexpr int kAttempts = 3;

// Deletes one key for the user from the box; false when the stored
// recipient list changed under it.
bool deleteOne(runtime::PageContext& ctx, ml::Box box, const std::string& me, long long key,
               runtime::FreedUploads& freed) {
  const db::Recordset rows = ctx.db().query(
      "SELECT EmailFrom, EmailTo, EmailStatus, EmailSource FROM ZQ_Email WHERE ZQID = ?", {key});
  if (rows.eof()) return true;
  const std::string from = rows["EmailFrom"].toText(), status = rows["EmailStatus"].toText();
  const std::string stored = rows["EmailTo"].toText();
  runtime::RecipientList to(stored);
  const bool fetched = rows["EmailSource"].toText() == "2";
  switch (box) {
    case ml::Box::Drafts:
      if (!runtime::sameAccount(from, me) || status != "0") return true;
      runtime::removeMail(ctx, Value(key), freed);
      return true;
    case ml::Box::Sent:
      if (!runtime::sameAccount(from, me) || status == "0") return true;
      if (!to.keptBySomeone()) {
        runtime::removeMail(ctx, Value(key), freed);
        return true;
      }
      runtime::setMailStatus(ctx.db(), key, Value("3"));
      return true;
    case ml::Box::Inbox:
      break;
  }
  if (status == "0" || !to.has(me)) return true;
  if (fetched) {
    runtime::removeMail(ctx, Value(key), freed);
    freed.folders.push_back(me + "/" + std::to_string(key));
    return true;
  }
  to.remove(me);
  if (status == "3" && !to.keptBySomeone()) {
    runtime::removeMail(ctx, Value(key), freed);
    return true;
  }
  return runtime::setRecipients(ctx.db(), key, to, stored);
}

}  // namespace

void PQmulmessagedel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  const ml::Box box = ml::boxOf(ctx.request["box"]);
  const std::string me = ctx.session["UserName"].toText();
  runtime::FreedUploads freed;
  {
    auto tx = ctx.db().begin();
    for (const std::string& part : vb::split(list, "*")) {
      const std::optional<long long> key = whole::read(Value(part), whole::kKey);
      if (!key) continue;
      int attempt = 1;
      while (!deleteOne(ctx, box, me, *key, freed)) {
        if (++attempt > kAttempts) throw db::DbError(db::kRowChanged, "邮件已被修改，请重新删除");
      }
    }
    tx.commit();
  }
  std::erase_if(freed.files, [](const std::string& name) { return !isPlainName(name); });
  runtime::deleteFreedUploads(ctx, freed);
  ctx.response.redirect("messagelist.asp");
}

}  // namespace lumora::messaging::mail
