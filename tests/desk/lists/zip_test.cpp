// The postcode lookup: the directory paged in the database, searched with
// bound keywords that match themselves, the province of the map kept for
// every search; the map and the tab frame.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class ZipList : public testkit::PageTest {
 protected:
  // Three of the four places are ordinary. The last has a quote, a percent sign and an underscore
  // in its city name, so a search for one of these characters has a row that really contains it.
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
    place("浙江", "杭州", "310000", "0571");
    place("浙江", "宁波", "315000", "0574");
    place("江苏", "南京", "210000", "025");
    place("北京", "北京'%_", "100000", "010");
  }
  void place(const std::string& p, const std::string& c, const std::string& z, const std::string& n) {
    exec("INSERT INTO ZQ_Zip (Province, City, Zip, ZoneNumber) VALUES (?, ?, ?, ?)", {p, c, z, n});
  }
  // The action goes in the address and the search fields in the body, which is how the page tells
  // a search from a first visit.
  Reply search(const testkit::Fields& form) { return post("/OA_ZipList.asp", form, {{"action", "search"}}); }
};

TEST_F(ZipList, SearchesAKindWithBoundKeywords) {
  struct Case { std::string name, kind, keyword; std::vector<std::string> shown, hidden; };
  // The blanks around " 杭 " are dropped. "31" finds 310000 and 315000 but not 210000. As
  // wildcards, "%" and "_" would also bring up the ordinary cities, and the quote case would list
  // everything if it became part of the SQL. The kind is case-sensitive: "city" is no known kind,
  // so the keyword "zzz" is ignored and all places appear.
  const Case cases[] = {
      {"All", "", "", {"杭州", "南京", "宁波"}, {}},
      {"City", "City", " 杭 ", {"杭州"}, {"南京", "宁波"}},
      {"ZipPart", "Zip", "31", {"杭州", "宁波"}, {"南京"}},
      {"Zone", "ZoneNumber", "025", {"南京"}, {"杭州"}},
      {"PercentIsText", "City", "%", {"北京'%_"}, {"杭州"}},
      {"UnderscoreIsText", "City", "_", {"北京'%_"}, {"南京"}},
      {"QuoteIsText", "City", "' OR '1'='1", {}, {"杭州", "南京"}},
      {"SmallLetterKindIsAll", "city", "zzz", {"杭州", "南京"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = search({{"kind", c.kind}, {"keyword", c.keyword}});
    // The angle brackets tie the match to the full text of an element, so a city named in a longer
    // text does not count.
    for (const auto& s : c.shown) EXPECT_THAT(r.body, HasSubstr(">" + s + "<"));
    for (const auto& s : c.hidden) EXPECT_THAT(r.body, Not(HasSubstr(">" + s + "<")));
  }
}

TEST_F(ZipList, ProvinceFromTheMapHoldsForEverySearch) {
  const Reply first = get("/OA_ZipList.asp", {{"ZipCity", "浙江"}});
  EXPECT_THAT(first.body, HasSubstr("【浙江】邮政编号列表"));
  EXPECT_THAT(first.body, HasSubstr("返回地图"));
  EXPECT_THAT(first.body, Not(HasSubstr(">南京<")));
  // The map passes the province in the address, a search sends it back in the form; both must
  // narrow the list.
  const Reply again = search({{"ZipCity", "浙江"}, {"kind", "Zip"}, {"keyword", "3"}});
  EXPECT_THAT(again.body, HasSubstr(">杭州<"));
  EXPECT_THAT(again.body, Not(HasSubstr(">南京<")));
  const Reply plain = get("/OA_ZipList.asp");
  EXPECT_THAT(plain.body, Not(HasSubstr("返回地图")));
  // Without a province the heading has no bracketed name in front.
  EXPECT_THAT(plain.body, HasSubstr("<img src=\"images/arrow1.gif\"> 邮政编号列表"));
}

TEST_F(ZipList, PagesInTheDatabaseWhateverStartHolds) {
  // Four places at three rows a page make two pages, the total in every footer below. The setting
  // is stored for the signed-in user.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('me', 3)");
  struct Case { std::string start, footer; };
  // Empty, zero, negative and non-numeric starts fall back to page 1. Starts beyond the end, 9 and
  // even 1e9, stop at the last page, 2.
  const Case cases[] = {{"", "第 1 / 2 页"}, {"0", "第 1 / 2 页"}, {"2", "第 2 / 2 页"}, {"9", "第 2 / 2 页"},
                        {"-4", "第 1 / 2 页"}, {"x", "第 1 / 2 页"}, {"1e9", "第 2 / 2 页"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const Reply r = search({{"start", c.start}});
    EXPECT_THAT(r.body, HasSubstr(c.footer));
    EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
  }
  const Reply none = search({{"kind", "City"}, {"keyword", "无此城市"}});
  EXPECT_THAT(none.body, HasSubstr("没有记录"));
  // An action other than "search" lists nothing, unlike a request with no action, which shows the
  // directory.
  const Reply bar = get("/OA_ZipList.asp", {{"action", "x"}});
  EXPECT_THAT(bar.body, HasSubstr("没有记录"));
  EXPECT_THAT(bar.body, Not(HasSubstr(">杭州<")));
}

TEST_F(ZipList, MapLeadsEachProvinceToItsList) {
  const Reply map = get("/OA_ZipGraph.asp");
  EXPECT_THAT(map.body, HasSubstr("全国邮政编码及区号"));
  // The province is percent-encoded as UTF-8, three bytes for each of the two characters, while
  // the alt text stays readable.
  EXPECT_THAT(map.body, HasSubstr("href=\"OA_ZipList.asp?ZipCity=%E5%8C%97%E4%BA%AC\" shape=\"RECT\" coords=\"371,147,398,158\" alt=\"北京\""));
  // Order counts in an image map, because where areas overlap the browser takes the first one. A
  // missing 天津 would fail here too, as npos is larger than any position.
  EXPECT_LT(map.body.find("alt=\"天津\""), map.body.find("alt=\"北京\""));
  EXPECT_THAT(map.body, Not(HasSubstr("湖南")));
  EXPECT_THAT(map.body, HasSubstr("usemap=\"map.asp#FPMap0\""));
  // Without a login the map answers with the login page address, but the tab frame, requested next
  // in the same session, is still served.
  newSession();
  EXPECT_THAT(get("/OA_ZipGraph.asp").body, HasSubstr("default.htm"));
  const Reply tabs = get("/OA_Zip.asp");
  EXPECT_THAT(tabs.body, HasSubstr("src=\"OA_ZipGraph.asp\""));
  EXPECT_THAT(tabs.body, HasSubstr("src=\"OA_ZipList.asp\""));
}

}  // namespace
}  // namespace lumora
