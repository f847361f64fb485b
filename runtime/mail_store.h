// The one place an internal mail row is written: the mail composer's send
// and the system's own notices (approval results) both store through it.
#pragma once

#include <string>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/status_list.h"

namespace lumora::runtime {

// One ZQ_Email row; the columns not named here stay empty.
struct MailRow {
  Value subject, content, from, impDegree, status, date;
  RecipientList to;
};

// Appends the row and returns its key.
long long storeMail(db::Connection& db, const MailRow& mail);

}  // namespace lumora::runtime
