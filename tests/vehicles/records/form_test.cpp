// The vehicle form: which modes write a form, the stored vehicle shown as
// stored and encoded, the dictionaries marked by whole numbers, and the
// photo cell.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

const std::string kForm = "/car/car_Infor.asp";

// Gives each test two types, one state and one vehicle that uses the second type, with the rights
// holder already signed in. A test that needs another user signs in again.
class Form : public testkit::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    sedan_ = entry("1", "轿车");
    truck_ = entry("1", "货车");
    ready_ = entry("2", "可用");
    // The plate, name and remark hold quotes, ampersands and tags, so a value written without
    // encoding would show up in the checks. No photo is stored, which makes the placeholder
    // picture the default.
    car_ = car("京A<1>", "a\"b&c", {{"CarType", truck_}, {"CarStatus", ready_}, {"Weight", 12.5},
                                    {"FZDate", Value(Date{2024, 3, 5})}, {"Remark", "x</textarea><b>y</b>"}});
    signIn("keeper", {"CHKCAR01"});
  }
  long long sedan_ = 0, truck_ = 0, ready_ = 0, car_ = 0;
};

struct ModeCase {
  std::string name;
  testkit::Fields query;
  bool right;
  std::string shown;  // "" for the empty response
};
class FormModes : public Form, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FormModes, OnlyAddAndEditWriteAForm) {
  const ModeCase& c = GetParam();
  // SetUp has already signed in the rights holder, so this second sign-in replaces that user with
  // one who has no rights.
  if (!c.right) signIn("clerk");
  const Reply r = get(kForm, c.query);
  if (c.shown.empty()) {
    EXPECT_EQ(r.body, "");
    return;
  }
  EXPECT_THAT(r.body, HasSubstr(c.shown));
  EXPECT_THAT(r.body, HasSubstr("<form name=\"form1\" method=\"post\" enctype=\"multipart/form-data\" action=\"Car_InforDo.asp\""));
}

// The mode is matched exactly, so "Add" gives the empty response just as an unknown or absent mode
// does. The edit cases can use the fixed key 1 because an edit writes its form whether or not the
// key names a vehicle.
INSTANTIATE_TEST_SUITE_P(Vehicles, FormModes,
                         ::testing::Values(ModeCase{"Add", {{"AddOrEdit", "add"}}, true, "新建车辆资料"},
                                           ModeCase{"Edit", {{"AddOrEdit", "edit"}, {"OAID", "1"}}, true, "修改车辆资料"},
                                           ModeCase{"CapitalAdd", {{"AddOrEdit", "Add"}}, true, ""},
                                           ModeCase{"OtherMode", {{"AddOrEdit", "new"}}, true, ""},
                                           ModeCase{"NoMode", {}, true, ""},
                                           ModeCase{"AddWithoutTheRight", {{"AddOrEdit", "add"}}, false, ""},
                                           ModeCase{"EditWithoutTheRight", {{"AddOrEdit", "edit"}, {"OAID", "1"}}, false, ""}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Form, AddIgnoresAKeyAndShowsAnEmptyForm) {
  // The key names a real vehicle on purpose. If add mode looked it up, the plate would be filled
  // in, and the hidden key would turn a new vehicle into a change of this one.
  const Reply r = get(kForm, {{"AddOrEdit", "add"}, {"OAID", std::to_string(car_)}});
  EXPECT_THAT(r.body, HasSubstr("name=\"AddOrEdit\" value=\"add\"><input type=\"hidden\" name=\"OAID\" value=\"\">"));
  EXPECT_THAT(r.body, HasSubstr("name=\"CodeNumber\" class=\"middletext\" maxlength=\"25\" value=\"\""));
  // The fixture has entries in both dictionaries, so the lists are not empty here; they just carry
  // no mark.
  EXPECT_THAT(r.body, Not(HasSubstr(" selected")));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/car_none.gif\" width=\"180\" height=\"150\""));
}

TEST_F(Form, EditShowsTheStoredValuesEncoded) {
  const Reply r = get(kForm, {{"AddOrEdit", "edit"}, {"OAID", std::to_string(car_)}});
  EXPECT_THAT(r.body, HasSubstr("name=\"OAID\" value=\"" + std::to_string(car_) + "\">"));
  EXPECT_THAT(r.body, HasSubstr("name=\"CodeNumber\" class=\"middletext\" maxlength=\"25\" value=\"京A&lt;1&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"CarName\" class=\"middletext\" maxlength=\"25\" value=\"a&quot;b&amp;c\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"Weight\" class=\"shortertext\" maxlength=\"10\" value=\"12.5\"><font color=\"#808080\">公斤</font>"));
  // The date is written without leading zeros, so 5 March 2024 appears as 2024-3-5.
  EXPECT_THAT(r.body, HasSubstr("name=\"FZDate\" class=\"yyyytext\" maxlength=\"50\" value=\"2024-3-5\""));
  // Unencoded, the stored closing tag would end the text area early and the rest of the remark
  // would become part of the page.
  EXPECT_THAT(r.body, HasSubstr("rows=\"6\" cols=\"85\">x&lt;/textarea&gt;&lt;b&gt;y&lt;/b&gt;</textarea>"));
  // Both types are listed in one string, which checks their order and also that the mark sits on
  // the vehicle's own type alone.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"" + std::to_string(sedan_) + "\">轿车</option><option value=\"" +
                                std::to_string(truck_) + "\" selected>货车</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"" + std::to_string(ready_) + "\" selected>可用</option>"));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/car_none.gif\""));
}

