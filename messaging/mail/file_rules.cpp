// The mail's file rules: attachments by their stored name, users' folders by
// their first part.
#include "messaging/mail/file_rules.h"

#include <string>
#include <vector>

#include "messaging/mail/mail_store.h"
#include "platform/value/vb.h"

namespace lumora::messaging::mail {
namespace {

using runtime::FileAnswer;

// Whether the session may read one of the mails whose attachment rows
// name the file.
FileAnswer readableMail(runtime::PageContext& ctx, const db::Recordset& rows) {
  if (rows.eof()) return FileAnswer::NotListed;
  for (const auto& row : rows)
    if (visibleMail(ctx, row["EmailID"])) return FileAnswer::Open;
  return FileAnswer::Closed;
}

}  // namespace

FileAnswer mailAttachmentAnswer(runtime::PageContext& ctx, std::string_view storedName) {
  if (storedName.find('/') != std::string_view::npos) return FileAnswer::NotListed;
  return readableMail(ctx, ctx.db().query("SELECT EmailID FROM ZQ_EmailAttachments WHERE FileName = ?",
                                          {std::string(storedName)}));
}

FileAnswer userFolderAnswer(runtime::PageContext& ctx, std::string_view storedName) {
  const std::vector<std::string> parts = vb::split(std::string(storedName), "/");
  if (parts.size() < 2) return FileAnswer::NotListed;
  const db::Recordset owner =
      ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {parts.front()});
  if (owner.eof()) return FileAnswer::NotListed;
  const Value me = ctx.session.get("UserName");
  if (!me.isBlank() && iequals(me.toText(), owner["UserName"].toText())) return FileAnswer::Open;
  // <owner>/<mail>/<name>: an attachment of a fetched mail, for its readers.
  const auto id = parts.size() == 3 ? mailKey(Value(parts[1])) : std::nullopt;
  if (id) {
    const FileAnswer answer = readableMail(
        ctx, ctx.db().query("SELECT EmailID FROM ZQ_EmailAttachments WHERE EmailID = ? AND FileName = ?",
                            {Value(*id), Value(parts[2])}));
    if (answer == FileAnswer::Open) return answer;
  }
  return FileAnswer::Closed;
}

void registerFileRules(runtime::PageRegistry& pages) {
  pages.addFileRule("mail.attachments", mailAttachmentAnswer);
  pages.addFileRule("mail.userFolders", userFolderAnswer);
}

}  // namespace lumora::messaging::mail
