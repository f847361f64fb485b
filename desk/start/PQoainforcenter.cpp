// The information centre: one tab for the column management and one per
// information-centre table the user may maintain; every tab's page is
// loaded at once in its own inline frame and a click only shows it.
#include "desk/start/pages.h"

#include <vector>

#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/tab_frame.h"

namespace lumora::desk::start {
namespace {

constexpr std::string_view kBody =
    "</HEAD>\r\n<body style=\"BACKGROUND: #336699\" topmargin=\"1\" leftmargin=\"1\" marginwidth=\"1\""
    " marginheight=\"1\" >\r\n";

struct Tab {
  std::string label, address;
};

}  // namespace

void PQoainforcenter::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write(runtime::kTabFrameHead);
  out.write(runtime::tabFrameLook());
  out.write(kBody);

  std::vector<Tab> tabs;
  if (runtime::haspower(ctx, "CHKINF00")) tabs.push_back({"栏目管理", "Usr_Table.asp?TableType=I"});
  const std::string tableType = ctx.request["TableType"].toText();
  for (const auto& row : ctx.db().query("SELECT UsrID, Name FROM Usr_Table WHERE TableType = 'I' ORDER BY UsrID")) {
    if (!runtime::haspower(ctx, "CHKINF" + row["UsrID"].toText())) continue;
    tabs.push_back({"【" + html::text(row["Name"].toText()) + "】维护",
                    "Usr_infocust.asp?CurrentUsrID=" + row["UsrID"].toText() + "&TableType=" + url::param(tableType)});
  }

  if (tabs.size() > 1) {
    out.write("<table id=secTable width=\"100%\" height=23 border=\"0\" cellspacing=\"0\" cellpadding=\"0\""
              " align=\"center\">\r\n<tbody>\r\n<tr align=middle height=20>\r\n");
    for (std::size_t k = 0; k < tabs.size(); ++k)
      out.write(std::string("<td class=\"") + (k == 0 ? "sec2" : "sec1") + "\" onclick=\"secBoard(" +
                std::to_string(k) + ")\" width=\"10%\"><div align=\"center\">" + tabs[k].label + "</div></td>\r\n");
    out.write("</tr>\r\n</tbody>\r\n</table>\r\n");
  }
  out.write("<table class=main_tab id=mainTable width=\"100%\" height=\"94%\" cellSpacing=0 cellPadding=2 border=0"
            " align=\"center\">\r\n");
  for (std::size_t k = 0; k < tabs.size(); ++k)
    out.write(std::string("<tbody style=\"DISPLAY: ") + (k == 0 ? "block" : "none") +
              "\">\r\n<tr>\r\n<td valign=bottom align=middle><div align=\"bottom\"><iframe frameborder=0"
              " height=\"100%\" marginHeight=\"2\" marginWidth=\"0\" scrolling=\"auto\" src=\"" +
              html::attr(tabs[k].address) + "\" width=\"100%\" framespacing=0 border=0></iframe></div></td>\r\n"
              "</tr>\r\n</tbody>\r\n");
  out.write("</table>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::desk::start
