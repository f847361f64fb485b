// The personnel dictionary editor: the right, the rows kept within their
// type, the row in edit mode by its key as text, the filler rows, and the
// values the server reports instead of storing.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kPage = "/hr/HR_DictionaryEdit.asp";

class DictionaryEdit : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("keeper", {"CHKHRS07"});
    // The keys are fixed because the tests write them into links and posts. Types 2 and 3 both
    // have rows, so a key from the wrong type can be tried, and the <族> shows whether names are
    // escaped.
    exec("INSERT INTO HR_Dictionary (HRID, ZDType, TypeName, OrderNumber) VALUES"
         " (7, '2', '汉族', 1), (8, '2', '回<族>', 2), (9, '3', '群众', 1)");
  }
  // Joins the names of one type by order number, then by key, so a changed order number shows as a
  // changed sequence.
  std::string names(const std::string& type) {
    std::string out;
    for (const auto& r : query("SELECT TypeName FROM HR_Dictionary WHERE ZDType = ? ORDER BY OrderNumber, HRID", {type}))
      out += (out.empty() ? "" : ",") + r[0].toText();
    return out;
  }
  // Counts the places where the text starts, moving on by one character after each hit. The filler
  // row it is used for can't overlap itself, so there the result is the number of rows.
  static int count(const std::string& body, const std::string& what) {
    int n = 0;
    for (auto at = body.find(what); at != std::string::npos; at = body.find(what, at + 1)) ++n;
    return n;
  }
};

// A requested key and whether the page should then open a row for editing.
struct EditRowCase {
  std::string name, key;
  bool editing;
};
class DictionaryEditRow : public DictionaryEdit, public ::testing::WithParamInterface<EditRowCase> {};

