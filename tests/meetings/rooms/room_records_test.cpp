// The room records: who may open which room page, what the save stores and
// refuses, the form's round trip, the card and the delete.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Follows the encoded message in a redirect to the message page, giving the room list as its url.
// Callers wrap it in std::string because a string and a string_view do not join with +.
constexpr std::string_view kList = "&url=MeetingRoom/MeetingRoomList.asp";

class RoomRecords : public MeetingTest {
 protected:
  // Dumps the whole table in key order, for example "1:旧|楼|12;", so one comparison catches a
  // changed, an extra and a missing row. A null capacity prints as NULL, which keeps it apart from
  // 0 and from empty text.
  std::string rooms() {
    std::string out;
    for (const auto& r : query("SELECT OAID, Name, Address, Contain FROM OA_MeetingRoom_Infor ORDER BY OAID"))
      out += r["OAID"].toText() + ":" + r["Name"].toText() + "|" + r["Address"].toText() + "|" +
             (r["Contain"].isNull() ? "NULL" : r["Contain"].toText()) + ";";
    return out;
  }
};

// The first three fields set up the sign-in; the two flags are what the test expects of it. The
// flags have no default, so a case must spell out the user as well in order to reach them.
struct RightCase {
  std::string name;
  Rights rights;
  std::string user = "clerk";
  bool admin, usage;  // the pages of CHKHYS01, of CHKHYS02
};

class RoomRights : public RoomRecords, public ::testing::WithParamInterface<RightCase> {};

// Without its right a page answers nothing and reads or writes no row; the
// room picker of the application form needs none, so every staff member can
// complete a room application.
TEST_P(RoomRights, EachPageNeedsItsRight) {
  const RightCase& c = GetParam();
  const long long r = room("一号", "三楼", 12);
  signIn(c.user, c.rights);
  const std::string key = std::to_string(r);
  // Two booleans are compared here, so the check works both ways: an empty body with the right
  // fails just as a filled one without it does.
  EXPECT_EQ(get("/meetingroom/MeetingRoomInfor.asp", {{"AddOrEdit", "edit"}, {"OAID", key}}).body.empty(), !c.admin);
  EXPECT_EQ(get("/meetingroom/MeetingRoomList.asp").body.empty(), !c.admin);
  // The list sets its return address before its right test, as it always did.
  EXPECT_EQ(session().get("CurrentURL").toText(), "MeetingRoomList.asp");
  EXPECT_EQ(get("/meetingroom/MeetingRoom_UseInfo.asp").body.empty(), !c.usage);
  // The expectations on the picker do not look at the case's flags: it must list the room even for
  // the user without rights.
  const Reply picker = get("/meetingroom/MeetingRoom_ListShort.asp");
  EXPECT_THAT(picker.body, HasSubstr("value=\"" + key + "\"><input type=\"hidden\" name=\"RADIODis\" value=\"一号\">"));
  EXPECT_THAT(picker.body, HasSubstr("onclick=\"SelectUser()\""));
  // The post leaves Address out and sends an empty Contain. With the right, "一号|三楼|12" becomes
  // "改||12": the missing address is stored as empty, while the empty capacity keeps the 12.
  // Without the right the row stays whole.
  const Reply save = post("/meetingroom/MeetingRoomInforDo.asp",
                          {{"AddOrEdit", "edit"}, {"OAID", key}, {"Name", "改"}, {"Contain", ""}});
  EXPECT_EQ(save.location.has_value(), c.admin);
  EXPECT_EQ(rooms(), key + ":" + (c.admin ? "改" : "一号") + "|" + (c.admin ? "" : "三楼") + "|12;");
  // The delete comes last because the checks above need the row. Both the redirect and the row
  // count are tested, so a page that redirects without deleting, or deletes without redirecting,
  // fails.
  const Reply del = get("/meetingroom/MeetingRoomDel.asp", {{"OAID", key}});
  EXPECT_EQ(del.location.has_value(), c.admin);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingRoom_Infor"), c.admin ? 0 : 1);
}

// The two rights are independent: neither opens the other's pages. The user sa holds no right in
// its case and still passes both tests, so the account name alone is enough.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomRights, ::testing::Values(
    RightCase{"NoRight", {}, "clerk", false, false},
    RightCase{"Administration", {"CHKHYS01"}, "clerk", true, false},
    RightCase{"Usage", {"CHKHYS02"}, "clerk", false, true},
    RightCase{"Sa", {}, "sa", true, true}),
    [](const auto& info) { return info.param.name; });

