// The spreadsheet export of the user's own business cards, narrowed by the
// card list's search when the request carries one.
#include "desk/cards/pages.h"

#include <map>

#include "desk/cards/card_search.h"
#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/output/spreadsheet_export.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::cards {
namespace {

namespace sheet = runtime::spreadsheet;

constexpr std::string_view kRowOpen =
    R"(<tr height="23" width="100%" bgcolor="#ffffff" onmouseover="this.style.backgroundColor='#f2f8ff'" onmouseout="this.style.backgroundColor='#ffffff'">)";

std::string td(std::string_view align, const std::string& content) {
  return "<td nowrap align=\"" + std::string(align) + "\">&nbsp;" + content + "</td>";
}

}  // namespace

void PQaddress::showcontent(runtime::PageContext& ctx, const db::Recordset& cards) {
  auto& out = ctx.response;
  out.write(R"(<center><table bgcolor="#FFFFFF" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
<tr bgcolor="#336699" height="23"><td colspan="10"><font color="#FFFFFF">&nbsp;我的名片夹</font></td></tr>
<tr height="21" bgcolor="#E1E1E1"><td nowrap align="left">&nbsp;<b><font color="#ff6000">分类</font></b></td><td nowrap align="left">&nbsp;<b><font color="#ff6000">姓名</font></b></td><td nowrap align="center"><b><font color="#ff6000">性别</font></b></td><td nowrap align="center"><b><font color="#ff6000">生日</font></b></td><td nowrap align="center"><b><font color="#ff6000">电话</font></b></td><td nowrap align="center"><b><font color="#ff6000">手机</font></b></td><td nowrap align="center"><b><font color="#ff6000">呼机</font></b></td><td nowrap align="center"><b><font color="#ff6000">电子邮件</font></b></td><td nowrap align="center"><b><font color="#ff6000">邮编</font></b></td><td nowrap align="center"><b><font color="#ff6000">地址</font></b></td></tr>
)");
  const std::map<long long, std::string> names = classNames(ctx.db(), cards);
  long long written = 0;
  for (const auto& r : cards) {
    std::string row(kRowOpen);
    row += td("center", sheet::cell(classNameOf(names, r["CardClass"])));
    row += td("left", sheet::cell(r["Name"].toText()));
    for (const char* col : {"Sex", "Birthday", "Telphone", "Mobile", "BP"}) row += td("center", sheet::cell(r[col].toText()));
    row += td("center", "<a href=\"mailto:" + html::attr(r["Email"].toText()) + "\">" + sheet::cell(r["Email"].toText()) + "</a>");
    row += td("center", sheet::cell(r["ZIP"].toText()));
    row += td("center", sheet::cell(r["Address"].toText()));
    out.write(row + "</tr>\n");
    ++written;
  }
  const long long per = runtime::search::rowsPerPage(ctx);
  const long long rest = written % per;
  if (written == 0 || rest != 0) {
    for (long long i = rest + 1; i <= per; ++i) {
      std::string filler(kRowOpen);
      for (int c = 0; c < 10; ++c) filler += "<td nowrap align=\"center\">&nbsp;&nbsp;</td>";
      out.write(filler + "</tr>\n");
    }
  }
  out.write("</table></center>\n");
}

void PQaddress::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  sheet::begin(ctx, "名片夹.xls");
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title></title>\n");
  out.write(sheet::charsetMeta());
  out.write(R"(
<style type="text/css">
BODY { scrollbar-face-color: #416d96; scrollbar-highlight-color: #00309c; scrollbar-shadow-color: #cadde9; scrollbar-3dlight-color: #7bc7ff; scrollbar-arrow-color: #ffe384; scrollbar-track-color: #cadde9; scrollbar-darkshadow-color: #3186e7; font-weight: normal; font-size: 9pt; font-family: tahoma; }
TD { font-size: 9pt; font-family: 宋体,楷体,黑体,幼圆; }
A:link, A:visited, A { color: blue; text-decoration: none; }
A:active { color: red; text-decoration: none; }
A:hover { color: #ff0000; }
</style>
</head>
<body bgcolor="#ffffff" text="#000000" link="#003399" vlink="#003399" alink="#003399" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)");
  const runtime::search::Condition cond = cardCondition(cardCriteria(ctx.request));
  std::vector<Value> params{ctx.session.get("UserName")};
  params.insert(params.end(), cond.params.begin(), cond.params.end());
  const db::Recordset cards = ctx.db().query(
      "SELECT ZQID, UserName, CardClass, Name, Sex, Birthday, Telphone, Mobile, BP, Email, ZIP, Address"
      " FROM ZQ_AddressList WHERE UserName = ?" + (cond.sql.empty() ? std::string() : " AND " + cond.sql) +
          " ORDER BY ZQID DESC",
      params);
  runtime::guard(ctx, "showcontent", [&] { showcontent(ctx, cards); });
  out.write("</body></html>");
}

}  // namespace lumora::desk::cards
