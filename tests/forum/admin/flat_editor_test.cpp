// The flat board editor: loading by canonical keys, saving with the
// display widths, and deleting ticked boards with their posts.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Eight boards are made in a loop, and the tests address them by the literal keys 1 to 8, so they
// rely on a board table that is empty before SetUp and numbers its rows from 1. Other boards must
// not be created ahead of the loop.
class Flat : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    for (int i = 1; i <= 8; ++i) board(1, "版" + std::to_string(i), Value::null(), "说明" + std::to_string(i));
    signIn("admin", {"CHKSYS10"});
  }
  testkit::Reply page(const testkit::Fields& f) { return post("/forum/Type_Forum1.asp", f); }
};

// The key as posted, and whether board 8 is expected in the name field.
struct KeyCase {
  std::string name, key;
  bool loads;
};

class Keys : public Flat, public ::testing::WithParamInterface<KeyCase> {};

// Looking for the value attribute, not just the name, tells a loaded field from the board list,
// which can show 版8 as link text.
TEST_P(Keys, CanonicalDecimalOnly) {
  const auto r = page({{"sfdTypeNo", GetParam().key}});
  EXPECT_EQ(r.body.find("value=\"版8\"") != std::string::npos, GetParam().loads);
}

// Blanks around the key are trimmed, but "08" is refused although it equals 8 as a number: the
// text has to be the key's own spelling.
INSTANTIATE_TEST_SUITE_P(Forum, Keys,
                         ::testing::Values(KeyCase{"Plain", "8", true}, KeyCase{"Blanks", " 8 ", true},
                                           KeyCase{"LeadingZero", "08", false}, KeyCase{"Letters", "abc", false},
                                           KeyCase{"Empty", "", false}),
                         [](const auto& info) { return info.param.name; });

// The ticked list is split at commas and each part trimmed, so "3, 5,8,, 08,x" names boards 3, 5
// and 8; the empty part, "08" and "x" neither delete more nor stop the rest. That leaves 8 - 3 = 5
// boards, and of the two topics just the one in board 4.
TEST_F(Flat, DeletesTheTickedBoardsWithTheirPosts) {
  topic({.board = 3});
  topic({.board = 4});
  const auto r = page({{"status", "delete"}, {"chk_Del", "3, 5,8,, 08,x"}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype WHERE fdTypeNo IN (3, 5, 8)"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ForumDetail"), 1);
  // The hidden list is built after the delete and has a comma at both ends as well as between the
  // keys.
  EXPECT_THAT(r.body, HasSubstr("name=\"txt_Dep_List\" value=\",1,2,4,6,7,\""));
}

// The key decides between update and insert; stored is the name after trimming and cutting.
struct SaveCase {
  std::string name, key, posted, stored;
};

class Saves : public Flat, public ::testing::WithParamInterface<SaveCase> {};

// Key "2" exists and is updated, so the count stays at 8. An empty key and the unknown "99" both
// insert, and the new row gets the next key, 9, not the posted 99.
TEST_P(Saves, InsertsOrUpdatesWithinTheWidth) {
  const SaveCase& c = GetParam();
  const auto r = page({{"status", "save"}, {"txt_fdTypeNo", c.key}, {"txt_fdForumName", c.posted},
                       {"txt_fdforumdescribe", "  d  "}});
  const bool update = c.key == "2";
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_forumtype"), update ? 8 : 9);
  const auto row = query("SELECT * FROM OA_forumtype WHERE fdTypeNo = ?", {update ? 2 : 9});
  EXPECT_EQ(row["fdforumname"].toText(), c.stored);
  EXPECT_EQ(row["fdforumdescribe"].toText(), "d");
  // A board inserted here has no category; for the updated board the parent is not checked.
  EXPECT_TRUE(row["ParentID"].isNull() || update);
  // After a save the name field comes back empty, ready for the next entry.
  EXPECT_THAT(r.body, HasSubstr("name=\"txt_fdForumName\" maxlength=\"20\" style=\"width:350px;height:21px\" tabindex=\"1\" value=\"\""));
}

// The limit is 20 columns, with a Chinese character counting two and a Latin letter one. Twenty
// Chinese characters are cut to ten, while twenty letters stay whole. In the mixed case "ab" takes
// 2 columns and nine characters take 18, so the tenth is dropped.
INSTANTIATE_TEST_SUITE_P(
    Forum, Saves,
    ::testing::Values(SaveCase{"NewBoard", "", "新版", "新版"},
                      SaveCase{"GoneKeyInserts", "99", "新版", "新版"},
                      SaveCase{"UpdateKeepsTheKey", "2", "改名", "改名"},
                      SaveCase{"TwentyChineseKeepTen", "", "一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十"},
                      SaveCase{"TwentyLatinWhole", "", "abcdefghijabcdefghij", "abcdefghijabcdefghij"},
                      SaveCase{"MixedByWidth", "", "ab一二三四五六七八九十", "ab一二三四五六七八九"},
                      SaveCase{"BlanksAreEmpty", "", "  ", ""}),
    [](const auto& info) { return info.param.name; });

// Forty Chinese characters are 80 columns wide, so 30 of them stay; each is three bytes in UTF-8,
// hence the 30 * 3 in substr. In the second text "x说" uses 3 columns, which leaves room for 57
// letters. The names "a" and "b" are there to find the two rows again.
TEST_F(Flat, DescriptionKeepsADisplayWidthOfSixty) {
  std::string chinese, latin;
  for (int i = 0; i < 40; ++i) chinese += "说";
  for (int i = 0; i < 70; ++i) latin += "x";
  page({{"status", "save"}, {"txt_fdForumName", "a"}, {"txt_fdforumdescribe", chinese}});
  page({{"status", "save"}, {"txt_fdForumName", "b"}, {"txt_fdforumdescribe", "x说" + latin}});
  EXPECT_EQ(scalar("SELECT fdforumdescribe FROM OA_forumtype WHERE fdforumname = 'a'").toText(), chinese.substr(0, 30 * 3));
  EXPECT_EQ(scalar("SELECT fdforumdescribe FROM OA_forumtype WHERE fdforumname = 'b'").toText(), "x说" + latin.substr(0, 57));
}

TEST_F(Flat, ListAndButtons) {
  const auto r = page({});
  EXPECT_THAT(r.body, HasSubstr("<a href=\"Type_Forum1.asp?status=Link&amp;sfdTypeNo=1\">版1</a>"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"cmd_Save_onclick()\""));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"cmd_Clear_onclick()\""));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"cmd_Del_onclick()\""));
  // With no boards left, the hidden list must be fully empty, not a lone comma.
  exec("DELETE FROM OA_forumtype");
  EXPECT_THAT(page({}).body, HasSubstr("暂时没有论坛类别资料"));
  EXPECT_THAT(page({}).body, HasSubstr("name=\"txt_Dep_List\" value=\"\""));
}

}  // namespace
}  // namespace lumora::forumtest