struct SaveCase {
  std::string name;
  Fields posted;
  std::string location;  // "" for the standard error report
  std::string rooms;     // the table after the save, from a room 1 "旧|楼|12"
};

class RoomSaves : public RoomRecords, public ::testing::WithParamInterface<SaveCase> {};

// Room 1 exists before each case, so an edit has a target and an added room gets key 2. The table
// is compared after a refusal too, which proves that a refused save wrote nothing.
TEST_P(RoomSaves, StoresOnlyWhatItsColumnsHold) {
  const SaveCase& c = GetParam();
  room("旧", "楼", 12);
  signIn("admin", {"CHKHYS01"});
  const Reply r = post("/meetingroom/MeetingRoomInforDo.asp", c.posted);
  if (c.location.empty()) {
    EXPECT_FALSE(r.location);
    EXPECT_THAT(r.body, HasSubstr("Routine : PQMeemeetingroomi3.I_init"));
  } else {
    EXPECT_EQ(r.location, c.location);
  }
  EXPECT_EQ(rooms(), c.rooms);
}

// Takes a string rather than a char because one Chinese character fills several bytes. The count n
// is therefore in characters, the unit in which the name and address limits are tested.
std::string chars(const std::string& one, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

// An empty or missing capacity is stored as NULL by an add but leaves the old number in an edit. "
// 7 " is read as 7, while a name of blanks is kept as typed. A negative number passes; letters,
// decimals and 2147483648, one more than a 32-bit int holds, are refused. Names of 100 characters
// fit and 101 do not. Editing key 9, which has no row, is answered with a message, not with the
// error report.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomSaves, ::testing::Values(
    SaveCase{"Add", {{"AddOrEdit", "add"}, {"Name", "二号"}, {"Address", "四楼"}, {"Contain", "20"}},
             "../MessageBoxURL.asp?msg=" + urlEncode("新建会议室信息成功") + std::string(kList),
             "1:旧|楼|12;2:二号|四楼|20;"},
    SaveCase{"AddWithoutCapacity", {{"AddOrEdit", "add"}, {"Name", "二号"}},
             "../MessageBoxURL.asp?msg=" + urlEncode("新建会议室信息成功") + std::string(kList),
             "1:旧|楼|12;2:二号||NULL;"},
    SaveCase{"NoModeAdds", {{"Name", "   "}, {"Contain", " 7 "}},
             "../MessageBoxURL.asp?msg=" + urlEncode("新建会议室信息成功") + std::string(kList),
             "1:旧|楼|12;2:   ||7;"},
    SaveCase{"EditKeepsAnEmptyCapacity", {{"AddOrEdit", "edit"}, {"OAID", "1"}, {"Name", "新"}, {"Contain", ""}},
             "../MessageBoxURL.asp?msg=" + urlEncode("更新会议室信息成功") + std::string(kList), "1:新||12;"},
    SaveCase{"EditCapacity", {{"AddOrEdit", "edit"}, {"OAID", "1"}, {"Name", "新"}, {"Contain", "-3"}},
             "../MessageBoxURL.asp?msg=" + urlEncode("更新会议室信息成功") + std::string(kList), "1:新||-3;"},
    SaveCase{"EditOfAVanishedRoom", {{"AddOrEdit", "edit"}, {"OAID", "9"}, {"Name", "新"}},
             "../MessageBoxURL.asp?msg=" + urlEncode("对不起，您要修改的会议室已经不存在。") + std::string(kList),
             "1:旧|楼|12;"},
    SaveCase{"EditWithoutAKey", {{"AddOrEdit", "edit"}, {"Name", "新"}}, "", "1:旧|楼|12;"},
    SaveCase{"KeyThatIsNoNumber", {{"AddOrEdit", "edit"}, {"OAID", "1 OR 1=1"}, {"Name", "新"}}, "", "1:旧|楼|12;"},
    SaveCase{"CapacityOfLetters", {{"AddOrEdit", "add"}, {"Name", "二号"}, {"Contain", "abc"}}, "", "1:旧|楼|12;"},
    SaveCase{"CapacityWithDecimals", {{"AddOrEdit", "add"}, {"Name", "二号"}, {"Contain", "2.5"}}, "", "1:旧|楼|12;"},
    SaveCase{"CapacityBeyondTheColumn", {{"AddOrEdit", "edit"}, {"OAID", "1"}, {"Name", "二号"}, {"Contain", "1e30"}},
             "", "1:旧|楼|12;"},
    SaveCase{"CapacityBeyondInt", {{"AddOrEdit", "add"}, {"Name", "二号"}, {"Contain", "2147483648"}}, "",
             "1:旧|楼|12;"},
    SaveCase{"NameOneCharacterOverItsColumn", {{"AddOrEdit", "add"}, {"Name", chars("室", 101)}}, "", "1:旧|楼|12;"},
    SaveCase{"AddressOneCharacterOverItsColumn", {{"AddOrEdit", "add"}, {"Name", "a"}, {"Address", chars("楼", 101)}},
             "", "1:旧|楼|12;"},
    SaveCase{"NameThatFillsItsColumn", {{"AddOrEdit", "add"}, {"Name", chars("室", 100)}},
             "../MessageBoxURL.asp?msg=" + urlEncode("新建会议室信息成功") + std::string(kList),
             "1:旧|楼|12;2:" + chars("室", 100) + "||NULL;"}),
    [](const auto& info) { return info.param.name; });

