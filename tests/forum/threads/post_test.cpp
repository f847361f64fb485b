// The new topic: the stored row and its size, the thread number from its
// own key, the author's counter, the face, and the refusals.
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

// An empty board and a signed-in author, so counts over the whole post table see just what a test
// saves.
class NewTopic : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    board_ = board(category("类", 1), "工作");
    signIn("li");
  }
  // Posts a new topic with the fields the save needs, and the test adds the message and options.
  // The apostrophe in the subject must survive being stored.
  testkit::Reply save(const testkit::Fields& extra) {
    testkit::Fields f = {{"action", "post"}, {"typeno", std::to_string(board_)}, {"subject", "it's"}};
    f.insert(f.end(), extra.begin(), extra.end());
    return post("/forum/Post.asp", f);
  }
  long long board_ = 0;
};

TEST_F(NewTopic, SavesTheTopicAsItsOwnThread) {
  // With one row already there, the new topic's key is not the first, so a thread number that was
  // fixed or taken from another row would show.
  topic({.board = board_});  // a key already taken
  const auto r = save({{"message", "  ab  "}, {"chk_fdIsEmail", "yes"}});
  EXPECT_EQ(r.location, "list.asp?typeno=" + std::to_string(board_));
  // The highest key comes first, which is the topic just saved.
  const auto row = query("SELECT * FROM OA_ForumDetail ORDER BY fdid DESC");
  EXPECT_EQ(row["fdthread"].toInt64(), row["fdid"].toInt64());
  EXPECT_EQ(row["fddetail"].toText(), "ab");
  // The size counts the message as posted, with its four blanks, while the stored text is trimmed
  // to "ab".
  EXPECT_EQ(row["fdsize"].toInt64(), 6);
  EXPECT_EQ(row["fdsubject"].toText(), "it's");
  EXPECT_EQ(row["fdIsEmail"].toInt64(), 1);
  EXPECT_EQ(row["fdreplylevel"].toInt64(), 0);
  EXPECT_EQ(row["fdparent"].toInt64(), 0);
  EXPECT_EQ(row["UserName"].toText(), "li");
  EXPECT_EQ(count("SELECT fdForumDocCount FROM ZQ_UserInfor WHERE UserName = 'li'"), 1);
}

TEST_F(NewTopic, EachTopicGetsItsOwnKeyAndCounts) {
  for (int i = 0; i < 20; ++i) save({{"message", "m"}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail WHERE fdthread = fdid"), 20);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT fdthread) FROM OA_ForumDetail"), 20);
  EXPECT_EQ(count("SELECT fdForumDocCount FROM ZQ_UserInfor WHERE UserName = 'li'"), 20);
}

// A thread number worked out before the insert could be shared by two saves, and a counter read
// and then written back could lose one. Either would leave a count below 20.
TEST_F(NewTopic, ConcurrentTopicsEachGetTheirOwnThread) {
  std::vector<std::thread> saves;
  for (int i = 0; i < 20; ++i) saves.emplace_back([this] { save({{"message", "m"}}); });
  // All saves must have ended before the counts are taken, and destroying a thread that was not
  // joined would end the program.
  for (auto& t : saves) t.join();
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 20);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail WHERE fdthread = fdid"), 20);
  EXPECT_EQ(count("SELECT fdForumDocCount FROM ZQ_UserInfor WHERE UserName = 'li'"), 20);
}

// A message, its size as posted and its text as stored.
struct SizeCase {
  std::string name, message;
  long long size;
  std::string stored;
};

class Sizes : public NewTopic, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Sizes, CountsAsPostedAndTrimsSpaces) {
  save({{"message", GetParam().message}});
  EXPECT_EQ(count("SELECT fdsize FROM OA_ForumDetail"), GetParam().size);
  EXPECT_EQ(scalar("SELECT fddetail FROM OA_ForumDetail").toText(), GetParam().stored);
}

// The size counts UTF-16 units rather than bytes: 中文 with its two blanks gives 4, and the emoji
// gives 2. A line break counts as two characters. Trimming takes blanks only, so the leading tab
// stays in the stored text.
INSTANTIATE_TEST_SUITE_P(Forum, Sizes,
                         ::testing::Values(SizeCase{"TwoLinesCountFour", "a\r\nb", 4, "a\r\nb"},
                                           SizeCase{"OnlyBlanks", "   ", 3, ""},
                                           SizeCase{"ChineseCountsCharacters", " 中文 ", 4, "中文"},
                                           SizeCase{"TabsStay", "\tx ", 3, "\tx"},
                                           SizeCase{"AstralCountsTwo", "😀", 2, "😀"}),
                         [](const auto& info) { return info.param.name; });

struct FaceCase {
  std::string name, face;
  long long stored;
};

class Faces : public NewTopic, public ::testing::WithParamInterface<FaceCase> {};

// A dash leaves the field out. A missing face, a number above the range and letters are all stored
// as 0, and the topic is still saved.
TEST_P(Faces, WholeNumberZeroToTwentyOne) {
  save(GetParam().face == "-" ? testkit::Fields{} : testkit::Fields{{"txt_fdface", GetParam().face}});
  EXPECT_EQ(count("SELECT fdface FROM OA_ForumDetail"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Forum, Faces,
                         ::testing::Values(FaceCase{"Absent", "-", 0}, FaceCase{"Seven", "7", 7},
                                           FaceCase{"TooHigh", "22", 0}, FaceCase{"Letters", "x", 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(NewTopic, UnknownOrMissingBoardStoresNothing) {
  for (const std::string b : {"9999", "", "1; DELETE FROM OA_ForumDetail"}) {
    // A fresh session for each value, so that no board remembered from an earlier request can
    // stand in for the bad one. It also drops the login, which is why li signs in again.
    newSession();
    signIn("li");
    const auto r = post("/forum/Post.asp", {{"action", "post"}, {"typeno", b}, {"message", "m"}});
    EXPECT_THAT(r.body, HasSubstr(" Error ")) << b;
    EXPECT_FALSE(r.location) << b;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 0);
  // The refusal must leave the author's counter alone as well as the post table.
  EXPECT_EQ(count("SELECT fdForumDocCount FROM ZQ_UserInfor WHERE UserName = 'li'"), 0);
}

// The list page is visited first because the form is then opened without a board and must take
// number and name from the session.
TEST_F(NewTopic, FormUsesTheRememberedBoard) {
  get("/forum/List.asp", {{"typeno", std::to_string(board_)}, {"fdforumname", "工作"}});
  const auto r = get("/forum/Post.asp");
  EXPECT_THAT(r.body, HasSubstr("【工作】论坛"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"typeno\" value=\"" + std::to_string(board_) + "\">"));
  // Face 0, meaning none, is preselected, which matches the value stored when no face is sent.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"radio\" name=\"txt_fdface\" value=\"0\" checked>不使用"));
  EXPECT_THAT(r.body, HasSubstr("title=\"愁眉苦脸\""));
  EXPECT_THAT(r.body, HasSubstr("maxlength=\"50\""));
}

}  // namespace
}  // namespace lumora::forumtest
