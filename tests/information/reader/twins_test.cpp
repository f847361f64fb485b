// The two folders of the reader: the public pages need no login, the staff
// pages answer a visitor with the entry script alone and run nothing, and
// the twins of every page write the same page but for what they are known
// to differ in.
#include <gmock/gmock.h>

#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "tests/information/reader/reader_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Requests the pages of both folders over the same twelve articles and compares access, content
// and row counts. One list of page cases drives two parameterised tests: the first checks that the
// staff page refuses a visitor without touching the reading counters, the second that both folders
// return equal bodies once the known differences are taken out. Because reading an article changes
// its counter, the order of requests matters and the counter is put back between them.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "rest of the picture";

class Twins : public readertest::Reader {
 protected:
  void SetUp() override {
    Reader::SetUp();
    addUser("writer", "pw", "1", "", 1, "writer");
    cls(1, "新闻");
    sub(10, 1, "国内");
    sub(11, 1, "国际");
    // Twelve articles exceed the nine rows of a public page, so page 2 has content. Odd keys go to
    // subclass 10 and even ones to 11, six each. The key also serves as reading count and day, so
    // newest and most read agree.
    for (int i = 1; i <= 12; ++i)
      article({i, 1, i % 2 ? 10 : 11, "文章" + std::to_string(i), i, Date{2024, 3, i, 0, 0, 0}, "0",
               "<p>内容" + std::to_string(i) + "</p>", "writer", "来源"});
    // Article 3 gets the picture and the attachment because the article and picture cases ask for
    // that key.
    exec("UPDATE OA_Infor_Article SET IsImg = '1', ImgFile = ? WHERE ArticleID = 3", {Value::bytes(kPng)});
    exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES (3, 1, '3-ZX-1.doc', 'a')");
  }
};

struct PageCase {
  std::string name, page;
  testkit::Fields query;
};
class TwinPages : public Twins, public ::testing::WithParamInterface<PageCase> {};

TEST_P(TwinPages, PublicWithoutLoginStaffOnlyWithOne) {
  const PageCase& c = GetParam();
  const Reply open = get("/InforForWeb/" + c.page, c.query);
  EXPECT_EQ(open.status, 200);
  EXPECT_THAT(open.body, Not(HasSubstr(" Error ")));
  EXPECT_THAT(open.body, Not(HasSubstr("default.htm")));
  EXPECT_FALSE(open.body.empty());
  // Taken after the public request, which may itself have counted a reading, so that the later
  // comparison covers the refused request alone.
  const long long hits = scalar("SELECT SUM(hits) FROM OA_Infor_Article").toInt64();
  const Reply refused = get("/information/" + c.page, c.query);
  EXPECT_EQ(refused.body, std::string(runtime::kEntryPageScript));
  EXPECT_EQ(scalar("SELECT SUM(hits) FROM OA_Infor_Article").toInt64(), hits);
  signIn("clerk");
  const Reply staff = get("/information/" + c.page, c.query);
  EXPECT_FALSE(staff.body.empty());
  EXPECT_THAT(staff.body, Not(HasSubstr(" Error ")));
}

TEST_P(TwinPages, BothFoldersWriteTheSamePageButForTheKnownDifferences) {
  const PageCase& c = GetParam();
  const std::string publicBody = get("/InforForWeb/" + c.page, c.query).body;
  // Article 3 was seeded with 3 readings, so after the reset the staff view counts to 4, as the
  // public view did. For pages that count nothing the update changes nothing.
  exec("UPDATE OA_Infor_Article SET hits = 3 WHERE ArticleID = 3");  // the view counted its reading
  signIn("clerk");
  std::string staffBody = get("/information/" + c.page, c.query).body;
  // The staff home page marks pictures in its newest box; the staff results
  // page links one style sheet less.
  if (c.page == "default.asp") {
    // Each replacement lacks the text searched for, so the loops end once no match is left. The
    // second loop removes the blank that stands without a picture mark.
    for (std::size_t at; (at = staffBody.find("&nbsp;【图】</a> (")) != std::string::npos;)
      staffBody.replace(at, std::string("&nbsp;【图】</a> (").size(), "</a> (");
    for (std::size_t at; (at = staffBody.find("&nbsp;</a> (")) != std::string::npos;)
      staffBody.replace(at, std::string("&nbsp;</a> (").size(), "</a> (");
  }
  std::string publicComparable = publicBody;
  if (c.page.rfind("ru_query.asp", 0) == 0) {
    const std::string css = "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n";
    const auto at = publicComparable.find(css);
    // Has to stop the test here, since erase throws when given npos as its position.
    ASSERT_NE(at, std::string::npos);
    publicComparable.erase(at, css.size());
  }
  EXPECT_EQ(staffBody, publicComparable);
}

// Each case runs in both parameterised tests, so a new page needs only one entry here, plus an
// adjustment above if its twins differ.
INSTANTIATE_TEST_SUITE_P(Pages, TwinPages,
                         ::testing::Values(PageCase{"Home", "default.asp", {}},
                                           PageCase{"HomeOfAClass", "default.asp", {{"classid", "1"}}},
                                           PageCase{"ClassList", "index.asp", {{"classid", "1"}, {"page", "2"}}},
                                           PageCase{"SubClassList", "index.asp", {{"classid", "1"}, {"SubClassID", "11"}}},
                                           PageCase{"ResultsByTitle", "ru_query.asp", {{"action", "title"}, {"keyword", "文章1"}}},
                                           PageCase{"ResultsByContent", "ru_query.asp", {{"action", "content"}, {"keyword", "内容"}}},
                                           PageCase{"Article", "list.asp", {{"id", "3"}}},
                                           PageCase{"Picture", "showImg.asp", {{"ArticleID", "3"}}},
                                           PageCase{"SearchBox", "query.asp", {}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Twins, StaffPagesTakeTheUsersRowsPerPageAndThePublicOnesNine) {
  signIn("clerk");
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('clerk', 5)");
  // This symbol stands once before each row of the class list, so counting it counts the rows; on
  // the results page the blockquote serves the same purpose.
  const std::string row = "<font face=\"Wingdings\" color=\"#336699\" size=\"4.5\">2</font>";
  EXPECT_EQ(count(get("/information/index.asp", {{"classid", "1"}}).body, row), 5);
  // The clerk is still signed in here, yet the public page keeps to nine rows and ignores the
  // personal setting of 5.
  EXPECT_EQ(count(get("/InforForWeb/index.asp", {{"classid", "1"}}).body, row), 9);
  EXPECT_EQ(count(get("/information/ru_query.asp").body, "<blockquote>"), 5);
  EXPECT_EQ(count(get("/InforForWeb/ru_query.asp").body, "<blockquote>"), 9);
}

TEST_F(Twins, ThePublicIncludePagesWriteNothing) {
  // No one signs in for this test, so the staff page in the list must also answer with an empty
  // body, not with the entry script.
  for (const char* page : {"/InforForWeb/dbconn.asp", "/InforForWeb/uploadclass.asp", "/information/uploadclass.asp"}) {
    SCOPED_TRACE(page);
    const Reply r = get(page);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");
  }
}

}  // namespace
}  // namespace lumora
