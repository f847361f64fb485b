// The internal-mail row store and the recipient rows that mirror EmailTo.
#include "runtime/messages/mail_store.h"

#include <set>

#include "platform/value/vb.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::messages {
namespace {

// The width of ZQ_EmailRecipient.Account: a longer name is no account and
// could never match a signed-in one.
constexpr std::size_t kAccountWidth = 255;

Value field(const std::vector<std::string>& parts, std::size_t n) {
  if (n >= parts.size() || parts[n].size() != 1) return Value();
  return Value(parts[n]);
}

Value listedFlag(const Value& status) { return Value(isListed(status) ? "1" : "0"); }

void insertRows(db::Connection& db, const Value& mail, const RecipientList& to, const Value& status) {
  const Value listed = listedFlag(status);
  for (const RecipientRow& r : recipientRows(to))
    db.execute("INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed)"
               " VALUES (?, ?, ?, ?, ?, ?)",
               {mail, Value(r.account), r.read, r.replied, r.deleted, listed});
}

}  // namespace

bool isListed(const Value& status) {
  if (status.isNull() || status.isEmpty()) return false;
  std::string s = status.toText();
  s.erase(s.find_last_not_of(' ') + 1);
  return s != "0";
}

std::vector<RecipientRow> recipientRows(const RecipientList& to) {
  std::vector<RecipientRow> out;
  std::set<std::string> seen;
  for (const std::string& account : to.accounts()) {
    // Two items of one account by the database's comparison would collide
    // on the unique key.
    std::string key = accountKey(account);
    if (account.size() > kAccountWidth || key.empty() || !seen.insert(std::move(key)).second) continue;
    const auto parts = to.item(account);
    if (!parts) continue;
    out.push_back({account, field(*parts, 1), field(*parts, 2), field(*parts, 3)});
  }
  return out;
}

long long storeMail(db::Connection& db, const MailRow& mail) {
  auto tx = db.begin();
  db.execute(
      "INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, ImpDegree, EmailStatus,"
      " EmailDate, EmailTo, EmailFromName, EmailToDis, EmailCC, EmailSource, EOAID, MSGID)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {mail.subject, mail.content, mail.from, mail.impDegree, mail.status, mail.date,
       Value(mail.to.text()), mail.fromName, mail.toDis, mail.cc, mail.source, mail.account,
       mail.msgId});
  const long long key = db.lastInsertId("ZQ_Email").toInt64();
  insertRows(db, Value(key), mail.to, mail.status);
  tx.commit();
  return key;
}

bool setRecipients(db::Connection& db, long long mail, const RecipientList& to,
                   const std::optional<std::string>& stored) {
  auto tx = db.begin();
  const long long changed =
      stored ? db.execute("UPDATE ZQ_Email SET EmailTo = ? WHERE ZQID = ? AND EmailTo = ?",
                          {Value(to.text()), Value(mail), Value(*stored)})
             : db.execute("UPDATE ZQ_Email SET EmailTo = ? WHERE ZQID = ?", {Value(to.text()), Value(mail)});
  if (changed == 0) {
    tx.commit();  // nothing written; an inner rollback would lose the caller's transaction
    return false;
  }
  db.execute("DELETE FROM ZQ_EmailRecipient WHERE EmailID = ?", {Value(mail)});
  insertRows(db, Value(mail), to, db.scalar("SELECT EmailStatus FROM ZQ_Email WHERE ZQID = ?", {Value(mail)}));
  tx.commit();
  return true;
}

void setMailStatus(db::Connection& db, long long mail, const Value& status) {
  auto tx = db.begin();
  db.execute("UPDATE ZQ_Email SET EmailStatus = ? WHERE ZQID = ?", {status, Value(mail)});
  db.execute("UPDATE ZQ_EmailRecipient SET Listed = ? WHERE EmailID = ?", {listedFlag(status), Value(mail)});
  tx.commit();
}

void deleteMailRow(db::Connection& db, long long mail) {
  auto tx = db.begin();
  db.execute("DELETE FROM ZQ_EmailRecipient WHERE EmailID = ?", {Value(mail)});
  db.execute("DELETE FROM ZQ_Email WHERE ZQID = ?", {Value(mail)});
  tx.commit();
}

void rebuildRecipients(db::Connection& db) {
  auto tx = db.begin();
  db.execute("DELETE FROM ZQ_EmailRecipient");
  for (const auto& row : db.query("SELECT ZQID, EmailTo, EmailStatus FROM ZQ_Email"))
    insertRows(db, row["ZQID"], RecipientList(row["EmailTo"].toText()), row["EmailStatus"]);
  tx.commit();
}

void recordQuotedPictures(db::Connection& db) {
  // By key, a few mails at a time: bodies can be large.
  constexpr long long kBatch = 200;
  auto tx = db.begin();
  long long after = -1;
  for (;;) {
    const db::Recordset mails = db.query(
        "SELECT ZQID, EmailContent FROM ZQ_Email WHERE ZQID > ? AND EmailContent LIKE ? ORDER BY ZQID LIMIT ?",
        {Value(after), Value("%file/%"), Value(kBatch)});
    if (mails.eof()) break;
    for (const auto& mail : mails) {
      after = mail["ZQID"].toInt64();
      std::string quoted;
      for (const std::string& name : picturesShown(mail["EmailContent"].toText(), kMailPictures.form)) {
        bool own = false, others = false;
        for (const auto& row : db.query("SELECT SourceID FROM OA_PictureFile WHERE PictureName = ? AND Source = ?",
                                        {Value(name), std::string(kMailPictureSource)}))
          (row["SourceID"].toInt64() == after ? own : others) = true;
        if (others && !own) quoted += "*" + name;
      }
      removePictures(db, Value(after), kQuotedPictureSource);
      appendPictures(db, Value(after), kQuotedPictureSource, quoted);
    }
  }
  tx.commit();
}

}  // namespace lumora::runtime::messages
