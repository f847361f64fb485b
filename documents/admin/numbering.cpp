// The numbering rule of official documents.
#include "documents/admin/numbering.h"

#include <cstdio>

namespace lumora::documents::admin {

Value numberingStyle(db::Connection& conn) {
  // The first row that a select of the table returns; no row counts as "A".
  const db::Recordset rs = conn.query("SELECT ODStyle FROM OD_System");
  if (rs.eof()) return Value("A");
  return rs["ODStyle"];
}

bool isAutomaticNumbering(const Value& style) { return style.isText() && style.text() == "A"; }

std::string automaticDocumentNumber(std::string_view account, const Date& when) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  return std::string(account) + digits;
}

std::optional<std::string> newDocumentNumber(db::Connection& conn, std::string_view account,
                                             const Date& now) {
  if (!isAutomaticNumbering(numberingStyle(conn))) return std::nullopt;
  return automaticDocumentNumber(account, now);
}

void storeNumberingStyle(db::Connection& conn, const Value& style) {
  // One transaction: on SQLite two first saves cannot both find the table
  // empty. Every row is set, so readers of "the first row" agree even if
  // two rows were ever added.
  auto tx = conn.begin();
  if (conn.execute("UPDATE OD_System SET ODStyle = ?", {style}) == 0)
    conn.execute("INSERT INTO OD_System (ODStyle) VALUES (?)", {style});
  tx.commit();
}

}  // namespace lumora::documents::admin
