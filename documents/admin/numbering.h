// The numbering rule of official documents: the one setting row OD_System
// that the rule page keeps and the drafting form reads when it opens, and
// the number an automatic rule gives a new document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"

namespace lumora::documents::admin {

// The rule in force: ODStyle of the first row as stored; "A" (automatic)
// when the table has no row.
Value numberingStyle(db::Connection& conn);

// Whether a stored rule is the automatic one: exactly "A", letter case
// counted. Every other value, Null and "a" included, lets the author type
// the number.
bool isAutomaticNumbering(const Value& style);

// The automatic number: the account, then the year in four digits and the
// month, day, hour (00-23), minute and second in two digits each
// ("sa20030103120808").
std::string automaticDocumentNumber(std::string_view account, const Date& when);

// What the drafting form shows for a new document of `account`: the
// automatic number under the automatic rule, nothing when the author types
// the number.
std::optional<std::string> newDocumentNumber(db::Connection& conn, std::string_view account,
                                             const Date& now);

// Stores the rule in every setting row (there is one), adding the row when
// the table is empty.
void storeNumberingStyle(db::Connection& conn, const Value& style);

}  // namespace lumora::documents::admin
