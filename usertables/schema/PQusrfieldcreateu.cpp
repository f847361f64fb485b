// Stores one field definition and adds, renames or changes its column, in
// one transaction: the definition row and the column never part ways. A
// name, length or list source the save cannot take is refused with a
// message, and the form stays open to be corrected.
#include "usertables/schema/pages.h"

#include <map>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"

namespace lumora::usertables::schema {
namespace {

constexpr std::string_view kBadName = "对不起，字段名称只能由字母、汉字、数字和下划线组成，请重新输入。";
constexpr std::string_view kTakenName = "对不起，该表已经存在同名的字段，请重新输入。";
constexpr std::string_view kBadType = "对不起，字段类型不正确。";
constexpr std::string_view kBadLength = "对不起，字段长度不正确，请重新输入。";
constexpr std::string_view kGone = "对不起，您要修改的字段已经不存在。";
// Ends in a colon because the database's own error text is appended to it.
constexpr std::string_view kBadSql = "对不起，来自数据库的选项只能由一条查询语句（SELECT）提供：";

// The refusal goes back to the filled form.
[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view message) {
  // Going back in the history returns the user to the form as typed. The message is escaped for a
  // script string, since it can contain database error text with quotes.
  ctx.response.write("<script language=javascript>\r\nalert('" + js::str(message) +
                     "');\r\nhistory.back();\r\n</script>\r\n");
  runtime::endPage();
}

// Reloads the table page in the window that opened the pop-up, then closes the pop-up. It serves
// both a finished save and a definition that is gone, the latter with a message first.
[[noreturn]] void closePopup(runtime::PageContext& ctx, const SchemaTable& t,
                             std::string_view alertFirst = {}) {
  std::string script = "<script language=javascript>\r\n";
  if (!alertFirst.empty()) script += "alert('" + js::str(alertFirst) + "');\r\n";
  // The values are encoded twice, for the query string and then for the script literal around it;
  // both layers are needed.
  script += "parent.creator.location.href='Usr_Table.asp?CurrentUsrID=" + js::str(url::param(t.currentUsrID)) +
            "&TableType=" + js::str(url::param(t.type)) + "';\r\nparent.window.close();\r\n</script>\r\n";
  ctx.response.write(script);
  runtime::endPage();
}

// An unticked box posts nothing and so becomes 0, which lets an edit switch a flag off.
Value onOff(const Value& posted) { return Value(posted.toText() == "on" ? "1" : "0"); }

// Whether the table already has the column name, in any letter case, other
// than the definition `self`.
bool isTaken(runtime::PageContext& ctx, const SchemaTable& t, const std::string& column, long long self) {
  // With self 0, as in add mode, the last condition is meant to exclude no definition.
  if (!ctx.db()
           .scalar("SELECT UsrID FROM Usr_Fields WHERE TableName = ? AND zdmc = ? AND UsrID <> ?",
                   {t.table, column, self})
           .isEmpty())
    return true;
  // The field's present column name is exempted below, so saving an edit without a new name is not
  // refused as a duplicate.
  const Value own = self ? ctx.db().scalar("SELECT zdmc FROM Usr_Fields WHERE UsrID = ?", {self}) : Value();
  // The real columns are checked as well, because a table can have columns without a definition
  // row.
  for (const auto& c : ctx.db().columnsOf(t.table))
    if (iequals(c, column) && !(self && iequals(c, own.toText()))) return true;
  return false;
}

// The definition's columns as the form posts them for the type.
std::map<std::string, Value> definitionColumns(runtime::PageContext& ctx, const SchemaTable& t,
                                               const std::string& column, const ColumnSource& src) {
  auto& in = ctx.request;
  const std::string& type = src.zdlx;
  // Only columns that apply to the type enter the map. An update therefore leaves the others as
  // stored.
  std::map<std::string, Value> v{{"TableName", t.table},          {"zdmc", column},
                                 {"XSMC", in["XSMC"].toText()},    {"DisSize", in["DisSize"].toText()},
                                 {"zdlx", type},                   {"LBZSFXS", onOff(in["LBZSFXS"])},
                                 {"CXZSFXS", type == "备注型" ? Value("0") : onOff(in["CXZSFXS"])},
                                 {"CXJGXS", onOff(in["CXJGXS"])},  {"SFZH", onOff(in["SFZH"])},
                                 {"bnwk", onOff(in["bnwk"])},      {"yxdx", onOff(in["yxdx"])}};
  const std::string order = vb::trim(in["plsx"].toText());
  // An order that is blank or not numeric is left out, so an edit keeps the earlier one.
  if (!order.empty() && vb::isNumeric(Value(order))) v["plsx"] = Value(order).toDouble();
  if (type == "字符型" || type == "下载导航型") {
    v["xdcd"] = onOff(in["xdcd"]);
    v["zdcd"] = in["zdcd"].toText();
    v["zdqsz"] = in["zfxqsz"].toText();
  } else if (type == "备注型" || type == "数字型") {
    v["zdqsz"] = in["bzxqsz"].toText();
  } else if (type == "日期时间型") {
    v["bhrq"] = onOff(in["bhrq"]);
    v["bhsj"] = onOff(in["bhsj"]);
    v["zdqsz"] = in["bzxqsz"].toText();
  } else if (type == "图片型") {
    const std::string w = vb::trim(in["tpxwidth"].toText()), h = vb::trim(in["tpxheight"].toText());
    // A blank size is left out too, and an update keeps the stored width or height.
    if (!w.empty()) v["photowidth"] = w;
    if (!h.empty()) v["photoheight"] = h;
    v["xdtp"] = onOff(in["xdtp"]);
    v["zdqsz"] = in["bzxqsz"].toText();
  } else if (type == "电子邮件型") {
    v["zdqsz"] = in["zfxqsz"].toText();
  } else if (type == "逻辑型") {
    // The form splits this text at "&" again to refill its two boxes.
    v["zdqsz"] = src.ljxone + "&" + src.ljxtwo;
  } else if (type == "下拉列表型" || type == "省市网点型") {
    v["cszly"] = src.sqlSource ? "1" : "0";
    v["zdqsz"] = src.items;
    // The length is twice the vb::len of the list text: a result of 3 stores 6.
    v["zdcd"] = std::to_string(2 * vb::len(src.items));
  }
  return v;
}

// Builds both statements from one pass, so names, placeholders and parameters share the map's
// order. Column names are joined into the SQL as text, so the map's keys must stay fixed names
// from the code; the values are bound.
void writeDefinition(runtime::PageContext& ctx, const std::map<std::string, Value>& v, long long self) {
  std::string names, marks, sets;
  std::vector<Value> params;
  for (const auto& [name, value] : v) {
    names += (names.empty() ? "" : ", ") + name;
    marks += marks.empty() ? "?" : ", ?";
    sets += (sets.empty() ? "" : ", ") + name + " = ?";
    params.push_back(value);
  }
  if (!self) {
    ctx.db().execute("INSERT INTO Usr_Fields (" + names + ") VALUES (" + marks + ")", params);
    return;
  }
  // The id is appended last because its placeholder follows those of the SET list.
  params.emplace_back(self);
  ctx.db().execute("UPDATE Usr_Fields SET " + sets + " WHERE UsrID = ?", params);
}

}  // namespace

void PQusrfieldcreateu::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& in = ctx.request;
  const std::string type = in["TableType"].toText();
  if (!hasSchemaRight(ctx, type)) runtime::endPage();
  // Schema changes come from the form's post only.
  if (in.method() != "POST") runtime::endPage();
  const std::optional<SchemaTable> table = schemaTableOf(ctx, type, in["CurrentUsrID"]);
  if (!table) runtime::endPage();
  const std::string mode = in["addoredit"].toText();
  if (mode != "add" && mode != "edit")
    throw VbError(vberr::kInvalidCall, "addoredit must be add or edit");

