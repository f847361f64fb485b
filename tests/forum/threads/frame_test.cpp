// The frame over every forum page: the title, the heading and its leading
// blanks, the navigation, the function bar, the search box, the new-topic
// button, the no-cache meta and the style sheets each page writes.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "platform/value/vb.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// What one page must show. The flags are positional, and noCache defaults to true, so a case names
// it only when the page must lack the no-cache meta.
struct FrameCase {
  std::string name, address, title, heading;
  bool functionBar, searchBox, newTopic, noCache = true;
};

class Frame : public ForumTest, public ::testing::WithParamInterface<FrameCase> {
 protected:
  // The board name and the subject both hold markup, so a page that prints either one unencoded
  // fails the checks at the end of the test.
  void SetUp() override {
    ForumTest::SetUp();
    board_ = board(category("类", 1), "<i>版</i>");
    thread_ = topic({.board = board_, .subject = "<script>alert(1)</script>"});
    signIn("li");
  }
  long long board_ = 0, thread_ = 0;
};

TEST_P(Frame, PiecesOfThePage) {
  const FrameCase& c = GetParam();
  std::string address = c.address;
  // The cases are built before SetUp has created any rows, so their addresses hold placeholders
  // that are filled in here with the real keys. Only the first occurrence of each is replaced.
  for (const std::string key : {"{board}", "{thread}"}) {
    const auto at = address.find(key);
    if (at != std::string::npos)
      address.replace(at, key.size(), std::to_string(key == "{board}" ? board_ : thread_));
  }
  // The query is taken apart because get is given the fields separately. Values are not
  // percent-decoded, and each pair must contain an equals sign: without one, the whole pair would
  // become both key and value.
  const auto q = address.find('?');
  testkit::Fields fields;
  if (q != std::string::npos) {
    for (const auto& kv : vb::split(address.substr(q + 1), "&")) {
      const auto eq = kv.find('=');
      fields.push_back({kv.substr(0, eq), kv.substr(eq + 1)});
    }
    // Cut only now, since the loop above still reads the query from the address.
    address = address.substr(0, q);
  }
  const auto r = get(address, fields);
  // Both title tags are included, so the plain title 【BBS论坛】 cannot pass for a longer one that
  // starts the same way.
  EXPECT_THAT(r.body, HasSubstr("<title>" + c.title + "</title>"));
  EXPECT_THAT(r.body, HasSubstr(c.heading));
  EXPECT_THAT(r.body, HasSubstr("<acronym title=\"搜索论坛中的文章\">高级搜索</acronym>"));
  // Comparing with the flag checks both directions: a piece must appear where it is expected and
  // be missing elsewhere.
  EXPECT_EQ(r.body.find("[论坛功能区]") != std::string::npos, c.functionBar);
  EXPECT_EQ(r.body.find("论坛全文搜索：") != std::string::npos, c.searchBox);
  EXPECT_EQ(r.body.find("Images/newthread.gif") != std::string::npos, c.newTopic);
  EXPECT_EQ(r.body.find("content=\"no-cache\"") != std::string::npos, c.noCache);
  EXPECT_THAT(r.body, Not(HasSubstr("<script>alert(1)")));
  EXPECT_THAT(r.body, Not(HasSubstr("<i>版")));
}

// The function bar and the search box come together, on the home page and the four ranking pages.
// The new-topic button needs a board: Hot shows it only when typeno is given. Headings differ in
// their leading blanks, so most cases spell out the start of the heading, while Thread and
// NewTopic check only the part around the board name.
INSTANTIATE_TEST_SUITE_P(
    Forum, Frame,
    ::testing::Values(
        FrameCase{"Home", "/forum/LunTan.asp", "BBS论坛", "<b>&nbsp;&nbsp;BBS论坛</b>", true, true, false},
        FrameCase{"BoardList", "/forum/List.asp?typeno={board}&fdforumname=<i>版</i>", "BBS论坛",
                  "<b>&nbsp;&nbsp;【&lt;i&gt;版&lt;/i&gt;】论坛</b>", false, false, true},
        FrameCase{"Thread", "/forum/Read.asp?thread={thread}", "BBS论坛-文章阅读", "【&lt;i&gt;版&lt;/i&gt;】论坛",
                  false, false, true},
        FrameCase{"NewTopic", "/forum/Post.asp?typeno={board}", "BBS论坛-发表新文章", "】论坛</b>", false, false, false},
        FrameCase{"Reply", "/forum/Reply.asp?typeno={board}&thread={thread}", "BBS论坛-回复文章",
                  "<b>&nbsp;&nbsp;BBS论坛</b>", false, false, false},
        FrameCase{"Hot", "/forum/Hot.asp", "BBS论坛-热门主题", "<b>&nbsp;&nbsp;BBS论坛</b>", false, false, false, false},
        FrameCase{"HotOfABoard", "/forum/Hot.asp?typeno={board}", "BBS论坛-热门主题", "<b>&nbsp;&nbsp;BBS论坛</b>", false,
                  false, true, false},
        FrameCase{"Newest", "/forum/Show_newly.asp", "BBS论坛-最近25篇主题", "<b>BBS论坛-最近25篇主题</b>", true, true, false},
        FrameCase{"MostRead", "/forum/Show_hot.asp", "BBS论坛-点击最多25篇主题", "<b>&nbsp;&nbsp;BBS论坛-点击最多25篇主题</b>",
                  true, true, false},
        FrameCase{"MostAnswered", "/forum/Show_pop.asp", "BBS论坛-回复最多25篇主题", "<b>BBS论坛-回复最多25篇主题</b>", true,
                  true, false},
        FrameCase{"TopPosters", "/forum/UserHot.asp", "BBS论坛-发表文章前10名", "<b>BBS论坛-发表文章前10名</b>", true, true,
                  false},
        FrameCase{"SearchForm", "/forum/search.asp", "BBS论坛-文章搜索", "<b>&nbsp;&nbsp;BBS论坛</b>", false, false, false},
        FrameCase{"SearchResults", "/forum/Search_Result.asp", "BBS论坛-搜索结果", "<b>&nbsp;&nbsp;BBS论坛</b>", false,
                  false, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::forumtest
