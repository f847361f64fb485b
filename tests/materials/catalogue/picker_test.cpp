// The material picker: the frameset and its hidden line number, the class
// step, and the material list with its cost prices and paging.
#include "tests/materials/catalogue/catalogue_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::occurrences;
using testkit::PrintTo;

// Checks the pages through which a user picks a material: a frameset, a class step and a list
// limited to one second class. The fixture signs in a clerk with one right, list() fetches the
// list for class 0101, and checked() writes bill lines directly, so cost prices can be tested
// without running a check. Much of what is verified is encoding, because the same value passes
// through addresses, attributes and script strings.
class Picker : public testing::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("clerk", {"CHKFIN01"});
  }
  std::string list(const testkit::Fields& extra = {}) {
    testkit::Fields q{{"reqlevel1", "01"}, {"reqlevel2", "0101"}};
    q.insert(q.end(), extra.begin(), extra.end());
    return get("/material/MaterialInOrOutS2.asp", q).body;
  }

 public:
  // A line as the check left it, in the place `seq` of its material's check
  // order (the next one when not given).
  void checked(const std::string& code, const std::string& kind, const std::string& finance, const Value& when,
               double number, double money, const Value& seq = Value::null()) {
    // checkPlace() runs before the insert, so the highest place it reads excludes this line: a
    // material's first checked line gets 1 and the next 2. A line of a kind other than 0 or 1, or
    // with a blank finance name, gets a null place unless one is given.
    exec("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, FinanceMan, HSDate, SpareNumber, SpareMoney,"
         " CheckSeq) VALUES (?, '1', ?, ?, ?, ?, ?, ?)",
         {code, kind, finance, when, number, money, testing::checkPlace(db(), code, kind, finance, seq)});
  }
};

TEST_F(Picker, FramesetKeepsTheLineNumberEncoded) {
  newSession();  // neither page needs a sign-in; neither shows data
  const std::string frames = get("/material/SearchMaterial.asp", {{"i", "3"}}).body;
  EXPECT_THAT(frames, HasSubstr("<title>Lumora移动办公系统</title>"));
  EXPECT_THAT(frames, HasSubstr("cols=\"0,*\""));
  EXPECT_THAT(frames, HasSubstr("<frame name=\"eStatic\" src=\"Static.asp?staticName=3\""));
  EXPECT_THAT(frames, HasSubstr("<frame name=\"eContent\" src=\"MaterialInOrOutS1.asp\">"));
  EXPECT_THAT(get("/material/SearchMaterial.asp").body, HasSubstr("src=\"Static.asp?staticName=\""));
  // In the frame's address the value is encoded for a query; in the input of Static.asp below it
  // is encoded for HTML. Each place needs its own form.
  EXPECT_THAT(get("/material/SearchMaterial.asp", {{"i", "\"&<x>"}}).body,
              HasSubstr("src=\"Static.asp?staticName=%22%26%3Cx%3E\""));
  EXPECT_THAT(get("/material/Static.asp", {{"staticName", "3\"><b>"}}).body,
              HasSubstr("id=\"staticName\" name=\"staticName\" value=\"3&quot;&gt;&lt;b&gt;\""));
}

TEST_F(Picker, ClassStepOffersEveryClassInOrder) {
  const std::string body = get("/material/MaterialInOrOutS1.asp").body;
  EXPECT_THAT(body, HasSubstr("<option value=\"\" selected></option><option value=\"01\">办公用品</option>"
                              "<option value=\"02\">电器</option></select>"));
  const std::string seconds = "<option value=\"\" selected></option><option value=\"0101\">纸张</option>"
                              "<option value=\"0102\">笔</option><option value=\"0201\">灯具</option></select>";
  // The page holds the full list of second classes twice, whatever their first class.
  EXPECT_EQ(occurrences(body, seconds), 2u);
  EXPECT_THAT(body, HasSubstr("action=\"MaterialInOrOutS2.asp\" onsubmit=\"return form1_onsubmit()\""));
  EXPECT_THAT(body, HasSubstr("alert(\"物资大类不能为空!\")"));
}

struct CostCase {
  std::string name;
  // Works through a Picker&, which is why checked() is public: a test body, being in a derived
  // class, can't call a protected member through a base reference.
  std::function<void(Picker&)> lines;
  std::string cost;
};

