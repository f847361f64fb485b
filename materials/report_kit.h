// What the printable reports of the ledgers and statistics share: the
// period the query forms post, the bill-number link, the print link with
// its handlers, and the shown forms of dates and required numbers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "materials/decimal.h"
#include "platform/db/db.h"
#include "platform/http/server_objects.h"
#include "platform/value/value.h"

namespace lumora::materials {

// The start and end dates of year1, month1, day1 and year2, month2, day2,
// and the text the report shows for them.
struct Period {
  Date start, end;
  std::string text;  // as received, not yet encoded
};

// The date of three request values by the bill-date rule (digits only, a
// real date, the year as written); any other text fails with 13 (type
// mismatch), which the page reports.
Date requestDate(const Value& year, const Value& month, const Value& day);

// year1 " 年 " month1 " 月 " day1 " 日 " "---" " " year2 ... " 日 ", as received.
std::string rangeText(const Request& request);

// Both dates (the start first), then the range text.
Period requestPeriod(const Request& request);

// The 【打印】 link with id and name "C" in a block of the given alignment,
// followed by `trailingSpaces` non-breaking spaces.
std::string printLink(std::string_view align = "right", int trailingSpaces = 10);

// The print handlers: the elements of the ids, those the page has, are
// hidden before printing and shown again after it, in the order given.
std::string printScript(std::initializer_list<std::string_view> ids);

// The short date of a bill line's date key ("2024-3-7"); a line without a
// readable date fails with 13.
std::string shortDate(const Value& dateKey);

// A number a report row needs: empty or unreadable fails with 13.
Decimal requiredNumber(const Value& stored);

// What the flows and the statistics show of a line, with the names their
// joins give.
struct ReportLine {
  Value dateKey, orderCode, number, price, total;
  Value firstClass, secondClass, material, room;  // names
};

// The values of a row with the columns CSDateKey, OrderCode, Number, Price,
// TotalMoney, FirstName, SecondName, MaterialName and RoomName.
void readReportLine(const db::Row& row, ReportLine& line);

// The head of the material flow and the statistics tables, up to their
// table's opening tag: the title, the print handlers, the site's styles,
// the title again over the range text.
std::string tableReportHead(std::string_view title, std::string_view rangeText);

}  // namespace lumora::materials
