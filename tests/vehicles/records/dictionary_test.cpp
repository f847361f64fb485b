// The vehicle folder's dictionary editor: the type gate and its right,
// changes kept within the type, several changes in one request, the filler
// rows, and refused order numbers as the page's error report.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using testkit::occurrences;
using lumora::testkit::PrintTo;

const std::string kEditor = "/car/OA_Dictionary.asp";

class Dictionary : public testkit::VehicleTest {};

struct GateCase {
  // The type is sent as CurrentType exactly as written, blanks and zeros included. The right is a
  // right's name, or empty for a user without rights, or "sa", which picks an account and not a
  // right.
  std::string name, type, right;
  bool shown;
};
class DictionaryGate : public Dictionary, public ::testing::WithParamInterface<GateCase> {};

TEST_P(DictionaryGate, OnlyTheTwoVehicleTypesForTheRightsHolder) {
  const GateCase& c = GetParam();
  // The sa account is signed in with no rights listed, so its cases show that the account alone
  // opens the editor.
  if (c.right == "sa")
    signIn("sa");
  else
    signIn("keeper", c.right.empty() ? testkit::Rights{} : testkit::Rights{c.right});
  const Reply r = get(kEditor, {{"CurrentType", c.type}});
  if (!c.shown) {
    EXPECT_EQ(r.body, "");
    return;
  }
  EXPECT_THAT(r.body, HasSubstr("<title>名片夹类别管理</title>"));
  EXPECT_THAT(r.body, HasSubstr("href=\"../style.css\""));
  EXPECT_THAT(r.body, HasSubstr("<tr height=\"21\" bgcolor=\"#E1E1E1\">"));
  EXPECT_THAT(r.body, HasSubstr("action=\"OA_Dictionary.asp?CurrentType=" + c.type + "\" onsubmit=\"return CheckAdd()\""));
  EXPECT_THAT(r.body, Not(HasSubstr("arrow1.gif")));
}

