// The room list and its settings: what each user sees, the access marks,
// the delete and the save, and the password kept as a hash.
#include <gmock/gmock.h>

#include "chat/rooms/room_state.h"
#include "runtime/access/password.h"
#include "tests/chat/support/chat_fixture.h"
#include "testkit/cases.h"
#include "testkit/key_texts.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One page serves every test here: a plain GET shows the list, status=Link loads a room into the
// form, and a POST deletes or saves.
constexpr const char* kList = "/ChatMeeting/OA_RoomList.asp";

// One signed-in user on a list with or without a room. The test never hands maintainer to the
// page; it is the expected outcome, true for sa without any right and for a holder of CHKEHY01.
struct ViewCase {
  std::string name, user;
  Rights rights;
  bool rooms;
  bool maintainer;
};
using lumora::testkit::PrintTo;

class RoomListView : public ChatTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(RoomListView, TheRightGatesSettingsLinksAndDeletes) {
  const ViewCase& c = GetParam();
  long long key = 0;
  // The name holds tags and the subject an ampersand, so the checks below can tell escaped text
  // from raw. Without a room the key stays 0, and the early return keeps it out of the searches.
  if (c.rooms) key = addRoom("<b>研发</b>", "", "周会 & 评审");
  signIn(c.user, c.rights);
  const Reply r = get(kList);
  EXPECT_EQ(r.body.find("在线会议室设定") != std::string::npos, c.maintainer);
  EXPECT_EQ(r.body.find("cmd_Del\"") != std::string::npos, c.maintainer && c.rooms);
  EXPECT_THAT(r.body, HasSubstr("在线会议室列表"));
  EXPECT_EQ(r.body.find("暂时没有在线会议室") != std::string::npos, !c.rooms);
  if (!c.rooms) return;
  const std::string k = std::to_string(key);
  EXPECT_THAT(r.body, HasSubstr("&lt;b&gt;研发&lt;/b&gt;"));
  EXPECT_THAT(r.body, HasSubstr("周会 &amp; 评审&nbsp;"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"javascript:openwin(" + k + ")\""));
  EXPECT_EQ(r.body.find("OA_RoomList.asp?status=Link&OAID=" + k + "\"") != std::string::npos, c.maintainer);
  EXPECT_EQ(r.body.find("name=\"chk_Del\" value=\"" + k + "\"") != std::string::npos, c.maintainer);
}

