// The card export: its bytes (mark, character set, file name, inert
// formula cells), only the user's own cards, the list's search, and the
// empty rows that fill the table to whole pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/output/spreadsheet_export.h"
#include "testkit/page_test.h"

namespace lumora::desk::cards {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testkit::Reply;

// The first character decides: =, +, - or @ there gets an apostrophe in front, while a=b stays as
// it is. HTML encoding applies as well, as the quotes in the first case show.
TEST(SpreadsheetCell, FormulaTextIsMadeInert) {
  const std::pair<const char*, const char*> cases[] = {
      {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(&quot;http://x&quot;)"},
      {"+1", "'+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"a=b", "a=b"},
      {"<b>", "&lt;b&gt;"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(runtime::spreadsheet::cell(in), out) << in;
}

class CardExport : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
    // The class belongs to other, so a card of me that shows its name proves that the lookup goes
    // by key and not by owner.
    exec("INSERT INTO OA_CardClass (UserName, ClassName, OrderNumber) VALUES ('other', '客户', 1)");
    classKey_ = scalar("SELECT MAX(OAID) FROM OA_CardClass").toInt64();
  }
  void card(const std::string& owner, const std::string& name, Value cls, const std::string& mobile = "") {
    exec("INSERT INTO ZQ_AddressList (UserName, CardClass, Name, Sex, Telphone, Mobile, Email, Address)"
         " VALUES (?, ?, ?, '男', '', ?, 'a@b.c', 'addr')",
         {owner, cls, name, mobile});
  }
  // Card rows and fillers open with the same tag, so this counts both.
  static int rows(const std::string& body) {
    int n = 0;
    for (std::size_t p = 0; (p = body.find("<tr height=\"23\" width=\"100%\"", p)) != std::string::npos; ++p) ++n;
    return n;
  }
  long long classKey_ = 0;
};

TEST_F(CardExport, SendsAMarkedUtf8SheetWithAFileName) {
  card("me", "=cmd|' /C calc'!A0", classKey_);
  const Reply r = get("/Address.asp");
  // The mark has to be the very first bytes; anything written ahead of it would make it ordinary
  // text.
  EXPECT_THAT(r.body, StartsWith("\xEF\xBB\xBF<html>"));
  EXPECT_THAT(r.contentType, HasSubstr("application/vnd.ms-excel"));
  EXPECT_THAT(r.contentType, HasSubstr("utf-8"));
  EXPECT_THAT(r.body, HasSubstr("charset=utf-8"));
  EXPECT_THAT(r.header("Content-Disposition"), HasSubstr("attachment; filename="));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;'=cmd|' /C calc'!A0"));
  // A class is named by its key, whoever keeps it.
  EXPECT_THAT(r.body, HasSubstr("&nbsp;客户</td>"));
}

TEST_F(CardExport, OnlyOwnCardsNarrowedByTheListSearch) {
  card("me", "张三", classKey_, "139");
  // A null class is listed as 未知分类.
  card("me", "李四", Value::null(), "138");
  card("other", "王五", classKey_, "139");
  Reply r = get("/Address.asp");
  EXPECT_THAT(r.body, HasSubstr("张三"));
  EXPECT_THAT(r.body, HasSubstr("未知分类"));
  EXPECT_THAT(r.body, Not(HasSubstr("王五")));
  EXPECT_LT(r.body.find("李四"), r.body.find("张三"));  // newest first
  // The keyword is trimmed, so the blanks around 139 do not matter.
  r = get("/Address.asp", {{"kind", "Mobile"}, {"keyword", " 139 "}});
  EXPECT_THAT(r.body, HasSubstr("张三"));
  EXPECT_THAT(r.body, Not(HasSubstr("李四")));
  // A class key that is no number finds nothing, where dropping the term would list all own cards.
  // Likewise the % below is matched as a plain character.
  r = get("/Address.asp", {{"kind", "CardClass"}, {"CardClass", "x"}});
  EXPECT_THAT(r.body, Not(HasSubstr("张三")));
  r = get("/Address.asp", {{"kind", "Name"}, {"keyword", "%"}});
  EXPECT_THAT(r.body, Not(HasSubstr("张三")));
  EXPECT_TRUE(r.logLines.empty());
}

TEST_F(CardExport, EmptyRowsFillWholePages) {
  struct Case { int cards, emptyRows; };
  // A page holds nine rows. Ten cards therefore take two pages, 18 rows, of which eight are empty;
  // no cards at all still fill one page.
  for (const Case c : {Case{0, 9}, Case{1, 8}, Case{9, 0}, Case{10, 8}}) {
    SCOPED_TRACE(c.cards);
    exec("DELETE FROM ZQ_AddressList");
    for (int i = 0; i < c.cards; ++i) card("me", "n" + std::to_string(i), classKey_);
    EXPECT_EQ(rows(get("/Address.asp").body), c.cards + c.emptyRows);
  }
}

}  // namespace
}  // namespace lumora::desk::cards
