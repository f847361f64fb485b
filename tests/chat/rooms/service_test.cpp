// The message service of the meeting rooms: presence on a pinned clock,
// what the board stores and shows, who sees a private line, the notices,
// and many callers at once on both forms of the shared values.
#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "chat/rooms/room_state.h"
#include "runtime/frame/shared_values.h"
#include "tests/chat/support/chat_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The board ends the answer as a JavaScript string, so each line break stands there as the two
// characters backslash and n, not as a real break.
constexpr std::string_view kEmptyBoard =
    "BlackBoard.innerHTML=\"\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\";";

class Service : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    room_ = addRoom("一号会议室");
  }
  // Signs a browser in and takes it through the entry page. Entering alone puts nobody into the
  // presence; that happens at the first poll, so a test sets the order of the people list by the
  // order of its polls.
  std::shared_ptr<Session> member(const std::string& user, const std::string& name) {
    auto s = browser(user, name);
    enter(*s, room_);
    return s;
  }
  // The names in the people list of an answer, in list order.
  static std::vector<std::string> people(const std::string& body) {
    std::vector<std::string> out;
    // Only the first line of the answer is searched for people. A name stands between the tag end
    // after the border attribute and the closing link tag, both with their angle brackets escaped
    // for a script string.
    const std::string list = body.substr(0, body.find("\r\n"));
    const std::string mark = "border=\\\"0\\\"\\x3E ";
    for (std::size_t at = list.find(mark); at != std::string::npos; at = list.find(mark, at + 1)) {
      const std::size_t from = at + mark.size();
      out.push_back(list.substr(from, list.find("\\x3C/a\\x3E", from) - from));
    }
    return out;
  }
  void advanceMillis(long long ms) { clock_.advanceMillis(ms); }
  long long room_ = 0;
};

TEST_F(Service, TheFirstCallListsTheCallerOverAnEmptyBoard) {
  auto a = member("a", "张三");
  const Reply r = poll(*a);
  EXPECT_EQ(r.contentType, "application/javascript; charset=utf-8");
  EXPECT_THAT(r.body, HasSubstr("线上：1 人"));
  EXPECT_EQ(people(r.body), std::vector<std::string>{"张三"});
  EXPECT_THAT(r.body, HasSubstr("SelectWho(\\'全部\\',\\'全部\\',\\'1.gif\\')"));
  EXPECT_EQ(r.body.substr(r.body.size() - kEmptyBoard.size()), kEmptyBoard);
  EXPECT_EQ(poll(*a).body.find("线上：1 人") != std::string::npos, true) << "a caller is listed once";
}

TEST_F(Service, IdleMembersGoAtTwentySeconds) {
  auto a = member("a", "甲"), b = member("b", "乙");
  poll(*a);
  // Only b polls from here on. At 19.9 s a is still listed; 100 ms later it is exactly 20 s behind
  // and goes, while b is only 0.1 s behind.
  advanceMillis(19900);
  EXPECT_EQ(people(poll(*b).body), (std::vector<std::string>{"甲", "乙"})) << "19.9 s behind stays";
  advanceMillis(100);
  EXPECT_EQ(people(poll(*b).body), std::vector<std::string>{"乙"}) << "20 s behind goes";
  EXPECT_EQ(people(poll(*a).body), (std::vector<std::string>{"乙", "甲"})) << "a dropped member joins at the end";
}

TEST_F(Service, NobodyIsDroppedAtMidnight) {
  // Ten seconds pass, but a count of seconds since midnight would fall from 86395 to 5, and an
  // idle time taken from it would be wrong by a day.
  clock_.set(Date{2026, 1, 5, 23, 59, 55});
  auto a = member("a", "甲"), b = member("b", "乙");
  poll(*a);
  clock_.set(Date{2026, 1, 6, 0, 0, 5});
  EXPECT_EQ(people(poll(*b).body), (std::vector<std::string>{"甲", "乙"}));
}