  const std::string name = in["zdmc"].toText();
  // Checked before the prefix is added: Age passes as itself and becomes PQAge.
  if (!isFieldName(name)) refuse(ctx, kBadName);
  const std::string column = "PQ" + name;
  long long self = 0;
  std::string oldType, oldColumn;
  if (mode == "edit") {
    // The type and column name are kept as they were before the edit, to decide below on the
    // rename and the type change.
    const db::Recordset f = ctx.db().query("SELECT UsrID, TableName, zdmc, zdlx FROM Usr_Fields WHERE UsrID = ?",
                                           {in.number("UsrID").value_or(0)});
    // A definition of another table is not this table's to change.
    if (f.eof() || !iequals(f["TableName"].toText(), table->table)) closePopup(ctx, *table, kGone);
    self = f["UsrID"].toInt64();
    oldType = f["zdlx"].toText();
    oldColumn = f["zdmc"].toText();
  }
  if (isTaken(ctx, *table, column, self)) refuse(ctx, kTakenName);

  ColumnSource src;
  src.zdlx = in["zdlx"].toText();
  if (!isFieldType(src.zdlx)) refuse(ctx, kBadType);
  src.zdcd = in["zdcd"].toText();
  src.limited = in["xdcd"].toText() == "on";
  src.ljxone = in["ljxone"].toText();
  src.ljxtwo = in["ljxtwo"].toText();
  // The custom list wins if both buttons are posted; the query is used only when the second is set
  // and the first is not.
  src.sqlSource = in["cszly0"].toText() != "0" && in["cszly1"].toText() == "1";
  src.items = src.sqlSource ? in["SQLxz"].toText() : in["xllbz"].toText();
  // Worked out before anything is written, so a length that gives no column definition changes
  // nothing.
  const std::optional<db::ColumnDef> def = columnFor(column, src);
  if (!def) refuse(ctx, kBadLength);
  // The query is run once as a test, and only for list types; a failure returns the database's
  // message with the form.
  if (src.sqlSource && (src.zdlx == "下拉列表型" || src.zdlx == "省市网点型")) {
    try {
      ctx.db().queryReadOnly(src.items);
    } catch (const db::DbError& e) {
      refuse(ctx, std::string(kBadSql) + e.what());
    }
  }

  // The checks that answer with a message are all behind this point, so none of them ends the page
  // inside the transaction.
  auto tx = ctx.db().begin();
  writeDefinition(ctx, definitionColumns(ctx, *table, column, src), self);
  if (mode == "add") {
    ctx.db().addColumn(table->table, *def);
  } else {
    // The rename must come first, since def already carries the new name. The comparison is exact,
    // so a change of letter case alone also renames.
    if (oldColumn != column) ctx.db().renameColumn(table->table, oldColumn, column);
    // A memo or picture column keeps its type whatever the form says.
    if (oldType != "备注型" && oldType != "图片型") ctx.db().alterColumnType(table->table, *def);
  }
  tx.commit();
  // Runs after the commit, so the reloaded table page can read the saved definition.
  closePopup(ctx, *table);
}

}  // namespace lumora::usertables::schema
