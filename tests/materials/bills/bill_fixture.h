// The bill tests' database: a class with three materials, two store rooms,
// and helpers that post a bill the way the bill form does and add stored
// lines directly.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "testkit/page_test.h"
#include "tests/materials/check_place.h"

namespace lumora::materials::testing {

// One line as the browser posts it, all text. Tests fill it by position, so the member order
// matters. An empty csid marks a line not stored yet: {"0101001", "2", "3", "6"} is new, while a
// csid with all else empty is a cleared line.
struct FormLine {
  std::string code, number, price, total, cost = "", reason = "", csid = "";
};

// A row written straight to the table, past the pages. Nothing computes its balance, so a line
// meant to be already checked must bring finance, checked, spareNumber and spareMoney itself. With
// the defaults it is an unchecked line with a zero balance.
struct StoredLine {
  std::string code, kind, orderCode;
  double number = 0, total = 0;
  std::string finance = "";
  Value checked = Value::null();  // HSDate
  double spareNumber = 0, spareMoney = 0;
  Value seq = Value::null();  // CheckSeq; a checked line's next place when not given
};

class BillTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '办公用品')");
    exec("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0101', '01', '纸张')");
    for (const char* code : {"0101001", "0101002", "0101003"})
      exec("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit,"
           " MoneyUnit) VALUES (?, '01', '0101', ?, 'A4', '70g', '箱', '元')",
           {code, std::string("纸") + code});
    // Both keys are kept because form() and line() put their rows in room_. A derived SetUp must
    // therefore run this one before it adds lines.
    room_ = addRoom("总库房", "keeper");
    otherRoom_ = addRoom("分库房", "");
  }
  long long addRoom(const std::string& name, const std::string& keeper) {
    exec("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES (?, ?)", {name, keeper});
    return db().lastInsertId("CS_MaterialRoom").toInt64();
  }
  // The fields the bill form posts.
  testkit::Fields form(const std::string& target, const std::string& source, const std::vector<FormLine>& lines,
                       const std::string& button, const std::string& orderCode = "") {
    // The date matches the one line() stores, so posted and directly added lines fall on the same
    // day.
    testkit::Fields f{{"Target", target}, {"OrderCode", orderCode}, {"source", source},
                      {"StoreRoom", std::to_string(room_)}, {"year", "2024"}, {"month", "3"}, {"day", "7"},
                      {"HandleMan", "经手人"}, {"MaterialMan", "保管员[keeper]"}, {"financeman", "会计[acct]"}};
    // Five slots are posted whatever the number of lines: lines[0] fills CS_Number1, Number1 and
    // so on, and unused slots go out empty. Lines past the fifth are dropped without notice.
    for (std::size_t i = 0; i < 5; ++i) {
      const std::string n = std::to_string(i + 1);
      const FormLine l = i < lines.size() ? lines[i] : FormLine{};
      for (const auto& [stem, value] : std::vector<std::pair<std::string, std::string>>{
               {"CS_Number", l.code}, {"CSID", l.csid}, {"Number", l.number}, {"Price", l.price},
               {"CostPrice", l.cost}, {"TotalMoney", l.total}, {"OutReason", l.reason}})
        f.emplace_back(stem + n, value);
    }
    f.emplace_back("submit", button);
    return f;
  }
  testkit::Reply save(const testkit::Fields& f, const std::string& page = "/material/MaterialInOrOutS3.asp") {
    return post(page, f, {{"action", "save"}});
  }
  long long line(const StoredLine& l) {
    // Price is 1 whatever the total, so a test should not expect quantity times price to give
    // TotalMoney. The day is stored twice, as text and as a date key.
    exec("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, Number, Price,"
         " TotalMoney, FinanceMan, HSDate, SpareNumber, SpareMoney, CheckSeq) VALUES (?, ?, ?, '3/7/2024', ?, ?, ?, 1,"
         " ?, ?, ?, ?, ?, ?)",
         {l.code, l.kind, l.orderCode, Date{2024, 3, 7}, room_, l.number, l.total, l.finance, l.checked,
          l.spareNumber, l.spareMoney, checkPlace(db(), l.code, l.kind, l.finance, l.seq)});
    return db().lastInsertId("CS_MaterialVar").toInt64();
  }
  long long count(const std::string& where = "1 = 1", const std::vector<Value>& params = {}) {
    // The condition is pasted into the SQL; values belong in params. Without arguments the whole
    // table is counted.
    return scalar("SELECT COUNT(*) FROM CS_MaterialVar WHERE " + where, params).toInt64();
  }
  long long room_ = 0, otherRoom_ = 0;
};

inline const std::string kChecked = "MessageBox.asp?source=WZHS&msg=" +
                                    urlEncode("物资审核操作成功完成，点击确定继续进行物资审核。");
inline const std::string kNothing = "MessageBox.asp?msg=" + urlEncode("对不起，没有可以保存或审核的单据内容。");
// For example, created(true, 5) starts with
// "MessageBox.asp?source=materialinput&OrderCode=5&msg=". Tests compare the whole redirect, so the
// encoded message must match to the letter.
inline std::string created(bool in, long long number) {
  return std::string("MessageBox.asp?source=") + (in ? "materialinput" : "materialoutput") + "&OrderCode=" +
         std::to_string(number) + "&msg=" +
         urlEncode(in ? "物资入库操作成功完成，点击确定继续进行物资入库操作。"
                      : "物资出库操作成功完成，点击确定继续进行物资出库操作。");
}

}  // namespace lumora::materials::testing