TEST_F(Service, TwoAccountsOfOneNameAreTwoRowsEachChosenByItsAccount) {
  auto a = member("a", "同名"), b = member("b", "同名");
  poll(*a);
  const Reply r = poll(*b);
  EXPECT_THAT(r.body, HasSubstr("线上：2 人"));
  // The first argument is the shared display name, the second the account, which tells the two
  // rows apart. Each apostrophe is an HTML entity whose ampersand is written as \x26 for the
  // script string.
  EXPECT_THAT(r.body, HasSubstr("SelectWho(\\x26#39;同名\\x26#39;,\\x26#39;a\\x26#39;,"));
  EXPECT_THAT(r.body, HasSubstr("SelectWho(\\x26#39;同名\\x26#39;,\\x26#39;b\\x26#39;,"));
}

TEST_F(Service, TheRoomListCountsWhatThePresenceHolds) {
  auto a = member("a", "甲"), b = member("b", "乙");
  poll(*a);
  poll(*b);
  signIn("viewer");
  EXPECT_THAT(get("/ChatMeeting/OA_RoomList.asp").body, HasSubstr(">2&nbsp;</td>"));
}

// What typed text, head, tail and names can hold.
struct ContentCase {
  // The typed text is body, and it is escaped whole. The markup in txt and endtxt goes before and
  // after it, and there only permitted tags and attributes remain.
  std::string name, body, txt, endtxt;
  std::string stored;   // the line as the board holds it
  std::string absent;   // never in the line
};
using lumora::testkit::PrintTo;

class BoardContent : public Service, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(BoardContent, TheLineShowsTheTextAsTyped) {
  const ContentCase& c = GetParam();
  auto a = member("a", "甲");
  poll(*a, {{"txt", c.txt}, {"body", c.body}, {"endtxt", c.endtxt}});
  // The board is read from the shared values and not from the answer, whose script escapes would
  // hide the stored form. Index 0 is the newest line.
  const chat::rooms::Board board = chat::rooms::unpackBoard(shared().get(chat::rooms::boardName(room_)));
  EXPECT_EQ(board[0].line, c.stored);
  if (!c.absent.empty()) EXPECT_THAT(board[0].line, Not(HasSubstr(c.absent)));
  EXPECT_EQ(board[0].from, "a");
}