INSTANTIATE_TEST_SUITE_P(Chat, RoomListView, ::testing::Values(
    ViewCase{"SaNoRooms", "sa", {}, false, true}, ViewCase{"SaRooms", "sa", {}, true, true},
    ViewCase{"HolderNoRooms", "keeper", {"CHKEHY01"}, false, true},
    ViewCase{"HolderRooms", "keeper", {"CHKEHY01"}, true, true},
    ViewCase{"PlainNoRooms", "plain", {"CHKBOO01"}, false, false},
    ViewCase{"PlainRooms", "plain", {}, true, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChatTest, MarksCountsAndOneReadForAll) {
  // An empty password makes a public room. A null one does not: its row must carry the same mark
  // as the guarded room.
  const long long open = addRoom("公开", ""), guarded = addRoom("加密", "Pw_1"), null = addRoom("空", std::nullopt);
  // The two members are packed straight into the shared values, without a call to a chat page. The
  // open room has no presence entry and must count as 0.
  shared().set(chat::rooms::presenceName(guarded), chat::rooms::packMembers({{"甲", "", "", "1.gif", 1, "a"}, {"乙", "", "", "1.gif", 1, "b"}}));
  signIn("plain");
  const Reply r = get(kList);
  // Cuts out the one table row around the room's link, so a mark in another row cannot satisfy a
  // check. The closing bracket in the search keeps key 1 from matching 10. The key must be on the
  // page: with npos the cut would start at the last row.
  const auto rowOf = [&](long long key) {
    const std::size_t at = r.body.find("openwin(" + std::to_string(key) + ")");
    return r.body.substr(r.body.rfind("<tr", at), r.body.find("</tr>", at) - r.body.rfind("<tr", at));
  };
  EXPECT_THAT(rowOf(open), HasSubstr("<font color=\"green\">【公开】</font>"));
  EXPECT_THAT(rowOf(guarded), HasSubstr("<font color=\"red\">【密码】</font>"));
  EXPECT_THAT(rowOf(null), HasSubstr("<font color=\"red\">【密码】</font>"));
  EXPECT_THAT(rowOf(open), HasSubstr(">0&nbsp;</td>"));
  EXPECT_THAT(rowOf(guarded), HasSubstr(">2&nbsp;</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("$argon2")));
}

// Keys ticked for deletion, as the server joins several boxes.
struct DeleteCase {
  std::string name, ticked;  // "{3}" and the like stand for the keys of rooms 0, 1, 2
  bool holder;
  std::vector<int> gone;     // which of the three rooms go
};

class RoomDelete : public ChatTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(RoomDelete, DeletesTheTickedRoomsOfAHolder) {
  const DeleteCase& c = GetParam();
  std::vector<long long> keys;
  for (int i = 0; i < 3; ++i) keys.push_back(addRoom("房" + std::to_string(i), ""));
  // Every room gets a stored board, since otherwise the check that a deleted room's state is gone
  // would pass with nothing to remove.
  for (long long k : keys) shared().set(chat::rooms::boardName(k), chat::rooms::packBoard({}));
  std::string ticked = c.ticked;
  // Puts the real keys in place of the placeholders, which are three characters each: with keys 4,
  // 5 and 6, "{0}, {2}" becomes "4, 6". A key holds no braces, so the inner loop ends.
  for (int i = 0; i < 3; ++i)
    for (std::size_t at; (at = ticked.find("{" + std::to_string(i) + "}")) != std::string::npos;)
      ticked.replace(at, 3, std::to_string(keys[i]));
  signIn(c.holder ? "keeper" : "plain", c.holder ? Rights{"CHKEHY01"} : Rights{});
  const Reply r = post(kList, {{"status", "delete"}, {"chk_Del", ticked}});
  EXPECT_THAT(r.body, HasSubstr("在线会议室列表"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const bool gone = std::find(c.gone.begin(), c.gone.end(), i) != c.gone.end();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_ChatRoom WHERE OAID = ?", {keys[i]}).toInt64(), gone ? 0 : 1);
    EXPECT_EQ(shared().get(chat::rooms::boardName(keys[i])).has_value(), !gone) << "a room's state goes with it";
  }
}

// A key without a room does not spoil the rest: "99999, {2}" still deletes room 2. If room 1 has
// key 5, " 0{1}" is sent as " 05" and still names it, while "abc" and an empty field delete
// nothing.
INSTANTIATE_TEST_SUITE_P(Chat, RoomDelete, ::testing::Values(
    DeleteCase{"One", "{0}", true, {0}}, DeleteCase{"ThreeWithBlanks", "{0}, {1}, {2}", true, {0, 1, 2}},
    DeleteCase{"Empty", "", true, {}}, DeleteCase{"LeadingBlankAndZero", " 0{1}", true, {1}},
    DeleteCase{"NotANumber", "abc", true, {}}, DeleteCase{"GoneKey", "99999, {2}", true, {2}},
    DeleteCase{"PlainUserDeletesNothing", "{0}, {1}", false, {}}),
    [](const auto& info) { return info.param.name; });

// The save: key {empty, existing, gone} x subject {clash, new} x password.
struct SaveCase {
  std::string name;
  enum Key { Empty, Existing, Gone } key;
  bool clash;
  std::string password;
  std::string notice;  // "" when stored
};

class RoomSave : public ChatTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(RoomSave, CreatesOrChangesARoomThatStillExists) {
  const SaveCase& c = GetParam();
  const long long existing = addRoom("旧名", "", "旧主题");
  addRoom("别的", "", "已有主题");
  std::string key;
  if (c.key == SaveCase::Existing) key = std::to_string(existing);
  if (c.key == SaveCase::Gone) key = "99999";
  signIn("keeper", {"CHKEHY01"});
  const long long before = scalar("SELECT COUNT(*) FROM OA_ChatRoom").toInt64();
  // The blanks around the name are part of the case: the stored name is expected without them.
  const Reply r = post(kList, {{"status", "save"}, {"txt_OAID", key}, {"txt_Name", " 新名 "},
                               {"txt_Subject", c.clash ? "已有主题" : "新主题"}, {"txt_PassWord", c.password}});
  const long long after = scalar("SELECT COUNT(*) FROM OA_ChatRoom").toInt64();
  // A refusal must leave nothing behind: the row count stays as it was and the first room keeps
  // its old name.
  if (!c.notice.empty()) {
    EXPECT_THAT(r.body, HasSubstr("alert(\"" + c.notice + "\")"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(scalar("SELECT Name FROM OA_ChatRoom WHERE OAID = ?", {existing}).toText(), "旧名");
    return;
  }
  EXPECT_THAT(r.body, Not(HasSubstr("alert(\"对不起")));
  EXPECT_EQ(after, c.key == SaveCase::Existing ? before : before + 1);
  // An edited room is read by its key. The key of a new one is not known here, so the row with the
  // highest OAID is taken.
  const db::Recordset row = query(c.key == SaveCase::Existing ? "SELECT * FROM OA_ChatRoom WHERE OAID = ?"
                                                              : "SELECT * FROM OA_ChatRoom ORDER BY OAID DESC",
                                  c.key == SaveCase::Existing ? std::vector<Value>{existing} : std::vector<Value>{});
  EXPECT_EQ(row["Name"].toText(), "新名");
  EXPECT_EQ(row["UserName"].toText(), c.key == SaveCase::Existing ? "sa" : "keeper");
  const std::string stored = row["PassWord"].toText();
  if (c.password.empty()) {
    EXPECT_EQ(stored, "");
  } else {
    EXPECT_NE(stored, c.password);
    EXPECT_TRUE(runtime::verifyExactPassword(c.password, stored));
    EXPECT_FALSE(runtime::verifyExactPassword("pw_ROOM", stored)) << "letter case counts";
  }
  EXPECT_THAT(r.body, HasSubstr("name=\"txt_OAID\" maxlength=\"6\" value=\"\"")) << "the form is new again";
}

// A subject already in use stops a new room but not an edit. When the room is gone as well, the
// notice about the missing room wins over the one about the subject.
INSTANTIATE_TEST_SUITE_P(Chat, RoomSave, ::testing::Values(
    SaveCase{"NewPublic", SaveCase::Empty, false, "", ""},
    SaveCase{"NewGuarded", SaveCase::Empty, false, "Pw_room", ""},
    SaveCase{"NewClash", SaveCase::Empty, true, "", "对不起，已经存在相同主题的会议室。"},
    SaveCase{"EditPublic", SaveCase::Existing, false, "", ""},
    SaveCase{"EditGuardedMayTakeAnotherSubject", SaveCase::Existing, true, "Pw_room", ""},
    SaveCase{"GoneIsNotMadeAgain", SaveCase::Gone, false, "Pw_room", "对不起，您要修改的会议室已经不存在。"},
    SaveCase{"GoneWithClash", SaveCase::Gone, true, "", "对不起，您要修改的会议室已经不存在。"}),
    [](const auto& info) { return info.param.name; });

// A Chinese character takes two cells, so the name goes from 22 cells to 20 and the subject from
// 80 to 60.
TEST_F(ChatTest, NameAndSubjectAreCutByDisplayWidth) {
  signIn("sa");
  post(kList, {{"status", "save"}, {"txt_OAID", ""}, {"txt_Name", "一二三四五六七八九十甲"},
               {"txt_Subject", std::string("一二三四五六七八九十") + "一二三四五六七八九十" + "一二三四五六七八九十" +
                                   "一二三四五六七八九十"},
               {"txt_PassWord", ""}});
  const db::Recordset row = query("SELECT Name, Subject FROM OA_ChatRoom");
  EXPECT_EQ(row["Name"].toText(), "一二三四五六七八九十");
  EXPECT_EQ(row["Subject"].toText(), "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
}

TEST_F(ChatTest, APlainUsersSaveChangesNothing) {
  signIn("plain");
  post(kList, {{"status", "save"}, {"txt_Name", "x"}, {"txt_Subject", "y"}, {"txt_PassWord", ""}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_ChatRoom").toInt64(), 0);
}

TEST_F(ChatTest, TheEditLinkKeyNamesTheRoomItSpellsOrNone) {
  const long long room = addRoom("宽键室", "");
  // Moves the room to the widest key, since addRoom takes whatever key the database gives. The
  // spellings below are all tried against this one row.
  exec("UPDATE OA_ChatRoom SET OAID = ? WHERE OAID = ?", {kWidestKey, room});
  signIn("sa");
  for (const KeyText& k : keyTexts(Reading::Form)) {
    SCOPED_TRACE(k.name);
    const Reply r = get(kList, {{"status", "Link"}, {"OAID", k.text}});
    // The flag says whether a spelling stands for that key. The others must load no room, and even
    // they may not leave a log line.
    EXPECT_EQ(r.body.find("value=\"宽键室\"") != std::string::npos, k.names);
    EXPECT_TRUE(r.logLines.empty());
  }
}

TEST_F(ChatTest, TheEditLinkLoadsARoomWithoutItsPassword) {
  const long long open = addRoom("公开", ""), guarded = addRoom("加密", "Pw_1");
  signIn("sa");
  // A public room comes back with its box checked and the row trA hidden. For the guarded room,
  // the bracket straight after the onclick attribute proves that the box is not checked.
  const Reply pub = get(kList, {{"status", "Link"}, {"OAID", std::to_string(open)}});
  EXPECT_THAT(pub.body, HasSubstr("name=\"ISPublic\" onclick=\"ISPublic_onclick()\" checked>"));
  EXPECT_THAT(pub.body, HasSubstr("id=\"trA\" name=\"trA\" style=\"display:none;\""));
  const Reply g = get(kList, {{"status", "Link"}, {"OAID", std::to_string(guarded)}});
  EXPECT_THAT(g.body, HasSubstr("value=\"加密\""));
  EXPECT_THAT(g.body, HasSubstr("name=\"ISPublic\" onclick=\"ISPublic_onclick()\">"));
  EXPECT_THAT(g.body, Not(HasSubstr("$argon2")));
  const Reply none = get(kList, {{"status", "Link"}, {"OAID", "99999"}});
  EXPECT_THAT(none.body, HasSubstr("name=\"txt_OAID\" maxlength=\"6\" value=\"\""));
}

}  // namespace
}  // namespace lumora::testkit
