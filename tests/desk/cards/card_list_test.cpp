// The card list: one page of the user's own cards, newest first, with the
// filler rows, the class cell, the links of a row, the search anew and in
// the result, the carried search state it shares with the export, and the
// bar written alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desk/cards/card_search.h"
#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora::desk::cards {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
namespace search = runtime::search;

// Steps over the whole match, so hits do not overlap. The text sought must not be empty, or p
// would not move on.
int count(const std::string& body, std::string_view what) {
  int n = 0;
  for (std::size_t p = 0; (p = body.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}
int cardRows(const std::string& body) { return count(body, "images/L_EDIT.GIF"); }
// A filler has ten blank cells of this exact form, so their number divided by ten gives the rows.
// An empty cell in a card row holds one space, not two, and is not counted.
int fillerRows(const std::string& body) { return count(body, "<td align=\"center\">&nbsp;&nbsp;</td>") / 10; }

std::string hidden(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + std::string(value) + "\">";
}

// The value the bar wrote into a hidden field.
std::string fieldOf(const std::string& body, std::string_view name) {
  const std::string lead = "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"";
  const std::size_t at = body.find(lead);
  // A marker of its own, so that a missing field cannot pass for an empty one.
  if (at == std::string::npos) return "<missing>";
  const std::size_t from = at + lead.size();
  return body.substr(from, body.find('"', from) - from);
}

TEST(CardTerms, SurviveTheirTextForm) {
  // The terms hold the separators themselves, an empty value and a repeated term. Semicolon, colon
  // and percent become %3B, %3A and %25 and a space becomes +, so the raw ; and : left in the text
  // are structure alone. Order and repeats must survive the way back.
  const search::Criteria terms{{"Name", "a;b:c%d 张"}, {"CardClass", "12"}, {"Mobile", ""}, {"Name", "a;b:c%d 张"}};
  const std::string text = encodeCardTerms(terms);
  EXPECT_EQ(text, "Name:a%3Bb%3Ac%25d+%E5%BC%A0;CardClass:12;Mobile:;Name:a%3Bb%3Ac%25d+%E5%BC%A0");
  EXPECT_EQ(decodeCardTerms(text), terms);
  EXPECT_EQ(encodeCardTerms({}), "");
}

TEST(CardTerms, ReadingDropsWhatIsNoTerm) {
  struct Case { const char* text; search::Criteria terms; };
  // A piece counts when it has a colon with a known kind in front, spelled exactly; others are
  // dropped without spoiling their neighbours. The split is at the first colon, so Telphone:1:2
  // yields 1:2, and CardClass: yields an empty value, which is still a term.
  const Case cases[] = {
      {"", {}},
      {"Name:%E5%BC%A0;Bogus:1;Mobile", {{"Name", "张"}}},
      {"name:x;Sex:%E7%94%B7", {{"Sex", "男"}}},            // kinds are exact
      {"Telphone:1:2;;CardClass:", {{"Telphone", "1:2"}, {"CardClass", ""}}},
      {"Name=x&Mobile=1", {}},                              // the bar's pairs are not this list's
      {"1 = 1) OR (1 = 1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeCardTerms(c.text), c.terms) << c.text;
}

class CardList : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
    // The own classes are inserted against their OrderNumber, and one name holds markup. The class
    // of other is there to be named in a row yet kept out of the bar's list.
    exec("INSERT INTO OA_CardClass (UserName, ClassName, OrderNumber) VALUES ('me', '朋友', 2), ('me', '客户<b>', 1),"
         " ('other', '他人', 1)");
    friends_ = classKey("朋友");
    clients_ = classKey("客户<b>");
    others_ = classKey("他人");
  }
  long long classKey(const std::string& name) {
    return scalar("SELECT OAID FROM OA_CardClass WHERE ClassName = ?", {name}).toInt64();
  }
  void card(const std::string& owner, const std::string& name, Value cls, const std::string& tel = "",
            const std::string& mobile = "", const std::string& email = "") {
    exec("INSERT INTO ZQ_AddressList (UserName, CardClass, Name, Sex, Telphone, Mobile, BP, Email)"
         " VALUES (?, ?, ?, '男', ?, ?, '', ?)",
         {owner, cls, name, tel, mobile, email});
  }
  // Names count up from n0, so with the newest first the top card of four is n3 and n0 comes last.
  void cards(int n) {
    for (int i = 0; i < n; ++i) card("me", "n" + std::to_string(i), friends_);
  }
  // Sends action=search apart from the form fields. Another action value would bring back the bar
  // without the list.
  Reply list(const testkit::Fields& form) { return post("/AddressListList.asp", form, {{"action", "search"}}); }
  long long friends_ = 0, clients_ = 0, others_ = 0;
};

TEST_F(CardList, WithoutCardsShowsTheEmptyPage) {
  const Reply r = get("/AddressListList.asp");
  EXPECT_THAT(r.body, HasSubstr("&nbsp;<img src=\"images/arrow1.gif\">&nbsp;我的名片夹</font></td></tr>"));
  EXPECT_THAT(r.body, HasSubstr("<b><font color=\"#ff6000\">名片夹管理</font></b>"));
  EXPECT_THAT(r.body, HasSubstr("value=\" 添 加 \" onclick=\"window.location.href='AddressListInfor.asp?AddOrEdit=add'\""));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"ShowConfig('OA_CardClassTab.asp')\""));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"window.open('Address.asp')\""));
  EXPECT_EQ(cardRows(r.body), 0);
  EXPECT_EQ(fillerRows(r.body), 9);
  EXPECT_THAT(r.body, HasSubstr("<font color=\"black\">没有记录</font>"));
  // prevPg and nextPg are plain arithmetic on the current page, 1 - 1 and 1 + 1, so nextPg says 2
  // although lastPg is 0.
  for (const auto& [name, value] : {std::pair{"start", "1"}, {"currentPg", "1"}, {"lastPg", "0"}, {"totalRecord", "0"},
                                    {"prevPg", "0"}, {"nextPg", "2"}, {"searchcondation", ""}})
    EXPECT_THAT(r.body, HasSubstr(hidden(name, value))) << name;
  // Opened bare: a new search, no kind chosen, the keyword box shown.
  EXPECT_THAT(r.body, HasSubstr("value=\"new\" checked>"));
  EXPECT_THAT(r.body, Not(HasSubstr(" selected>姓名")));
  EXPECT_THAT(r.body, HasSubstr("<select name=\"kind\" size=\"1\" style=\"font-family: 宋体; font-size: 9pt\" onchange=\"DoChangeDis()\">"));
  EXPECT_THAT(r.body, HasSubstr("function DoChangeDis()"));
  EXPECT_TRUE(r.logLines.empty());
}