// Crosses six types with three users into 18 cases. The page is expected for the exact texts "1"
// and "2" with a non-empty right. Types_Keeper and States_Sa are shown, while Zeroed_Sa is refused
// although "01" equals 1 as a number, so the type has to be compared as text.
std::vector<GateCase> gateCases() {
  std::vector<GateCase> out;
  const std::pair<std::string, std::string> types[] = {{"Types", "1"},   {"States", "2"},    {"Three", "3"},
                                                       {"Empty", ""},    {"Padded", " 1"},   {"Zeroed", "01"}};
  const std::pair<std::string, std::string> rights[] = {{"Keeper", "CHKCAR04"}, {"NoRight", ""}, {"Sa", "sa"}};
  for (const auto& [tn, t] : types)
    for (const auto& [rn, r] : rights) out.push_back({tn + "_" + rn, t, r, (t == "1" || t == "2") && !r.empty()});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Vehicles, DictionaryGate, ::testing::ValuesIn(gateCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(Dictionary, AKeyOfTheOtherTypeIsNeitherChangedNorDeleted) {
  signIn("keeper", {"CHKCAR04"});
  const long long state = entry("2", "维修中", 4);
  // The key belongs to type "2" while the request names type "1". The change and the delete must
  // both test the type as well, since the key alone would find the row.
  post(kEditor, {{"submit", "改"}, {"OAID", std::to_string(state)}, {"TypeName", "x"}, {"OrderNumber", "1"}},
       {{"CurrentType", "1"}});
  get(kEditor, {{"CurrentType", "1"}, {"DeleteOAID", std::to_string(state)}});
  EXPECT_EQ(scalar("SELECT TypeName FROM OA_Dictionary WHERE OAID = ?", {state}).toText(), "维修中");
  EXPECT_EQ(scalar("SELECT ZDType FROM OA_Dictionary WHERE OAID = ?", {state}).toText(), "2");
  // Opening a key of the other type puts no row into edit mode, so the change button is absent,
  // yet the hidden field still repeats the requested key.
  const Reply open = get(kEditor, {{"CurrentType", "1"}, {"OAID", std::to_string(state)}});
  EXPECT_THAT(open.body, Not(HasSubstr("value=\"改\"")));
  EXPECT_THAT(open.body, HasSubstr("name=\"OAID\" value=\"" + std::to_string(state) + "\""));
}

TEST_F(Dictionary, AnAddAndADeleteInOneRequestBothHappen) {
  signIn("keeper", {"CHKCAR04"});
  const long long old = entry("1", "旧类型", 1);
  // The add travels in the posted form and the delete in the query string. If one were skipped,
  // the old entry would stay or the new one would be missing; one row left with order number 5
  // shows that both ran.
  const Reply r = post(kEditor, {{"submit", "增加"}, {"TypeNameA", "新<类型>"}, {"OrderNumberA", "5"}},
                       {{"CurrentType", "1"}, {"DeleteOAID", std::to_string(old)}});
  EXPECT_THAT(r.body, HasSubstr("新&lt;类型&gt;"));
  EXPECT_THAT(r.body, Not(HasSubstr("旧类型")));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Dictionary WHERE ZDType = '1'").toInt64(), 1);
  EXPECT_EQ(scalar("SELECT OrderNumber FROM OA_Dictionary WHERE ZDType = '1'").toInt64(), 5);
}

TEST_F(Dictionary, AnOpenedEntryCancelsToTheSharedEditorAndLinksStayInTheFolder) {
  signIn("keeper", {"CHKCAR04"});
  const long long e = entry("2", "可用", 1);
  const std::string k = std::to_string(e);
  const Reply r = get(kEditor, {{"CurrentType", "2"}, {"OAID", k}});
  // Cancel leaves the folder for the editor one level up, whereas the edit and delete links
  // checked below have no folder part and so stay here.
  EXPECT_THAT(r.body, HasSubstr("value=\"否\" class=\"buttonsShort\" onclick=\"window.location.href=&#39;../OA_Dictionary.asp?CurrentType=2&#39;\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"可用\""));
  const Reply list = get(kEditor, {{"CurrentType", "2"}});
  EXPECT_THAT(list.body, HasSubstr("href=\"OA_Dictionary.asp?OAID=" + k + "&amp;CurrentType=2\" title=\"修改\"><img src=\"../images/L_edit.gif\""));
  // This address sits in a script string inside an attribute, so its quotes are written as &#39;
  // and its ampersand as \x26. In the plain href above, the ampersand is &amp;.
  EXPECT_THAT(list.body, HasSubstr("return AlertMsg(&#39;OA_Dictionary.asp?DeleteOAID=" + k + "\\x26CurrentType=2&#39;)"));
  EXPECT_THAT(list.body, HasSubstr("../images/L_Delete.gif"));
}

TEST_F(Dictionary, FillerRowsMakeAMultipleOfTen) {
  signIn("keeper", {"CHKCAR04"});
  // Entry rows and filler rows both carry this mouse-out handler, so counting it gives the total
  // number of rows.
  const std::string row = "onmouseout=\"this.style.backgroundColor='#ffffff'\">";
  // Kept outside the loop because entries stay in the database from one round to the next. The
  // rounds add 0, 3, 7 and 3 entries.
  int added = 0;
  for (const int entries : {0, 3, 10, 13}) {
    SCOPED_TRACE(entries);
    for (; added < entries; ++added) entry("1", "类型" + std::to_string(added), added);
    // Rounds up to a multiple of ten: 3 gives 10, 10 stays 10 and 13 gives 20. Zero needs its own
    // branch, because the formula would give 0 where the page shows ten filler rows.
    const std::size_t expected = entries == 0 ? 10 : (entries + 9) / 10 * 10;
    EXPECT_EQ(occurrences(get(kEditor, {{"CurrentType", "1"}}).body, row), expected);
  }
}

struct OrderCase {
  std::string name, order;
  bool stored;
};
class DictionaryOrders : public Dictionary, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DictionaryOrders, ARefusedOrderNumberIsThePagesErrorReport) {
  const OrderCase& c = GetParam();
  signIn("keeper", {"CHKCAR04"});
  const Reply r = post(kEditor, {{"submit", "增加"}, {"TypeNameA", "客车"}, {"OrderNumberA", c.order}}, {{"CurrentType", "1"}});
  // The table is checked as well as the page, since an error report alone would not show that the
  // refused entry was kept out.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Dictionary WHERE TypeName = '客车'").toInt64(), c.stored ? 1 : 0);
  if (c.stored)
    EXPECT_THAT(r.body, HasSubstr(">客车<"));
  else
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcardictionar.I_init"));
}

INSTANTIATE_TEST_SUITE_P(Vehicles, DictionaryOrders,
                         ::testing::Values(OrderCase{"Whole", "5", true}, OrderCase{"Negative", "-3", false},
                                           OrderCase{"Letters", "abc", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
