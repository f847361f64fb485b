// The query forms of the ledgers and statistics: today's date in the date
// boxes, the picker's controls, the room list, the date check written into
// each form and where each posts.
#include "tests/materials/report_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Fetches the query forms and checks their markup as text. One table describes five pages, and a
// parameterized test sets the clock, gets each page and compares it with its entry, including what
// the page must not contain. The remaining tests look closely at single forms: the material
// picker, the room list and the choice of kind. Nothing is posted here; the names and values
// checked are what the browser would send to the statistics pages.
class Forms : public testing::ReportTest {};

struct FormCase {
  const char* name;
  const char* address;
  const char* form;    // the form's opening
  const char* heading;
  // Listed as year, month, day, and then again for a second date. The test works out each box's
  // width, class and value from its position, so the order matters.
  std::vector<std::string> boxes;  // the date boxes
  bool picker;                     // the style block, openWin and the material controls
  bool materialStep;               // verify_form refuses an empty material
};

// Four forms ask for a period and so have six boxes; the stock form asks for a single day. The
// ledger and the store-room flow both carry the picker, but only the ledger insists on a material,
// since the flow also runs over all of them.
const FormCase kForms[] = {
    {"Ledger", "/material/FinanceMaterialAccount1.asp",
     "<form name=\"form1\" method=\"post\" action=\"FinanceMaterialAccount3.asp\" onsubmit=\"return verify_form()\">",
     "库存商品台帐", {"year1", "month1", "day1", "year2", "month2", "day2"}, true, true},
    {"RoomFlow", "/material/KuFang.asp",
     "<form name=\"form1\" method=\"post\" action=\"KuFangTJ.asp\" onsubmit=\"return verify_form()\">", "库房流水帐统计",
     {"year1", "month1", "day1", "year2", "month2", "day2"}, true, false},
    {"MaterialFlow", "/material/MaterialAccount.asp",
     "<form name=\"powersearch\" method=\"post\" action=\"MaterialAccountTJ.asp\" onsubmit=\"return verify_form()\">",
     "物资流水帐统计", {"year1", "month1", "day1", "year2", "month2", "day2"}, false, false},
    {"InAndOut", "/material/MaterialCost.asp",
     "<form name=\"powersearch\" method=\"post\" action=\"MaterialCostTJ.asp\" onsubmit=\"return verify_form()\">",
     "物资出（入）库统计", {"year1", "month1", "day1", "year2", "month2", "day2"}, false, false},
    {"Stock", "/material/MaterialStock.asp",
     "<form name=\"powersearch\" method=\"post\" action=\"MaterialStockTJ.asp\" onsubmit=\"return verify_form()\">",
     "统计分析图表", {"year", "month", "day"}, false, false},
};

// Takes the page's entry as a parameter on top of the fixture, which supplies the clock and the
// requests.
class EachForm : public Forms, public ::testing::WithParamInterface<FormCase> {};