TEST_F(CardList, PagesNewestFirst) {
  // Three lines to a page in place of the nine a user without this row gets, so four cards already
  // need two pages.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('me', 3)");
  struct Case {
    const char* name;
    int cards;
    const char* start;
    const char* footer;
    const char* shownPage;
    int rows, fillers;
    const char* first;  // the first card on the page
  };
  // Four cards put n3, n2 and n1 on the first page and n0 with two fillers on the second. A start
  // past the end is pulled back to the last page, while zero, a negative number or text goes to
  // the first. The hidden start repeats the page shown, not the one asked for: 7 comes back as 2.
  const Case cases[] = {
      {"ExactlyOnePage", 3, "", "第 1 / 1 页", "1", 3, 0, "n2"},
      {"OneMoreOnPageTwo", 4, "2", "第 2 / 2 页", "2", 1, 2, "n0"},
      {"PastTheEndIsTheLastPage", 4, "7", "第 2 / 2 页", "2", 1, 2, "n0"},
      {"ZeroIsTheFirstPage", 4, "0", "第 1 / 2 页", "1", 3, 0, "n3"},
      {"TextIsTheFirstPage", 4, "2 OR 1=1", "第 1 / 2 页", "1", 3, 0, "n3"},
      {"NegativeIsTheFirstPage", 4, "-1", "第 1 / 2 页", "1", 3, 0, "n3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM ZQ_AddressList");
    cards(c.cards);
    const Reply r = list({{"start", c.start}, {"ReSearch", "new"}});
    EXPECT_THAT(r.body, HasSubstr(c.footer));
    EXPECT_THAT(r.body, HasSubstr(hidden("start", c.shownPage)));
    EXPECT_THAT(r.body, HasSubstr(hidden("currentPg", c.shownPage)));
    EXPECT_EQ(cardRows(r.body), c.rows);
    EXPECT_EQ(fillerRows(r.body), c.fillers);
    EXPECT_THAT(r.body, HasSubstr("<td align=\"left\">&nbsp;" + std::string(c.first) + "</td>"));
    EXPECT_TRUE(r.logLines.empty());
  }
  // totalRecord is the page count, as lastPg.
  const Reply r = list({{"start", "1"}});
  // The last case left four cards, hence two pages.
  EXPECT_THAT(r.body, HasSubstr(hidden("lastPg", "2") + "\n" + hidden("prevPg", "0") + "\n" + hidden("nextPg", "2") +
                                "\n" + hidden("totalRecord", "2")));
}

