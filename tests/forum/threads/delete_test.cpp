// The delete of posts: moderator or "sa" only, a topic with its replies,
// loops in stored parents, and one transaction for the whole delete.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using testkit::PrintTo;

// One topic with three replies, four rows in all, on a board moderated by "mod".
class Delete : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    person("mod", "版主");
    person("li", "李四");
    board_ = board(category("类", 1), "工作", "mod");
    thread_ = topic({.board = board_});
    // Only the key of the last reply is kept.
    for (int i = 0; i < 3; ++i) reply_ = reply(thread_, {.board = board_});
    // The counters are set by hand to known values, so a test can tell whether a delete touched
    // them.
    exec("UPDATE ZQ_UserInfor SET fdForumDocCount = 1 WHERE UserName = 'li'");
    exec("UPDATE OA_ForumDetail SET fdReplyCount = 3 WHERE fdid = ?", {thread_});
  }
  // Posts the delete form for one post. Without extra fields, txt_deletechild is not sent at all.
  testkit::Reply remove(long long id, const testkit::Fields& extra = {}) {
    testkit::Fields f = {{"typeno", std::to_string(board_)}, {"id", std::to_string(id)}};
    f.insert(f.end(), extra.begin(), extra.end());
    return post("/forum/delete.asp", f);
  }
  long long rows() { return count("SELECT COUNT(*) FROM OA_ForumDetail"); }
  long long board_ = 0, thread_ = 0, reply_ = 0;
};

struct WhoCase {
  std::string name, user;
  bool deletes;
};

class Who : public Delete, public ::testing::WithParamInterface<WhoCase> {};

// A refused delete answers with an empty body and no redirect, and all four rows must still be
// there.
TEST_P(Who, ModeratorInAnyLetterCaseAndSa) {
  signIn(GetParam().user);
  const auto r = remove(thread_, {{"txt_deletechild", "Yes"}});
  if (GetParam().deletes) {
    EXPECT_EQ(r.location, "list.asp?typeno=" + std::to_string(board_));
    EXPECT_EQ(rows(), 0);
  } else {
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location);
    EXPECT_EQ(rows(), 4);
  }
}

// "MOD" must pass for the stored moderator "mod". "li" has an account but does not moderate the
// board.
INSTANTIATE_TEST_SUITE_P(Forum, Who,
                         ::testing::Values(WhoCase{"Moderator", "mod", true}, WhoCase{"ModeratorUpper", "MOD", true},
                                           WhoCase{"Sa", "sa", true}, WhoCase{"Reader", "li", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Delete, TopicTakesItsRepliesCountersStay) {
  signIn("mod");
  remove(thread_);  // without txt_deletechild: the replies go as well
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(count("SELECT fdForumDocCount FROM ZQ_UserInfor WHERE UserName = 'li'"), 1);
}

// The other two replies and the topic stay. The topic's stored reply count is left at 3, although
// only two replies remain.
TEST_F(Delete, OneReplyAlone) {
  signIn("mod");
  remove(reply_, {{"txt_deletechild", "yes"}});
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(count("SELECT fdReplyCount FROM OA_ForumDetail WHERE fdid = ?", {thread_}), 3);
}

// A key that matches no post gets the same redirect as a successful delete, so the row count is
// what tells them apart. An id that is no number is answered with the error report instead.
TEST_F(Delete, GonePostRedirectsAndDeletesNothing) {
  signIn("mod");
  const auto r = remove(9999);
  EXPECT_EQ(r.location, "list.asp?typeno=" + std::to_string(board_));
  EXPECT_EQ(rows(), 4);
  EXPECT_THAT(post("/forum/delete.asp", {{"id", "1 OR 1=1"}}).body, HasSubstr(" Error "));
  EXPECT_EQ(rows(), 4);
}

TEST_F(Delete, LoopInStoredParentsEnds) {
  // Topic and reply now name each other as parent, so a walk along the parents that did not
  // remember visited posts would never end. The unlooped replies must go as well, hence zero rows.
  exec("UPDATE OA_ForumDetail SET fdparent = ? WHERE fdid = ?", {reply_, thread_});
  exec("UPDATE OA_ForumDetail SET fdparent = ? WHERE fdid = ?", {thread_, reply_});
  signIn("sa");
  EXPECT_TRUE(remove(reply_, {{"txt_deletechild", "Yes"}}).location);
  EXPECT_EQ(rows(), 0);
}

TEST_F(Delete, FaultMidCascadeKeepsEveryRow) {
  // The fault hits only rows of reply level 1, and the topic has level 0. Whatever was deleted
  // before it must be rolled back, or fewer than four rows would be left.
  failOn("OA_ForumDetail", "DELETE", "OLD.fdreplylevel = 1");
  signIn("mod");
  const auto r = remove(thread_, {{"txt_deletechild", "Yes"}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_EQ(rows(), 4);
}

}  // namespace
}  // namespace lumora::forumtest
