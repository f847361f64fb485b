// Bill dates: the strict month/day/year reading and the stored key.
#include "runtime/calendar/bill_dates.h"

#include <algorithm>

#include "platform/value/vb.h"
#include "runtime/calendar/event_dates.h"
#include "platform/value/whole.h"

namespace lumora::runtime::calendar {
namespace {

// Reads a bill date from one text or from three parts, writes it back as text, and fills the
// stored keys. Both readings end in billDateOf, which trims the parts, lets only digits through
// and leaves the calendar check to events::moment, so text and parts are held to one rule.
bool digitsOnly(const std::string& s) {
  return whole::is(s, whole::kKey);
}

}  // namespace

std::optional<Date> billDateOf(const Value& year, const Value& month, const Value& day) {
  const std::string y = vb::trim(year.toText()), m = vb::trim(month.toText()), d = vb::trim(day.toText());
  // The digit test is needed because events::moment takes numeric text in general: "3.0" would
  // pass there as 3.
  if (!digitsOnly(y) || !digitsOnly(m) || !digitsOnly(d)) return std::nullopt;
  return events::moment(Value(y), Value(m), Value(d), Value(0), Value(0), 0);
}

std::optional<Date> readBillDate(std::string_view text) {
  const std::vector<std::string> parts = vb::split(text, "/");
  if (parts.size() != 3) return std::nullopt;
  // "3/7/2024" splits into "3", "7", "2024"; the year is the last part but the first argument.
  return billDateOf(Value(parts[2]), Value(parts[0]), Value(parts[1]));
}

std::string billDateText(const Date& d) {
  return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

Value billDateKey(std::string_view csDate) {
  const std::optional<Date> d = readBillDate(csDate);
  return d ? Value(*d) : Value::null();
}

void rebuildBillDateKeys(db::Connection& conn) {
  // One update per distinct text reaches all lines that share it.
  for (const auto& row : conn.query("SELECT DISTINCT CSDate FROM CS_MaterialVar"))
    conn.execute("UPDATE CS_MaterialVar SET " + std::string(kBillDateKey) + " = ? WHERE CSDate = ?",
                 {billDateKey(row["CSDate"].toText()), row["CSDate"]});
}

void bringBillsForward(db::Connection& conn) {
  // Must run before the column is altered: a row still holding Null would not fit a column that
  // refuses it.
  conn.execute("UPDATE CS_MaterialVar SET FinanceMan = '' WHERE FinanceMan IS NULL");
  db::ColumnDef finance;
  finance.name = "FinanceMan";
  finance.type = db::ColumnType::VarChar;
  finance.width = 50;
  finance.notNull = true;
  finance.defaultSql = "''";
  conn.alterColumnType("CS_MaterialVar", finance);
  rebuildBillDateKeys(conn);
}

}  // namespace lumora::runtime::calendar
