// The read-only detail of one record of any engine table: the fixed fields
// of customers, assets and the two application kinds, then every defined
// field by its type. The record opens only for whoever its list offers it
// to: customers to the help desk, assets within the user's scope,
// applications to their applicant, their approvers and the kind's desk.
#include "usertables/infocentre/pages.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/flows/approval_nodes.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"
#include "usertables/field_cells.h"
#include "usertables/record_access.h"

namespace lumora::usertables::infocentre {
namespace {

constexpr std::string_view kNotYours = "对不起，您不能查看该记录。";

// Whether the user may read the record, by the rule of the lists that link it.
bool mayRead(runtime::PageContext& ctx, const RecordTable& t, const db::Row& row, const std::string& tableKey) {
  auto has = [&](const char* code) { return runtime::haspower(ctx, Value(code)); };
  if (t.type == "C") return has("CHKQAA02") || has("CHKQAA10") || has("CHKQAA04");
  if (t.type == "S") return assetInScope(ctx, row["OAID"]);
  if (t.info || t.type == "MeetingRoom") return true;  // their lists show every row to every user
  if (!t.application) return true;
  const Value user = ctx.session.get("UserName");
  if (iequals(row["UserName"].toText(), user.toText())) return true;
  if (t.type == "CAR" && has("CHKCAR03")) return true;
  const Value table = t.type == "CAR" ? Value(-1LL) : Value(t.number);
  const Value key = row[t.key];
  if (runtime::localhaspower(ctx, table, row["WorkStag"])) return true;
  return !ctx.db()
              .scalar("SELECT UsrID FROM OA_CheckProcess WHERE CurrentUsrID = ? AND UsrID = ? AND Checker = ?",
                      {table.toInt64(), key.toInt64(), user.toText()})
              .isEmpty();
}

std::string labelRow(std::string_view label, const std::string& value, std::string_view height = "23") {
  return "<tr height=\"" + std::string(height) + "\"><td bgcolor=\"#f2f8ff\" nowrap><font size=\"2\">" +
         std::string(label) + "</font></td><td>" + value + "</td></tr>\r\n";
}

void writeFixedRows(runtime::PageContext& ctx, const RecordTable& t, const db::Row& row) {
  auto& out = ctx.response;
  if (t.type == "C") {
    out.write(labelRow("客户账号：", html::text(row["UserName"])));
    out.write(labelRow("客户姓名：", html::text(row["TureName"])));
    out.write(labelRow("电子邮件：", "<a href=\"mailto:" + html::attr(row["EmailAddress"]) + "\">" +
                                         html::text(row["EmailAddress"]) + "</a>"));
  } else if (t.type == "S") {
    const db::Recordset a = ctx.db().query("SELECT OwnerType, OwnerValue FROM AssetAssignment WHERE AssetID = ?",
                                           {row["OAID"]});
    if (!a.eof()) {
      const std::string kind = a["OwnerType"].toText();
      const Value owner = a["OwnerValue"];
      if (kind == "1")
        out.write(labelRow("资产所有者（员工）：", "<a href=\"" + html::attr("PeopleInforDis.asp?UserName=" + url::param(owner)) +
                                                     "\">" + html::text(runtime::showusername(ctx, owner)) + "</a>"));
      if (kind == "2") out.write(labelRow("资产所有者（部门）：", html::text(runtime::showdepartmentname(ctx, owner))));
      if (kind == "3") out.write(labelRow("资产所有者（资产）：", html::text(owner)));
    }
    out.write(labelRow("资产编号：", html::text(row["TagTitle"])));
    out.write(labelRow("资产名称：", html::text(row["Name"])));
  } else if (t.type == "CAR" || t.type == "MeetingRoom") {
    const Value user = row["UserName"];
    out.write(labelRow("申请人：", html::text(runtime::showusername(ctx, user)) + "【" + html::text(user) + "】"));
    out.write(labelRow("所在部门：", html::text(runtime::showuserdepartmentname(ctx, user))));
    out.write(labelRow("申请事由：", runtime::displaytext(ctx, row["ApplyReason"]).toText()));
    if (t.type == "CAR") {
      out.write(labelRow("行车路线：", runtime::displaytext(ctx, row["RouteLine"]).toText()));
      out.write(labelRow("乘车人数：", html::text(row["Persons"]) + "位"));
    }
    out.write(labelRow("开始时间：", html::text(row["Sdate"])));
    out.write(labelRow("结束时间：", html::text(row["Edate"])));
    out.write(labelRow("申请日期：", html::text(row["ApplyDate"])));
    out.write(labelRow("备注：", runtime::displaytext(ctx, row["Remark"]).toText()));
  }
}

}  // namespace

void PQusrinfodetail::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\"><link rel=\"stylesheet\" href=\"table.css\" "
            "type=\"text/css\">\r\n");
  const std::string type = ctx.request["TableType"].toText();
  if (type.empty()) runtime::endPage();
  const std::string tableKey = ctx.request["CurrentUsrID"].toText();
  const std::string id = ctx.request["id"].toText();
  const std::optional<RecordTable> t = recordTableOf(ctx, type, Value(tableKey));
  if (!t) throw db::DbError(db::kProviderError, "The table does not exist");
  const db::Recordset defs = fieldDefinitions(ctx, t->table);
  const db::Recordset rs = ctx.db().query(
      "SELECT * FROM " + ctx.db().driver().quoteIdent(t->table) + " WHERE " + t->key + " = ?",
      {t->key == "UserName" ? Value(id) : Value(ctx.request.number("id").value_or(0))});
  if (rs.eof()) throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  const db::Row& row = rs.row();
  if (!mayRead(ctx, *t, row, tableKey)) {
    out.write(kNotYours);
    runtime::endPage();
  }
  std::string title = "信息查看", toolbar = tableDisplayName(ctx, type, Value(tableKey));
  if (type == "C") title = toolbar = "客户详细资料";
  if (type == "S") title = toolbar = "资产详细资料";
  if (type == "CAR") title = "用车申请单编号：SQ:" + id, toolbar = "用车申请";
  if (type == "MeetingRoom") title = "会议室申请单编号：SQ-H" + id, toolbar = "会议室申请";
  const bool hide = !ctx.request["elehide"].toText().empty();
  std::string buttons;
  if (!hide) buttons += "<input type=\"button\" class=\"buttons02\" id=\"bZJ\" name=\"bZJ\" value=\" 打印 \" onclick=\"window.print()\">";
  buttons += "<input type=\"button\" class=\"buttons02\" id=\"bZJ\" name=\"bZJ\" value=\" 刷新 \" onclick=\"window.location.reload()\">";
  if (!hide && ctx.request["btnClose"].toText() != "None")
    buttons += "<input type=\"button\" class=\"buttons02\" id=\"bZJ\" name=\"bZJ\" value=\" 关闭 \" onclick=\"window.close()\">";
  out.write("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><script language=\"javascript\" "
            "src=\"PQQUELLIN.js\"></script><title>信息查看</title><link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\"></head>\r\n<body leftmargin=\"0\" topmargin=\"0\">"
            "<center>\r\n<table width=\"100%\" height=\"100%\" border=\"1\" cellspacing=\"0\" class=\"ISSUETBL\" "
            "style=\"font-family:宋体;font-size:9pt;color:#000099\" bordercolor=\"#d3d3d3\">\r\n<tr><td><table width=\"100%\" "
            "cellspacing=\"0\"><tr bgcolor=\"#336699\" height=\"23\"><td><font color=\"#ffffff\">&nbsp;<img "
            "src=\"images/arrow1.gif\">&nbsp;" + html::text(title) + "</font></td></tr></table></td></tr>\r\n<tr><td>"
            "<table class=\"tabletoolbar\" width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"0\" align=\"center\">"
            "<tr><td><b><font color=\"#ff6000\">" + html::text(toolbar) + "</font></b></td><td align=\"right\">" + buttons +
            "&nbsp;&nbsp;</td></tr></table></td></tr>\r\n<tr bgcolor=\"#ffffff\"><td height=\"100%\" align=\"left\" "
            "valign=\"top\"><table style=\"border-collapse:collapse\" bordercolor=\"Silver\" cellspacing=\"0\" "
            "cellpadding=\"3\" width=\"100%\" align=\"center\" border=\"1\">\r\n");
  writeFixedRows(ctx, *t, row);
  std::vector<std::string> columns;
  for (int c = 1; c < rs.fieldCount(); ++c) columns.push_back(rs.fieldName(c));
  for (const auto& d : defs) {
    const std::string zdmc = d["zdmc"].toText();
    if (std::find(columns.begin(), columns.end(), zdmc) == columns.end()) continue;
    const bool memo = d["zdlx"].toText() == "备注型";
    const std::string value = fieldValueHtml(d, row[zdmc], pictureAddress(tableKey, type, id, zdmc), {ListJoin::FullComma, true});
    out.write(labelRow(html::text(d["XSMC"]) + "：", memo ? "<font size=\"2\">" + value + "</font>" : value, memo ? "21" : "23"));
  }
  // The usage log is the system's own markup; its typed parts were encoded
  // when each entry was written.
  if (type == "S") out.write("<tr><td bgcolor=\"#f2f8ff\" nowrap><font size=\"2\">资产使用情况：</font></td><td><ul>" +
                             row["AssetNotes"].toText() + "</ul></td></tr>\r\n");
  out.write("</table></td></tr></table>\r\n</center></body></html>\r\n");
}

}  // namespace lumora::usertables::infocentre
