// The record list of one information-centre table for the holder of its
// right: a search on one field carried as data through the shared search
// bar, paging in the database, the grid of the fields marked for lists, and
// add, edit and delete through the record window and the delete page.
#include "usertables/infocentre/pages.h"

#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"
#include "usertables/field_cells.h"
#include "platform/value/whole.h"

namespace lumora::usertables::infocentre {
namespace {

namespace rs = runtime::search;

constexpr std::string_view kHover =
    " onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout=\"this.style.backgroundColor='#ffffff'\"";

void writeGrid(runtime::PageContext& ctx, const std::string& tableKey, const std::string& type,
               const db::Recordset& defs, const rs::Result& r) {
  auto& out = ctx.response;
  std::vector<const db::Row*> listed;
  for (const auto& d : defs)
    if (d["LBZSFXS"].toText() == "1") listed.push_back(&d);
  out.write("<div align=\"center\"><table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" "
            "bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\r\n<tr height=\"21\" bgcolor=\"#E1E1E1\">");
  auto head = [&](const std::string& t) {
    out.write("<td align=\"center\" nowrap><b><font color=\"#ff6000\">" + t + "</font></b></td>");
  };
  for (const db::Row* d : listed) head(html::text((*d)["XSMC"]));
  head("修改");
  head("删除");
  out.write("</tr>\r\n");
  std::vector<std::string> columns;
  for (int c = 1; c < r.rows.fieldCount(); ++c) columns.push_back(r.rows.fieldName(c));
  long long count = 0;
  for (const auto& row : r.rows) {
    if (count >= r.paging.rowsPerPage) break;
    ++count;
    const std::string key = row["UsrID"].toText();
    out.write("<tr height=\"23\" width=\"100%\"" + std::string(kHover) + ">");
    for (const db::Row* d : listed) {
      const std::string zdmc = (*d)["zdmc"].toText();
      if (std::find(columns.begin(), columns.end(), zdmc) == columns.end()) continue;
      out.write(std::string("<td") + ((*d)["SFZH"].toText() == "1" ? "" : " nowrap") + ">&nbsp;" +
                fieldValueHtml(*d, row[zdmc], pictureAddress(tableKey, type, key, zdmc), {ListJoin::Kept}) + "</td>");
    }
    const std::string tail = "&CurrentUsrID=" + url::param(tableKey) + "&TableType=" + url::param(type);
    out.write("<td align=\"center\" nowrap><a style=\"cursor:pointer\" onclick=\"" +
              html::attr("openWin('" + js::str("Usr_NewRowMain.asp?addoreditinfo=edit&UsrID=" + url::param(key) + tail) + "')") +
              "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td><td align=\"center\" nowrap>"
              "<a href=\"" + html::attr("Usr_RowDelete.asp?id=" + url::param(key) + tail) +
              "\" onclick=\"return isDelete()\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td></tr>\r\n");
  }
  for (; count < r.paging.rowsPerPage; ++count) {
    out.write("<tr height=\"23\" width=\"100%\"" + std::string(kHover) + ">");
    for (std::size_t c = 0; c < listed.size() + 2; ++c) out.write("<td align=\"center\" nowrap>&nbsp;</td>");
    out.write("</tr>\r\n");
  }
  out.write("</table></div>\r\n");
}

}  // namespace

void PQusrinfocust::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  const std::string type = ctx.request["TableType"].toText();
  if (type.empty()) runtime::endPage();
  const std::string tableKey = ctx.request["CurrentUsrID"].toText();
  ctx.session.set("CurrentURL", "Usr_infocust.asp?CurrentUsrID=" + tableKey + "&TableType=" + type);
  const std::string k = vb::trim(tableKey);
  const std::optional<long long> key = whole::read(Value(k), whole::kFormKey);
  if (!key) runtime::endPage();
  const db::Recordset t = ctx.db().query("SELECT UsrID FROM Usr_Table WHERE UsrID = ?", {*key});
  if (t.eof() || !runtime::haspower(ctx, Value("CHKINF" + t["UsrID"].toText()))) runtime::endPage();
  const std::string dataTable = db::userTableName(t["UsrID"].toInt64());

