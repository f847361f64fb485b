// The reports' shared pieces.
#include "materials/report_kit.h"

#include <optional>

#include "runtime/calendar/bill_dates.h"
#include "runtime/text/html.h"

namespace lumora::materials {
namespace {

// Turns posted dates and stored row values into what the printable reports show, and stops the
// report with a type mismatch where a needed one cannot be read. requestPeriod reads both dates
// through requestDate before it builds the range text, which tableReportHead later encodes for the
// page. readReportLine only copies a row's values; shortDate and requiredNumber do the converting
// and may throw.
[[noreturn]] void typeMismatch() { throw VbError(vberr::kTypeMismatch, "Type mismatch"); }

}  // namespace

Date requestDate(const Value& year, const Value& month, const Value& day) {
  const std::optional<Date> d = runtime::billDateOf(year, month, day);
  if (!d) typeMismatch();
  return *d;
}

// The values are joined as posted, without encoding, so whoever writes the text into a page has to
// encode it.
std::string rangeText(const Request& request) {
  return request["year1"].toText() + " 年 " + request["month1"].toText() + " 月 " + request["day1"].toText() +
         " 日 " + "---" + " " + request["year2"].toText() + " 年 " + request["month2"].toText() + " 月 " +
         request["day2"].toText() + " 日 ";
}

Period requestPeriod(const Request& request) {
  Period p;
  p.start = requestDate(request["year1"], request["month1"], request["day1"]);
  p.end = requestDate(request["year2"], request["month2"], request["day2"]);
  // Built last, so a request with a bad date has already thrown and never gets a text.
  p.text = rangeText(request);
  return p;
}

// The handler returns false so that the click does not follow "#" and jump to the top. The id "C"
// is the first one tableReportHead passes to printScript, which keeps the link itself off the
// paper.
std::string printLink(std::string_view align, int trailingSpaces) {
  std::string spaces;
  for (int i = 0; i < trailingSpaces; ++i) spaces += "&nbsp;";
  return "<div align=\"" + std::string(align) +
         "\"><a id=\"C\" name=\"C\" href=\"#\" style=\"cursor:pointer\" onclick=\"window.print(); return false;\">"
         "<font color=\"#000000\">【</font><font color=\"#0000ff\">打印</font><font color=\"#000000\">】</font></a>" +
         spaces + "</div>\n";
}

std::string printScript(std::initializer_list<std::string_view> ids) {
  std::string list;
  // The separator goes before each id but the first: "C" and "TrHeader" become "C", "TrHeader"
  // inside the script's array.
  for (const std::string_view id : ids) list += std::string(list.empty() ? "" : ", ") + "\"" + std::string(id) + "\"";
  return "<script language=\"javascript\" src=\"myse.js\"></script>\n"
         "<script id=\"clientEventHandlersVBS\" language=\"javascript\">\nhideWhilePrinting([" + list +
         "]);\n</script>\n";
}

std::string shortDate(const Value& dateKey) {
  if (dateKey.isBlank()) typeMismatch();
  const Date d = dateKey.toDate();
  // The date is rebuilt from year, month and day alone, so a time of day in the key does not reach
  // the text.
  return Value(Date{d.year, d.month, d.day}).toText();
}

Decimal requiredNumber(const Value& stored) {
  const std::optional<Decimal> d = Decimal::read(stored);
  if (!d) typeMismatch();
  return *d;
}

void readReportLine(const db::Row& r, ReportLine& l) {
  l.dateKey = r["CSDateKey"];
  l.orderCode = r["OrderCode"];
  l.number = r["Number"];
  l.price = r["Price"];
  l.total = r["TotalMoney"];
  l.firstClass = r["FirstName"];
  l.secondClass = r["SecondName"];
  l.material = r["MaterialName"];
  l.room = r["RoomName"];
}

// The title goes in as markup, twice, while the range text is encoded because it comes from the
// request. The table, body and html elements stay open for the caller to fill and close.
std::string tableReportHead(std::string_view title, std::string_view rangeText) {
  const std::string t(title);
  return "<html>\n<head>\n<title>" + t + "</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n" +
         printScript({"C", "TrFooter", "TrLeftBar", "TrHeader"}) +
         "</head>\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
         "<script language=\"javascript\" src=\"../type.js\"></script>\n"
         "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n<body>\n"
         "<table width=\"520\" border=\"0\" cellpadding=\"3\" cellspacing=\"0\">\n"
         "<tr><td align=\"center\"><b><font size=\"3\">" + t + "</font></b></td></tr>\n"
         "<tr><td align=\"right\"><font size=\"2\"></font>" + html::text(rangeText) + "</td></tr>\n</table>\n"
         "<table width=\"98%\" align=\"center\" border=\"1\" bordercolor=\"#000000\" cellpadding=\"3\""
         " cellspacing=\"0\" class=\"ISSUETBL\">\n";
}

}  // namespace lumora::materials
