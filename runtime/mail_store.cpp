// The internal-mail row store.
#include "runtime/mail_store.h"

namespace lumora::runtime {

long long storeMail(db::Connection& db, const MailRow& mail) {
  // The values are bound by position, so they must keep the order of the column list.
  db.execute(
      "INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, ImpDegree, EmailStatus,"
      " EmailDate, EmailTo) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {mail.subject, mail.content, mail.from, mail.impDegree, mail.status, mail.date,
       Value(mail.to.text())});
  // Asked on the same connection directly after the insert, before another insert can change the
  // answer.
  return db.lastInsertId("ZQ_Email").toInt64();
}

}  // namespace lumora::runtime
