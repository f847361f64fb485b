// The mail's file rules: attachments and the pictures of bodies by their
// stored name, users' folders by their first part.
#include "messaging/mail/file_rules.h"

#include <string>
#include <vector>

#include "messaging/mail/mail_store.h"
#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/access/accounts.h"
#include "runtime/files/own_pictures.h"
#include "runtime/messages/mail_store.h"

namespace lumora::messaging::mail {
namespace {

using runtime::FileAnswer;

// Rows of (sender, list, status) of the mails that list a file: it opens
// to a sender, and to a recipient once the mail is sent; a draft's to its
// author alone.
FileAnswer readableMail(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  const std::string me = ctx.session.get("UserName").toText();
  for (const auto& row : rows)
    if (mayRead(row[0], runtime::RecipientList(row[1].toText()), row[2], me)) return FileAnswer::Open;
  return FileAnswer::Closed;
}

// A mail's pictures open to its sender, and to its recipients once it is
// sent (the recipient rows are listed then). The session's own mails are
// found by index, for a picture that many mails show (a signature's).
runtime::PictureReaders mailPictureReaders(runtime::PageContext& ctx) {
  const Value me = ctx.session.get("UserName");
  if (me.isBlank()) return {};
  runtime::PictureReaders readers{runtime::PictureReaders::Reach::Some,
                                  "r.EmailFrom = ? OR EXISTS (SELECT 1 FROM ZQ_EmailRecipient e"
                                  " WHERE e.EmailID = r.ZQID AND e.Account = ? AND e.Listed = '1')",
                                  {me, me}};
  readers.keys =
      "SELECT ZQID AS K FROM ZQ_Email WHERE EmailFrom = ?"
      " UNION ALL SELECT EmailID AS K FROM ZQ_EmailRecipient WHERE Account = ? AND Listed = '1'";
  readers.keyParams = {me, me};
  return readers;
}

}  // namespace

FileAnswer userFolderAnswer(runtime::PageContext& ctx, std::string_view storedName) {
  const std::vector<std::string> parts = vb::split(std::string(storedName), "/");
  if (parts.size() < 2) return FileAnswer::NotListed;
  const std::optional<std::string> owner = runtime::storedAccount(ctx.db(), parts.front());
  if (!owner) return FileAnswer::NotListed;
  if (runtime::isSessionAccount(ctx, *owner)) return FileAnswer::Open;
  // <owner>/<mail>/<name>: an attachment of a fetched mail, for its readers.
  const auto id = parts.size() == 3 ? whole::read(Value(parts[1]), whole::kKey) : std::nullopt;
  if (id) {
    std::vector<runtime::FileRow> rows;
    for (const auto& row : ctx.db().query(
             "SELECT m.EmailFrom, m.EmailTo, m.EmailStatus FROM ZQ_EmailAttachments a"
             " JOIN ZQ_Email m ON m.ZQID = a.EmailID"
             " WHERE a.EmailID = ? AND a.FileName = ?",
             {Value(*id), Value(parts[2])}))
      rows.push_back({row["EmailFrom"], row["EmailTo"], row["EmailStatus"]});
    if (readableMail(ctx, rows) == FileAnswer::Open) return FileAnswer::Open;
  }
  return FileAnswer::Closed;
}

void registerFileRules(runtime::PageRegistry& pages) {
  pages.addFileListing("mail.attachments", {"ZQ_EmailAttachments a JOIN ZQ_Email m ON m.ZQID = a.EmailID",
                                            "a.FileName", {"m.EmailFrom", "m.EmailTo", "m.EmailStatus"}, "",
                                            readableMail});
  pages.addFileListing("mail.pictures", runtime::pictureListing(runtime::kMailPictures, mailPictureReaders));
  pages.addFileRule("mail.userFolders", userFolderAnswer);
}

}  // namespace lumora::messaging::mail
