// The two condition dialogs and the dictionary tabs: what each writes for a
// signed-in user, and the shell that needs no login.
#include <gmock/gmock.h>

#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class Dialogs : public testkit::VehicleTest {};

TEST_F(Dialogs, TheVehicleConditionOffersTheTypesInKeyOrder) {
  // The variable called second holds the entry made first, and that entry is expected first in the
  // list. The other text ends in a markup character, so the test also sees that option text is
  // encoded.
  const long long second = entry("1", "货车", 1);
  const long long first = entry("1", "轿车<", 9);
  entry("2", "可用");
  signIn("clerk");
  const Reply r = get("/car/car_SearchCondition.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>查询条件</title>"));
  EXPECT_THAT(r.body, HasSubstr("window.returnValue = {type: \"\"}"));
  EXPECT_THAT(r.body, HasSubstr("<select name=\"CarType\" id=\"CarType\"><option value=\"\">----所有类型----</option><option value=\"" +
                                std::to_string(second) + "\">货车</option><option value=\"" + std::to_string(first) +
                                "\">轿车&lt;</option></select>"));
  // This entry is of type "2". A dialog that read the dictionary without a type condition would
  // list it among the vehicle types.
  EXPECT_THAT(r.body, Not(HasSubstr("可用")));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">车辆名称包含</font>&nbsp;"));
  EXPECT_THAT(r.body, HasSubstr("id=\"button\" name=\"button\" value=\"确定\" class=\"buttons02\" onclick=\"doSearch()\""));
  EXPECT_THAT(r.body, HasSubstr("id=\"button9\" name=\"button9\" value=\"关闭\""));
  // A fresh session has no signed-in user, so the same address must no longer give the dialog.
  newSession();
  EXPECT_THAT(get("/car/car_SearchCondition.asp").body, Not(HasSubstr("查询条件")));
}

TEST_F(Dialogs, TheCatalogueStyleConditionListsTheCategories) {
  signIn("clerk");
  const Reply r = get("/car/car_SearCondition.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">----所有类别----</option><option value=\"1\">轿车</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"3\">丢失</option>"));
  EXPECT_THAT(r.body, HasSubstr("carname: f.carname.value"));
  // This dialog reads its options from car_Dictionary, not from the OA_Dictionary rows that
  // entry() makes. With the table emptied, the placeholder option must remain so that the select
  // is still usable.
  exec("DELETE FROM car_Dictionary");
  EXPECT_THAT(get("/car/car_SearCondition.asp").body,
              HasSubstr("<select name=\"TypeID\" id=\"TypeID\"><option value=\"\">----所有类别----</option></select>"));
}

TEST_F(Dialogs, TheDictionaryTabsAreAShellForAnyCaller) {
  const Reply r = get("/car/Car_DMain.asp");
  EXPECT_THAT(r.body, HasSubstr("src=\"../OA_Dictionary.asp?CurrentType=1\""));
  EXPECT_THAT(r.body, HasSubstr("src=\"../OA_Dictionary.asp?CurrentType=2\""));
  EXPECT_THAT(r.body, HasSubstr("<td class=\"sec2\" width=\"10%\" onclick=\"secBoard(0)\"><div align=\"center\">车辆类型</div></td>"));
  // An empty display value gives a tbody back its normal table layout. The value block would break
  // that layout, so the next check rules it out.
  EXPECT_THAT(r.body, HasSubstr("bodies[n].style.display = \"\";"));
  EXPECT_THAT(r.body, Not(HasSubstr("display: block")));
  EXPECT_THAT(r.body, HasSubstr("<tbody style=\"display: none\">"));
}

}  // namespace
}  // namespace lumora
