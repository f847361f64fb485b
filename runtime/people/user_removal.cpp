// One account's removal across the tables of mail, schedule, official
// documents, the library and the personnel pictures. Rows go on the
// caller's connection (inside its transaction); files are only collected.
#include "runtime/people/user_removal.h"

#include <filesystem>

#include "runtime/access/accounts.h"
#include "runtime/calendar/event_dates.h"
#include "platform/http/later_removals.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/upload_calls.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "runtime/messages/mail_store.h"
#include "runtime/text/status_list.h"

namespace lumora::runtime::people {

void removeMail(PageContext& ctx, const Value& mail, FreedUploads& freed) {
  for (const auto& row : ctx.db().query(
           "SELECT FileName FROM ZQ_EmailAttachments WHERE EmailID = ?", {mail}))
    freed.files.push_back(row["FileName"].toText());
  // What it quoted belongs to the quoted mails: only the list goes.
  for (std::string& name : dropPictures(ctx, mail, kMailPictures.sources)) freed.files.push_back(std::move(name));
  ctx.db().execute("DELETE FROM ZQ_EmailAttachments WHERE EmailID = ?", {mail});
  deleteMailRow(ctx.db(), mail.toInt64());
}

namespace {

// The account leaves every recipient list; a mail that no one else still
// has in the inbox goes whole. Sent mails and drafts of the account are
// matched only where the account is also a recipient.
void leaveReceivedMails(PageContext& ctx, const std::string& account, FreedUploads& freed) {
  const db::Recordset mails =
      ctx.db().query("SELECT ZQID, EmailTo FROM ZQ_Email WHERE " + listHoldsSql("EmailTo", ListForm::Status),
                     {listHoldsPattern(account, ListForm::Status)});
  for (const auto& mail : mails) {
    RecipientList list(mail["EmailTo"].toText());
    if (!list.remove(account)) continue;
    if (list.keptBySomeone())
      setRecipients(ctx.db(), mail["ZQID"].toInt64(), list);
    else
      removeMail(ctx, mail["ZQID"], freed);
  }
}

void dropListed(PageContext& ctx, const Value& key, const PictureKind& kind, FreedUploads& freed) {
  for (std::string& name : dropPictures(ctx, key, kind.sources)) freed.files.push_back(std::move(name));
}

// Whether a help-desk processing record has this key: its "A" files share
// owner numbers with official-document receiving rows, and are never ours
// to delete.
bool isHelpDeskOwner(PageContext& ctx, const Value& key) {
  return !ctx.db().query("SELECT QAID FROM QA_Accept WHERE QAID = ?", {key}).eof();
}

// The official documents the account drafted, with their receiving rows,
// the files of those rows and the work points. The documents' own files
// ("S") stay, as their rows do.
void deleteDraftedDocuments(PageContext& ctx, const std::string& account, FreedUploads& freed) {
  const db::Recordset documents =
      ctx.db().query("SELECT ODID, ODNumber FROM OD_Manage WHERE Author = ?", {account});
  for (const auto& document : documents) {
    const Value number = document["ODNumber"];
    dropListed(ctx, document["ODID"], kDocumentPictures, freed);
    for (const auto& accept :
         ctx.db().query("SELECT ODID FROM OD_Accept WHERE ODNumber = ?", {number})) {
      const Value owner = accept["ODID"];
      dropListed(ctx, owner, kRevisionPictures, freed);
      if (isHelpDeskOwner(ctx, owner)) continue;
      for (const auto& file : ctx.db().query(
               "SELECT FileName FROM OA_XingWenAttach WHERE XingWenID = ? AND SendOrAccept = 'A' AND Module = 'OD'",
               {owner}))
        freed.files.push_back(file["FileName"].toText());
      ctx.db().execute("DELETE FROM OA_XingWenAttach WHERE XingWenID = ? AND SendOrAccept = 'A' AND Module = 'OD'",
                       {owner});
    }
    ctx.db().execute("DELETE FROM OD_Accept WHERE ODNumber = ?", {number});
    ctx.db().execute("DELETE FROM OD_Sequence WHERE ODNumber = ?", {number});
  }
  ctx.db().execute("DELETE FROM OD_Manage WHERE Author = ?", {account});
}

// The account's marks leave the reader lists ("*a*u1*b*" becomes "*a*b*").
void dropReaderMarks(PageContext& ctx, const std::string& account) {
  const db::Recordset documents =
      ctx.db().query("SELECT OAID, LookedUser FROM OA_Document WHERE " + listHoldsSql("LookedUser", ListForm::Star),
                     {listHoldsPattern(account, ListForm::Star)});
  for (const auto& document : documents) {
    const std::string readers = document["LookedUser"].toText();
    const std::string kept = listWithout(readers, ListForm::Star, account);
    if (kept != readers)
      ctx.db().execute("UPDATE OA_Document SET LookedUser = ? WHERE OAID = ?", {kept, document["OAID"]});
  }
}

}  // namespace

// By the database's comparison: "sa " would reach the same row.
bool isBuiltInAdmin(std::string_view account) { return sameAccount(account, "sa"); }

bool removeAccount(PageContext& ctx, std::string_view accountName, FreedUploads& freed) {
  if (accountName.empty() || isBuiltInAdmin(accountName)) return false;
  const std::string account(accountName);
  ctx.db().execute("DELETE FROM ZQ_LosePassword WHERE UserName = ? AND SourceFrom = '1'", {account});
  leaveReceivedMails(ctx, account, freed);
  for (const auto& model : ctx.db().query("SELECT ZQID FROM ZQ_EmailModel WHERE UserName = ?", {account}))
    dropListed(ctx, model["ZQID"], kMailTemplatePictures, freed);
  ctx.db().execute("DELETE FROM ZQ_EmailModel WHERE UserName = ?", {account});
  events::deleteEventsOf(ctx.db(), account);
  events::leaveAllEvents(ctx.db(), account);
  ctx.db().execute("DELETE FROM ZQ_UserInfor WHERE UserName = ?", {account});
  ctx.db().execute("DELETE FROM HR_QianMing WHERE UserName = ?", {account});
  ctx.db().execute("DELETE FROM HR_UserPhoto WHERE UserName = ?", {account});
  freed.accounts.push_back(account);
  // The folder is named by the account alone; a name that is no single
  // folder name frees no folder.
  if (account.find_first_of("/\\") == std::string::npos && account != "." && account != "..")
    freed.folders.push_back(account);
  deleteDraftedDocuments(ctx, account, freed);
  dropReaderMarks(ctx, account);
  return true;
}

namespace {

// A folder the removal freed (an account's, a fetched mail's): removed
// whole now, or handed on to be removed once its folder answers, as
// removeNowOrLater does for a file. Past the bound the page goes on: the
// rows have gone, so the folder goes too, later.
void removeFolderNowOrLater(PageContext& ctx, const std::filesystem::path& folder) {
  const std::filesystem::path above = folder.parent_path();
  if (uploadFolderNotAnswering(above)) return http::removeLater(folder.string());
  int failed = 0;
  try {
    failed = uploadStep(above, UploadCall::Form::Write, [path = folder.string()] { return http::removeWhole(path); });
  } catch (const UploadWriteFailed&) {
    return http::removeLater(folder.string());
  }
  if (failed != 0) reportError(ctx, "deletefolder", 70, "Permission denied");
}

}  // namespace

void deleteFreedUploads(PageContext& ctx, const FreedUploads& freed) {
  for (const std::string& account : freed.accounts) endStaffSessions(ctx, account, OwnSession::Ends);
  for (const std::string& name : freed.files) {
    if (name.empty()) continue;  // a row without a stored file
    guard(ctx, "deletefile", [&] { removeNowOrLater(uploadPath(ctx, {name})); });
  }
  for (const std::string& name : freed.folders)
    guard(ctx, "deletefolder", [&] { removeFolderNowOrLater(ctx, uploadPath(ctx, {name})); });
}

}  // namespace lumora::runtime::people