TEST_F(CardList, RowsShowOnlyOwnCardsEncodedWithTheirLinks) {
  // The own cards cover the class cell: an own class, none, a key that names no class, and another
  // account's class. The fifth card belongs to someone else and must be missing.
  card("me", "A&B <i>", clients_, "010-1", "139", "a@b.c");
  card("me", "无类", Value::null());
  card("me", "旧类", 99999);
  card("me", "他类", others_);
  card("other", "王五", friends_);
  const Reply r = get("/AddressListList.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("王五")));
  EXPECT_EQ(cardRows(r.body), 4);
  EXPECT_EQ(fillerRows(r.body), 5);
  const long long key = scalar("SELECT ZQID FROM ZQ_AddressList WHERE Telphone = '010-1'").toInt64();
  const std::string k = std::to_string(key);
  // The row is compared as one string, so the order of the cells counts. The name is encoded in
  // two ways: for HTML in its cell and for a URL in the delete link, where a raw & would cut the
  // parameter short.
  EXPECT_THAT(r.body, HasSubstr("<td align=\"left\">&nbsp;A&amp;B &lt;i&gt;</td><td align=\"center\">&nbsp;男</td>"
                                "<td align=\"center\">&nbsp;</td><td align=\"center\">&nbsp;010-1</td>"
                                "<td align=\"center\">&nbsp;139</td><td align=\"center\">&nbsp;</td>"
                                "<td align=\"center\">&nbsp;<a href=\"mailto:a@b.c\">a@b.c</a></td>"
                                "<td align=\"left\">&nbsp;客户&lt;b&gt;</td>"
                                "<td align=\"center\">&nbsp;<a href=\"AddressListInfor.asp?AddOrEdit=edit&ZQID=" + k +
                                "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>"
                                "<td align=\"center\">&nbsp;<a href=\"DelAddressList.asp?ZQID=" + k +
                                "&Name=A%26B+%3Ci%3E\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td></tr>"));
  // No class, a class that is gone: unknown; another account's class by its key.
  EXPECT_THAT(r.body, HasSubstr("&nbsp;无类</td>"));
  EXPECT_EQ(count(r.body, "<td align=\"left\">&nbsp;未知分类</td>"), 2);
  EXPECT_THAT(r.body, HasSubstr("<td align=\"left\">&nbsp;他人</td>"));
  // A card without an address still has its (empty) mail link.
  EXPECT_EQ(count(r.body, "<a href=\"mailto:\"></a>"), 3);
  // Newest first.
  EXPECT_LT(r.body.find("他类"), r.body.find("A&amp;B"));
}

TEST_F(CardList, ABirthdayShowsAsADate) {
  exec("INSERT INTO ZQ_AddressList (UserName, Name, Birthday) VALUES ('me', 'b', ?)", {Value(Date{1980, 2, 29})});
  EXPECT_THAT(get("/AddressListList.asp").body, HasSubstr("<td align=\"center\">&nbsp;1980-2-29</td>"));
}

TEST_F(CardList, TheBarOffersTheOwnClassesInOrder) {
  const Reply r = list({{"kind", "CardClass"}, {"CardClass", std::to_string(friends_)}});
  // The clients class has order 1 and so comes first although friends was inserted before it. The
  // list is written with display: none even when its kind is the chosen one.
  EXPECT_THAT(r.body, HasSubstr("<select name=\"CardClass\" size=\"1\" style=\"display: none\">\n<option value=\"" +
                                std::to_string(clients_) + "\">客户&lt;b&gt;</option>\n<option value=\"" +
                                std::to_string(friends_) + "\" selected>朋友</option>\n</select>"));
  EXPECT_THAT(r.body, Not(HasSubstr(">他人</option>")));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"CardClass\" selected>类别</option>"));
  // The class list stands between the keyword box and the hidden action.
  EXPECT_LT(r.body.find("name=\"keyword\""), r.body.find("<select name=\"CardClass\""));
  EXPECT_LT(r.body.find("<select name=\"CardClass\""), r.body.find(hidden("action", "search")));
}

