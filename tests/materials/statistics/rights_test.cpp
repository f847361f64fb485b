// Every ledger and statistics page answers only the holders of its right
// ("sa" holds all): without it the answer is empty.
#include "tests/materials/report_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using testing::period;
using testing::with;
using testkit::PrintTo;

struct PageRight {
  const char* name;
  const char* address;
  const char* right;
  testkit::Fields form;
};

// Must stay above kPages, whose entries copy it: objects in one source file are initialised in the
// order they are defined.
const testkit::Fields kPeriod = period({2024, 3, 1}, {2024, 3, 31});

// A report and the form that leads to it share one right, and the alert page stands alone. A new
// page needs its entry here to be covered.
const PageRight kPages[] = {
    {"Ledger", "/material/FinanceMaterialAccount3.asp", "CHKFIN09", with(kPeriod, {{"CS_Number1", "0101001"}})},
    {"LedgerForm", "/material/FinanceMaterialAccount1.asp", "CHKFIN09", {}},
    {"RoomFlow", "/material/KuFangTJ.asp", "CHKFIN06", with(kPeriod, {{"room", "all"}})},
    {"RoomFlowForm", "/material/KuFang.asp", "CHKFIN06", {}},
    {"MaterialFlow", "/material/MaterialAccountTJ.asp", "CHKFIN08", kPeriod},
    {"MaterialFlowForm", "/material/MaterialAccount.asp", "CHKFIN08", {}},
    {"InAndOut", "/material/MaterialCostTJ.asp", "CHKFIN07", kPeriod},
    {"InAndOutForm", "/material/MaterialCost.asp", "CHKFIN07", {}},
    {"Stock", "/material/MaterialStockTJ.asp", "CHKFIN04", {{"year", "2024"}, {"month", "3"}, {"day", "7"}}},
    {"StockForm", "/material/MaterialStock.asp", "CHKFIN04", {}},
    {"Alert", "/material/MaterialAlert.asp", "CHKFIN11", {}},
};

class Rights : public testing::ReportTest, public ::testing::WithParamInterface<PageRight> {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    firstClass("01", "办公用品");
    secondClass("0101", "纸张");
    material("0101001", "复印纸");
    room("总库房");
  }
};

TEST_P(Rights, OnlyTheHoldersOfItsRight) {
  const PageRight& p = GetParam();
  // These three rights belong to none of the pages above, so the clerk is refused for lacking the
  // right one and not for having none.
  signIn("clerk", {"CHKFIN01", "CHKFIN05", "CHKFIN14"});
  EXPECT_EQ(post(p.address, p.form).body, "");
  signIn("clerk", {p.right});
  const std::string holder = post(p.address, p.form).body;
  EXPECT_NE(holder, "");
  // An error text would also be a non-empty answer, so it is ruled out separately.
  EXPECT_EQ(holder.find(" Error "), std::string::npos) << holder;
  signIn("sa");
  // Compares the whole body, so a page that showed who is signed in would fail here.
  EXPECT_EQ(post(p.address, p.form).body, holder);
}

INSTANTIATE_TEST_SUITE_P(Pages, Rights, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::materials
