// The top bar's customisation values and the chime page.
#include <gmock/gmock.h>

#include "tests/core/support/menu_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class TopAndChime : public MenuTest {};

// No Usr_Init row exists here, so the name and address come from the environment's settings.
TEST_F(TopAndChime, SiteWithoutCustomisationUsesTheDefaults) {
  signIn("u1");
  const Reply r = get("/top.asp");
  EXPECT_THAT(r.body, HasSubstr("<base target=\"detail\">"));
  EXPECT_THAT(r.body, HasSubstr("height=\"46\" background=\"images/topbg.gif\">"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"" + env_.settings.incURL + "\" target=\"blank\"><img src=\"images/earth.gif\""
                                " border=\"0\" alt=\"" + env_.settings.incName + "主页\"></a>&nbsp;&nbsp;</td>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"OA_MyToday.asp\"><img src=\"images/home.gif\" alt=\"我的工作台\" border=\"0\""
                                " onmouseover=\"this.src='images/homeover.gif'\" onmouseout=\"this.src='images/home.gif'\">"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"ClerkAddress.asp\">"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"logout.asp\">"));
}

TEST_F(TopAndChime, StoredValuesAreUsedAsStoredAndEncoded) {
  // Empty columns count as stored values and do not fall back to the defaults: the link and icon
  // become empty attributes.
  exec("INSERT INTO Usr_Init (IncName, IncURL, IncICON, TopBgImg) VALUES (?, '', '', '')", {"A\"&<b>"});
  signIn("u1");
  const Reply r = get("/top.asp");
  EXPECT_THAT(r.body, HasSubstr("<a href=\"\" target=\"blank\"><img src=\"\" border=\"0\" alt=\"A&quot;&amp;&lt;b&gt;主页\">"));
  // An empty background drops the whole attribute, so the tag closes right after the height.
  EXPECT_THAT(r.body, HasSubstr("cellpadding=\"0\" height=\"46\">\r\n"));
  EXPECT_THAT(r.body, Not(HasSubstr("background=")));
}

TEST_F(TopAndChime, NeedsASignedInSession) {
  // The base tag stands near the top of a normal page, so its absence shows that the visitor got
  // something else.
  EXPECT_THAT(get("/top.asp").body, Not(HasSubstr("<base")));
}

TEST_F(TopAndChime, ChimePlaysForThreeSecondsWithoutALogin) {
  const Reply r = get("/sound.asp");
  // Compared as a whole, so any added byte fails. The audio loops without end; the refresh to
  // about:blank after 3 seconds is what stops it. No signIn comes before the request, unlike in
  // the top bar tests.
  EXPECT_EQ(r.body,
            "<html>\r\n"
            "<meta http-equiv=\"refresh\" content=\"3;url=about:blank\">\r\n"
            "<title>Loading ...</title>\r\n</head>\r\n"
            "<body style=\"font-family: 宋体; font-size: 9pt\">\r\n"
            "<audio src=\"sound/chimes.wav\" autoplay loop></audio>\r\n"
            "</body>\r\n</html>\r\n");
}

}  // namespace
}  // namespace lumora::testkit
