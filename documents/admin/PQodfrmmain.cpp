// The administration frame of official documents: one tab per
// administration page whose right the user holds, each page in its own
// inline frame. The first held tab is the one shown when the frame loads.
#include "documents/admin/pages.h"

#include <string>
#include <string_view>
#include <vector>

#include "runtime/access/rights.h"
#include "runtime/output/tab_frame.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::admin {
namespace {

struct Tab {
  std::string_view right, label, page;
};

constexpr Tab kTabs[] = {
    {"CHKODC02", "编号设置", "OD_System.asp"},
    {"CHKODC03", "工作点管理", "OD_WorkStagList.asp"},
    {"CHKODC04", "流程模板管理", "OD_FileModelList.asp"},
    {"CHKODC05", "公文模板管理", "OD_GongWenModelList.asp"},
};

constexpr std::string_view kBody = R"HTML(</head>
<body bgcolor="#336699" topmargin="1" leftmargin="1" marginwidth="1" marginheight="1">
)HTML";

}  // namespace

void PQodfrmmain::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write(runtime::kTabFrameHead);
  out.write(runtime::tabFrameLook());
  out.write(kBody);

  std::vector<const Tab*> held;
  for (const Tab& tab : kTabs)
    if (runtime::haspower(ctx, tab.right)) held.push_back(&tab);

  // secBoard counts cells and sections alike, so both follow `held`.
  if (held.size() >= 2) {
    out.write("<table id=\"secTable\" width=\"100%\" height=\"23\" border=\"0\" cellspacing=\"0\""
              " cellpadding=\"0\" align=\"center\">\n<tr height=\"20\">\n");
    for (std::size_t i = 0; i < held.size(); ++i)
      out.write("<td class=\"" + std::string(i == 0 ? "sec2" : "sec1") +
                "\" width=\"10%\" align=\"center\" onclick=\"secBoard(" + std::to_string(i) +
                ")\">" + std::string(held[i]->label) + "</td>\n");
    out.write("</tr>\n</table>\n");
  }
  out.write("<table id=\"mainTable\" class=\"main_tab\" width=\"100%\" height=\"94%\""
            " cellspacing=\"0\" cellpadding=\"2\" border=\"0\" align=\"center\">\n");
  for (std::size_t i = 0; i < held.size(); ++i) {
    out.write("<tbody style=\"display:" + std::string(i == 0 ? "block" : "none") + "\">\n");
    out.write("<tr>\n<td valign=\"bottom\" align=\"center\"><iframe src=\"" +
              std::string(held[i]->page) +
              "\" frameborder=\"0\" width=\"100%\" height=\"100%\" marginheight=\"2\""
              " marginwidth=\"0\" scrolling=\"auto\" framespacing=\"0\" border=\"0\"></iframe></td>\n"
              "</tr>\n</tbody>\n");
  }
  out.write("</table>\n</body>\n</html>\n");
}

}  // namespace lumora::documents::admin