// One search: the form posted, the names that must and must not be listed, and the exact carried
// text. Class keys stand as @friends and @clients in both form and carried.
struct SearchCase {
  std::string name;
  testkit::Fields form;
  std::vector<std::string> found, notFound;
  std::string carried;  // what the bar writes back
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
class CardSearch : public CardList, public ::testing::WithParamInterface<SearchCase> {
 protected:
  void SetUp() override {
    CardList::SetUp();
    card("me", "张三", friends_, "010-1234", "139");
    card("me", "张四", clients_, "010-9", "138");
    // The percent sign is part of the name, so a % taken as a wildcard would bring up the other
    // cards as well.
    card("me", "李%四", friends_, "", "139");
    // Has the class and numbers of 张三 but belongs to other, so no case may show it, whatever its
    // terms.
    card("other", "张五", friends_, "010-1234", "139");
  }
  // Cases name the class keys by placeholder: keys are the database's.
  std::string resolve(std::string text) const {
    // The keys are not known when the cases are built, before any test has run. A marker is
    // replaced wherever it occurs; the digits put in cannot contain a marker, so the inner loop
    // ends.
    for (auto [mark, key] : {std::pair{"@friends", friends_}, {"@clients", clients_}})
      for (std::size_t p; (p = text.find(mark)) != std::string::npos;) text.replace(p, std::string(mark).size(), std::to_string(key));
    return text;
  }
};

TEST_P(CardSearch, FindsOwnCardsByTheTerms) {
  const SearchCase& c = GetParam();
  testkit::Fields form;
  for (const auto& [k, v] : c.form) form.emplace_back(k, resolve(v));
  const Reply r = list(form);
  for (const std::string& name : c.found) EXPECT_THAT(r.body, HasSubstr("&nbsp;" + name + "</td>")) << name;
  for (const std::string& name : c.notFound) EXPECT_THAT(r.body, Not(HasSubstr("&nbsp;" + name + "</td>"))) << name;
  EXPECT_THAT(r.body, Not(HasSubstr("张五")));
  // An exact comparison: a dropped, added or reordered term fails even when the same cards are
  // found.
  EXPECT_EQ(fieldOf(r.body, "searchcondation"), resolve(c.carried));
  EXPECT_TRUE(r.logLines.empty());
}

// An unknown kind adds no term, so lower-case name lists all own cards and carries nothing, while
// a class that is no number stays a term and finds none. With result the new term is appended to
// the carried ones, and again on paging: Mobile:139 twice still finds the same cards. In the last
// case the carried text decodes to a single name to look for, quote and dashes included, and Bogus
// is dropped.
INSTANTIATE_TEST_SUITE_P(Cards, CardSearch, ::testing::Values(
    SearchCase{"NameContains", {{"kind", "Name"}, {"keyword", " 张 "}}, {"张三", "张四"}, {"李%四"}, "Name:%E5%BC%A0"},
    SearchCase{"EmptyNameFindsAllNamed", {{"kind", "Name"}, {"keyword", ""}}, {"张三", "张四", "李%四"}, {}, "Name:"},
    SearchCase{"WildcardMatchesItself", {{"kind", "Name"}, {"keyword", "%"}}, {"李%四"}, {"张三"}, "Name:%25"},
    SearchCase{"TelphoneIsExact", {{"kind", "Telphone"}, {"keyword", "010"}}, {}, {"张三", "张四"}, "Telphone:010"},
    SearchCase{"MobileIsExact", {{"kind", "Mobile"}, {"keyword", "139"}}, {"张三", "李%四"}, {"张四"}, "Mobile:139"},
    SearchCase{"SexAlthoughNotOffered", {{"kind", "Sex"}, {"keyword", "男"}}, {"张三", "张四"}, {}, "Sex:%E7%94%B7"},
    SearchCase{"KindIsExact", {{"kind", "name"}, {"keyword", "张"}}, {"张三", "李%四"}, {}, ""},
    SearchCase{"ByClass", {{"kind", "CardClass"}, {"CardClass", " @clients "}, {"keyword", "x"}}, {"张四"}, {"张三"},
               "CardClass:@clients"},
    SearchCase{"ClassThatIsNoNumberFindsNothing", {{"kind", "CardClass"}, {"CardClass", "1 OR 1=1"}}, {},
               {"张三", "张四"}, "CardClass:1+OR+1%3D1"},
    SearchCase{"WithinTheResult",
               {{"ReSearch", "result"}, {"searchcondation", "Name:%E5%BC%A0"}, {"kind", "Mobile"}, {"keyword", "139"}},
               {"张三"}, {"张四", "李%四"}, "Name:%E5%BC%A0;Mobile:139"},
    SearchCase{"WithinAnEmptyResultIsANewSearch",
               {{"ReSearch", "result"}, {"searchcondation", ""}, {"kind", "Mobile"}, {"keyword", "138"}},
               {"张四"}, {"张三"}, "Mobile:138"},
    SearchCase{"ANewSearchDropsTheCarriedTerms",
               {{"ReSearch", "new"}, {"searchcondation", "Name:%E5%BC%A0"}, {"kind", "Mobile"}, {"keyword", "139"}},
               {"张三", "李%四"}, {"张四"}, "Mobile:139"},
    SearchCase{"PagingInTheResultRepeatsTheTerm",
               {{"ReSearch", "result"}, {"searchcondation", "Mobile:139"}, {"kind", "Mobile"}, {"keyword", "139"}},
               {"张三", "李%四"}, {"张四"}, "Mobile:139;Mobile:139"},
    SearchCase{"CarriedTextIsNoSql",
               {{"ReSearch", "result"}, {"searchcondation", "Name:%25') OR 1=1 --;Bogus:x"}, {"kind", "Mobile"},
                {"keyword", "139"}},
               {}, {"张三", "李%四"}, "Name:%25%27%29+OR+1%3D1+--;Mobile:139"}),
    [](const auto& info) { return info.param.name; });

// What the list carries, the export reads: both narrow to the same cards.
TEST_F(CardList, TheExportReadsTheListsCarriedSearch) {
  // The three cards separate the terms: 张四 fails the class, 李四 the name, and 张三 alone passes both.
  card("me", "张三", friends_, "010-1234", "139");
  card("me", "张四", clients_, "", "139");
  card("me", "李四", friends_, "", "139");
  const Reply first = list({{"kind", "Name"}, {"keyword", "张"}});
  const std::string carried = fieldOf(first.body, "searchcondation");
  ASSERT_EQ(carried, "Name:%E5%BC%A0");
  const testkit::Fields within{{"ReSearch", "result"}, {"searchcondation", carried}, {"kind", "CardClass"},
                               {"CardClass", std::to_string(friends_)}};
  // The same fields go to both pages, so a difference in how either reads the carried text would
  // show as different cards.
  const Reply shown = list(within);
  const Reply sheet = post("/Address.asp", within);
  for (const Reply* r : {&shown, &sheet}) {
    EXPECT_THAT(r->body, HasSubstr("张三"));
    EXPECT_THAT(r->body, Not(HasSubstr("张四")));
    EXPECT_THAT(r->body, Not(HasSubstr("李四")));
  }
  // A text the export would read is one the list reads back the same way.
  const Reply again = list({{"ReSearch", "result"}, {"searchcondation", fieldOf(shown.body, "searchcondation")}});
  // No kind is posted in this request, so no term is added: the carried text alone narrows the
  // list and is written back unchanged.
  EXPECT_THAT(again.body, HasSubstr("张三"));
  EXPECT_THAT(again.body, Not(HasSubstr("张四")));
  EXPECT_EQ(fieldOf(again.body, "searchcondation"), fieldOf(shown.body, "searchcondation"));
}

TEST_F(CardList, AnotherActionWritesTheBarAlone) {
  card("me", "张三", friends_);
  // The action outweighs the rest: the carried term is neither applied nor written back.
  const Reply r = get("/AddressListList.asp", {{"action", "x"}, {"ReSearch", "result"}, {"searchcondation", "Name:x"}});
  EXPECT_THAT(r.body, Not(HasSubstr("我的名片夹")));
  EXPECT_THAT(r.body, Not(HasSubstr("张三")));
  // No page is worked out here, so start and currentPg stay empty, and prevPg and nextPg are -1
  // and 1, as if the current page were 0.
  for (const auto& [name, value] : {std::pair{"start", ""}, {"currentPg", ""}, {"lastPg", "0"}, {"totalRecord", "0"},
                                    {"prevPg", "-1"}, {"nextPg", "1"}, {"searchcondation", ""}})
    EXPECT_THAT(r.body, HasSubstr(hidden(name, value))) << name;
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
  EXPECT_THAT(r.body, HasSubstr(">朋友</option>"));
}

TEST_F(CardList, WithoutASessionNoCardIsShown) {
  card("me", "张三", friends_);
  // The card is stored before the session is replaced, so its absence comes from the missing
  // sign-in and not from an empty table.
  newSession();
  const Reply r = get("/AddressListList.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("张三")));
}

}  // namespace
}  // namespace lumora::desk::cards
