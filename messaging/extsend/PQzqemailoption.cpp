// The user's external mail accounts by name with the default flag, with
// add, edit and multi-delete. The table fills up to a multiple of ten rows.
#include "messaging/extsend/pages.h"
#include "runtime/text/html.h"
#include "runtime/output/own_list.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extsend {

// Writes the list in three steps: the shared head with the column titles and the add and delete
// addresses, one row per account, and the shared tail. The titles given to the head and the cells
// written in the loop must stay in the same order, since they are set in different places.
void PQzqemailoption::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // The session remembers this page as the current one; PQmessageinfodis, for one, reads the same
  // entry to choose its buttons.
  ctx.session.set("CurrentURL", Value("ZQ_EmailOption.asp"));
  runtime::writeOwnListHead(
      ctx, {"", "帐号设置", "邮件帐号设置", "OA_EmailOption.asp?AddOrEdit=add", "OA_EmailOptionDel.asp",
            "<td align=\"left\"><b><font color=\"#ff6000\">邮件帐号名称</font></b></td><td align=\"center\" width=\"40\">"
            "<b><font color=\"#ff6000\">默认</font></b></td><td align=\"center\" width=\"40\">"
            "<b><font color=\"#ff6000\">操作</font></b></td>"});
  // Marks the page as already expired, so the browser asks again instead of showing an old list.
  ctx.response.setExpires(-1);
  long long count = 0;
  for (const auto& row : ctx.db().query("SELECT OAID, DisName, IsDefault FROM SA_Email WHERE Username = ? ORDER BY OAID",
                                        {ctx.session.get("UserName")})) {
    const std::string key = row["OAID"].toText();
    ctx.response.write(runtime::ownListCheckCell(key) + "<td align=\"left\" nowrap>&nbsp;" +
                       html::text(row["DisName"].toText()) + "</td><td align=\"center\" width=\"40\" nowrap>&nbsp;" +
                       (row["IsDefault"].toText() == "1" ? "是" : "否") +
                       "</td><td align=\"center\" width=\"40\" nowrap><a href=\"OA_EmailOption.asp?AddOrEdit=edit&amp;OAID=" +
                       key + "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td></tr>\n");
    ++count;
  }
  // The 4 matches the cells of a row: check box, name, default flag and edit link.
  runtime::writeOwnListTail(ctx, count, 4);
}

}  // namespace lumora::messaging::extsend
