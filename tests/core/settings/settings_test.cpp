// The personal settings: the save's flag rule, bounds and face, the form's
// defaults, and the window around them.
#include <gmock/gmock.h>

#include <optional>

#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Twenty zeros are a full SysConfig in these tests. The flag cases treat nineteen characters as
// too short, so the length matters as much as the digits.
const std::string kZeros(20, '0');

// SetUp signs in clerk but stores no settings row, so each test chooses whether one exists. The
// helpers write and read the row under that same account name, so a test that signs in as someone
// else would need its own queries.
class PersonalSettings : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk");
  }
  // The values here (30, 15, sound '0') differ from the ones save() posts by default (60, 12,
  // '1'), so a later read shows whether a save reached the table. sysConfig is a Value so that a
  // null can be stored too.
  void storeRow(const Value& sysConfig, const std::string& refresh = "30") {
    exec("INSERT INTO SA_SysPersonal (UserName, RefreshTime, MaxRowPerPage, Sound, SysConfig, MenuType)"
         " VALUES ('clerk', ?, 15, '0', ?, '0')", {refresh, sysConfig});
  }
  // The defaults lie within the form's bounds, so a test passes just the fields it is about and a
  // refusal can be put down to them.
  Reply save(const std::string& shot, const std::string& refresh = "60", const std::string& rows = "12",
             const std::string& sound = "1", const std::string& face = "3") {
    return post("/SA_SysPersonalDo.asp", {{"RefreshTime", refresh}, {"MaxRowPerPage", rows}, {"Sound", sound},
                                          {"ShotMsg", shot}, {"faceimg", face}});
  }
  // The column name is joined into the SQL text because a name can't be a bound parameter; pass
  // literals here, not input.
  Value column(const std::string& name) {
    return scalar("SELECT " + name + " FROM SA_SysPersonal WHERE UserName = 'clerk'");
  }
};

// Here expected is the whole SysConfig text after the save, not just its first character, so a
// change to another flag fails the case as well.
struct FlagCase {
  std::string name;
  std::optional<Value> stored;  // nullopt: no row yet
  std::string shot, expected;
};

// The pop-up flag is the first character of SysConfig. With "02" and eighteen zeros stored,
// posting "1" gives "12" and eighteen zeros: the 2 behind it survives. With nineteen characters
// stored the 2 is lost, because the text is rebuilt from zeros first. A posted flag that is not
// one character long, such as "" or "10", leaves the stored text as it was, while the other fields
// are still saved.
TEST_F(PersonalSettings, PopUpFlagReplacesTheFirstCharacterOnly) {
  const FlagCase cases[] = {
      {"NewRowOn", std::nullopt, "1", "1" + std::string(19, '0')},
      {"NewRowOff", std::nullopt, "0", kZeros},
      {"OtherFlagsStay", Value("02" + std::string(18, '0')), "1", "12" + std::string(18, '0')},
      {"ShortStoredIsReset", Value("02" + std::string(17, '0')), "1", "1" + std::string(19, '0')},
      {"NullStoredIsReset", Value(), "1", "1" + std::string(19, '0')},
      {"EmptyFlagKeeps", Value("12" + std::string(18, '0')), "", "12" + std::string(18, '0')},
      {"LongFlagKeeps", Value("12" + std::string(18, '0')), "10", "12" + std::string(18, '0')},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the table lets a case with nullopt start without a row, and keeps one case's flags
    // out of the next.
    exec("DELETE FROM SA_SysPersonal");
    // An optional holding Value() does store a row, with a null SysConfig; only nullopt skips it.
    if (c.stored) storeRow(*c.stored);
    const Reply reply = save(c.shot);
    EXPECT_EQ(reply.location.value_or(""),
              "MessageBoxURL.asp?msg=%E7%B3%BB%E7%BB%9F%E4%BF%A1%E6%81%AF%E4%B8%AA%E6%80%A7%E5%8C%96%E8%AE%BE"
              "%E7%BD%AE%E6%88%90%E5%8A%9F%EF%BC%81&url=SA_SysPersonal.asp");
    EXPECT_EQ(column("SysConfig").toText(), c.expected);
    EXPECT_EQ(column("RefreshTime").toInt64(), 60);
    EXPECT_EQ(column("MaxRowPerPage").toInt64(), 12);
    EXPECT_EQ(column("Sound").toText(), "1");
    // One row after each case shows that the save adds a row when there is none and otherwise
    // changes the one it finds.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_SysPersonal").toInt64(), 1);
  }
  // The row read here is that of the last case, for which storeRow wrote '0'.
  EXPECT_EQ(column("MenuType").toText(), "0");  // the menus' column is left alone
}

