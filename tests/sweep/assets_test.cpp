// What the asset check reads from markup and style sheets: the addresses a
// browser would load, from where it would load them.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "testkit/cases.h"
#include "tests/sweep/assets.h"

namespace lumora::sweep {
namespace {

using lumora::testkit::PrintTo;
using ::testing::ElementsAreArray;

// Feeds literal markup and one style sheet to the two readers and compares the addresses they
// return. Each markup row holds a page address, a piece of HTML and the paths expected from it,
// and one parameterized test runs all the rows. The style sheet reader has a single test of its
// own, since its base is the sheet's address and not a page's.
struct MarkupCase {
  std::string name, page, html;
  std::vector<std::string> loads;
};

class SweepAssetsMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(SweepAssetsMarkup, ReadsWhatTheBrowserLoads) {
  const MarkupCase& c = GetParam();
  // The reader takes the markup first and the address second, the reverse of the row's field
  // order; both are strings, so a swap would still compile. The match covers order and count too,
  // so an extra or repeated address fails the row.
  EXPECT_THAT(assetsOfMarkup(c.html, c.page), ElementsAreArray(c.loads));
}

// Each row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(SweepAssets, SweepAssetsMarkup, ::testing::Values(
    MarkupCase{"RelativeToThePageFolder", "/workplan/list.asp", R"h(<img src="images/a.gif">)h",
               {"/workplan/images/a.gif"}},
    MarkupCase{"UpOutOfTheFolder", "/workplan/list.asp", R"h(<img src="../images/a.gif">)h",
               {"/images/a.gif"}},
    MarkupCase{"AboveTheRootStaysAtTheRoot", "/list.asp", R"h(<img src="../../a.gif">)h", {"/a.gif"}},
    MarkupCase{"QueryAndFragmentLeftOut", "/list.asp",
               R"h(<script src="type.js?v=2"></script><iframe src="a.asp#top"></iframe>)h",
               {"/type.js", "/a.asp"}},
    MarkupCase{"BackslashAsSlash", "/list.asp", R"h(<img src="images\a.gif">)h", {"/images/a.gif"}},
    MarkupCase{"EntitiesDecoded", "/list.asp", R"h(<iframe src="a.asp?x=1&amp;y=2"></iframe>)h", {"/a.asp"}},
    MarkupCase{"EveryKindOfLoad", "/list.asp",
               R"h(<body background="images/bg.gif"><input type="IMAGE" src="go.gif">)h"
               R"h(<input type="text" src="not.gif"><link rel="StyleSheet" href="style.css">)h"
               R"h(<link href="table.css"><link rel="icon" href="fav.ico">)h"
               R"h(<table><tr><td style="background-image: url('images/td.gif')"></td></tr></table>)h"
               R"h(<style>.x { background: url(images/x.gif) }</style>)h",
               {"/images/bg.gif", "/go.gif", "/style.css", "/table.css", "/images/td.gif", "/images/x.gif"}},
    MarkupCase{"OtherSitesAndScriptsLoadNothingHere", "/list.asp",
               R"h(<img src="http://example.com/a.gif"><img src="//cdn.example/a.gif">)h"
               R"h(<img src="javascript:void(0)"><img src="data:image/gif;base64,R0lG">)h"
               R"h(<img src=""><img src="#">)h"
               R"h(<a href="other.asp">link</a>)h",
               {}},
    MarkupCase{"FramesetPages", "/main.asp",
               R"h(<html><frameset rows="*,20"><frame src="top.asp"><frame src="Bottom.asp"></frameset></html>)h",
               {"/top.asp", "/Bottom.asp"}}),
    [](const auto& info) { return info.param.name; });

TEST(SweepAssets, StyleSheetsAreReadAgainstTheirOwnAddress) {
  // From the folder /workplan/, "../images/a.gif" climbs to /images/a.gif and "b.gif" becomes
  // /workplan/b.gif. The spaces, the quotes and the capital URL are there to be read past.
  EXPECT_THAT(assetsOfStyleSheet("a{background:url( \"../images/a.gif\" )} b{background:URL(b.gif)}",
                                 "/workplan/style.css"),
              ElementsAreArray({"/images/a.gif", "/workplan/b.gif"}));
}

}  // namespace
}  // namespace lumora::sweep
