// The one place internal-mail rows, their recipient lists and their status
// are written: the mail composer, the deletes, the read and replied marks,
// the system's own notices and fetched mail all store through it.
// ZQ_Email.EmailTo and EmailStatus are the stored truth; ZQ_EmailRecipient
// holds one row per recipient, kept equal to them in the same transaction,
// so that an account's mail is found by index.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/messages/namespace.h"
#include "runtime/text/status_list.h"

namespace lumora::runtime::messages {

// The sources of a mail's picture rows in OA_Picture: the pictures its
// sender put into the body, whose files go with the mail, and those it
// quotes from the mail it answers or forwards, whose files stay with that
// mail.
inline constexpr std::string_view kMailPictureSource = files::kMailPictures.sources.own;
inline constexpr std::string_view kQuotedPictureSource = files::kMailPictures.sources.shown;

// One ZQ_Email row; the columns left empty stay NULL.
struct MailRow {
  Value subject = {}, content = {}, from = {}, impDegree = {}, status = {}, date = {};
  RecipientList to = {};
  // Fetched mail only; EOAID is `account`.
  Value fromName = {}, toDis = {}, cc = {}, source = {}, account = {}, msgId = {};
};

// Appends the row with its recipient rows and returns its key.
long long storeMail(db::Connection& db, const MailRow& mail);

// Sets the recipient list of a stored mail and its recipient rows. With
// `stored`, only while EmailTo still holds that text, so a change made
// meanwhile (another reader's mark, a delete) is not overwritten. Returns
// whether the row was written.
bool setRecipients(db::Connection& db, long long mail, const RecipientList& to,
                   const std::optional<std::string>& stored = std::nullopt);

// Sets EmailStatus of a stored mail ("0" draft, "1" sent, "3" hidden from
// its sender) and whether its recipient rows are listed.
void setMailStatus(db::Connection& db, long long mail, const Value& status);

// Deletes the mail row and its recipient rows; its attachments and
// pictures are the caller's.
void deleteMailRow(db::Connection& db, long long mail);

// Whether a mail of this EmailStatus is in its recipients' inboxes: a
// status that is set and not "0" (by the database's comparison).
bool isListed(const Value& status);

// The recipient rows of a list: per account its first item, in list order;
// an account is taken once by the database's own comparison (letter case
// and trailing blanks ignored). A status field that is not one character
// is empty.
struct RecipientRow {
  std::string account;
  Value read, replied, deleted;
};
std::vector<RecipientRow> recipientRows(const RecipientList& to);

// Lists apart, for every mail, the pictures its body shows that other
// mails list as their own: the upgrade of a database whose replies and
// forwards did not list what they quoted.
void recordQuotedPictures(db::Connection& db);

// Rebuilds every recipient row from the stored EmailTo and EmailStatus: the upgrade
// of a database that had none, and rows written outside the writers
// (sample data).
void rebuildRecipients(db::Connection& db);

}  // namespace lumora::runtime::messages
