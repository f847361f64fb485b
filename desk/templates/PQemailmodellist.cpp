// The signed-in user's mail templates, oldest first, a page at a time, with
// the edit and delete links of each and the add button in the footer.
#include "desk/templates/pages.h"

#include "desk/templates/desk_list.h"
#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"

namespace lumora::desk::templates {
namespace {

namespace search = runtime::search;

constexpr std::string_view kHead =
    "<html><head><title></title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "</head>\n"
    "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\" vlink=\"#003399\">\n"
    "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"EmailModelList.asp?action=search\">\n";

constexpr std::string_view kAddButton =
    "&nbsp;<input type=\"button\" value=\"添加\" class=\"buttons02\" id=\"BtnClear\" name=\"BtnClear\" "
    "onclick=\"window.location.href='EmailModelInfor.asp?AddOrEdit=add'\">";

constexpr std::string_view kHeads =
    "<tr bgcolor=\"#E1E1E1\" height=\"23\">"
    "<td nowrap align=\"left\"><b><font color=\"#ff6000\">&nbsp;邮件模板名称</font></b></td>"
    "<td nowrap align=\"left\"><b><font color=\"#ff6000\">&nbsp;邮件标题</font></b></td>"
    "<td nowrap align=\"center\"><b><font color=\"#ff6000\">修改</font></b></td>"
    "<td nowrap align=\"center\"><b><font color=\"#ff6000\">删除</font></b></td></tr>\n";

void showcontent(runtime::PageContext& ctx, const search::Result& r) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o = listTableTop("我的邮箱->>邮件模板", 4);
    o += kHeads;
    long long written = 0;
    for (const auto& row : r.rows) {
      const std::string key = row["ZQID"].toText();
      o += kHoverRow;
      o += "<td nowrap align=\"left\">&nbsp;" + html::text(row["Title"]) + "</td>";
      o += "<td nowrap align=\"left\">&nbsp;" + html::text(row["Subject"]) + "</td>";
      o += "<td nowrap align=\"center\"><a href=\"EmailModelInfor.asp?AddOrEdit=edit&amp;ZQID=" + html::attr(key) +
           "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>";
      o += "<td nowrap align=\"center\"><a href=\"" +
           html::attr("DelEmailModel.asp?ZQID=" + url::param(key) + "&Title=" + url::param(row["Title"])) +
           "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td></tr>\n";
      ++written;
    }
    o += runtime::fillerRowsToPage(written, r.paging.rowsPerPage, kHoverRow, 4);
    o += kListTableEnd;
    ctx.response.write(o);
  });
}

}  // namespace

void PQemailmodellist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  ctx.response.write(kHead);
  search::BarOptions bar;
  bar.pagingExtra = kAddButton;
  bar.controls = search::BarControls::PagingOnly;
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    search::ListQuery q;
    q.columns = "ZQID, Title, Subject";
    q.from = "ZQ_EmailModel";
    q.where = "UserName = ?";
    q.params = {ctx.session.get("UserName")};
    q.orderBy = "ZQID";
    const search::Result r =
        search::run(ctx.db(), q, {}, ctx.request["start"], search::rowsPerPage(ctx));
    showcontent(ctx, r);
    search::writeBar(ctx, search::BarState::of(r.paging, {}), bar);
  }
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::desk::templates
