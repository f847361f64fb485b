// Date keys of the typed application times.
#include "runtime/calendar/apply_times.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/text/html.h"

namespace lumora::runtime::calendar {

// Turns a typed application time into a sortable key and into a display text, both through the
// same trimmed parse, so a text that gets no key is also one that is shown unchanged. Saving a
// record and rebuilding the stored rows share the one key function, so equal texts get equal keys
// on either path. The usage report row stands apart: it takes finished values and only appends
// markup to the caller's string.
Value applyTimeKey(std::string_view typed) {
  const std::optional<Date> d = Date::parse(vb::trim(typed));
  return d ? Value(d->iso()) : Value::null();
}

std::string applyTimeShown(std::string_view typed) {
  const std::optional<Date> d = Date::parse(vb::trim(typed));
  return d ? vb::formatGeneral(*d) : std::string(typed);
}

// The recordset must already stand on the row to fill; nothing here moves it or saves it.
void writeApplyTimes(db::Recordset& record, std::string_view start, std::string_view end) {
  record.set("Sdate", std::string(start));
  record.set("Edate", std::string(end));
  record.set(kStartKey, applyTimeKey(start));
  record.set(kEndKey, applyTimeKey(end));
}

// Keys come only from the text columns, which stay untouched, so running it again gives the same
// keys.
void rebuildApplyTimeKeys(db::Connection& conn) {
  for (const std::string_view table : {"OA_MeetingRoom_Apply", "OA_Car_Apply"}) {
    const std::string t(table);
    for (const auto& row : conn.query("SELECT OAID, Sdate, Edate FROM " + t + " ORDER BY OAID"))
      conn.execute("UPDATE " + t + " SET " + std::string(kStartKey) + " = ?, " + std::string(kEndKey) +
                       " = ? WHERE OAID = ?",
                   {applyTimeKey(row["Sdate"].toText()), applyTimeKey(row["Edate"].toText()), row["OAID"]});
  }
}

void appendUseRow(std::string& out, const UseRowStyle& style, const UseRow& row) {
  out += "<tr height=\"20\" bgcolor=\"";
  out += row.approved ? style.approvedColour : "LightGoldenrodYellow";
  out += "\"><td nowrap>&nbsp;";
  out += html::text(row.name);
  out += "【";
  out += html::text(row.account);
  out += "】</td><td nowrap>&nbsp;";
  out += html::text(row.department);
  out += "</td>";
  // The style strings go out as raw markup, unlike the encoded row values, so they must never
  // carry typed text.
  out += style.reasonCell;
  out += "&nbsp;";
  out += html::text(row.reason);
  out += "</td><td nowrap>&nbsp;";
  out += html::text(row.start);
  out += "</td><td nowrap>&nbsp;";
  out += html::text(row.end);
  out += "</td><td nowrap>&nbsp;";
  out += row.approved ? "审批同意" : "正在审批";
  out += "</td></tr>";
  out += style.lineEnd;
}

}  // namespace lumora::runtime::calendar