TEST_F(RoomRecords, TheFormShowsAndPostsBackTheStoredValues) {
  signIn("admin", {"CHKHYS01"});
  // Holds the four characters that would break a double-quoted attribute or the markup around it.
  const std::string tricky = "a\"b<c>&d";
  const Reply saved = post("/meetingroom/MeetingRoomInforDo.asp",
                           {{"AddOrEdit", "add"}, {"Name", tricky}, {"Address", tricky}, {"Contain", "5"},
                            {"Assets", "投影仪\r\n白板 <b>"}, {"Remark", "第一行\r\n  第二行&"}});
  // Stops the test here if the save failed, since everything below reads room 1.
  ASSERT_TRUE(saved.location);
  // The page name is spelled with a small i here and with a capital further down; both spellings
  // must reach the form.
  const Reply form = get("/meetingroom/MeetingRoominfor.asp", {{"AddOrEdit", "edit"}, {"OAID", "1"}});
  EXPECT_THAT(form.body, HasSubstr("修改会议室信息"));
  EXPECT_THAT(form.body, HasSubstr("<input type=\"hidden\" name=\"OAID\" value=\"1\">"));
  EXPECT_THAT(form.body, HasSubstr("name=\"Name\" class=\"longtext\" maxlength=\"50\" value=\"a&quot;b&lt;c&gt;&amp;d\""));
  // Inside a textarea only the markup characters are encoded. The line break and the leading
  // blanks must come through raw, or the next save would store different text.
  EXPECT_THAT(form.body, HasSubstr("rows=\"5\" cols=\"60\">投影仪\r\n白板 &lt;b&gt;</textarea>"));
  EXPECT_THAT(form.body, HasSubstr(">第一行\r\n  第二行&amp;</textarea>"));
  // The browser posts the decoded values back: the next save stores them unchanged.
  post("/meetingroom/MeetingRoomInforDo.asp", {{"AddOrEdit", "edit"}, {"OAID", "1"}, {"Name", tricky}, {"Address", tricky},
                                                {"Assets", "投影仪\r\n白板 <b>"}, {"Remark", "第一行\r\n  第二行&"}});
  // The second post sent no Contain, so the 5 from the first save must still be there.
  EXPECT_EQ(rooms(), "1:" + tricky + "|" + tricky + "|5;");
  EXPECT_EQ(scalar("SELECT Remark FROM OA_MeetingRoom_Infor").toText(), "第一行\r\n  第二行&");

  const Reply add = get("/meetingroom/MeetingRoomInfor.asp", {{"AddOrEdit", "add"}});
  EXPECT_THAT(add.body, HasSubstr("新建会议室信息"));
  // A new room has no key yet, so the add form must not carry the field.
  EXPECT_THAT(add.body, Not(HasSubstr("name=\"OAID\"")));
  // The form compares the mode by exact case and answers nothing to any other value. The save
  // differs: without a mode it adds.
  for (const char* mode : {"Add", "EDIT", ""}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(get("/meetingroom/MeetingRoomInfor.asp", {{"AddOrEdit", mode}}).body, "");
  }
  // A key without a row still gives the edit form, with an empty key field; only a key that is no
  // number gives the error report.
  const Reply gone = get("/meetingroom/MeetingRoomInfor.asp", {{"AddOrEdit", "edit"}, {"OAID", "8"}});
  EXPECT_THAT(gone.body, HasSubstr("<input type=\"hidden\" name=\"OAID\" value=\"\">"));
  EXPECT_THAT(get("/meetingroom/MeetingRoomInfor.asp", {{"AddOrEdit", "edit"}, {"OAID", "x"}}).body,
              HasSubstr("Routine : PQMeemeetingroomi.I_init"));
}

