// The web-link panel: company links and the user's own, once each in key
// order; the row rules for icons, targets and addresses; the head's order;
// and where a failure's report lands.
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Inserts web links for several owners and reads the panel that lists them. The fixture's insert
// helper is shared by the listing test and the row suite; the latter compares a whole table cell
// with markup assembled by two small builder functions. The last two tests leave the rows aside
// and check the order of the page's parts and the place of an error report when the query fails.
class WebLinkPanel : public PageTest {
 protected:
  void link(const std::string& owner, const std::string& type, const std::string& title, const Value& url,
            const Value& img = Value::null(), const Value& dest = Value("0")) {
    exec("INSERT INTO OA_WebLink (Username, RecordType, LinkTitle, LinkURL, imgURL, DestWindow) VALUES (?, ?, ?, ?, ?, ?)",
         {owner, type, title, url, img, dest});
  }
};

// Owner A and user a count as the same person. User a therefore sees links 1, 3 and 4 and user b
// links 1, 2 and 4; a's own company link matches on both grounds and must still appear once.
TEST_F(WebLinkPanel, CompanyAndOwnLinksOnceInKeyOrder) {
  link("a", "1", "A公司", "http://x/1");
  link("b", "0", "B个人", "http://x/2");
  link("A", "0", "A个人", "http://x/3");
  link("b", "1", "B公司", "http://x/4");
  const auto titles = [&](const std::string& user) {
    signIn(user);
    const Reply r = get("/WebLink.asp");
    std::string out;
    // Each round starts one character after the last hit, otherwise find would return the same
    // cell for ever.
    for (std::size_t at = r.body.find("<TD align=middle><A href="); at != std::string::npos;
         at = r.body.find("<TD align=middle><A href=", at + 1)) {
      // The cell's opening text has a closing bracket of its own, so the search for the end of the
      // link tag starts at its target attribute; the title follows directly.
      const std::size_t start = r.body.find('>', r.body.find("target=", at)) + 1;
      out += r.body.substr(start, r.body.find("</A>", start) - start) + ";";
    }
    return out;
  };
  EXPECT_EQ(titles("a"), "A公司;A个人;B公司;");
  EXPECT_EQ(titles("b"), "A公司;B个人;B公司;");
}

struct RowCase {
  std::string name;
  Value url, img, dest;
  // The complete content of the cell, so an icon that must not be linked fails the comparison if
  // any anchor surrounds it.
  std::string expected;  // what the icon row's cell holds
};

class WebLinkRows : public WebLinkPanel, public ::testing::WithParamInterface<RowCase> {};

TEST_P(WebLinkRows, IconTargetAndAddress) {
  const RowCase& c = GetParam();
  link("me", "0", "t", c.url, c.img, c.dest);
  signIn("me");
  const Reply r = get("/WebLink.asp");
  EXPECT_THAT(r.body, HasSubstr("<TD bgColor=#edf2fc borderColorDark=#edf2fc borderColorLight=#edf2fc>" + c.expected +
                                "</TD>"));
}

// The alt text t is the title that the row test gives its link; the two have to change together.
std::string icon(const std::string& src) {
  return "<IMG align=middle alt=\"t\" border=0 height=32 src=\"" + src + "\" style=\"opacity: 1\" width=32>";
}
std::string linked(const std::string& url, const std::string& target, const std::string& src) {
  return "<A href=\"" + url + "\" target=\"" + target + "\">" + icon(src) + "</A>";
}

