// The bar menu pages' shared markup: every line ends with CR LF, each
// script closes with "//-->" directly followed by "</script>", and one bar's
// five layers carry its index in their ids and in its size script.
#include <gmock/gmock.h>

#include <string>

#include "runtime/output/bar_layers.h"
#include "runtime/output/bar_menu.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Fails on a line feed without a CR before it, and on text whose last line is not ended. The test
// for i == 0 comes first so that the character before the text is never read. Empty text passes.
bool everyLineEndsWithCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return text.empty() || text.back() == '\n';
}

TEST(BarMenu, HeadBlocksComeInOrderWithCrLfLines) {
  const std::string head = runtime::barMenuHead();
  EXPECT_TRUE(everyLineEndsWithCrLf(head));
  // The positions found here are compared below to prove the order of the blocks. find gives npos,
  // the largest size_t, for a missing text, so a missing pop1, menubar.js or resize script fails
  // where it stands on the left of a comparison.
  const std::size_t window = head.find("function MM_openBrWindow(theURL, winName, features)");
  const std::size_t pop = head.find("function pop1(pageurl)");
  const std::size_t engine = head.find("<script language=\"JavaScript\" src=\"menubar.js\"></script>");
  const std::size_t resize = head.find("<script id=clientEventHandlersJS language=javascript>\r\n<!--\r\n"
                                       "function window_onresize() {\r\n\tmenureload();\r\n}\r\n//--></script>\r\n");
  const std::size_t style = head.find("<style type=text/css>A:link {\r\n");
  ASSERT_NE(window, std::string::npos);
  EXPECT_LT(window, pop);
  EXPECT_LT(pop, engine);
  EXPECT_LT(engine, resize);
  EXPECT_LT(resize, style);
  EXPECT_THAT(head, ::testing::EndsWith("</style>\r\n"));
  // The head element is left open, so the page that writes this markup has to close it.
  EXPECT_THAT(head, Not(HasSubstr("</HEAD>")));
  EXPECT_THAT(head, HasSubstr("\"popWin\", \"scrollbars=yes,toolbar=no,location=no,directories=no,status=no,"
                              "menubar=no,resizable=no,width=540,height=370\");\r\n\treturn false;"));
}

// The extra classes are written after the layer rules and inside the same style element, so one
// closing tag ends both.
TEST(BarMenu, ButtonClassesFollowTheLayerRules) {
  const std::string styles = runtime::barLayerStyles(1, runtime::barButtonClasses());
  EXPECT_TRUE(everyLineEndsWithCrLf(styles));
  const char* order[] = {"#downlayer0Div {", ".tddown2 {", ".but2 {", ".but {", ".butup {", ".tddown1 {", ".but1 {",
                         "</style>"};
  // Each search starts at the previous hit, so a part that stands too early is not found and the
  // test stops there. The " {" in each name keeps ".but {" from matching ".but2 {" or ".but1 {".
  std::size_t at = 0;
  for (const char* part : order) {
    SCOPED_TRACE(part);
    const std::size_t next = styles.find(part, at);
    ASSERT_NE(next, std::string::npos);
    at = next;
  }
  EXPECT_THAT(styles, HasSubstr(".butup {\r\n\tmargin: 0px;\r\n\tpadding: 0px;\r\n\tborder-top-style: solid;\r\n"
                                "\tborder-top-color: #424142;\r\n\tborder-top-width: 1px;\r\n"));
  EXPECT_THAT(styles, HasSubstr("\tbackground-color: gray;\r\n\theight: 21px;\r\n\tcursor: pointer;\r\n}"));
  EXPECT_THAT(styles, Not(HasSubstr("cursor: hand")));
  // With no bars and no extra classes the style element is still written, only empty.
  EXPECT_EQ(runtime::barLayerStyles(0), "<style type=text/css>\r\n</style>\r\n");
}

// The index 2 must appear in the id of every layer and in the script that measures them; a
// mismatch would make the script read another bar's layer. The icons and the bar are given as
// finished markup with their own CR LF and are inserted as they are.
TEST(BarMenu, OneBarCarriesItsIndexEverywhere) {
  const std::string bar = runtime::barMenuLayer(2, "[icons]\r\n", "[bar]\r\n");
  EXPECT_TRUE(everyLineEndsWithCrLf(bar));
  EXPECT_THAT(bar, StartsWith("<DIV id=menulayer2Div>\r\n\t<DIV id=iconlayer2Div>\r\n[icons]\r\n\t</DIV>\r\n"
                              "\t<DIV id=uplayer2Div><IMG height=16 "
                              "onmousedown=\"javascript:this.src='images/scrollup2.gif';menuscrollup()\" "
                              "onmouseout=\"javascript:this.src='images/scrollup.gif';menuscrollstop()\" "
                              "onmouseup=\"javascript:this.src='images/scrollup.gif';menuscrollstop()\" "
                              "src=\"images/scrollup.gif\" title=\"更多\" width=16></DIV>\r\n"
                              "\t<DIV id=downlayer2Div><IMG height=16 "
                              "onmousedown=\"javascript:this.src='images/scrolldown2.gif';menuscrolldown()\""));
  EXPECT_THAT(bar, HasSubstr("\t<DIV id=barlayer2Div>\r\n[bar]\r\n\t</DIV>\r\n</DIV>\r\n"));
  // The script reads the icon layer's scroll size into the slot of the same index, here
  // menuIconWidth[2] from iconlayer2Div.
  EXPECT_THAT(bar, HasSubstr("menuIconWidth[2] = iconlayer2Div.scrollWidth + 0;\r\n"
                             "menuIconHeight[2] = iconlayer2Div.scrollHeight + 0;\r\n//--></script>\r\n"));
  // The body tag calls window_onresize, which barMenuHead defines, so a page needs both pieces.
  EXPECT_EQ(runtime::barMenuBody(3), "<BODY bgColor=#edf2fc onload=init(22,3) onresize=\"return window_onresize()\">\r\n");
}

}  // namespace
}  // namespace lumora