// A disallowed tag goes but its inner text stays, as the t of the table cell in "thi"; a script
// goes together with its content. A picture whose source is not accepted keeps a bare tag, also
// when the path climbs out of the face folder. A closing font tag without an opening one is
// dropped.
INSTANTIATE_TEST_SUITE_P(Chat, BoardContent, ::testing::Values(
    ContentCase{"Quotes", "it's \"so\" \\ ok", "", "", "it's &quot;so&quot; \\ ok", ""},
    ContentCase{"ScriptEnd", "</script><b>x</b>", "", "", "&lt;/script&gt;&lt;b&gt;x&lt;/b&gt;", "<b>"},
    ContentCase{"LineBreaks", "a\r\nb", "", "", "a\nb", ""},
    ContentCase{"HandlerInHead", "hi", "<img src=x onerror=alert(1)><font color=red onclick=x()>", "</font>",
                "<img><font color=\"red\">hi</font>", "onerror"},
    ContentCase{"FacesAndSign", "hi",
                "<img src=../image/face/3.gif height=18 width=18><img src=../images/fun.gif width=20 height=20 align=absmiddle>",
                "<br>",
                "<img src=\"../image/face/3.gif\" height=\"18\" width=\"18\"><img src=\"../images/fun.gif\" width=\"20\" "
                "height=\"20\" align=\"absmiddle\">hi<br>",
                ""},
    ContentCase{"OtherPicture", "hi", "<img src=/MenuMain.asp><img src=\"../image/face/../x.gif\">", "",
                "<img><img>hi", "MenuMain"},
    ContentCase{"DisallowedTag", "hi", "<a href=x><table><tr><td>t</td></tr></table></a>", "", "thi", "<a"},
    ContentCase{"ScriptInTail", "hi", "", "<script>alert(1)</script></font>", "hi", "alert"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Service, BoldInsideItalic) {
  auto a = member("a", "甲");
  const Reply r = poll(*a, {{"body", "x"}, {"Bold", "1"}, {"Italy", "1"}});
  // The escapes \x3C and \x3E are the angle brackets: bold opens last and closes first.
  EXPECT_THAT(r.body, HasSubstr("\\x3Ci\\x3E\\x3Cb\\x3Ex\\x3C/b\\x3E\\x3C/i\\x3E"));
}

TEST_F(Service, TwentySixLinesKeepTheNewestTwentyFive) {
  auto a = member("a", "甲");
  Reply r;
  for (int i = 1; i <= 26; ++i) r = poll(*a, {{"body", "第" + std::to_string(i) + "行"}});
  EXPECT_THAT(r.body, Not(HasSubstr("第1行\\n")));
  EXPECT_THAT(r.body, HasSubstr("第2行\\n"));
  EXPECT_LT(r.body.find("第26行"), r.body.find("第25行")) << "the newest first";
}

TEST_F(Service, TextsLongerThanTheBarAllowsAreNotStored) {
  auto a = member("a", "甲");
  // The longest text taken is 200 characters. One of 201 is refused whole and not cut, so even a
  // short run of it is absent.
  EXPECT_THAT(poll(*a, {{"body", std::string(200, 'x')}}).body, HasSubstr(std::string(200, 'x')));
  EXPECT_THAT(poll(*a, {{"body", std::string(201, 'y')}}).body, Not(HasSubstr("yyy")));
}

// Who reads a line with an addressee. The addressee is an account; the
// display names are those the accounts carry when they enter, "收件人"
// twice: "t" the addressee and "y" a colleague who took the same name.
struct PrivacyCase {
  std::string name, to, reader;
  bool shown;
};

class Privacy : public Service, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(Privacy, APrivateLineReachesItsAddresseesAccountAndSenderOnly) {
  const PrivacyCase& c = GetParam();
  std::map<std::string, std::shared_ptr<Session>> members = {
      {"s", member("s", "发送人")}, {"t", member("t", "收件人")}, {"x", member("x", "旁人")},
      {"y", member("y", "收件人")}};
  // The account in onlyto decides who may read; who carries the same display name in every case
  // and must not matter. All four have entered before the line is sent, so nobody misses it by
  // coming late.
  poll(*members["s"], {{"body", "悄悄话"}, {"onlyto", c.to}, {"who", "收件人"}});
  // The reader must be one of the four keys of the map: for another, operator[] would insert a
  // null pointer, and it is dereferenced here.
  EXPECT_EQ(poll(*members[c.reader]).body.find("悄悄话") != std::string::npos, c.shown);
}

// Accounts are matched without regard to letter case, so T reaches t. A display name in onlyto is
// no account, and its bearer reads nothing.
INSTANTIATE_TEST_SUITE_P(Chat, Privacy, ::testing::Values(
    PrivacyCase{"PublicToSender", "", "s", true}, PrivacyCase{"PublicToAddressee", "", "t", true},
    PrivacyCase{"PublicToThird", "", "x", true},
    PrivacyCase{"ToMemberSender", "t", "s", true}, PrivacyCase{"ToMemberAddressee", "t", "t", true},
    PrivacyCase{"ToMemberInOtherLetterCase", "T", "t", true},
    PrivacyCase{"ToMemberNotTheThird", "t", "x", false},
    PrivacyCase{"ToMemberNotHisNamesake", "t", "y", false},
    PrivacyCase{"ToTheDisplayNameReachesNobody", "收件人", "t", false},
    PrivacyCase{"ToReaderSender", "x", "s", true}, PrivacyCase{"ToReaderAddressee", "x", "x", true},
    PrivacyCase{"ToReaderOther", "x", "t", false}),
    [](const auto& info) { return info.param.name; });

// A colleague renamed to the addressee's display name, after the line was
// sent and before he entered, reads nothing of it.
TEST_F(Service, ARenamedColleagueReadsNoPrivateLineOfTheName) {
  auto sender = member("s", "发送人"), to = member("t", "李娜");
  poll(*sender, {{"body", "只给李娜"}, {"onlyto", "t"}});
  auto renamed = member("r", "李娜");
  EXPECT_THAT(poll(*renamed).body, Not(HasSubstr("只给李娜")));
  EXPECT_THAT(poll(*to).body, HasSubstr("只给李娜"));
}

// A poll whose chat keys are gone: each case on a database of its own.
enum class Spoil { NoChatUser, SignedOut, RoomDeleted };
struct LostKeysCase {
  std::string name;
  Spoil spoil;
};

class LostChatKeys : public Service, public ::testing::WithParamInterface<LostKeysCase> {};

TEST_P(LostChatKeys, GetTheTimeOutAndChangeNothing) {
  // The member enters but does not poll before the keys go, so both shared values are still
  // absent, and the last two checks show that the refused poll wrote neither.
  auto a = member("a", "甲");
  switch (GetParam().spoil) {
    case Spoil::NoChatUser: a->remove("ChatUser"); break;
    case Spoil::SignedOut: a->set("islongin", "false"); break;
    case Spoil::RoomDeleted: exec("DELETE FROM OA_ChatRoom"); break;
  }
  const Reply r = poll(*a, {{"body", "不该存下"}});
  EXPECT_EQ(r.body, "alert('超出等待时间，你将暂时离开会议室！');\r\nlocation.href ='login.asp';\r\n");
  EXPECT_FALSE(shared().get(chat::rooms::presenceName(room_)));
  EXPECT_FALSE(shared().get(chat::rooms::boardName(room_)));
}

INSTANTIATE_TEST_SUITE_P(Chat, LostChatKeys, ::testing::Values(
    LostKeysCase{"NoChatUser", Spoil::NoChatUser}, LostKeysCase{"SignedOut", Spoil::SignedOut},
    LostKeysCase{"RoomDeleted", Spoil::RoomDeleted}),
    [](const auto& info) { return info.param.name; });

TEST_F(Service, WithoutAReferrerTheCallIsSentAway) {
  auto a = member("a", "甲");
  const Reply r = call(*a, "/ChatMeeting/chatout.asp", {}, false);
  EXPECT_EQ(r.location, "login.asp");
}

TEST_F(Service, LoginFalseIsToldAndTheLineStillStored) {
  auto a = member("a", "甲");
  // A removal leaves the session in this state too. The member is told to sign in again, yet the
  // poll runs on and its answer carries the line just sent.
  a->set("Login", false);
  const Reply r = poll(*a, {{"body", "还在"}});
  EXPECT_THAT(r.body, HasSubstr("alert('系統资料更改，请重新登录！');"));
  EXPECT_THAT(r.body, HasSubstr("还在"));
}

TEST_F(Service, ARemovalShakesOnceWithACookieUntilTomorrow) {
  auto a = member("a", "甲"), b = member("b", "乙");
  // The lock names A while the account is a, so the match ignores letter case. The apostrophes in
  // the message must come out escaped, or they would end the alert's string early.
  shared().set(chat::rooms::lockName(room_), chat::rooms::packLock("A", "请'离开'"));
  EXPECT_THAT(poll(*b).body, Not(HasSubstr("shake_xy"))) << "only the named member";
  const Reply r = poll(*a);
  EXPECT_THAT(r.body, HasSubstr("shake_xy(5);\r\nalert('请\\'离开\\'');\r\nlocation.href ='login.asp';\r\n"));
  EXPECT_THAT(r.body, Not(HasSubstr("BlackBoard")));
  ASSERT_EQ(r.cookies.size(), 1u);
  EXPECT_EQ(r.cookies[0].name, "dozi_LOCK");
  EXPECT_EQ(r.cookies[0].value, "True");
  EXPECT_EQ(r.cookies[0].expires, (Date{2026, 1, 6, 0, 0, 0}));
  // After the removal Login is false, so the next poll brings the notice to sign in again in place
  // of the shaking.
  EXPECT_FALSE(a->get("Login").toBool());
  const Reply again = poll(*a);
  EXPECT_THAT(again.body, Not(HasSubstr("shake_xy")));
  EXPECT_THAT(again.body, HasSubstr("系統资料更改"));
}

// Many callers at once, each on a connection of its own as hosts are.
class Crowd : public ChatTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Crowd, EveryLineOnceAndEveryPollAWholeValue) {
  constexpr int kPosters = 50, kPollers = 10, kFew = 24;
  // The connections are declared before the hosts that refer to them, so they are destroyed after
  // them.
  std::vector<std::unique_ptr<db::Connection>> conns;
  std::vector<std::unique_ptr<runtime::SharedValues>> hosts;
  runtime::LocalSharedValues local;
  for (int i = 0; i < kPosters + kPollers; ++i) {
    if (GetParam()) {
      conns.push_back(env_.dbFactory->open(connectString_));
      hosts.push_back(std::make_unique<runtime::DatabaseSharedValues>(*conns.back()));
    }
  }
  std::atomic<int> broken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kPosters + kPollers; ++i) {
    // Over the database each thread has a host and a connection of its own; in process all threads
    // share the one local object.
    runtime::SharedValues& v = GetParam() ? *hosts[i] : local;
    threads.emplace_back([&v, &broken, i, kFew] {
      const chat::rooms::Member me{"m" + std::to_string(i), "", "127.0.0.1", "1.gif", 0, "u" + std::to_string(i)};
      // The times lie at most 0.059 s apart, so no member is dropped as idle and all 60 must be
      // counted at the end.
      chat::rooms::touchPresence(v, 1, me, 1000.0 + i * 0.001);
      if (i < kPosters) {
        // The bar closes the text of each line: a poller that reads a line without it has seen a
        // value cut short.
        chat::rooms::storeLine(v, 1, {"line" + std::to_string(i) + "|", "", me.name});
        // Room 2 gets 24 lines, one fewer than the board's 25, so a lost update shows as a missing
        // line. In room 1 it could hide among the 25 lines that are pushed out.
        if (i < kFew) chat::rooms::storeLine(v, 2, {"few" + std::to_string(i) + "|", "", me.name});
        return;
      }
      for (int n = 0; n < 20; ++n) {
        const chat::rooms::Board b = chat::rooms::unpackBoard(v.get(chat::rooms::boardName(1)));
        for (const auto& s : b)
          if (!s.line.empty() && s.line.back() != '|') ++broken;
      }
    });
  }
  // The threads hold references to the shared values and to the counter, so they must end before
  // the results are read and the locals go.
  for (auto& t : threads) t.join();
  runtime::SharedValues& v = GetParam() ? *hosts[0] : local;
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(chat::rooms::memberCount(v.get(chat::rooms::presenceName(1))), kPosters + kPollers);
  // The board keeps 25 of the 50, each once; no line was lost on the way,
  // so the newest 25 are the last 25 stored.
  std::set<std::string> lines, few;
  for (const auto& s : chat::rooms::unpackBoard(v.get(chat::rooms::boardName(1)))) lines.insert(s.line);
  EXPECT_EQ(lines.size(), chat::rooms::kBoardLines);
  // Fewer lines than the board holds: every one is there.
  for (const auto& s : chat::rooms::unpackBoard(v.get(chat::rooms::boardName(2))))
    if (!s.line.empty()) few.insert(s.line);
  EXPECT_EQ(few.size(), static_cast<std::size_t>(kFew));
}

INSTANTIATE_TEST_SUITE_P(Chat, Crowd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Database" : "InProcess"; });

}  // namespace
}  // namespace lumora::testkit
