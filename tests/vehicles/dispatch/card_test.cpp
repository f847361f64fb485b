// The vehicle card: every field with its label and unit, the names of the
// type and state by key, the remark shown as text with its lines and
// blanks, and the photo or the placeholder.
#include <gmock/gmock.h>

#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class Card : public testkit::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    // The two entries belong to different dictionaries, 1 for types and 2 for states, which the
    // last test relies on when it swaps them.
    sedan_ = entry("1", "轿车");
    ready_ = entry("2", "可用");
    // The plate holds angle brackets, and the remark holds two blanks, a line break and a tag, so
    // that each kind of encoding has something to work on.
    car_ = car("京A<8>", "总经理用车", {{"CarType", sedan_}, {"CarStatus", ready_}, {"Weight", 1660.0}, {"AllowMen", 5},
                                    {"CarFee", "25"}, {"FZDate", Value(Date{2021, 3, 15})}, {"Remark", "a  b\r\n<i>"}});
    signIn("clerk");
  }
  Reply card(const std::string& key) { return get("/car/car_Display.asp", {{"OAID", key}}); }
  long long sedan_ = 0, ready_ = 0, car_ = 0;
};

TEST_F(Card, ShowsEveryFieldEncodedWithItsUnit) {
  const Reply r = card(std::to_string(car_));
  EXPECT_THAT(r.body, HasSubstr("<title>车辆信息显示</title>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;车牌号码： 京A&lt;8&gt;</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">车辆类型：</font> 轿车</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">车辆状态：</font> 可用</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">总质量：</font>1660公斤</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">购车费用：</font>25万元</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">发证日期：</font>2021-3-15</td>"));
  // Both blanks are kept as non-breaking ones and the line break becomes a tag of its own, while
  // the tag typed in the remark stays text.
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">备注：</font><br>a&nbsp;&nbsp;b<br>"));
  EXPECT_THAT(r.body, HasSubstr("&lt;i&gt;"));
  EXPECT_THAT(r.body, Not(HasSubstr("<i>")));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/car_none.gif\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"关 闭\" class=\"buttons02\" onclick=\"window.close()\""));
}

TEST_F(Card, AStoredPhotoOpensItsWindow) {
  exec("UPDATE OA_Car SET CarPicture = ? WHERE OAID = ?", {Value::bytes(testkit::pngBytes()), car_});
  const std::string k = std::to_string(car_);
  const Reply r = card(k);
  EXPECT_THAT(r.body, HasSubstr("<img src=\"showPhoto.asp?OAID=" + k + "\""));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"openWin('showPhotoWin.asp?OAID=" + k + "')\""));
  EXPECT_THAT(r.body, HasSubstr("alt=\"相片大小为150*180.\""));
  EXPECT_THAT(r.body, Not(HasSubstr("car_none.gif")));
}

// A number without a vehicle is no error: the card is still drawn, with empty values and the
// placeholder photo. Compare the next test, where the key is not a number.
TEST_F(Card, AnUnknownVehicleShowsTheLabelsAndUnitsAlone) {
  const Reply r = card("99999");
  EXPECT_THAT(r.body, HasSubstr("&nbsp;车牌号码： </td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">总质量：</font>公斤</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">核定载质量：</font>公斤</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">前排载人：</font>人</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">核定载客：</font>人</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">购车费用：</font>万元</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">车辆类型：</font></td>"));
  EXPECT_THAT(r.body, HasSubstr("car_none.gif"));
}

// The last key starts with a digit, so reading only its leading number would show vehicle 1. The
// whole text has to be a number.
TEST_F(Card, AKeyThatIsNoNumberGivesTheReportAndNoCard) {
  for (const std::string key : {"abc", "", "1 OR 1=1"}) {
    // The brackets make the empty key visible in a failure message.
    SCOPED_TRACE("[" + key + "]");
    const Reply r = card(key);
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcardisplay.I_init"));
    EXPECT_THAT(r.body, Not(HasSubstr("车辆信息查看")));
  }
}

// The type is given the key of a state entry and still shows 可用, so the lookup uses the key alone.
// A state of NULL leaves just the label.
TEST_F(Card, TheNamesGoByKeyWhateverTheirDictionary) {
  exec("UPDATE OA_Car SET CarType = ?, CarStatus = NULL WHERE OAID = ?", {ready_, car_});
  const Reply r = card(std::to_string(car_));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">车辆类型：</font> 可用</td>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">车辆状态：</font></td>"));
}

}  // namespace
}  // namespace lumora
