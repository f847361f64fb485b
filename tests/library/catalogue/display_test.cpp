// The material display: counts, status, the type looked up by key, the
// summary in its display form, and a key that is missing or names nothing.
#include <gmock/gmock.h>

#include "tests/library/catalogue/catalogue_fixture.h"

namespace lumora::cataloguetest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Stores a material, requests its display page and looks for each label directly followed by its
// expected value. field() builds that piece of markup, so a value under the wrong label does not
// match, and an empty value must be truly empty. MaterialDisplay signs in a reader and makes one
// type, and show() requests the page by key.
std::string field(const std::string& label, const std::string& value) {
  return "<font color=\"#ff6000\">" + label + "</font>" + value + "</td>";
}

class MaterialDisplay : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("reader");
    // The markup in the type name lets the tests see that it is encoded.
    t = type("图书<i>", 1);
  }
  Reply show(long long key) { return get("/book/Book_Display.asp", {{"BOID", std::to_string(key)}}); }
  long long t = 0;
};

// Remaining is owned minus lent and may go negative: 5 - 7 = -2. A NULL lent count leaves it
// empty, and a status other than "1", "2" or "3" shows no text.
TEST_F(MaterialDisplay, CountsAndStatus) {
  struct Case {
    std::string name;
    Value number, lent, status;
    std::string remaining, statusText;
  } cases[] = {{"SomeLent", 5, 2, "1", "3", "可用"},
               {"MoreLentThanOwned", 5, 7, "2", "-2", "停用"},
               {"NoLoansCount", 5, Value::null(), "3", "", "丢失"},
               {"OtherStatus", 1, 0, "9", "1", ""},
               {"EmptyStatus", 1, 0, "", "1", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = show(material({.name = c.name, .type = t, .status = c.status, .number = c.number, .lent = c.lent}));
    EXPECT_THAT(r.body, HasSubstr(field("总共数量：", c.number.toText())));
    EXPECT_THAT(r.body, HasSubstr(field("借出数量：", c.lent.toText())));
    EXPECT_THAT(r.body, HasSubstr(field("剩余数量：", c.remaining)));
    EXPECT_THAT(r.body, HasSubstr(field("在库状态：", c.statusText)));
  }
}

TEST_F(MaterialDisplay, TextsAreEncodedAndTheSummaryKeepsItsLines) {
  const long long key = material({.name = "名<b>&", .type = t, .author = "\"作\"", .content = "一\r\n二  三<x>",
                                  .code = "C<1>"});
  const Reply r = show(key);
  EXPECT_THAT(r.body, HasSubstr("&nbsp;资料名称： 名&lt;b&gt;&amp;</td>"));
  EXPECT_THAT(r.body, HasSubstr(field("资料名称：", "名&lt;b&gt;&amp;")));
  EXPECT_THAT(r.body, HasSubstr(field("类别：", "图书&lt;i&gt;")));
  EXPECT_THAT(r.body, HasSubstr(field("作者：", "&quot;作&quot;")));
  EXPECT_THAT(r.body, HasSubstr(field("资料编号：", "C&lt;1&gt;")));
  // The summary starts with a line break, its CRLF becomes a break, and each of the two spaces
  // becomes &nbsp; so the browser keeps them.
  EXPECT_THAT(r.body, HasSubstr(field("内容简介：", "<br>一<br>\n二&nbsp;&nbsp;三&lt;x&gt;")));
  // The fixture stores 2026-01-02 09:05:00; the page drops the leading zeros of month, day and
  // hour.
  EXPECT_THAT(r.body, HasSubstr(" 登记日期：2026-1-2 9:05:00&nbsp;"));
  EXPECT_THAT(r.body, HasSubstr("<title>资料信息显示</title>"));
}

TEST_F(MaterialDisplay, MaterialOfADeletedTypeShowsAnEmptyType) {
  // Type 999 has no dictionary row; the material must still show, so a failed type lookup may not
  // hide it.
  const long long key = material({.name = "孤儿", .type = 999});
  const Reply r = show(key);
  EXPECT_THAT(r.body, HasSubstr(field("类别：", "")));
  EXPECT_THAT(r.body, HasSubstr(field("资料名称：", "孤儿")));
  EXPECT_THAT(r.body, HasSubstr("关 闭"));
}

TEST_F(MaterialDisplay, KeyThatNamesNothingShowsEmptyValues) {
  const Reply r = show(12345);
  EXPECT_THAT(r.body, HasSubstr(field("资料名称：", "")));
  // With no row at all remaining reads "0", unlike the empty text for a stored NULL lent count.
  EXPECT_THAT(r.body, HasSubstr(field("剩余数量：", "0")));
  EXPECT_THAT(r.body, HasSubstr(field("在库状态：", "")));
}

// A key that is no number ends in the error report with no display heading, while an unknown
// number still gets the page.
TEST_F(MaterialDisplay, MissingOrTextKeyGivesTheReportAlone) {
  for (const char* key : {"", "abc"}) {
    SCOPED_TRACE(key);
    const Reply r = get("/book/Book_Display.asp", {{"BOID", key}});
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQBoobookdisplay.I_init"));
    EXPECT_THAT(r.body, Not(HasSubstr("资料信息查看")));
  }
  EXPECT_THAT(get("/book/Book_Display.asp").body, HasSubstr(" Error "));
}

}  // namespace
}  // namespace lumora::cataloguetest