TEST_F(Picker, CostPriceOfTheNewestCheckedLine) {
  material("0101001", "复印纸");
  const Date t1{2026, 1, 1, 9, 0, 0}, t2{2026, 1, 2, 9, 0, 0};
  // The price is the balance's amount over its quantity, to four places at most: 10.5 / 4 = 2.625,
  // and -70 / -6 = 11.6667, positive because both are negative. A quantity of 0 gives 0 instead of
  // a division.
  const CostCase cases[] = {
      {"NoCheckedLine", [](Picker&) {}, "0"},
      {"AmountOverQuantity", [&](Picker& p) { p.checked("0101001", "1", "会计", t1, 4, 10.5); }, "2.625"},
      {"NegativeBalance", [&](Picker& p) { p.checked("0101001", "0", "会计", t1, -6, -70); }, "11.6667"},
      {"UsedUp", [&](Picker& p) { p.checked("0101001", "0", "会计", t1, 0, 0); }, "0"},
      {"NewerUncheckedLineIgnored",
       [&](Picker& p) {
         // The second line has no finance name and no date, so it isn't checked. If it counted,
         // the price would be 1 / 100 = 0.01.
         p.checked("0101001", "1", "会计", t1, 4, 10);
         p.checked("0101001", "1", "", Value::null(), 100, 1);
       },
       "2.5"},
      {"NewerTransferIgnored",
       [&](Picker& p) {
         // The transfer is a day newer and checked, yet kind 3 must not set the price; it too
         // would give 0.01.
         p.checked("0101001", "1", "会计", t1, 4, 10);
         p.checked("0101001", "3", "会计", t2, 100, 1);
       },
       "2.5"},
      {"CheckOrderBeforeKey",
       [&](Picker& p) {
         // Both lines share one date and the one with the higher place is inserted first, so only
         // CheckSeq can pick it. Going by the newest row would give 100 / 1 = 100.
         p.checked("0101001", "1", "会计", t1, 4, 10, 2);
         p.checked("0101001", "1", "会计", t1, 1, 100, 1);
       },
       "2.5"},
  };
  for (const CostCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_MaterialVar");
    c.lines(*this);
    EXPECT_THAT(list(), HasSubstr("&#39;元&#39;,&#39;" + c.cost + "&#39;)\">选择</a>"));
  }
}

TEST_F(Picker, ChoiceArgumentsAreScriptStringsInsideTheAddress) {
  // The name passes through three layers in the link: a script string, an address and an
  // attribute. The quote gets a backslash and then an entity, and the percent sign becomes \x25,
  // or the browser would decode %41 to "A" before running the script. The table cell needs only
  // the HTML encoding.
  material("0101001", "O'Neil\\</script>%41");
  const std::string body = list();
  EXPECT_THAT(body, HasSubstr("href=\"javascript:changeWin(&#39;0101001&#39;,&#39;O\\&#39;Neil\\\\\\x3C/script"
                              "\\x3E\\x2541&#39;,&#39;A4&#39;,&#39;X1&#39;,&#39;包&#39;,&#39;元&#39;,&#39;0&#39;)\">选择</a>"));
  EXPECT_THAT(body, HasSubstr("&nbsp;O'Neil\\&lt;/script&gt;%41&nbsp;"));
}

struct PagingCase {
  int materials;
  std::optional<std::string> pageNo;
  long long page;
};

TEST_F(Picker, MaterialListPagesByFour) {
  std::vector<PagingCase> cases;
  for (int n : {0, 4, 5, 9}) {
    // Rounds up at four materials a page: 4 give 7 / 4 = 1, 5 give 2 and 9 give 3.
    const long long pages = (n + 3) / 4;
    for (const auto& no : std::vector<std::optional<std::string>>{std::nullopt, "", "0", "-3", "2", "99", "x"}) {
      long long page = 1;
      // Page 2 exists only from five materials on; with fewer it falls back to 1. "99" falls back
      // to the last page, 3 for nine materials, and the remaining inputs give page 1.
      if (no == "2") page = std::min<long long>(2, std::max<long long>(pages, 1));
      if (no == "99") page = std::max<long long>(pages, 1);
      cases.push_back({n, no, page});
    }
  }
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.materials) + " materials, PageNo " + c.pageNo.value_or("(none)"));
    exec("DELETE FROM CS_Material");
    // One digit is appended, so the codes stay seven long only up to nine materials. Inserting in
    // reverse leaves the ordering to the page.
    for (int i = c.materials; i >= 1; --i) material("010100" + std::to_string(i));
    material("0102001");  // another class's material is never listed
    const std::string body = c.pageNo ? list({{"PageNo", *c.pageNo}}) : list();
    const long long pages = (c.materials + 3) / 4;
    const long long shown = c.materials == 0 ? 0 : std::min<long long>(4, c.materials - (c.page - 1) * 4);
    EXPECT_EQ(occurrences(body, ">选择</a>"), static_cast<std::size_t>(shown));
    EXPECT_THAT(body, Not(HasSubstr("0102001")));
    // The first code proves the offset: page 2 has to begin with 0101005.
    if (shown > 0) EXPECT_THAT(body, HasSubstr("&nbsp;010100" + std::to_string((c.page - 1) * 4 + 1) + "&nbsp;"));
    if (pages <= 1) {
      EXPECT_THAT(body, Not(HasSubstr("首页")));
      continue;
    }
    const std::string base = "MaterialInOrOutS2.asp?PageNo=";
    // Each paging link carries both class fields, since the list would otherwise lose its class on
    // the next page.
    const std::string tail = "&amp;reqlevel1=01&amp;reqlevel2=0101\">";
    // Comparing the two truth values catches a link that is missing as well as one that shows on
    // the first page, where it shouldn't.
    EXPECT_EQ(body.find("<a href=\"" + base + "1" + tail + "首页") != std::string::npos, c.page > 1);
    EXPECT_EQ(body.find("<a href=\"" + base + std::to_string(pages) + tail + "尾页") != std::string::npos,
              c.page < pages);
    if (c.page > 1)
      EXPECT_THAT(body, HasSubstr("<a href=\"" + base + std::to_string(c.page - 1) + tail + "前页"));
    if (c.page < pages)
      EXPECT_THAT(body, HasSubstr("<a href=\"" + base + std::to_string(c.page + 1) + tail + "后页"));
  }
}

}  // namespace
}  // namespace lumora::materials
