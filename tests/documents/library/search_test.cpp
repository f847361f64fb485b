// The document search: the folder and every folder below it, only folders
// the user may see (exact right codes), keywords that match themselves
// however hostile, source, dates, read state, the order and the pages,
// and a loop in the tree.
#include <gmock/gmock.h>

#include "tests/documents/library/library_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Seeds five documents in folders 1, 12, 13 and 2, posts the search form and compares the subjects
// listed in the reply. SetUp fills the tables, search() builds a complete form and found() reads
// the subjects back in page order, so a list comparison covers both matching and sorting. A test
// signs in before it searches, because the rights of the session decide which folders take part.
// The expected lists rest on the seeded rows, so a changed date, author or reader list there
// alters the results of several tests.
class DocumentSearch : public librarytest::LibraryTest {
 protected:
  // The order of insertion matters: the delete link checked below expects OAID=2 for the second
  // document. Two reader lists differ just in letter case, and the subjects carry %, _, [ and '
  // for the keyword test.
  void SetUp() override {
    LibraryTest::SetUp();
    document(1, "行政通知", "boss", "2026-01-02 00:00:00", "*clerk*");
    document(12, "100% 完成_率", "clerk", "2026-01-03 15:30:00");
    document(12, "100 完成x率", "boss", "2026-01-04 00:00:00", "*Clerk*");
    document(13, "制度[草案]", "boss", "2026-01-04 00:00:00", "", "<p class=\"hidden-word\">x</p>", "1");
    document(2, "技术 O'Brien", "boss", "2026-01-04 00:00:00");
  }
  // An override replaces the value of a field already in the form. A key that is not in the form
  // is dropped, which is why the paging test posts its start field directly.
  Reply search(const std::string& folder, const Fields& more = {}) {
    Fields f = {{"CatNumber", folder}, {"DocName", ""}, {"DocContent", ""}, {"DocSource", ""},
                {"StartDate", ""}, {"EndDate", ""}, {"IsRead", ""}};
    for (const auto& [k, v] : more)
      for (auto& field : f)
        if (field.first == k) field.second = v;
    return post("/OA_DocSearch.asp", f);
  }
  // The subjects listed, in order.
  static std::vector<std::string> found(const Reply& r) {
    std::vector<std::string> out;
    const std::string mark = "OA_DocDisplay.asp?OAID=";
    for (std::size_t at = r.body.find(mark); at != std::string::npos; at = r.body.find(mark, at + 1)) {
      const std::size_t open = r.body.find("\">", at) + 2;
      out.push_back(r.body.substr(open, r.body.find("</span>", open) - open));
    }
    return out;
  }
};

TEST_F(DocumentSearch, SearchesTheFolderAndBelowWhereTheUserMaySee) {
  signIn("sa");
  // Folders follow one another, newest document first within a folder: in 12 the row of 4 January
  // precedes that of 3 January. Folder 2 is not below 1, so its document is missing.
  EXPECT_THAT(found(search("1")), ::testing::ElementsAre("行政通知", "100 完成x率", "100% 完成_率", "制度[草案]"));
  signIn("clerk", {"CHKDOS13", "CHKDOP1"});  // no view right on 1 itself
  EXPECT_THAT(found(search("1")), ::testing::ElementsAre("制度[草案]"));
  signIn("clerk", {"CHKDOS1"});  // not a right on 12 or 13
  EXPECT_THAT(found(search("1")), ::testing::ElementsAre("行政通知"));
  signIn("clerk", {"CHKDOS12"});
  // The user has no right on the root or on folder 1, yet 12 is reached through them: a missing
  // right hides a folder's own documents, not the folders below it.
  EXPECT_THAT(found(search("0")), ::testing::ElementsAre("100 完成x率", "100% 完成_率"));
}

TEST_F(DocumentSearch, KeywordsMatchThemselves) {
  signIn("sa");
  struct Case {
    std::string name, content;
    std::vector<std::string> expected;
  };
  // As LIKE wildcards, % and _ would match all five subjects; here each finds the one that
  // contains it. The last case fits a subject but no content, so both conditions must hold.
  const Case cases[] = {
      {"%", "", {"100% 完成_率"}},
      {"_", "", {"100% 完成_率"}},
      {"[草", "", {"制度[草案]"}},
      {"O'Brien", "", {"技术 O'Brien"}},
      {"' OR '1'='1", "", {}},
      {"\\", "", {}},
      {"", "hidden-word", {"制度[草案]"}},  // the stored HTML is searched, tags included
      {"x率", "%", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.content);
    const Reply r = search("0", {{"DocName", c.name}, {"DocContent", c.content}});
    EXPECT_EQ(found(r), c.expected);
    // An empty list could also come from a failed statement, so the log has to be empty as well.
    EXPECT_THAT(r.logLines, ::testing::IsEmpty());
  }
}