// One row serves every case, since a refused save must leave it untouched. Each case breaks one
// field and keeps the others within bounds.
TEST_F(PersonalSettings, ValuesOutsideTheFormsBoundsAreRefused) {
  storeRow(Value(kZeros));
  struct Case {
    std::string name, refresh, rows, sound;
  };
  // 19 and 7201 lie one step outside the limits. "000020" would be 20 as a number, but its six
  // characters exceed the form's field of five, so length is checked as well as value. A sign or a
  // leading blank is refused too.
  const Case cases[] = {
      {"RefreshBelow20", "19", "9", "1"},   {"RefreshAbove7200", "7201", "9", "1"},
      {"RefreshNoNumber", "abc", "9", "1"}, {"RefreshEmpty", "", "9", "1"},
      {"RowsBelow1", "20", "0", "1"},       {"RowsNoNumber", "20", "x", "1"},
      {"SoundUnknown", "20", "9", "2"},
      {"RefreshPastTheField", "000020", "9", "1"}, {"RefreshSigned", "+20", "9", "1"},
      {"RefreshBlank", " 20", "9", "1"},         {"Rows19Digits", "20", "1234567890123456789", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The posted flag "1" would turn the first zero of SysConfig into 1, so finding it all zeros
    // afterwards shows that a refusal drops the whole save, not just the bad field.
    const Reply reply = save("1", c.refresh, c.rows, c.sound);
    EXPECT_THAT(reply.location.value_or(""), ::testing::StartsWith("MessageBoxReturn.asp?msg="));
    EXPECT_EQ(column("RefreshTime").toInt64(), 30);
    EXPECT_EQ(column("SysConfig").toText(), kZeros);
  }
  // Both limits are themselves allowed, and so is one row per page. Leading zeros pass while the
  // text fits in five characters: "00021" is stored as 21, which also proves that the third save
  // replaced the 7200 of the second.
  EXPECT_TRUE(save("1", "20", "1").location.value_or("").starts_with("MessageBoxURL.asp"));
  EXPECT_TRUE(save("1", "7200", "1").location.value_or("").starts_with("MessageBoxURL.asp"));
  EXPECT_TRUE(save("1", "00021", "1").location.value_or("").starts_with("MessageBoxURL.asp"));
  EXPECT_EQ(column("RefreshTime").toInt64(), 21);
}

TEST_F(PersonalSettings, FaceIsStoredWhenItIsANumber) {
  // The order counts, because all cases act on the same account. An empty face overwrites the 12
  // with 1, whereas "5; DROP" leaves the 37 of the case before it.
  const std::pair<std::string, std::string> cases[] = {{"12", "12"}, {"", "1"}, {"x", "1"}, {"37", "37"},
                                                        {"5; DROP", "37"}};
  for (const auto& [posted, stored] : cases) {
    SCOPED_TRACE(posted);
    save("0", "60", "12", "1", posted);
    EXPECT_EQ(scalar("SELECT faceImg FROM ZQ_UserInfor WHERE UserName = 'clerk'").toText(), stored);
  }
}

// No row is stored, so the values come from the page: 20 for the refresh, 9 rows, sound on, pop-up
// off and face 1.
TEST_F(PersonalSettings, FormShowsDefaultsWithoutARow) {
  const std::string body = get("/SA_SysPersonal.asp").body;
  EXPECT_THAT(body, HasSubstr("name=\"RefreshTime\" class=\"shorttext\" maxlength=\"5\" size=\"5\" value=\"20\""));
  EXPECT_THAT(body, HasSubstr("name=\"MaxRowPerPage\" class=\"shorttext\" maxlength=\"5\" size=\"5\" value=\"9\""));
  EXPECT_THAT(body, HasSubstr("name=\"Sound\" id=\"Sound\" value=\"1\" checked>打开"));
  EXPECT_THAT(body, HasSubstr("name=\"ShotMsg\" id=\"ShotMsg\" value=\"0\" checked>否"));
  EXPECT_THAT(body, HasSubstr("name=\"faceimg\" value=\"1\""));
  EXPECT_THAT(body, HasSubstr("src=\"image/face/84.gif\" onclick=\"selectimg('84')\""));
}

// The form is more lenient than the save. A refresh of 5 is shown as 20, but 9000 appears as
// stored although a save would refuse it, and so does a row count of 0. A sound of "2" shows as
// on. The pop-up is read from the first character alone, so a SysConfig of just "1" is on and one
// starting with "2" is off.
TEST_F(PersonalSettings, FormCorrectsAndReadsStoredValues) {
  struct Case {
    std::string refresh, sysConfig, sound, shownRefresh, shot, soundOn;
  };
  const Case cases[] = {
      {"5", "1", "2", "20", "value=\"1\" checked>是", "value=\"1\" checked>打开"},
      {"9000", "2" + std::string(19, '0'), "0", "9000", "value=\"0\" checked>否", "value=\"0\" checked>关闭"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refresh);
    exec("DELETE FROM SA_SysPersonal");
    exec("INSERT INTO SA_SysPersonal (UserName, RefreshTime, MaxRowPerPage, Sound, SysConfig) VALUES ('clerk', ?, 0, ?, ?)",
         {c.refresh, c.sound, c.sysConfig});
    const std::string body = get("/SA_SysPersonal.asp").body;
    // This pattern would fit the rows field as well, but that one holds 0 here, so a match on 20
    // or 9000 has to be the refresh field.
    EXPECT_THAT(body, HasSubstr("size=\"5\" value=\"" + c.shownRefresh + "\""));
    EXPECT_THAT(body, HasSubstr(c.shot));
    EXPECT_THAT(body, HasSubstr(c.soundOn));
    EXPECT_THAT(body, HasSubstr("name=\"MaxRowPerPage\" class=\"shorttext\" maxlength=\"5\" size=\"5\" value=\"0\""));
  }
}

// After newSession() the outer window is still drawn with its two frames, while the settings page
// requested by itself gives no form.
TEST_F(PersonalSettings, WindowHoldsBothFormsWithoutAStartUp) {
  newSession();
  const std::string body = get("/SA_MySysConfig.asp").body;
  EXPECT_THAT(body, HasSubstr("<title>系统个人参数设置</title>"));
  EXPECT_THAT(body, HasSubstr("<iframe src=\"SA_SysPersonal.asp\""));
  EXPECT_THAT(body, HasSubstr("<iframe src=\"MyInfor.asp\""));
  EXPECT_THAT(get("/SA_SysPersonal.asp").body, Not(HasSubstr("<form")));
}

}  // namespace
}  // namespace lumora::testkit
