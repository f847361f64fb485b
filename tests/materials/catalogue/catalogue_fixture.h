// The catalogue tests' database: first classes 01 and 02, second classes
// 0101, 0102 and 0201, and helpers that add materials and bill lines.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "testkit/page_test.h"
#include "tests/materials/check_place.h"

namespace lumora::materials::testing {

// Gives catalogue tests a small tree of classes and short helpers for filling and counting tables.
// SetUp inserts two first classes and three second classes but no materials or bill lines, and
// tests count against those numbers. Codes are prefixes of one another, as in 02, 0201 and
// 0201001, and material() relies on this.
class CatalogueTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '办公用品'), ('02', '电器')");
    exec("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES"
         " ('0101', '01', '纸张'), ('0102', '01', '笔'), ('0201', '02', '灯具')");
  }
  // Cuts both class ids out of the code: "0201001" goes under "02" and "0201". An empty name
  // becomes 物资 plus the code.
  void material(const std::string& code, const std::string& name = "", const Value& max = Value::null(),
                const Value& min = Value::null()) {
    exec("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit,"
         " MoneyUnit, MaxNumber, MiniNumber) VALUES (?, ?, ?, ?, 'A4', 'X1', '包', '元', ?, ?)",
         {code, code.substr(0, 2), code.substr(0, 4), name.empty() ? "物资" + code : name, max, min});
  }
  // Needs no matching material, so a test can leave lines behind for one that is gone.
  void billLine(const std::string& code, const std::string& kind = "1") {
    exec("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, FinanceMan) VALUES (?, '1', ?, '')",
         {code, kind});
  }
  // The table and where arguments become part of the SQL text; only params are bound.
  long long count(const std::string& table, const std::string& where = "1 = 1",
                  const std::vector<Value>& params = {}) {
    return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, params).toInt64();
  }
};

// Inline because a header may be included by several test programs' sources, which would otherwise
// define it twice.
inline std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

}  // namespace lumora::materials::testing