TEST_F(RoomRecords, TheCardShowsTheRemarkByLinesAndEverythingAsText) {
  room("<i>室</i>", "a&b", 8);
  // The remark uses a lone carriage return, which must count as a line break like any other. Each
  // leading blank becomes a non-breaking space, so "\r  第二行" turns into a br tag, two such spaces
  // and the text. The assets keep their line break as it is.
  exec("UPDATE OA_MeetingRoom_Infor SET Assets = ?, Remark = ?", {"投影仪\r\n白板", "第一行\r  第二行<b>"});
  // Signed in without any right, which shows that the card asks for none.
  signIn("clerk");
  const Reply r = get("/meetingroom/MeetingRoomInforDis.asp", {{"OAID", "1"}});
  EXPECT_THAT(r.body, HasSubstr("会议室名称： &lt;i&gt;室&lt;/i&gt;"));
  EXPECT_THAT(r.body, HasSubstr("地点：</font>a&amp;b"));
  EXPECT_THAT(r.body, HasSubstr("配置设备：</font>投影仪\r\n白板"));
  EXPECT_THAT(r.body, HasSubstr("备注说明：</font><br>第一行<br>&nbsp;&nbsp;第二行&lt;b&gt;"));
  // An unknown room gives the card with its labels and empty values, not an error.
  const Reply none = get("/meetingroom/MeetingRoomInforDis.asp", {{"OAID", "7"}});
  EXPECT_THAT(none.body, HasSubstr("容纳人数：</font></li>"));
  EXPECT_THAT(get("/meetingroom/MeetingRoomInforDis.asp", {{"OAID", "1'"}}).body,
              HasSubstr("Routine : PQMeemeetingroomi2.I_init"));
}

// The room goes alone: its bookings and the meetings held in it keep its key.
TEST_F(RoomRecords, TheDeleteRemovesTheRoomAlone) {
  const long long r = room("一号");
  booking(r, "li", "2026-1-6 9:00", "2026-1-6 10:00");
  // A meeting keeps its room's key as text in its address, whereas a booking keeps it as a number;
  // hence the two forms of the key in the last two counts.
  meeting({.inOrOut = "0", .address = std::to_string(r)});
  signIn("admin", {"CHKHYS01"});
  EXPECT_EQ(get("/meetingroom/MeetingRoomDel.asp", {{"OAID", ""}}).body, "");
  EXPECT_THAT(get("/meetingroom/MeetingRoomDel.asp", {{"OAID", "x"}}).body, HasSubstr("PQMeemeetingroomd.I_init"));
  EXPECT_EQ(get("/meetingroom/MeetingRoomDel.asp", {{"OAID", std::to_string(r)}}).location, "MeetingRoomList.asp");
  // Deleting the same key again redirects just as the first time, so a repeated request is no
  // error.
  EXPECT_EQ(get("/meetingroom/MeetingRoomDel.asp", {{"OAID", std::to_string(r)}}).location, "MeetingRoomList.asp");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingRoom_Infor"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingRoom_Apply WHERE MeetingRoomID = ?", {r}), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingReg WHERE Address = ?", {std::to_string(r)}), 1);
}

// The key passes through two pages and needs a different encoding in each: HTML in the
// confirmation, percent encoding in the address of the waiting page. Left raw, "5&6" would reach
// the delete as the key 5 and a stray parameter named 6. Neither page needs a signed-in user.
TEST_F(RoomRecords, ConfirmAndWaitCarryTheKeyEncoded) {
  newSession();
  const Reply box = get("/meetingroom/DelMeetingRoom.asp", {{"OAID", "5\"<b>"}});
  EXPECT_THAT(box.body, HasSubstr("您确信要删除会议室：5&quot;&lt;b&gt;吗？"));
  EXPECT_THAT(box.body, HasSubstr("action=\"DelMeetingRoomWait.asp\""));
  EXPECT_THAT(box.body, HasSubstr("<input type=\"hidden\" name=\"OAID\" value=\"5&quot;&lt;b&gt;\">"));
  const Reply wait = post("/meetingroom/DelMeetingRoomWait.asp", {{"OAID", "5&6"}});
  EXPECT_THAT(wait.body, HasSubstr("url=MeetingRoomDel.asp?OAID=5%266"));
}

}  // namespace
}  // namespace lumora::testkit