TEST_F(Form, AStoredPhotoShowsThroughThePhotoPagesAndOpensItsWindow) {
  // Writes the picture straight into the table, so the test depends on the stored bytes and not on
  // an upload. The form refers to the picture by key through another page.
  exec("UPDATE OA_Car SET CarPicture = ? WHERE OAID = ?", {Value::bytes(testkit::pngBytes()), car_});
  const std::string k = std::to_string(car_);
  const Reply r = get(kForm, {{"AddOrEdit", "edit"}, {"OAID", k}});
  EXPECT_THAT(r.body, HasSubstr("<img src=\"showPhoto.asp?OAID=" + k + "\" style=\"cursor:pointer\" onclick=\"openWin('showPhotoWin.asp?OAID=" +
                                k + "')\" width=\"180\" height=\"150\" alt=\"相片大小为180*150.\""));
  EXPECT_THAT(r.body, HasSubstr("window.open(url, \"_NewPhoto\", \"directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330\")"));
}

TEST_F(Form, AnEditOfAMissingVehicleShowsAnEmptyFormWithAnEmptyKey) {
  exec("DELETE FROM OA_Car WHERE OAID = ?", {car_});
  // Covers a key whose vehicle is gone and a key that is empty. Both must give the same blank edit
  // form.
  for (const std::string key : {std::to_string(car_), std::string()}) {
    SCOPED_TRACE("[" + key + "]");
    const Reply r = get(kForm, {{"AddOrEdit", "edit"}, {"OAID", key}});
    EXPECT_THAT(r.body, HasSubstr("修改车辆资料"));
    // The hidden key is empty even when the request carried a number, so the form does not hand on
    // the key of a vehicle that was not found.
    EXPECT_THAT(r.body, HasSubstr("name=\"AddOrEdit\" value=\"edit\"><input type=\"hidden\" name=\"OAID\" value=\"\">"));
    EXPECT_THAT(r.body, HasSubstr("name=\"CarName\" class=\"middletext\" maxlength=\"25\" value=\"\""));
    EXPECT_THAT(r.body, HasSubstr("car_none.gif"));
    EXPECT_THAT(r.body, Not(HasSubstr(" selected")));
  }
  // A key that is no number is a different case from a missing vehicle: it ends in the page's
  // error report and not in a blank form.
  EXPECT_THAT(get(kForm, {{"AddOrEdit", "edit"}, {"OAID", "abc"}}).body, HasSubstr(" Routine : PQCarcarinfor.I_init"));
}

TEST_F(Form, ATypeNoLongerInTheDictionaryMarksNothing) {
  // The vehicle still holds the deleted type's key. The list must offer the one remaining type
  // unmarked, and not invent an option for the lost key.
  exec("DELETE FROM OA_Dictionary WHERE OAID = ?", {truck_});
  const Reply r = get(kForm, {{"AddOrEdit", "edit"}, {"OAID", std::to_string(car_)}});
  EXPECT_THAT(r.body, HasSubstr("<select name=\"CarType\"><option value=\"" + std::to_string(sedan_) + "\">轿车</option></select>"));
  // A state key that names a type entry marks nothing in the state list.
  exec("UPDATE OA_Car SET CarStatus = ? WHERE OAID = ?", {sedan_, car_});
  // The key exists in the dictionary, but under the other type. The state list therefore has to be
  // filtered by type before a stored key is compared with it.
  EXPECT_THAT(get(kForm, {{"AddOrEdit", "edit"}, {"OAID", std::to_string(car_)}}).body,
              HasSubstr("<select name=\"CarStatus\"><option value=\"" + std::to_string(ready_) + "\">可用</option></select>"));
}

// What the form shows is what the save stores again, marks and all.
TEST_F(Form, StoredTextRoundTripsThroughTheSave) {
  // Each character that needs encoding in an attribute or a text area appears here, including a
  // tag that would close the text area.
  const std::string name = "\"<&>\"", remark = "</textarea>\"&<x>";
  exec("UPDATE OA_Car SET CarName = ?, Remark = ? WHERE OAID = ?", {name, remark, car_});
  const Reply form = get(kForm, {{"AddOrEdit", "edit"}, {"OAID", std::to_string(car_)}});
  EXPECT_THAT(form.body, HasSubstr("value=\"&quot;&lt;&amp;&gt;&quot;\""));
  EXPECT_THAT(form.body, HasSubstr(">&lt;/textarea&gt;&quot;&amp;&lt;x&gt;</textarea>"));
  // Posts the raw texts and not the encoded ones, because a browser decodes field values before it
  // sends them.
  postMultipart("/car/Car_InforDo.asp",
                {{"AddOrEdit", "edit"}, {"OAID", std::to_string(car_)}, {"CodeNumber", "京A<1>"}, {"CarName", name},
                 {"CarType", std::to_string(truck_)}, {"CarStatus", std::to_string(ready_)}, {"Remark", remark}},
                {});
  // Compares the whole text, so a value encoded once too often or cut at a quote would fail here.
  EXPECT_EQ(scalar("SELECT CarName FROM OA_Car WHERE OAID = ?", {car_}).toText(), name);
  EXPECT_EQ(scalar("SELECT Remark FROM OA_Car WHERE OAID = ?", {car_}).toText(), remark);
}

}  // namespace
}  // namespace lumora
