// The three catalogue lists: the page on show with its filler rows, the
// empty-list box, the pager's fields and text, and values shown as stored.
#include "tests/materials/catalogue/catalogue_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::occurrences;
using testkit::Fields;
using testkit::PrintTo;

// Runs one set of checks over the three list pages, each described by an entry of kLists that
// gives its address, its right, its empty-box text and the markup that marks a data row.
// Lists::fill() leaves a known number of rows in the table behind the page under test. The tests
// then fetch the page and judge it by counting markup in the body, so data rows and filler rows
// must stay tellable apart. ListRows stands apart from the parameters and checks how single stored
// values come out on all three pages.
struct ListPage {
  std::string name, address, right, emptyText, firstCell;
  int cells;
};

// The last string is the start of a data row's first cell. Its width and nowrap keep it from
// matching the plain centred cell in kFiller, so the two counts don't mix.
const ListPage kLists[] = {
    {"Materials", "/material/Material.asp", "CHKFIN14", "没有资料记录", "<td align=\"left\" width=\"100\" nowrap>&nbsp;", 10},
    {"FirstClasses", "/material/MaterialFirstClass.asp", "CHKFIN12", "没有定义类别",
     "<td align=\"center\" width=\"100\" nowrap>&nbsp;", 4},
    {"SecondClasses", "/material/MaterialSecondClass.asp", "CHKFIN13", "没有定义类别",
     "<td align=\"center\" width=\"100\" nowrap>&nbsp;", 5},
};

class Lists : public testing::CatalogueTest, public ::testing::WithParamInterface<ListPage> {
 protected:
  void fill(int rows) {
    // All three tables are emptied whichever page is tested, so the row count is exact. Materials
    // go before their second classes and those before the first classes, so no row is left naming
    // a class deleted ahead of it.
    exec("DELETE FROM CS_Material");
    exec("DELETE FROM CS_MaterialSecondClass");
    exec("DELETE FROM CS_MaterialFirstClass");
    // Inserted in reverse, so only the ORDER BY puts them in order.
    for (int i = rows; i >= 1; --i) {
      // Padding to two digits makes text order equal number order: 3 becomes "03" and sorts before
      // "10".
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      const std::string& page = GetParam().name;
      // A material code is its four-digit second class and a three-digit number, so row 3 is
      // "0101" + "0" + "03" = "0101003".
      if (page == "Materials") material("0101" + std::string(i < 100 ? "0" : "") + n, "物资" + n);
      if (page == "FirstClasses")
        exec("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES (?, ?)", {n, "大类" + n});
      // These rows name first class 01, which was deleted above, so the page has to list second
      // classes that have no matching first class.
      if (page == "SecondClasses")
        exec("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES (?, '01', ?)",
             {"01" + n, "小类" + n});
    }
  }
  static constexpr std::string_view kFiller = "'#ffffff'\"><td align=\"center\">&nbsp;&nbsp;</td>";
};

// An unset start or action leaves the field out of the post altogether. The last two members are
// the expected page and page count.
struct PagingCase {
  int rows;
  std::optional<std::string> start, action;
  long long page, pages;  // page 0: the pager alone
};

TEST_P(Lists, PagesInTheDatabaseAndPadsTheLastPage) {
  const ListPage& list = GetParam();
  signIn("keeper", {list.right});
  std::vector<PagingCase> cases;
  for (int rows : {0, 3, 9, 10}) {
    // Rounds up at nine rows a page: 9 rows give 17 / 9 = 1, 10 give 18 / 9 = 2, and 0 give 8 / 9
    // = 0.
    const long long pages = (rows + 8) / 9;
    for (const auto& start : std::vector<std::optional<std::string>>{std::nullopt, "0", "2", "3", "-1", "x"}) {
      long long page = 1;
      // A start past the end falls back to the last page, and never below 1: "3" with 10 rows
      // gives 2, with no rows 1. The other starts, "x" included, keep page 1 and are not passed to
      // stoll.
      if (start == "2" || start == "3") page = std::max<long long>(1, std::min<long long>(std::stoll(*start), pages));
      for (const auto& action : std::vector<std::optional<std::string>>{std::nullopt, "search", "view"})
        cases.push_back({rows, start, action, action == "view" ? 0 : page, pages});
    }
  }
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, start " + c.start.value_or("(none)") + ", action " +
                 c.action.value_or("(none)"));
    fill(c.rows);
    Fields form;
    if (c.start) form.emplace_back("start", *c.start);
    if (c.action) form.emplace_back("action", *c.action);
    const std::string body = post(list.address, form).body;
    EXPECT_THAT(body, HasSubstr("name=\"action\" value=\"search\""));
    // With action "view" the pager keeps its unset values even when the table has rows: 10 stored
    // rows still show lastPg 0.
    if (c.page == 0) {
      EXPECT_EQ(occurrences(body, list.firstCell), 0u);
      EXPECT_THAT(body, Not(HasSubstr(list.emptyText)));
      for (const char* field : {"name=\"start\" value=\"\"", "name=\"currentPg\" value=\"\"",
                                "name=\"prevPg\" value=\"-1\"", "name=\"nextPg\" value=\"1\"",
                                "name=\"lastPg\" value=\"0\"", "name=\"totalRecord\" value=\"0\"", "没有记录"})
        EXPECT_THAT(body, HasSubstr(field));
      continue;
    }
    const std::string page = std::to_string(c.page), pages = std::to_string(c.pages);
    EXPECT_THAT(body, HasSubstr("name=\"start\" value=\"" + page + "\""));
    EXPECT_THAT(body, HasSubstr("name=\"currentPg\" value=\"" + page + "\""));
    // Neither neighbour is clamped to the real pages: on page 1 of 1, prevPg is 0 and nextPg is 2.
    EXPECT_THAT(body, HasSubstr("name=\"prevPg\" value=\"" + std::to_string(c.page - 1) + "\""));
    EXPECT_THAT(body, HasSubstr("name=\"nextPg\" value=\"" + std::to_string(c.page + 1) + "\""));
    EXPECT_THAT(body, HasSubstr("name=\"lastPg\" value=\"" + pages + "\""));
    // The value expected in totalRecord is the page count, so 10 rows give 2.
    EXPECT_THAT(body, HasSubstr("name=\"totalRecord\" value=\"" + pages + "\""));
    // With no rows the current page is still 1 while lastPg is 0, and the red box stands in place
    // of any filler.
    if (c.rows == 0) {
      EXPECT_THAT(body, HasSubstr("<font color=\"red\">" + list.emptyText + "</font>"));
      EXPECT_THAT(body, HasSubstr("没有记录"));
      EXPECT_EQ(occurrences(body, kFiller), 0u);
      continue;
    }
    // Data and filler rows add up to nine: page 2 of 10 rows shows 10 - 9 = 1 and pads with 8.
    const long long shown = std::min<long long>(9, c.rows - (c.page - 1) * 9);
    EXPECT_EQ(occurrences(body, list.firstCell), static_cast<std::size_t>(shown));
    EXPECT_EQ(occurrences(body, kFiller), static_cast<std::size_t>(9 - shown));
    EXPECT_THAT(body, HasSubstr("第 " + page + " / " + pages + " 页"));
    EXPECT_THAT(body, Not(HasSubstr(list.emptyText)));
  }
}