// The 改 button marks edit mode, so its absence means that no row opened. The key "08" equals 8 as
// a number but not as text and opens nothing; 9 exists but belongs to type 3.
TEST_P(DictionaryEditRow, OpensTheRowWhoseKeyMatchesAsText) {
  const Reply r = get(kPage, {{"CurrentType", "2"}, {"HRID", GetParam().key}});
  EXPECT_EQ(r.body.find("value=\"改\"") != std::string::npos, GetParam().editing);
  if (GetParam().editing) {
    EXPECT_THAT(r.body, HasSubstr("name=\"TypeName\" class=\"middletext\" value=\"回&lt;族&gt;\""));
    // The other row of the type stays plain text, so just the requested row turns into inputs.
    EXPECT_THAT(r.body, HasSubstr(">汉族</td>"));
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, DictionaryEditRow,
                         ::testing::Values(EditRowCase{"OwnType", "8", true}, EditRowCase{"OtherType", "9", false},
                                           EditRowCase{"NoRow", "99", false}, EditRowCase{"LeadingZero", "08", false},
                                           EditRowCase{"Empty", "", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DictionaryEdit, ChangesAndDeletesOnlyRowsOfTheCurrentType) {
  // Row 9 belongs to type 3 while the page is on type 2. Both the change and the delete have to
  // check the type along with the key, or 群众 would be altered or lost.
  post(kPage, {{"submit", "改"}, {"HRID", "9"}, {"TypeName", "x"}, {"OrderNumber", "1"}}, {{"CurrentType", "2"}});
  get(kPage, {{"CurrentType", "2"}, {"DeleteHRID", "9"}});
  EXPECT_EQ(names("3"), "群众");
  const Reply changed =
      post(kPage, {{"submit", "改"}, {"HRID", "8"}, {"TypeName", "回族"}, {"OrderNumber", "0"}}, {{"CurrentType", "2"}});
  // Order 0 is accepted and puts row 8 before row 7, whose order is 1, so the sequence turns
  // round.
  EXPECT_EQ(names("2"), "回族,汉族");
  // After a successful change the page comes back out of edit mode.
  EXPECT_THAT(changed.body, Not(HasSubstr("value=\"改\"")));
  get(kPage, {{"CurrentType", "2"}, {"DeleteHRID", "7"}});
  EXPECT_EQ(names("2"), "回族");
}

// The same entry is added twice and both are kept, so names needn't be unique. The two blanks are
// stored untrimmed, and an order of 0.9 is cut to 0 rather than rounded to 1.
TEST_F(DictionaryEdit, AddsAsPostedAndKeepsTheWholePartOfTheOrder) {
  for (int i = 0; i < 2; ++i)
    post(kPage, {{"submit", "增加"}, {"TypeNameA", "  "}, {"OrderNumberA", "0.9"}}, {{"CurrentType", "4"}});
  EXPECT_EQ(names("4"), "  ,  ");
  EXPECT_EQ(scalar("SELECT MAX(OrderNumber) FROM HR_Dictionary WHERE ZDType = '4'").toInt64(), 0);
  // The submit button counts only when it is posted.
  get(kPage, {{"CurrentType", "4"}, {"submit", "增加"}, {"TypeNameA", "q"}, {"OrderNumberA", "1"}});
  // The same values sent in the address added nothing, so following a link can't create an entry.
  EXPECT_EQ(names("4"), "  ,  ");
}

TEST_F(DictionaryEdit, ValuesThatCannotBeStoredAreReportedBeforeAnyWrite) {
  struct Case {
    const char* name;
    testkit::Fields form, query;
  };
  // Each case breaks one value. The name has 256 characters and the type 11, each too long for its
  // column; "7 OR 1=1" is refused as a whole rather than read as 7, so row 7 survives.
  const Case cases[] = {
      {"order of letters", {{"submit", "增加"}, {"TypeNameA", "a"}, {"OrderNumberA", "abc"}}, {{"CurrentType", "1"}}},
      {"negative order", {{"submit", "增加"}, {"TypeNameA", "a"}, {"OrderNumberA", "-1"}}, {{"CurrentType", "1"}}},
      {"name past its column", {{"submit", "增加"}, {"TypeNameA", std::string(256, 'n')}, {"OrderNumberA", "1"}},
       {{"CurrentType", "1"}}},
      {"type past its column", {{"submit", "增加"}, {"TypeNameA", "a"}, {"OrderNumberA", "1"}},
       {{"CurrentType", "12345678901"}}},
      {"edit key of letters", {{"submit", "改"}, {"HRID", "abc"}, {"TypeName", "a"}, {"OrderNumber", "1"}},
       {{"CurrentType", "2"}}},
      {"delete key of letters", {}, {{"CurrentType", "2"}, {"DeleteHRID", "7 OR 1=1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = post(kPage, c.form, c.query);
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQHrhrdictionary.I_init"));
    // The table's heading must be missing too: the report takes the place of the page and isn't
    // added to it.
    EXPECT_THAT(r.body, Not(HasSubstr("名称")));
  }
  // Checked once after all the cases: the three rows from the set-up are still the whole table, so
  // nothing was added or deleted.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM HR_Dictionary").toInt64(), 3);
}

TEST_F(DictionaryEdit, FillerRowsReachTheNextMultipleOfTen) {
  struct Case {
    int entries, fillers;
  };
  // The rows are filled up to a multiple of ten: 3 entries need 7 and 11 need 9. A full ten gets
  // none, yet an empty list gets ten, so 0 can't be treated like the other multiples.
  for (const Case& c : {Case{0, 10}, Case{3, 7}, Case{10, 0}, Case{11, 9}}) {
    SCOPED_TRACE(c.entries);
    // Clears the previous case's entries, which would otherwise add to this one's count.
    exec("DELETE FROM HR_Dictionary WHERE ZDType = '1'");
    for (int i = 0; i < c.entries; ++i)
      exec("INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', ?, ?)", {"地" + std::to_string(i), i});
    const Reply r = get(kPage, {{"CurrentType", "1"}});
    EXPECT_EQ(count(r.body, "<td align=\"center\" nowrap>&nbsp;&nbsp;</td><td align=\"center\" nowrap>&nbsp;&nbsp;"
                            "</td><td align=\"center\" nowrap>&nbsp;&nbsp;</td></tr>"),
              c.fillers);
  }
}

TEST_F(DictionaryEdit, FormsAndLinksStayOnThePageWithItsType) {
  const Reply r = get(kPage, {{"CurrentType", "2"}});
  EXPECT_THAT(r.body, HasSubstr("<form id=\"modi\" name=\"modi\" method=\"post\" action=\"HR_DictionaryEdit.asp?CurrentType=2\""));
  EXPECT_THAT(r.body, HasSubstr("<form id=\"frmAdd\" name=\"frmAdd\" method=\"post\" action=\"HR_DictionaryEdit.asp?CurrentType=2\""));
  EXPECT_THAT(r.body, HasSubstr("href=\"HR_DictionaryEdit.asp?HRID=7&amp;CurrentType=2\""));
  // The address sits in a script string inside an HTML attribute, so it is escaped twice: the
  // quotes become &#39; and the ampersand becomes \x26, which the script turns back into &.
  EXPECT_THAT(r.body, HasSubstr("AlertMsg(&#39;HR_DictionaryEdit.asp?DeleteHRID=7\\x26CurrentType=2&#39;)"));
  EXPECT_THAT(r.body, HasSubstr("src=\"../images/L_edit.gif\""));
  EXPECT_THAT(r.body, HasSubstr("href=\"../style.css\""));
  EXPECT_THAT(r.body, HasSubstr("请输入合法序号，序号不能为负数。"));
}

TEST_F(DictionaryEdit, WithoutTheRightEveryRequestIsEmptyAndChangesNothing) {
  // The clerk holds a different personnel right, which shows that this page asks for its own and
  // not for just any.
  signIn("clerk", {"CHKHRS03"});
  EXPECT_EQ(post(kPage, {{"submit", "增加"}, {"TypeNameA", "a"}, {"OrderNumberA", "1"}}, {{"CurrentType", "1"}}).body, "");
  EXPECT_EQ(get(kPage, {{"CurrentType", "2"}, {"DeleteHRID", "7"}}).body, "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM HR_Dictionary").toInt64(), 3);
  // The account sa is signed in with no rights listed and still gets the page. Finding 汉族 there
  // also confirms that the clerk's delete of row 7 did nothing.
  signIn("sa");
  EXPECT_THAT(get(kPage, {{"CurrentType", "2"}}).body, HasSubstr(">汉族</td>"));
}

}  // namespace
}  // namespace lumora
