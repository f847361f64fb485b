// The vehicle picker: nine rows always, the whole register or the dialog's
// result, page turns that stay within that result, and the frameset around it.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using testkit::occurrences;
using lumora::testkit::PrintTo;

const std::string kPicker = "/car/Car_ListShort.asp";

class Picker : public testkit::VehicleTest {};

// An empty start means the field is not posted. The rows count covers vehicles only, not the blank
// rows that fill the page.
struct PickerCase {
  std::string name;
  int vehicles;
  std::string start, position;
  int rows;
};
class PickerPages : public Picker, public ::testing::WithParamInterface<PickerCase> {};

// The stored setting of 15 must have no effect: with it, ten vehicles would fit on one page and "第
// 1 / 2 页" would not appear.
TEST_P(PickerPages, NineRowsWhateverTheUsersSetting) {
  const PickerCase& c = GetParam();
  for (int i = 0; i < c.vehicles; ++i) car("P" + std::to_string(i));
  signIn("clerk");
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('clerk', 15)");
  Fields f;
  if (!c.start.empty()) f.emplace_back("start", c.start);
  const Reply r = post(kPicker, f);
  EXPECT_THAT(r.body, HasSubstr(c.position));
  // Radio buttons count the vehicles and the mouse-out handlers count the table rows. With ten
  // vehicles, page two has one button but still nine rows.
  EXPECT_EQ(occurrences(r.body, "name=\"RADIO\""), static_cast<std::size_t>(c.rows));
  EXPECT_EQ(occurrences(r.body, "onmouseout=\"this.style.backgroundColor='#ffffff'\""), 9u);
  // The page leaves its own address in the session twice, once bare and once with its folder.
  EXPECT_EQ(session().get("CurrentURL").toText(), "Car_ListShort.asp");
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "car/Car_ListShort.asp");
}

// Eighteen vehicles make exactly two pages of nine, with no empty third. Asking for page 3 falls
// back to page 2 and its nine rows.
INSTANTIATE_TEST_SUITE_P(Vehicles, PickerPages,
                         ::testing::Values(PickerCase{"Empty", 0, "", "没有记录", 0},
                                           PickerCase{"Nine", 9, "", "第 1 / 1 页", 9},
                                           PickerCase{"TenFirstPage", 10, "1", "第 1 / 2 页", 9},
                                           PickerCase{"TenSecondPage", 10, "2", "第 2 / 2 页", 1},
                                           PickerCase{"EighteenSecondPage", 18, "2", "第 2 / 2 页", 9},
                                           PickerCase{"EighteenBeyondTheEnd", 18, "3", "第 2 / 2 页", 9}),
                         [](const auto& info) { return info.param.name; });

// The radio's value is the key, which the script copies into the calling window's
// DisPatchCodeNumber. The number and name are HTML-escaped, and the type is stored as an entry's
// key but shown as its text.
TEST_F(Picker, PickerRowsHandBackTheVehiclesKey) {
  const long long sedan = entry("1", "轿车");
  const long long k = car("京A<1>", "车&1", {{"CarType", sedan}, {"AllowMen", 5}});
  signIn("clerk");
  const Reply r = get(kPicker);
  EXPECT_THAT(r.body, HasSubstr("<input type=\"radio\" id=\"RADIO\" name=\"RADIO\" value=\"" + std::to_string(k) + "\">"));
  EXPECT_THAT(r.body, HasSubstr(">京A&lt;1&gt;</a></td><td nowrap>&nbsp;车&amp;1</td><td nowrap>&nbsp;轿车</td><td nowrap>&nbsp;5</td>"));
  EXPECT_THAT(r.body, HasSubstr("value=\" 选择 \" class=\"buttons02\" onclick=\"javascript:SelectUser()\""));
  EXPECT_THAT(r.body, HasSubstr("target.DisPatchCodeNumber.value = e.value;"));
  EXPECT_THAT(r.body, HasSubstr("alert(\"请选择车辆\")"));
  // An action the page does not know lists no vehicles.
  EXPECT_THAT(get(kPicker, {{"action", "x"}}).body, Not(HasSubstr("name=\"RADIO\"")));
}

// Twelve vehicles match 沪 and five do not. Both 12 and 17 rows make two pages, so the page text
// alone proves nothing: the filtered second page holds 12 - 9 = 3 rows, the unfiltered one would
// hold 8.
TEST_F(Picker, APageTurnStaysWithinTheDialogsResult) {
  for (int i = 0; i < 12; ++i) car("沪" + std::to_string(i));
  for (int i = 0; i < 5; ++i) car("京" + std::to_string(i));
  signIn("clerk");
  // The dialog's fields come back as one hidden condition, percent-encoded as UTF-8, with the
  // empty fields left out.
  const Reply first = post(kPicker, {{"CodeNumber", "沪"}, {"CarName", ""}, {"TRCode", ""}, {"CarType", ""}});
  EXPECT_THAT(first.body, HasSubstr("第 1 / 2 页"));
  EXPECT_THAT(first.body, HasSubstr("<input type=\"hidden\" name=\"research\" value=\"result\">"));
  EXPECT_THAT(first.body, HasSubstr("name=\"searchcondation\" value=\"CodeNumber=%E6%B2%AA\""));
  // A page turn posts that condition back with research set to "result"; the dialog's own fields
  // are not sent again.
  const Reply second = post(kPicker, {{"research", "result"}, {"searchcondation", "CodeNumber=%E6%B2%AA"}, {"start", "2"}},
                            {{"action", "search"}});
  EXPECT_THAT(second.body, HasSubstr("第 2 / 2 页"));
  EXPECT_EQ(occurrences(second.body, "name=\"RADIO\""), 3u);
  EXPECT_THAT(second.body, Not(HasSubstr(">京")));
}

TEST_F(Picker, ThePickersWindowIsAFramesetForAnyCaller) {
  // There is no sign-in before this request, so the frameset must be served without a login.
  const Reply r = get("/car/Car_ListShortMain.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>车辆记录</title>"));
  EXPECT_THAT(r.body, HasSubstr("<frameset rows=\"*,0\" frameborder=\"NO\" border=\"0\" framespacing=\"0\">"));
  EXPECT_THAT(r.body, HasSubstr("<frame name=\"top\" scrolling=\"auto\" noresize src=\"Car_ListShort.asp\">"));
  EXPECT_THAT(r.body, HasSubstr("您的浏览器不支持Frame格式，请下载新版本。"));
}

}  // namespace
}  // namespace lumora
