// The door of a meeting room: who is admitted, what the session then holds,
// and that a refusal writes no key.
#include <gmock/gmock.h>

#include "tests/chat/support/chat_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Posts a room key, a password and an optional action to the door page, then checks both the reply
// and the session. A table crosses rooms, actions and passwords and works out each expected answer
// by rule; the later tests take one matter each, such as two rooms in one session or the wait
// after wrong guesses. Admission shows as a redirect to chat.asp with the session keys filled,
// anything else as a page with the room key still empty. Rooms are added before the request, since
// addRoom returns the key to post.
enum class Room { Public, Guarded, NullPassword, Missing, NotANumber };
enum class Answer { Admitted, Form, WrongPassword, NoRoom };

struct EntryCase {
  std::string name;
  Room room;
  // Without a value the request carries no action at all, which is not the same as an empty one.
  std::optional<std::string> action;
  std::string password;
  Answer answer;
};
using lumora::testkit::PrintTo;

// Mixed case, so that the lower-case variant in the table shows that case counts.
constexpr const char* kPassword = "Room_Pw7";

// Builds 5 rooms x 3 actions x 3 passwords = 45 cases. The action must match in case too:
// Guarded_LowerCheckpass_Right has the right password and still gets only the form.
std::vector<EntryCase> entryCases() {
  const std::pair<const char*, Room> rooms[] = {{"Public", Room::Public}, {"Guarded", Room::Guarded},
                                                {"Null", Room::NullPassword}, {"Missing", Room::Missing},
                                                {"Abc", Room::NotANumber}};
  const std::pair<const char*, std::optional<std::string>> actions[] = {
      {"NoAction", std::nullopt}, {"CheckPass", "CheckPass"}, {"LowerCheckpass", "checkpass"}};
  const std::pair<const char*, std::string> passwords[] = {
      {"Right", kPassword}, {"WrongCase", "room_pw7"}, {"Empty", ""}};
  std::vector<EntryCase> out;
  for (const auto& [rn, room] : rooms)
    for (const auto& [an, action] : actions)
      for (const auto& [pn, password] : passwords) {
        Answer a = Answer::Form;
        // The order of these tests is the rule itself. A missing room outranks everything, and a
        // public room admits whatever the action or password. Only then does the action decide
        // whether the password is looked at, so Guarded_NoAction_Right ends as Form.
        if (room == Room::Missing || room == Room::NotANumber) a = Answer::NoRoom;
        else if (room == Room::Public) a = Answer::Admitted;
        else if (action == std::optional<std::string>("CheckPass"))
          a = room == Room::Guarded && password == kPassword ? Answer::Admitted : Answer::WrongPassword;
        out.push_back({std::string(rn) + "_" + an + "_" + pn, room, action, password, a});
      }
  return out;
}

class Entry : public ChatTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Entry, AdmitsByThePasswordOfTheRoom) {
  const EntryCase& c = GetParam();
  // This start value is the key of the NotANumber case; the other rooms replace it below.
  std::string key = "abc";
  if (c.room == Room::Public) key = std::to_string(addRoom("公开室", ""));
  if (c.room == Room::Guarded) key = std::to_string(addRoom("密码室", kPassword));
  // No password is not an empty password: the room with "" is open to all, while this one admits
  // nobody, so Null_CheckPass_Empty expects WrongPassword.
  if (c.room == Room::NullPassword) key = std::to_string(addRoom("空密码室", std::nullopt));
  if (c.room == Room::Missing) key = "9999";
  auto s = browser("u1", "张三");
  // The form posts to "?action=CheckPass" with the key and password as fields.
  Fields q;
  if (c.action) q.emplace_back("action", *c.action);
  const Reply reply = call(*s, "/ChatMeeting/ISPassword.asp", q, false, "POST",
                           {{"OAID", key}, {"PassWord", c.password}});
  switch (c.answer) {
    case Answer::Admitted:
      EXPECT_EQ(reply.location, "chat.asp");
      EXPECT_EQ(s->get("room").toText(), key);
      EXPECT_EQ(s->get("ChatUser").toText(), "张三");
      // The kind is checked apart from the value, so that a text "99" would not pass for the
      // number.
      EXPECT_EQ(s->get("level").kind(), Value::Kind::Int);
      EXPECT_EQ(s->get("level").toInt32(), 99);
      EXPECT_EQ(s->get("Login").kind(), Value::Kind::Bool);
      EXPECT_TRUE(s->get("Login").toBool());
      EXPECT_EQ(s->get("peoplePhoto").toText(), "1.gif");
      // This key carries the room's number in its name, so it stands for this one room, while
      // "room" names the current one.
      EXPECT_EQ(s->get("MeetingRoom" + key).toText(), "YES");
      // Returns rather than breaks, because the checks after the switch hold for refusals only.
      return;
    case Answer::Form:
      EXPECT_THAT(reply.body, HasSubstr("完成"));
      EXPECT_THAT(reply.body, Not(HasSubstr("密码错误")));
      break;
    case Answer::WrongPassword:
      EXPECT_THAT(reply.body, HasSubstr("密码错误"));
      break;
    case Answer::NoRoom:
      EXPECT_THAT(reply.body, HasSubstr("对不起存在这个会议室！"));
      EXPECT_THAT(reply.body, Not(HasSubstr("<form")));
      break;
  }
  EXPECT_FALSE(reply.location);
  EXPECT_TRUE(s->get("room").isEmpty()) << "a refusal writes no key";
  EXPECT_TRUE(s->get("ChatUser").isEmpty());
  EXPECT_TRUE(s->get("Login").isEmpty());
  // Looks for the opening of an Argon2 hash string, which would show that the page had printed the
  // stored value.
  EXPECT_THAT(reply.body, Not(HasSubstr("$argon2"))) << "the stored password never reaches the page";
}

