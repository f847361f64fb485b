// The help-desk settings frame: the customer fields, the request types, the
// work points and the flow templates, each tab's page loaded at once in its
// own inline frame. Each framed page checks the session and its right.
#include "helpdesk/settings/pages.h"

#include <string>
#include <string_view>

#include "runtime/output/tab_frame.h"

namespace lumora::helpdesk::settings {
namespace {

struct Tab {
  std::string_view label, page;
};

constexpr Tab kTabs[] = {
    {"客户资料字段", "../Usr_Table.asp?CurrentUsrID=ZQ_Customer&amp;TableType=C"},
    {"请求类型", "ReqTypeList.asp"},
    {"请求处理工作点", "QA_WorkStagList.asp"},
    {"请求处理流程模板", "QA_FileModelList.asp"},
};

constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
)HTML";

constexpr std::string_view kBody = R"HTML(</head>
<body bgcolor="#336699" topmargin="2" leftmargin="2" rightmargin="2" bottommargin="2" style="margin:2px">
<table id="secTable" width="100%" height="23" border="0" cellspacing="0" cellpadding="0" align="center">
<tr height="20">
)HTML";

}  // namespace

void PQHelinfomain::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::kTabFrameStyle);
  // A body shown with an empty display keeps the layout of a table body.
  out.write(runtime::tabScript({.shown = "", .globals = "", .onSwitch = ""}));
  out.write(kBody);
  for (std::size_t i = 0; i < std::size(kTabs); ++i)
    out.write("<td class=\"" + std::string(i == 0 ? "sec2" : "sec1") + "\" width=\"10%\" align=\"center\"" +
              " onclick=\"secBoard(" + std::to_string(i) + ")\">" + std::string(kTabs[i].label) + "</td>\n");
  out.write("</tr>\n</table>\n");
  out.write("<table id=\"mainTable\" class=\"main_tab\" width=\"100%\" height=\"94%\""
            " cellspacing=\"0\" cellpadding=\"0\" border=\"0\" align=\"center\">\n");
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    out.write(i == 0 ? "<tbody>\n" : "<tbody style=\"display:none\">\n");
    out.write("<tr>\n<td align=\"center\" valign=\"top\"><iframe src=\"" + std::string(kTabs[i].page) +
              "\" frameborder=\"0\" width=\"100%\" height=\"100%\" marginheight=\"2\" marginwidth=\"0\""
              " scrolling=\"auto\"></iframe></td>\n</tr>\n</tbody>\n");
  }
  out.write("</table>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::settings