TEST_F(DocumentSearch, SourceDatesAndReadState) {
  signIn("clerk", {"CHKDOS1", "CHKDOS12", "CHKDOS13", "CHKDOS2"});
  EXPECT_THAT(found(search("0", {{"DocSource", "1"}})), ::testing::ElementsAre("制度[草案]"));
  EXPECT_EQ(found(search("0", {{"DocSource", "0"}})).size(), 4u);
  // Source 2 sets no condition and lists all five rows, while read state 2 below matches none.
  EXPECT_EQ(found(search("0", {{"DocSource", "2"}})).size(), 5u);
  // Both bounds count whole days: a row saved in the afternoon of the last day is in.
  EXPECT_THAT(found(search("12", {{"StartDate", "2026-1-3"}, {"EndDate", "2026-1-3"}})),
              ::testing::ElementsAre("100% 完成_率"));
  // The lower bound includes midnight of its day and an empty end date leaves the range open,
  // which gives the three rows of 4 January.
  EXPECT_EQ(found(search("0", {{"StartDate", "2026-1-4"}})).size(), 3u);
  EXPECT_THAT(found(search("0", {{"IsRead", "1"}})), ::testing::ElementsAre("行政通知"));  // *Clerk* is not clerk
  EXPECT_EQ(found(search("0", {{"IsRead", "0"}})).size(), 4u);
  EXPECT_TRUE(found(search("0", {{"IsRead", "2"}})).empty());
}

TEST_F(DocumentSearch, UnreadableDateIsReportedNotRun) {
  signIn("sa");
  const Reply r = search("0", {{"StartDate", "2026-13-45' OR 1=1"}});
  EXPECT_TRUE(found(r).empty());
  EXPECT_THAT(r.body, HasSubstr(" Error "));
}

TEST_F(DocumentSearch, FolderThatIsNoNumberEndsAfterTheHead) {
  signIn("sa");
  // The last value begins with a digit: the whole text must be a number, not just its start.
  for (const char* bad : {"", "x", "1 OR 1=1"}) {
    const Reply r = search(bad);
    EXPECT_THAT(r.body, HasSubstr("<body"));
    EXPECT_THAT(r.body, Not(HasSubstr("文档查询结果显示")));
  }
}

TEST_F(DocumentSearch, PathButtonsAndAuthorsIcons) {
  signIn("clerk", {"CHKDOS12", "CHKDOP12", "CHKDOP1"});
  const Reply r = search("12");
  EXPECT_THAT(r.body, HasSubstr("当前目录：&nbsp;<a href='OA_DocumentList.asp?CatNumber=0'>根目录</a>&nbsp;&nbsp;-->&nbsp;"
                                "<a href='OA_DocumentList.asp?CatNumber=1'>行政</a>&nbsp;-->&nbsp;通知&lt;b&gt;"));
  EXPECT_THAT(r.body, HasSubstr("value=\"发布\""));
  std::size_t edits = 0;
  for (std::size_t at = r.body.find("title=\"修改文档\""); at != std::string::npos; at = r.body.find("title=\"修改文档\"", at + 1))
    ++edits;
  // Folder 12 lists two documents, but clerk wrote one of them, hence a single edit icon.
  EXPECT_EQ(edits, 1u);
  // The search's delete link doubles the ampersand, unlike the folder view's.
  EXPECT_THAT(r.body, HasSubstr("<a href=\"OA_DocumentDelAlert.asp?OAID=2&amp;&amp;Subject=100%25"));
  EXPECT_THAT(search("0").body, Not(HasSubstr("value=\"发布\"")));
  EXPECT_THAT(search("0").body, HasSubstr("当前目录：&nbsp;根目录&nbsp;"));
}

TEST_F(DocumentSearch, PagesKeepTheConditions) {
  // Twelve matches make a page of nine and a page of three. The seeded document of folder 2 lacks
  // the keyword and is not counted.
  for (int i = 0; i < 12; ++i) document(2, "页" + std::to_string(i), "boss");
  signIn("clerk", {"CHKDOS2"});
  const Reply first = search("2", {{"DocName", "页"}});
  EXPECT_THAT(first.body, HasSubstr("第 1 / 2 页"));
  EXPECT_THAT(first.body, HasSubstr("name=\"DocName\" value=\"页\""));
  EXPECT_EQ(found(first).size(), 9u);
  const Reply second = post("/OA_DocSearch.asp", {{"CatNumber", "2"}, {"DocName", "页"}, {"start", "2"}});
  EXPECT_THAT(second.body, HasSubstr("第 2 / 2 页"));
  EXPECT_EQ(found(second).size(), 3u);
  EXPECT_THAT(search("2", {{"DocName", "无此"}}).body, HasSubstr("没有记录"));
}

TEST_F(DocumentSearch, LoopInTheTreeIsSearchedOnce) {
  document(50, "环中一", "boss");
  document(51, "环中二", "boss");
  signIn("sa");
  // The search starts inside the loop, so it must both end and list each folder's document once.
  const Reply r = search("50");
  EXPECT_THAT(found(r), ::testing::ElementsAre("环中一", "环中二"));
  EXPECT_THAT(r.logLines, ::testing::IsEmpty());
}

}  // namespace
}  // namespace lumora