INSTANTIATE_TEST_SUITE_P(Chat, Entry, ::testing::ValuesIn(entryCases()),
                         [](const auto& info) { return info.param.name; });

class EntrySession : public ChatTest {};

// A second entry overwrites room and RoomName but leaves the mark of the first room in place, so
// the session then holds both marks.
TEST_F(EntrySession, TheRoomEnteredLastIsTheSessionsRoom) {
  const long long five = addRoom("五号", ""), seven = addRoom("七号", "");
  auto s = browser("u1");
  ASSERT_EQ(enter(*s, five).location, "chat.asp");
  ASSERT_EQ(enter(*s, seven).location, "chat.asp");
  EXPECT_EQ(s->get("room").toText(), std::to_string(seven));
  EXPECT_EQ(s->get("RoomName").toText(), "七号");
  EXPECT_EQ(s->get("MeetingRoom" + std::to_string(five)).toText(), "YES");
  EXPECT_EQ(s->get("MeetingRoom" + std::to_string(seven)).toText(), "YES");
}

TEST_F(EntrySession, TheFacePictureOfTheAccount) {
  const long long room = addRoom("一号", "");
  auto s = browser("u1");
  // Changed after the session began and before the entry, so the new picture has to be picked up
  // at the door. The table's cases, which set none, get 1.gif.
  exec("UPDATE ZQ_UserInfor SET faceImg = '7' WHERE UserName = 'u1'");
  enter(*s, room);
  EXPECT_EQ(s->get("peoplePhoto").toText(), "7.gif");
}

TEST_F(EntrySession, NotSignedInIsSentToTheEntryPage) {
  const long long room = addRoom("一号", "");
  auto s = browser("u1");
  // The room is public, so nothing but the sign-in flag can be what refuses the entry.
  s->set("islongin", "false");
  const Reply r = enter(*s, room);
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_TRUE(s->get("room").isEmpty());
}

// Guesses at a room's password wait as sign-ins do, counted per account
// and room, and never touch the sign-in counts.
TEST_F(EntrySession, GuessesAtARoomPasswordWaitPerAccountAndRoom) {
  const long long room = addRoom("密码室", kPassword), other = addRoom("二号", kPassword);
  // Always sends the CheckPass action; without it the page would only show the form and no
  // password would be tried.
  const auto guess = [&](Session& who, long long key, const std::string& password) {
    return call(who, "/ChatMeeting/ISPassword.asp", {{"action", "CheckPass"}}, false, "POST",
                {{"OAID", std::to_string(key)}, {"PassWord", password}});
  };
  // Makes the address threshold equal to the account's. Room guesses that leaked into either
  // sign-in count would then hold up the sign-in tried further down.
  env_.settings.loginAddressFailuresBeforeDelay = env_.settings.loginFailuresBeforeDelay;
  auto s = browser("u1");
  for (int i = 0; i < env_.settings.loginFailuresBeforeDelay; ++i)
    EXPECT_THAT(guess(*s, room, "000" + std::to_string(i)).body, HasSubstr("密码错误"));
  // The right password is refused during the wait, and with the same words as a wrong one, so the
  // reply does not tell that it was right.
  const Reply paused = guess(*s, room, kPassword);
  EXPECT_FALSE(paused.location);
  EXPECT_THAT(paused.body, HasSubstr("<font color=\"red\">密码错误</font>")) << "told what a wrong guess is told";
  EXPECT_TRUE(s->get("room").isEmpty());
  EXPECT_EQ(guess(*s, other, kPassword).location, "chat.asp") << "another room";
  auto t = browser("u2");
  EXPECT_EQ(guess(*t, room, kPassword).location, "chat.asp") << "another account";
  // Neither the account's nor the address's sign-in count moved.
  EXPECT_EQ(post("/loginverify.asp", {{"UserName", "u1"}, {"password", "pw-u1"}}).location, "main.asp");
  // The wait is the sign-in's: a second after the fifth guess, and the
  // guesses made during it counted nothing.
  for (int i = 0; i < 20; ++i) guess(*s, room, "0000");
  // The first step of the clock in this test, so all 20 guesses above fell within the wait. Had
  // they counted, one second would not be enough.
  clock_.advanceSeconds(1);
  EXPECT_EQ(guess(*s, room, kPassword).location, "chat.asp");
}

TEST_F(EntrySession, TheFormTakesLongPasswords) {
  const std::string longPw(60, 'k');
  const long long room = addRoom("长密码", longPw);
  auto s = browser("u1");
  // Entering a guarded room without the action brings the form, whose field must take all 60
  // characters; a shorter maxlength would keep a browser from sending the whole password.
  const Reply form = enter(*s, room);
  EXPECT_THAT(form.body, HasSubstr("maxlength=\"60\""));
  const Reply r = call(*s, "/ChatMeeting/ISPassword.asp", {{"action", "CheckPass"}}, false, "POST",
                       {{"OAID", std::to_string(room)}, {"PassWord", longPw}});
  EXPECT_EQ(r.location, "chat.asp");
}

}  // namespace
}  // namespace lumora::testkit
