// The user's mail signatures by title, with add, edit and multi-delete.
// The table always fills up to a multiple of ten rows, whatever the user's
// rows-per-page setting says.
#include "messaging/extmail/pages.h"
#include "runtime/text/html.h"
#include "runtime/output/own_list.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extmail {

void PQOutoaemailsignl::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  ctx.session.set("CurrentURL", Value("OA_EmailSignList.asp"));
  runtime::writeOwnListHead(
      ctx, {"../", "设置签名", "邮件签名设置", "OA_EmailSign.asp?AddOrEdit=add", "OA_EmailSignDel.asp",
            "<td align=\"left\"><b><font color=\"#ff6000\">签名名称</font></b></td><td align=\"center\" width=\"40\">"
            "<b><font color=\"#ff6000\">操作</font></b></td>"});
  ctx.response.setExpires(-1);
  long long count = 0;
  for (const auto& row : ctx.db().query("SELECT OAID, QMTitle FROM OA_EmailQianMing WHERE UserName = ? ORDER BY OAID",
                                        {ctx.session.get("UserName")})) {
    const std::string key = row["OAID"].toText();
    ctx.response.write(runtime::ownListCheckCell(key) + "<td align=\"left\" nowrap>&nbsp;" +
                       html::text(row["QMTitle"].toText()) +
                       "</td><td align=\"center\" width=\"40\" nowrap><a href=\"OA_EmailSign.asp?AddOrEdit=edit&amp;OAID=" +
                       key + "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" title=\"修改当前行记录\"></a></td></tr>\n");
    ++count;
  }
  runtime::writeOwnListTail(ctx, count, 3);
}

}  // namespace lumora::messaging::extmail
