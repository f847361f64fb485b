// A check for tests that write mail: the recipient rows of ZQ_Email are
// exactly what its EmailTo texts give, none missing, none left over.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "runtime/messages/mail_store.h"

namespace lumora::testkit {

// One line per recipient row, "mail|account|read|replied|deleted|listed", sorted.
inline std::vector<std::string> storedRecipientRows(db::Connection& db) {
  std::vector<std::string> out;
  for (const auto& r :
       db.query("SELECT EmailID, Account, IsRead, IsReplied, IsDeleted, Listed FROM ZQ_EmailRecipient"))
    out.push_back(r["EmailID"].toText() + "|" + r["Account"].toText() + "|" + r["IsRead"].toText() + "|" +
                  r["IsReplied"].toText() + "|" + r["IsDeleted"].toText() + "|" + r["Listed"].toText());
  std::sort(out.begin(), out.end());
  return out;
}

// The same lines as the parse of every stored EmailTo gives them.
inline std::vector<std::string> expectedRecipientRows(db::Connection& db) {
  std::vector<std::string> out;
  for (const auto& m : db.query("SELECT ZQID, EmailTo, EmailStatus FROM ZQ_Email"))
    for (const auto& r : runtime::recipientRows(runtime::RecipientList(m["EmailTo"].toText())))
      out.push_back(m["ZQID"].toText() + "|" + r.account + "|" + r.read.toText() + "|" + r.replied.toText() +
                    "|" + r.deleted.toText() + "|" + (runtime::isListed(m["EmailStatus"]) ? "1" : "0"));
  std::sort(out.begin(), out.end());
  return out;
}

#define EXPECT_RECIPIENT_ROWS_MATCH(db) \
  EXPECT_EQ(::lumora::testkit::storedRecipientRows(db), ::lumora::testkit::expectedRecipientRows(db))

}  // namespace lumora::testkit