TEST_P(EachForm, TodayInTheBoxesAndItsChecks) {
  const FormCase& c = GetParam();
  // The first date shows that month and day are written without a leading zero, "1" and "5". The
  // second has two digits in both and lies a minute before midnight, where the form must still
  // give the 31st.
  for (const Date& today : {Date{2025, 1, 5, 8, 0, 0}, Date{2024, 10, 31, 23, 59, 0}}) {
    // The clock must be set before the page is fetched, because the page takes its date while it
    // is being written.
    clock_.set(today);
    const std::string body = get(c.address).body;
    EXPECT_THAT(body, HasSubstr(c.form));
    EXPECT_THAT(body, HasSubstr(std::string("<font size=\"5\">") + c.heading + "</font>"));
    EXPECT_THAT(body, HasSubstr("<title>统计图表</title>"));
    const int values[] = {today.year, today.month, today.day};
    // The remainder by three tells the part of the date: 0 is the year, 1 the month and 2 the day.
    // For month2, at position 4, this gives 1, so the box has size 2, class monthtext and the
    // month as its value.
    for (std::size_t i = 0; i < c.boxes.size(); ++i)
      EXPECT_THAT(body, HasSubstr("name=\"" + c.boxes[i] + "\" size=\"" + (i % 3 == 0 ? "4" : "2") +
                                  "\" maxlength=\"" + (i % 3 == 0 ? "4" : "2") + "\" class=\"" +
                                  (i % 3 == 0 ? "yeartext" : "monthtext") + "\" value=\"" +
                                  std::to_string(values[i % 3]) + "\">"))
          << c.boxes[i];
    // The form's check has to read each box by its name, so a box renamed in the markup alone
    // would fail here.
    for (const std::string& b : c.boxes) EXPECT_THAT(body, HasSubstr("f." + b + ".value")) << b;
    // Comparing the result of the search with the flag tests both directions: the part is there
    // when expected and absent when not.
    EXPECT_EQ(body.find("function openWin") != std::string::npos, c.picker);
    EXPECT_EQ(body.find(".btl { font-size: 9pt; border-top-width: 0px;") != std::string::npos, c.picker);
    EXPECT_EQ(body.find("name=\"CS_Number1\"") != std::string::npos, c.picker);
    EXPECT_EQ(body.find("物资编号不能为空") != std::string::npos, c.materialStep);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EachForm, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The code box is read-only, so a user can't type into it and the code has to come from the picker
// window. Its name, CS_Number1, is the field the ledger page reads from the request. The hidden
// price and number boxes start at "0" rather than empty.
TEST_F(Forms, TheLedgerFormsPickerControls) {
  const std::string body = get("/material/FinanceMaterialAccount1.asp").body;
  EXPECT_THAT(body, HasSubstr("onclick=\"openWin('SearchMaterial.asp?i=1')\""));
  EXPECT_THAT(body, HasSubstr("height=300\");"));
  EXPECT_THAT(body, HasSubstr(".txje { height: 16px; min-width: 40px;"));
  EXPECT_THAT(body, HasSubstr(".btl { font-size: 9pt; border-top-width: 0px; border-right-width: 0px;"
                              " border-bottom-width: 0px; border-left-width: 0px; height: 16px; width: 100px;"
                              " background-color: #3399ff; cursor: pointer}"));
  EXPECT_THAT(body, HasSubstr("物资编号：<input type=\"text\" name=\"CS_Number1\" id=\"CS_Number1\" class=\"middletext\""
                              " value=\"\" readonly><br>"));
  EXPECT_THAT(body, HasSubstr("<input type=\"hidden\" name=\"CostPrice1\" id=\"CostPrice1\" class=\"txnone2\" value=\"0\">"));
  EXPECT_THAT(body, HasSubstr("<input type=\"hidden\" name=\"Number1\" id=\"Number1\" class=\"txnone2\" value=\"0\">"));
  // For these controls the name alone is checked, not their type or value.
  for (const char* name : {"size1", "JLUnit1", "JGUnit1", "CostMoney1", "materialName1", "standard1"})
    EXPECT_THAT(body, HasSubstr(std::string("name=\"") + name + "\"")) << name;
  EXPECT_THAT(body, HasSubstr("查询物资产品\" class=\"buttons02\" onclick=\"openWin('SearchMaterial.asp?i=1')\"><br>\n"));
  EXPECT_THAT(body, HasSubstr("name=\"Submit\" value=\"提交\""));
  EXPECT_THAT(body, HasSubstr("type=\"reset\" name=\"Submit2\" value=\"重写\""));
}

TEST_F(Forms, TheRoomFlowFormListsTheRoomsByKey) {
  // Fetched before any room is stored, the list still offers the choice of all rooms, whose value
  // "all" is what the flow page expects.
  EXPECT_THAT(get("/material/KuFang.asp").body,
              HasSubstr("<select name=\"room\" id=\"room\">\n<option value=\"all\">全部库房</option>\n</select>"));
  // B库 is stored before A<库>, so a list sorted by name would turn the two round. The angle
  // brackets show that names are encoded; written raw, they would be taken for a tag.
  const long long b = room("B库");
  const long long a = room("A<库>");
  const std::string body = get("/material/KuFang.asp").body;
  EXPECT_THAT(body, HasSubstr("<option value=\"all\">全部库房</option>\n<option value=\"" + std::to_string(b) +
                              "\">B库</option>\n<option value=\"" + std::to_string(a) + "\">A&lt;库&gt;</option>\n"));
  EXPECT_THAT(body, HasSubstr("查询物资产品\" class=\"buttons02\" onclick=\"openWin('SearchMaterial.asp?i=1')\"><br><br>"));
  EXPECT_THAT(body, HasSubstr("name=\"Submit3\" value=\"提交\""));
  EXPECT_THAT(body, HasSubstr("name=\"Submit22\" value=\"重写\""));
}

// Both buttons share one name, so the browser sends a single StockType, "in" or "out". The first
// is checked, and a form submitted untouched therefore asks for receipts.
TEST_F(Forms, TheInAndOutFormOffersBothKinds) {
  const std::string body = get("/material/MaterialCost.asp").body;
  EXPECT_THAT(body, HasSubstr("<input type=\"radio\" name=\"StockType\" id=\"StockType\" value=\"in\" checked>入库&nbsp;"
                              "<input type=\"radio\" name=\"StockType\" id=\"StockType\" value=\"out\">出库"));
  EXPECT_THAT(body, HasSubstr("　从 <input"));
  EXPECT_THAT(body, HasSubstr("<br>\n　到 <input"));
}

}  // namespace
}  // namespace lumora::materials
