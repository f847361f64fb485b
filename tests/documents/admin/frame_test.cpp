// The administration frame: the tabs follow the rights, in their fixed order.
#include <gmock/gmock.h>

#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One set of rights and the page it must give. The two lists are separate because a single tab
// still gives a frame but no cell: OneTab expects one entry in frames and an empty cells.
struct FrameCase {
  std::string name;
  testkit::Rights rights;
  std::vector<std::string> frames;  // the pages of the held tabs, in order
  std::vector<std::string> cells;   // the tab cells; none below two tabs
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class AdminFrame : public testkit::PageTest,
                   public ::testing::WithParamInterface<FrameCase> {};

TEST_P(AdminFrame, OffersTheHeldTabsInOrder) {
  const FrameCase& c = GetParam();
  // Only the case that is named Sa and lists no rights signs in as the account sa; the others sign
  // in as admin. Renaming that case changes the account it runs under.
  signIn(c.rights.empty() && c.name == "Sa" ? "sa" : "admin", c.rights);
  const std::string body = get("/od_frmmain.asp").body;
  EXPECT_THAT(body, HasSubstr("<body bgcolor=\"#336699\""));
  EXPECT_THAT(body, HasSubstr("id=\"mainTable\""));
  // Carries the position of the last section found, so each search starts there and a section
  // standing too early is not found. StagesAndTemplates lists its rights in the opposite order to
  // its frames, so the order must come from the page.
  std::size_t at = 0;
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    // Only the first held tab is displayed at the start; the later sections must be there but
    // hidden.
    const std::string section = std::string("<tbody style=\"display:") + (i == 0 ? "block" : "none") +
                                "\">\n<tr>\n<td valign=\"bottom\" align=\"center\"><iframe src=\"" +
                                c.frames[i] + "\"";
    const std::size_t found = body.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  // Counts the sections whatever their style or page, so a tab offered without its right fails
  // here even when the expected ones were found.
  std::size_t sections = 0;
  for (std::size_t p = body.find("<tbody"); p != std::string::npos; p = body.find("<tbody", p + 1))
    ++sections;
  EXPECT_EQ(sections, c.frames.size());
  if (c.cells.empty()) {
    EXPECT_THAT(body, Not(HasSubstr("id=\"secTable\"")));
  }
  // The first cell has the selected class, and the number passed to secBoard is the position among
  // the held tabs, not among the four possible ones.
  for (std::size_t i = 0; i < c.cells.size(); ++i)
    EXPECT_THAT(body, HasSubstr(std::string("<td class=\"") + (i == 0 ? "sec2" : "sec1") +
                                "\" width=\"10%\" align=\"center\" onclick=\"secBoard(" +
                                std::to_string(i) + ")\">" + c.cells[i] + "</td>"));
}

// The last argument turns the case name into part of the test name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Documents, AdminFrame, ::testing::Values(
    FrameCase{"NoRight", {"CHKODC09"}, {}, {}},
    FrameCase{"OneTab", {"CHKODC04"}, {"OD_FileModelList.asp"}, {}},
    FrameCase{"StagesAndTemplates", {"CHKODC04", "CHKODC03"},
              {"OD_WorkStagList.asp", "OD_FileModelList.asp"}, {"工作点管理", "流程模板管理"}},
    FrameCase{"NumberingAndTexts", {"CHKODC05", "CHKODC02"},
              {"OD_System.asp", "OD_GongWenModelList.asp"}, {"编号设置", "公文模板管理"}},
    FrameCase{"Sa", {},
              {"OD_System.asp", "OD_WorkStagList.asp", "OD_FileModelList.asp", "OD_GongWenModelList.asp"},
              {"编号设置", "工作点管理", "流程模板管理", "公文模板管理"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