TEST_P(Lists, RowsPerPageComeFromTheSettingsAndAreAtLeastOne) {
  const ListPage& list = GetParam();
  signIn("keeper", {list.right});
  fill(3);
  // A setting of 0 has to count as 1, so three rows make three pages of one row. The UserName must
  // be that of the user signed in above.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('keeper', 0)");
  const std::string body = get(list.address).body;
  EXPECT_EQ(occurrences(body, list.firstCell), 1u);
  EXPECT_THAT(body, HasSubstr("第 1 / 3 页"));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Lists, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return info.param.name; });

class ListRows : public testing::CatalogueTest {};

TEST_F(ListRows, ValuesShowAsStoredAndCodesTravelEncoded) {
  signIn("sa");
  // The code holds an ampersand and a space, and the name holds markup and quotes, so each kind of
  // encoding has something to change.
  exec("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, MaxNumber) VALUES"
       " ('01&1 2', '01', '0101', '<b>&\"纸\"', '', 12.5)");
  exec("UPDATE CS_MaterialFirstClass SET CSName = '<i>&' WHERE FirstClassID = '01'");
  // No first class 07 exists, which leaves 0201 without a parent name.
  exec("UPDATE CS_MaterialSecondClass SET FirstClassID = '07' WHERE SecondClassID = '0201'");
  const std::string materials = get("/material/Material.asp", {{"titlebar", "x"}}).body;
  EXPECT_THAT(materials, HasSubstr("&nbsp;&lt;b&gt;&amp;&quot;纸&quot;&nbsp;"));
  EXPECT_THAT(materials, HasSubstr("&nbsp;12.5&nbsp;"));
  EXPECT_THAT(materials, HasSubstr("<td align=\"left\" nowrap>&nbsp;&nbsp;</td>"));  // empty 规格
  // The code is encoded for a query, "&" as %26 and the space as "+", while the script's quotes
  // are encoded for the attribute around them.
  EXPECT_THAT(materials, HasSubstr("window.open(&#39;MaterialEdit.asp?CS_Number=01%261+2&#39;"));
  EXPECT_THAT(materials, HasSubstr("href=\"MaterialDelete.asp?CS_Number=01%261+2\" onclick=\"return isDelete()\""));
  EXPECT_THAT(materials, HasSubstr("function isdelete()"));
  const std::string firsts = get("/material/MaterialFirstClass.asp").body;
  EXPECT_THAT(firsts, HasSubstr("&nbsp;&lt;i&gt;&amp;&nbsp;"));
  EXPECT_THAT(firsts, HasSubstr("onclick=\"window.open('MaterialFirstClassAdd.asp?action=addclass','','width=250,height=110,top=130,left=250')\""));
  const std::string seconds = get("/material/MaterialSecondClass.asp").body;
  // A second class whose first class is missing is listed with an empty name.
  EXPECT_THAT(seconds, HasSubstr("&nbsp;灯具&nbsp;</td><td align=\"left\" nowrap>&nbsp;&nbsp;</td>"));
  EXPECT_THAT(seconds, HasSubstr("href=\"MaterialSecondDelete.asp?SecondClassID=0201\""));
}

}  // namespace
}  // namespace lumora::materials