  auto& out = ctx.response;
  out.write("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>信息查询</title>"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\"><link rel=\"stylesheet\" href=\"table.css\" "
            "type=\"text/css\"><script language=\"javascript\" src=\"type.js\"></script><script language=\"javascript\" "
            "src=\"pqquellin.js\"></script></head>\r\n<script language=\"javascript\">\r\nfunction isdelete() {\r\n"
            "  return confirm(\"确实要删除该记录吗？\");\r\n}\r\nvar isDelete = isdelete;\r\n</script>\r\n"
            "<body topmargin=\"0\" leftmargin=\"0\">\r\n<form id=\"searchform\" name=\"searchform\" method=\"post\" "
            "action=\"Usr_infocust.asp?action=search&amp;titlebar=信息维护\">\r\n<table width=\"100%\" border=\"0\" "
            "cellspacing=\"0\" cellpadding=\"0\"><tr height=\"23\" bgcolor=\"#336699\"><td><font color=\"#ffffff\">"
            "<img src=\"images/arrow1.gif\">" + html::text(tableDisplayName(ctx, type == "I" || type == "A" ? type : "", Value(k))) +
            "</font></td></tr>\r\n<tr><td><script language=\"javascript\">\r\nfunction openWin(url) {\r\n  var w = "
            "window.open(url, \"newWin\", \"directories=no,scrollbars=yes,location=no,resizable=yes,left=140,top=120,"
            "menubar=no,width=430,height=420\");\r\n  w.creator = self;\r\n  w.focus();\r\n}\r\n</script>\r\n");

  // The searchable fields: every definition but pictures, by its bare name.
  const db::Recordset defs = fieldDefinitions(ctx, dataTable);
  std::vector<std::string> kinds, columns;
  for (const auto& d : defs) {
    if (d["zdlx"].toText() == "图片型") continue;
    kinds.push_back(vb::mid(d["zdmc"].toText(), 3));
    columns.push_back(ctx.db().driver().quoteIdent(d["zdmc"].toText()));
  }
  std::vector<rs::Field> fields;
  std::vector<rs::KindOption> options{{"", ""}};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    fields.push_back({kinds[i], columns[i], rs::Match::Contains});
    options.push_back({kinds[i], kinds[i]});
  }
  const rs::Criteria terms = rs::requestCriteria(ctx.request, fields, rs::NewTerm::Always);
  rs::ListQuery q;
  q.columns = "*";
  q.from = ctx.db().driver().quoteIdent(dataTable);
  q.where = "UsrID > 0";
  q.orderBy = "UsrID";
  const rs::Result r = rs::run(ctx.db(), q, rs::conditionOf(terms, fields), ctx.request["start"], rs::rowsPerPage(ctx));
  writeGrid(ctx, k, type, defs, r);
  const std::string add = "<input type=\"button\" class=\"buttons02\" id=\"BtnKBAdd\" name=\"BtnKBAdd\" value=\"添加\" onclick=\"" +
                          html::attr("openWin('" + js::str("Usr_NewRowMain.asp?addoreditinfo=add&CurrentUsrID=" +
                                                           url::param(k) + "&TableType=" + url::param(type)) + "')") + "\">";
  rs::BarOptions bar;
  bar.kinds = options;
  bar.pagingExtra = add;
  bar.emptyText = "没有您要查找的记录";
  out.write("<input type=\"hidden\" name=\"TableType\" value=\"" + html::attr(type) +
            "\"><input type=\"hidden\" name=\"CurrentUsrID\" value=\"" + html::attr(k) + "\">");
  rs::writeBar(ctx, rs::BarState::of(r.paging, terms), bar);
  out.write("</td></tr></table>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::usertables::infocentre