// Target 0 opens in the detail frame, while 1, an empty text and NULL open a new window. Web
// addresses and site pages are linked; script addresses, even with a leading blank or in capitals,
// another host written with two slashes, and mail addresses leave the bare icon. An empty, NULL or
// script icon falls back to the default picture, and quotes in an address are encoded.
INSTANTIATE_TEST_SUITE_P(
    Tools, WebLinkRows,
    ::testing::Values(
        RowCase{"EmptyIcon", "http://x", "", "0", linked("http://x", "detail", "images/linkweb.gif")},
        RowCase{"NullIcon", "http://x", Value::null(), "0", linked("http://x", "detail", "images/linkweb.gif")},
        RowCase{"OwnIcon", "http://x", "pic/a.gif", "0", linked("http://x", "detail", "pic/a.gif")},
        RowCase{"ScriptIcon", "http://x", "javascript:x", "0", linked("http://x", "detail", "images/linkweb.gif")},
        RowCase{"NewWindow", "http://x", "", "1", linked("http://x", "_QUELLINNew", "images/linkweb.gif")},
        RowCase{"EmptyTarget", "http://x", "", "", linked("http://x", "_QUELLINNew", "images/linkweb.gif")},
        RowCase{"NullTarget", "http://x", "", Value::null(), linked("http://x", "_QUELLINNew", "images/linkweb.gif")},
        RowCase{"SitePage", "OA_MyToday.asp", "", "0", linked("OA_MyToday.asp", "detail", "images/linkweb.gif")},
        RowCase{"Script", "javascript:alert(1)", "", "0", icon("images/linkweb.gif")},
        RowCase{"BlankScript", " javascript:x", "", "0", icon("images/linkweb.gif")},
        RowCase{"UpperScript", "JAVASCRIPT:x", "", "0", icon("images/linkweb.gif")},
        RowCase{"OtherHost", "//host/x", "", "0", icon("images/linkweb.gif")},
        RowCase{"Mail", "mailto:a@b", "", "0", icon("images/linkweb.gif")},
        RowCase{"Quoted", "http://x/?a=\"b\"", "", "0", linked("http://x/?a=&quot;b&quot;", "detail", "images/linkweb.gif")}),
    [](const auto& info) { return info.param.name; });

TEST_F(WebLinkPanel, HeadInOrderAndOneBar) {
  signIn("me");
  const Reply r = get("/WebLink.asp");
  const char* order[] = {"<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
                         "href=\"style.css\"", "src=\"type.js\"", "href=\"table.css\"", "href=\"tbar.css\"",
                         "function ShowConfig(url)", "src=\"dynlayer.js\"", "function MM_openBrWindow",
                         "src=\"menubar.js\"", "function window_onresize()", "<style type=text/css>A:link {",
                         "</style>\r\n</HEAD>\r\n<style type=text/css>\r\n#menulayer0Div {", ".but1 {",
                         "<BODY bgColor=#edf2fc onload=init(22,1) onresize=\"return window_onresize()\">",
                         "<audio id=psound name=psound></audio>\r\n<DIV name=MyMenu id=MyMenu>\r\n<DIV id=menulayer0Div>",
                         "href=\"javascript:ShowConfig('OA_WebLinkTab.asp');\"",
                         "menuIconHeight[0] = iconlayer0Div.scrollHeight + 0;\r\n//--></script>\r\n</DIV>\r\n</body>"};
  std::size_t at = 0;
  for (const char* part : order) {
    SCOPED_TRACE(part);
    const std::size_t next = r.body.find(part, at);
    // Stops at the first part that is missing or out of order, because the search for the next
    // part has to start from a valid position.
    ASSERT_NE(next, std::string::npos);
    at = next;
  }
  EXPECT_THAT(r.body, Not(HasSubstr("#menulayer1Div")));
  EXPECT_THAT(r.body, Not(HasSubstr("<!DOCTYPE")));
}

TEST_F(WebLinkPanel, FailingQueryReportsAfterTheBodyTag) {
  signIn("me");
  // Removing the table makes the link query fail while the sign-in still works.
  exec("DROP TABLE OA_WebLink");
  const Reply r = get("/WebLink.asp");
  const std::size_t body = r.body.find("<BODY bgColor=#edf2fc");
  const std::size_t report = r.body.find(" Routine : PQweblink.I_init");
  ASSERT_NE(body, std::string::npos);
  // Needed before the comparison: a report that is not found gives npos, the largest value, and
  // would pass as lying after the body tag.
  ASSERT_NE(report, std::string::npos);
  EXPECT_LT(body, report);
  // The menu bar must be absent, so the page breaks off at the failure instead of continuing after
  // the report.
  EXPECT_THAT(r.body, Not(HasSubstr("MyMenu")));
}

}  // namespace
}  // namespace lumora::testkit
