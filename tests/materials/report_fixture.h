// The report tests' database: classes, materials, rooms and bill lines
// written directly, the period fields the query forms post, and a reader
// of the reports' table rows.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "testkit/page_test.h"
#include "tests/materials/check_place.h"

namespace lumora::materials::testing {

// A bill line as the bill pages and the finance check leave it.
struct Line {
  std::string code = "0101001";
  std::string kind = "1";  // OutOrIn
  std::string order = "1";
  Date date{2024, 3, 7};   // CSDate and its key
  Value room = Value::null();
  Value dest = Value::null();
  Value number = 1, price = 1, cost = Value::null(), total = 1;
  std::string finance = "会计";              // "" for an unchecked line
  Value checked = Date{2024, 3, 7, 9, 0, 0};  // HSDate
  Value spareNumber = Value::null(), spareMoney = Value::null();
  Value seq = Value::null();  // CheckSeq; a checked stock line's next place when not given
};

class ReportTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("sa");
  }
  void firstClass(const std::string& id, const std::string& name) {
    exec("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES (?, ?)", {id, name});
  }
  void secondClass(const std::string& id, const std::string& name) {
    exec("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES (?, ?, ?)",
         {id, id.substr(0, 2), name});
  }
  void material(const std::string& code, const std::string& name, const Value& max = Value::null(),
                const Value& min = Value::null()) {
    exec("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit,"
         " MoneyUnit, MaxNumber, MiniNumber) VALUES (?, ?, ?, ?, 'A4', '70g', '箱', '元', ?, ?)",
         {code, code.substr(0, 2), code.substr(0, 4), name, max, min});
  }
  long long room(const std::string& name) {
    exec("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES (?, '')", {name});
    return db().lastInsertId("CS_MaterialRoom").toInt64();
  }
  long long line(const Line& l) {
    exec("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, DestRoom, Number,"
         " Price, CostPrice, TotalMoney, FinanceMan, HSDate, SpareNumber, SpareMoney, CheckSeq)"
         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {l.code, l.kind, l.order,
          std::to_string(l.date.month) + "/" + std::to_string(l.date.day) + "/" + std::to_string(l.date.year),
          l.date, l.room, l.dest, l.number, l.price, l.cost, l.total, l.finance, l.checked, l.spareNumber,
          l.spareMoney, checkPlace(db(), l.code, l.kind, l.finance, l.seq)});
    return db().lastInsertId("CS_MaterialVar").toInt64();
  }
};

// The fields of a period from one date to another (month/day/year).
inline testkit::Fields period(const Date& from, const Date& to) {
  return {{"year1", std::to_string(from.year)}, {"month1", std::to_string(from.month)},
          {"day1", std::to_string(from.day)},   {"year2", std::to_string(to.year)},
          {"month2", std::to_string(to.month)}, {"day2", std::to_string(to.day)}};
}

inline testkit::Fields with(testkit::Fields fields, const testkit::Fields& more) {
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

// The text of a cell: its markup and non-breaking spaces dropped.
inline std::string cellText(std::string html) {
  std::string out;
  bool tag = false;
  for (char c : html) {
    if (c == '<') tag = true;
    else if (c == '>') tag = false;
    else if (!tag) out += c;
  }
  for (std::size_t p; (p = out.find("&nbsp;")) != std::string::npos;) out.erase(p, 6);
  for (std::size_t p; (p = out.find("&amp;")) != std::string::npos;) out.replace(p, 5, "&");
  return out;
}

// The rows of the body's tables whose opening tag holds `rowMark`, each as
// the inner markup of its cells.
inline std::vector<std::vector<std::string>> rawRows(const std::string& body, std::string_view rowMark = "<tr") {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t p = body.find("<tr"); p != std::string::npos; p = body.find("<tr", p + 1)) {
    const std::size_t open = body.find('>', p), end = body.find("</tr>", p);
    if (open == std::string::npos || end == std::string::npos) break;
    if (body.substr(p, open - p + 1).find(rowMark) == std::string::npos) continue;
    std::vector<std::string> cells;
    for (std::size_t c = body.find("<td", p); c != std::string::npos && c < end; c = body.find("<td", c + 1)) {
      const std::size_t start = body.find('>', c) + 1, close = body.find("</td>", start);
      cells.push_back(body.substr(start, close - start));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The same rows as cell texts.
inline std::vector<std::vector<std::string>> rows(const std::string& body, std::string_view rowMark = "<tr") {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : rawRows(body, rowMark)) {
    std::vector<std::string> texts;
    for (const std::string& c : r) texts.push_back(cellText(c));
    out.push_back(std::move(texts));
  }
  return out;
}

}  // namespace lumora::materials::testing
