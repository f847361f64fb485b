// The reply: the row, the topic's count, and the notice to the topic's
// author, whose receiver, names and subject come from the topic row.
#include <gmock/gmock.h>

#include <thread>
#include <vector>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Posts replies to the reply page and checks the stored row, the topic's reply count and the short
// message to the topic's author. SetUp fixes the clock and creates one board; save sends a
// standard form plus optional extra fields, and Notice runs the rule for the message over a table
// of cases. The remaining tests cover concurrent posts, a wrong board or thread number, a failing
// message insert and the reply form.
class ReplyTest : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    // Month, day and hour have one digit, so the notice must show 2026-3-5 9:07, with just the
    // minutes padded.
    clock_.set(Date{2026, 3, 5, 9, 7, 0});
    board_ = board(category("类", 1), "工作");
  }
  testkit::Reply save(long long thread, const testkit::Fields& extra = {}) {
    testkit::Fields f = {{"action", "post"}, {"typeno", std::to_string(board_)}, {"thread", std::to_string(thread)},
                         {"message", "  hello  "}, {"txt_fdface", "3"}};
    // Extra fields go after the defaults and do not replace them: save(0, {{"thread", "x"}}) sends
    // thread twice, first 0 and then x.
    f.insert(f.end(), extra.begin(), extra.end());
    return post("/forum/Reply.asp", f);
  }
  long long board_ = 0;
};

TEST_F(ReplyTest, StoresTheReplyAndCountsIt) {
  person("au", "作者");
  const long long t = topic({.board = board_, .user = "au", .subject = "S"});
  signIn("re");
  const auto r = save(t);
  EXPECT_EQ(r.location, "list.asp?typeno=" + std::to_string(board_));
  const auto row = query("SELECT * FROM OA_ForumDetail WHERE fdreplylevel = 1");
  EXPECT_EQ(row["fdparent"].toInt64(), t);
  EXPECT_EQ(row["fdthread"].toInt64(), t);
  EXPECT_EQ(row["fdhittime"].toInt64(), 0);
  // The size counts the message as sent, 2 + 5 + 2 = 9 characters, while the stored detail is
  // trimmed to the five of "hello".
  EXPECT_EQ(row["fdsize"].toInt64(), 9);
  EXPECT_EQ(row["fddetail"].toText(), "hello");
  // save sends no subject, so this one comes from the topic.
  EXPECT_EQ(row["fdsubject"].toText(), "S");
  EXPECT_EQ(row["fdface"].toInt64(), 3);
  EXPECT_EQ(count("SELECT fdReplyCount FROM OA_ForumDetail WHERE fdid = ?", {t}), 1);
  EXPECT_EQ(count("SELECT fdForumDocCount FROM ZQ_UserInfor WHERE UserName = 're'"), 0);
}

// One author and reply situation: flag goes into the topic's fdIsEmail, self makes the author
// answer his own topic, and notice is the expected outcome.
struct NoticeCase {
  std::string name;
  Value flag;
  std::string state;  // the author's state; "gone" for no account row
  bool self, notice;
};

class Notice : public ReplyTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Notice, GoesOnlyToStaffWhoAskedForIt) {
  const NoticeCase& c = GetParam();
  // For "gone" the topic still names "au", but no account is created for him.
  if (c.state != "gone") person("au", "作<者>", c.state);
  const long long t = topic({.board = board_, .user = "au", .subject = "标题&", .isEmail = c.flag});
  if (c.self) {
    signIn("au");
  } else {
    person("re", "回复人");
    signIn("re");
    // The notice takes the replier's name from this session value; the self case does not set it
    // and expects the user name "au" instead.
    session().set("TureName", "回复人");
  }
  // The form contradicts the topic: another receiver, another subject, and No for a flag of 1 or
  // Yes for a null one. The outcome must follow the topic row.
  save(t, {{"UserName", "mallory"}, {"subject", "forged"}, {"fdIsEmail", c.flag.isNull() ? "Yes" : "No"}});
  // An ASSERT, because the checks below read a row that exists only when the count is right.
  ASSERT_EQ(count("SELECT COUNT(*) FROM OA_ShortMsg"), c.notice ? 1 : 0);
  if (!c.notice) return;
  const auto m = query("SELECT * FROM OA_ShortMsg");
  const std::string sender = c.self ? "au" : "re";
  const std::string name = c.self ? "au" : "回复人";
  EXPECT_EQ(m["Receiver"].toText(), "au");
  EXPECT_EQ(m["Sender"].toText(), sender);
  EXPECT_EQ(m["IsLooked"].toText(), "0");
  EXPECT_EQ(m["SendDate"].toText(), "2026-3-5 9:07");
  // The author's name and the subject are HTML-encoded in the text, and the mix of \r and \n\r is
  // compared exactly.
  EXPECT_EQ(m["MsgContent"].toText(), "(2026-3-5 9:07) " + name + " 对 作&lt;者&gt; 说：\r"
                                      "   您在论坛中发表的文章“标题&amp; ”获得如下回复：\n\rhello\n\r回复者姓名：" +
                                          name + "\n\r\r");
}

