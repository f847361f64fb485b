// The application-type dialog: every application type for one choice, two
// to a row. It hands back an object whose type is empty, which its opener
// reads as "nothing chosen".
#include "approval/approve/pages.h"

#include <string>
#include <vector>

#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::approval::approve {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>查询条件</title>
<script language="JavaScript" src="picker.js"></script>
<script language="JavaScript">
window.onload = function () { window.returnValue = {type: ""}; };
</script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="JavaScript" src="type.js"></script>
</head>
<body bgcolor="#97B0D0" text="#000000">
<form name="form1" method="post" action="">
<table width="100%" border="1" cellspacing="0" cellpadding="2" bordercolorlight="#054B92" bgcolor="#F5F8F7">
)HTML";

}  // namespace

void PQoaapplydlg::I_init(runtime::PageContext& ctx) {
  ctx.response.setExpires(0);
  ctx.response.setBuffer(true);
  runtime::PQdbconnI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  std::vector<std::string> names;
  for (const db::Row& r : ctx.db().query("SELECT TypeName FROM OA_ApplyType ORDER BY OAID"))
    names.push_back(r["TypeName"].toText());

  auto& out = ctx.response;
  out.write(kHead);
  for (std::size_t i = 0; i < names.size(); i += 2) {
    std::string line = "<tr>";
    for (std::size_t j = i; j < i + 2; ++j)
      line += j < names.size() ? "<td><input type=\"radio\" name=\"ApplyType\"></td><td><font color=\"#ff6000\">" +
                                     html::text(names[j]) + "</font></td>"
                               : "<td>&nbsp;</td><td>&nbsp;</td>";
    out.write(line + "</tr>\n");
  }
  out.write("<tr><td colspan=\"4\" align=\"center\" height=\"30\">"
            "<input type=\"button\" value=\"确定\" class=\"buttons02\" onclick=\"pickerClose()\">"
            "<input type=\"button\" value=\"关闭\" class=\"buttons02\" onclick=\"pickerClose()\"></td></tr>\n");
  out.write("</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::approval::approve