// Asking is necessary but not sufficient: with flag 1, states 1 and 2 get the notice, while 0, 3
// and a missing account do not. A reply to one's own topic is announced too.
INSTANTIATE_TEST_SUITE_P(
    Forum, Notice,
    ::testing::Values(NoticeCase{"AskedSystemAccount", 1, "1", false, true},
                      NoticeCase{"AskedNonSystemAccount", 1, "2", false, true},
                      NoticeCase{"AskedApplicant", 1, "0", false, false},
                      NoticeCase{"AskedDeparted", 1, "3", false, false},
                      NoticeCase{"AskedGoneAccount", 1, "gone", false, false},
                      NoticeCase{"NotAsked", 0, "1", false, false},
                      NoticeCase{"NullFlag", Value::null(), "1", false, false},
                      NoticeCase{"SelfReply", 1, "1", true, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(ReplyTest, ConcurrentRepliesAreAllCounted) {
  person("au", "作者");
  const long long t = topic({.board = board_, .user = "au", .isEmail = 1});
  signIn("re");
  std::vector<std::thread> replies;
  // Ten posts share one session and one topic. A count that was read and then written back in
  // separate steps could lose increments here.
  for (int i = 0; i < 10; ++i) replies.emplace_back([this, t] { save(t); });
  // All threads are joined before the counts are read and before the fixture they use through this
  // is destroyed.
  for (auto& r : replies) r.join();
  EXPECT_EQ(count("SELECT fdReplyCount FROM OA_ForumDetail WHERE fdid = ?", {t}), 10);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail WHERE fdreplylevel = 1"), 10);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ShortMsg"), 10);
}

TEST_F(ReplyTest, BoardComesFromTheTopic) {
  const long long other = board(1, "别版");
  const long long t = topic({.board = other});
  signIn("re");
  const auto r = save(t, {{"typeno", std::to_string(board_)}});
  // count returns the single value its statement selects, here a board number and not a tally.
  EXPECT_EQ(count("SELECT fdtypeno FROM OA_ForumDetail WHERE fdreplylevel = 1"), other);
  EXPECT_EQ(r.location, "list.asp?typeno=" + std::to_string(other));
}

TEST_F(ReplyTest, MissingThreadStoresNothing) {
  signIn("re");
  const auto r = save(9999);
  EXPECT_EQ(r.body, "参数错误！指定的文章不存在！");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 0);
  EXPECT_THAT(save(0, {{"thread", "x"}}).body, HasSubstr(" Error "));
}

TEST_F(ReplyTest, FailedNoticeRollsTheReplyBack) {
  person("au", "作者");
  const long long t = topic({.board = board_, .user = "au", .isEmail = 1});
  signIn("re");
  // The topic has isEmail set, so the reply does attempt the insert that is made to fail here.
  failOn("OA_ShortMsg", "INSERT");
  const auto r = save(t);
  EXPECT_FALSE(r.location);
  // The one row left is the topic; the reply and the raised count must vanish together with the
  // notice.
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 1);
  EXPECT_EQ(count("SELECT fdReplyCount FROM OA_ForumDetail WHERE fdid = ?", {t}), 0);
}

TEST_F(ReplyTest, FormShowsTheTopicAndTheReviewNewestFirst) {
  person("au", "作者");
  const long long t = topic({.board = board_, .user = "au", .subject = "<i>S</i>", .isEmail = 1, .detail = "第一"});
  reply(t, {.board = board_, .date = "2026-01-04 11:00:00", .detail = "第二"});
  reply(t, {.board = board_, .date = "2026-01-04 12:00:00", .detail = "第三"});
  signIn("re");
  const auto r = get("/forum/Reply.asp", {{"typeno", std::to_string(board_)}, {"thread", std::to_string(t)}});
  EXPECT_THAT(r.body, HasSubstr("回复主题： <a href=\"read.asp?thread=" + std::to_string(t) + "\">&lt;i&gt;S&lt;/i&gt;</a>"));
  // The form carries the flag and the author back to the server, yet the Notice cases show that
  // posted values do not decide the notice.
  EXPECT_THAT(r.body, HasSubstr("name=\"fdIsEmail\" value=\"Yes\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"UserName\" value=\"au\""));
  EXPECT_LT(r.body.find("第三"), r.body.find("第二"));
  EXPECT_LT(r.body.find("第二"), r.body.find("第一"));
  EXPECT_THAT(r.body, HasSubstr("<title>BBS论坛-回复文章</title>"));
}

}  // namespace
}  // namespace lumora::forumtest
