// The table maintenance page of the user-defined tables: creates the table
// of an application form or an information-centre table (on a POST only, so
// a reload never makes a second one), shows the section of the table type
// and lists the table's field definitions.
#include "usertables/schema/pages.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"
#include "platform/value/whole.h"

namespace lumora::usertables::schema {
namespace {

// A request takes one of two paths through I_init. A creation, meaning action=add for type A or I,
// is turned into a POST if it is not one yet, makes its table inside one transaction and ends in a
// redirect. Every other request settles which table is current, then writes the head, the section
// for the type and either the field list or the empty box. The parts share no state beyond the
// page context; type and current are handed down as text, and the client script relies on the form
// and element names that the later parts write.
constexpr int kListRows = 9;

// Both spellings of "none" count, since an unbound process set may hold NULL or 0 and a request
// may leave the parameter out.
bool noTable(const std::string& current) { return current.empty() || current == "0"; }

// A GET that asks for a creation (the links of the process-set list and
// the information centre) posts itself, so that creating stays a POST.
void writeSelfPost(runtime::PageContext& ctx) {
  // The hidden fields repeat each parameter that the creating branch reads, so the POST arrives
  // with the same type, action and keys as the GET.
  auto& out = ctx.response;
  out.write("<html><body><form name=\"create\" method=\"post\" action=\"Usr_Table.asp\">\r\n");
  for (const char* name : {"TableType", "action", "CurrentUsrID", "OAID", "tablenameDis"})
    out.write(std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" +
              html::attr(ctx.request[name]) + "\">\r\n");
  out.write("</form><script language=javascript>document.create.submit();</script></body></html>\r\n");
  // The caller goes straight on to create the table after this function, so the page has to end
  // here; otherwise the GET itself would create.
  runtime::endPage();
}

// The form of a process set: created once, when the set has none; the
// binding is the guard against a second table for the same set.
std::string createForm(runtime::PageContext& ctx) {
  // A request that already names a table creates nothing and is simply sent on to that table.
  const std::string requested = ctx.request["CurrentUsrID"].toText();
  if (!noTable(requested)) return requested;
  const std::optional<long long> oaid = whole::read(ctx.request["OAID"], whole::kFormKey);
  if (!oaid) return requested;
  auto& db = ctx.db();
  // The transaction spans the lookup, the new row, its data table and the binding. Each return
  // before the commit leaves without a table, so a Usr_Table row is never kept without its
  // binding.
  auto tx = db.begin();
  const db::Recordset set =
      db.query("SELECT CurrentUsrID FROM OA_CheckProSet WHERE OAID = ?", {*oaid});
  // With no such process set there is nothing to bind to. The returned value is then empty or "0",
  // which makes the redirected page show the empty box.
  if (set.eof()) return requested;
  const std::string bound = set["CurrentUsrID"].toText();
  // Repeating the request for a set that is already bound, say to 41, returns 41 and inserts
  // nothing.
  if (!noTable(bound)) return bound;
  db.execute("INSERT INTO Usr_Table (Name, TableType) VALUES (?, 'A')",
             {ctx.request["tablenameDis"].toText()});
  // The new key is needed twice: it identifies the data table to create and it becomes the binding
  // of the process set.
  const long long n = db.lastInsertId("Usr_Table").toInt64();
  createDataTable(db, "A", n);
  // The WHERE repeats the unbound test at the moment of writing. If two requests both read 0 and
  // one binds first, the other updates no row and gives up its own table.
  if (db.execute("UPDATE OA_CheckProSet SET CurrentUsrID = ? WHERE OAID = ?"
                 " AND (CurrentUsrID = 0 OR CurrentUsrID IS NULL)",
                 {n, *oaid}) == 0)
    return requested;  // bound by another request meanwhile: this one is rolled back
  tx.commit();
  return std::to_string(n);
}

// Unlike an application form, an information table has no owner to be bound to, so each POST makes
// another one, even under a name already in use. No key is returned; the redirect that follows
// shows the table with the lowest UsrID, not necessarily the new one.
void createInfoTable(runtime::PageContext& ctx) {
  auto& db = ctx.db();
  auto tx = db.begin();
  db.execute("INSERT INTO Usr_Table (Name, TableType) VALUES (?, 'I')",
             {ctx.request["tablenameDis"].toText()});
  createDataTable(db, "I", db.lastInsertId("Usr_Table").toInt64());
  tx.commit();
}

void writeHead(runtime::PageContext& ctx) {
  // postTo submits a form without fields, so its values travel in the query string of the address
  // while the method is still POST, which both creating and deleting require. The chooser
  // functions split an option value at "#$@": "12#$@Stock" gives the key 12 for the address and
  // Stock for the confirmation text.
  ctx.response.write(R"(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript">
function postTo(url) {
  var f = document.createElement("form");
  f.method = "post";
  f.action = url;
  document.body.appendChild(f);
  f.submit();
}
function ddd_onclick(URL) {
  if (confirm("删除该字段,则数据库中的该列数据将清空,确实要删除该字段吗？")) postTo(URL);
}
function openWin(url) {
  var w = window.open(url, "newWin", "directories=no,scrollbars=yes,location=no,resizable=no,left=140,top=140,menubar=no,width=370,height=340");
  w.creator = self;
  w.focus();
}
function BtnAdd_onclick() {
  var name = prompt("请输入名称", "");
  if (name == null || name == "") return;
  postTo("Usr_Table.asp?action=add&tablenameDis=" + encodeURIComponent(name) + "&TableType=" + encodeURIComponent(document.info.TableType.value));
}
function BtnDel_onclick() {
  var sel = document.info.seldatabase;
  if (!sel || sel.selectedIndex < 0) return;
  var parts = sel.options[sel.selectedIndex].value.split("#$@");
  if (confirm("您要删除当前信息表:" + parts[1] + ",该信息表中所有数据将会清空,确定要删除吗?"))
    postTo("Usr_TableDelete.asp?source=custtabledelete&deletetable=" + encodeURIComponent(parts[0]) + "&TableType=" + encodeURIComponent(document.info.TableType.value));
}
function seldatabase_onchange() {
  var sel = document.info.seldatabase;
  var parts = sel.options[sel.selectedIndex].value.split("#$@");
  window.location.href = "Usr_Table.asp?CurrentUsrID=" + encodeURIComponent(parts[0]) + "&TableType=" + encodeURIComponent(document.info.TableType.value);
}
</script>
</head>
)");
}

// The title is written as it stands, so it must already be valid HTML; the callers here pass fixed
// text.
void writeTitleBar(runtime::PageContext& ctx, std::string_view title) {
  ctx.response.write(
      "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" bgcolor=\"#336699\">"
      "<tr><td height=\"23\"><font color=\"#ffffff\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
      std::string(title) + "</font></td></tr></table>\r\n");
}

void writeSection(runtime::PageContext& ctx, const std::string& type, const std::string& current,
                  const db::Recordset& infoTables) {
  auto& out = ctx.response;
  // Label and buttons go out as finished HTML, so each caller has to escape the data it puts into
  // them.
  auto row = [&](const std::string& label, const std::string& width, const std::string& buttons) {
    out.write("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" bgcolor=\"#ffffff\">"
              "<tr><td><font color=\"#ff6000\">" + label + "</font></td><td width=\"" + width +
              "\" align=\"right\">" + buttons + "</td></tr></table>\r\n");
  };
  // The values pass through three layers, undone by the browser in reverse: html::attr for the
  // onclick attribute, js::str for the script string inside it, and url::param for the query
  // inside that. Changing their order breaks names that hold quotes or ampersands. The id
  // BtnAddField is what writeEmptyBox uses to hide the button.
  const std::string addField =
      "<input type=\"button\" class=\"buttons02\" name=\"BtnAddField\" id=\"BtnAddField\" value=\"添加字段\" "
      "onclick=\"" + html::attr("openWin('Usr_FieldCreateMain.asp?addoredit=add&CurrentUsrID=" +
                                js::str(url::param(current)) + "&TableType=" +
                                js::str(url::param(type)) + "')") + "\">";
  if (type == "A") {
    writeTitleBar(ctx, "申请单维护");
    row("申请单名称：【" + html::text(tableDisplayName(ctx, "A", Value(current))) + "】", "250",
        addField + " <input type=\"button\" class=\"buttons02\" name=\"button1\" value=\"返回\" "
                   "onclick=\"window.location.href='sysadmin/OA_ChkProSet.asp'\">");
  } else if (type == "C") {
    writeTitleBar(ctx, "客户资料表维护");
    row("客户资料表字段", "120", addField);
  } else if (type == "S") {
    writeTitleBar(ctx, "资产属性表维护");
    row("资产属性表字段", "120", addField);
  } else if (type == "I") {
    writeTitleBar(ctx, "信息中心信息表维护");
    std::string chooser = "选择操作信息表<select id=\"seldatabase\" name=\"seldatabase\" onchange=\"seldatabase_onchange()\">";
    for (const auto& t : infoTables) {
      const std::string id = t["UsrID"].toText();
      // The key stands before the separator, so the script finds it in the first part whatever the
      // name contains.
      chooser += "<option value=\"" + html::attr(id + "#$@" + t["Name"].toText()) + "\"" +
                 (id == current ? " selected" : "") + ">" + html::text(t["Name"]) + "</option>";
    }
    row(chooser + "</select>", "350",
        addField +
            " <input type=\"button\" class=\"buttons02\" name=\"BtnAdd\" id=\"BtnAdd\" value=\"创建信息表\" onclick=\"BtnAdd_onclick()\">"
            " <input type=\"button\" class=\"buttons02\" name=\"BtnDel\" id=\"BtnDel\" value=\"删除信息表\" onclick=\"BtnDel_onclick()\">");
  }
}

std::string mark(const Value& v) { return flag(v) ? "√" : "×"; }

constexpr std::string_view kHover =
    " onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout=\"this.style.backgroundColor='#ffffff'\"";

// tableName selects the definitions to list, while type and current only go into the links, so
// that the edit and delete pages know which table they came from.
void writeFieldList(runtime::PageContext& ctx, const std::string& type, const std::string& current,
                    const std::string& tableName) {
  auto& out = ctx.response;
  out.write("<table width=\"100%\" align=\"center\" bgcolor=\"#ffffff\" border=\"1\" bordercolorlight=\"#C0C0C0\" "
            "bordercolordark=\"#ffffff\" cellspacing=\"0\">\r\n<tr bgcolor=\"#E1E1E1\" height=\"23\">");
  for (const char* head : {"显示名称", "字段类型", "维护中显示", "查询条件中显示", "查询结果中显示", "折行",
                           "排列顺序", "修改", "删除"})
    out.write(std::string("<td><b><font color=\"#ff6000\">") + head + "</font></b></td>");
  out.write("</tr>\r\n");
  // Starts with an ampersand because it is appended to an address that already has parameters.
  const std::string tail = "&CurrentUsrID=" + url::param(current) + "&TableType=" + url::param(type);
  int count = 0;
  for (const auto& f : fieldDefinitions(ctx, tableName)) {
    ++count;
    const std::string id = f["UsrID"].toText();
    const std::string edit = "Usr_FieldCreateMain.asp?addoredit=edit&id=" + id + tail;
    const std::string zdmc = f["zdmc"].toText();
    // vb::mid counts from 1, so a start of 3 drops the first two characters of the column name:
    // "ab12" becomes "12". The delete page finds the field by id and takes the column name from
    // its stored definition.
    const std::string del = "Usr_TableDelete.asp?TableType=" + url::param(type) + "&source=custtable&id=" +
                            id + "&scl=" + url::param(vb::mid(zdmc, 3)) + "&CurrentUsrID=" +
                            url::param(current);
    out.write("<tr height=\"23\"" + std::string(kHover) + "><td align=\"left\">" + html::text(f["XSMC"]) +
              "</td><td align=\"left\">" + html::text(f["zdlx"]) + "</td>");
    // The order of these columns must match the third to sixth headings above.
    for (const char* c : {"LBZSFXS", "CXZSFXS", "CXJGXS", "SFZH"})
      out.write("<td align=\"center\"><font size=\"3\"><b>" + mark(f[c]) + "</b></font></td>");
    out.write("<td>" + html::text(f["plsx"]) + "</td>");
    out.write("<td align=\"center\"><a href=\"#\" style=\"color:blue;text-decoration:none;cursor:pointer\" onclick=\"" +
              html::attr("openWin('" + js::str(edit) + "');return false;") +
              "\"><img src=\"images/L_EDIT.GIF\" alt=\"修改当前行记录\" border=\"0\"></a></td>");
    // ddd_onclick asks first and then posts, as the delete page ignores a GET; returning false
    // keeps the "#" link from moving the page.
    out.write("<td align=\"center\"><a name=\"ddd\" href=\"#\" onclick=\"" +
              html::attr("ddd_onclick('" + js::str(del) + "');return false;") +
              "\"><img src=\"images/L_delete.GIF\" alt=\"删除\" border=\"0\"></a></td></tr>\r\n");
  }
  // Pads short lists with blank rows of nine cells, one for each heading. Four fields are followed
  // by five blank rows; nine or more get none.
  for (; count < kListRows; ++count) {
    out.write("<tr height=\"23\"" + std::string(kHover) + ">");
    for (int i = 0; i < 9; ++i) out.write("<td align=\"center\"></td>");
    out.write("</tr>\r\n");
  }
  out.write("</table>\r\n");
}

void writeEmptyBox(runtime::PageContext& ctx, const std::string& type) {
  auto& out = ctx.response;
  out.write("<br><br><br><br><table width=\"306\" align=\"center\" cellspacing=\"1\" cellpadding=\"4\" "
            "bgcolor=\"#336699\" height=\"100\"><tr bgcolor=\"#F5F5F5\"><td class=\"main1\" width=\"292\" "
            "align=\"center\">没有自定义信息！</td></tr></table><br><br><br>\r\n");
  // The script runs where it is written, so this must come after writeSection has put the buttons
  // on the page.
  std::string hide;
  // Only these types have the button; for another type the lookup would give null and the script
  // would fail.
  if (type == "A" || type == "C" || type == "S" || type == "I")
    hide += "document.getElementById('BtnAddField').style.display='none';";
  // Without a table there is nothing to delete, but the create button stays, since it is the way
  // to the first table.
  if (type == "I") hide += "document.getElementById('BtnDel').style.display='none';";
  if (!hide.empty()) out.write("<script language=javascript>" + hide + "</script>\r\n");
}

}  // namespace

void PQusrtable::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  const std::string type = ctx.request["TableType"].toText();
  if (!schemaRight(type).empty() && !hasSchemaRight(ctx, type)) runtime::endPage();
  if (type.empty()) runtime::endPage();

  // An unknown type keeps this value and so ends in the empty box.
  std::string current = "0";
  if (ctx.request["action"].toText() == "add" && (type == "A" || type == "I")) {
    if (ctx.request.method() != "POST") writeSelfPost(ctx);
    if (type == "A") {
      const std::string made = createForm(ctx);
      // Redirecting after the POST means a reload repeats only the GET. The redirect must not
      // return, or a form request would run on into createInfoTable.
      ctx.response.redirect("Usr_Table.asp?CurrentUsrID=" + url::param(made) + "&TableType=A");
    }
    createInfoTable(ctx);
    ctx.response.redirect("Usr_Table.asp?TableType=I");
  }

  db::Recordset infoTables;
  const std::string requested = ctx.request["CurrentUsrID"].toText();
  if (type == "I") {
    infoTables = ctx.db().query("SELECT UsrID, Name FROM Usr_Table WHERE TableType = ? ORDER BY UsrID",
                                {type});
    // The requested table wins, then the first by UsrID; with no tables at all, "0" leads to the
    // empty box.
    current = !noTable(requested) ? requested : infoTables.eof() ? "0" : infoTables["UsrID"].toText();
  } else if (type == "A") {
    current = requested;
  } else if (type == "C") {
    current = "ZQ_Customer";
  } else if (type == "S") {
    current = "Assets";
  }

  writeHead(ctx);
  auto& out = ctx.response;
  out.write("<body leftmargin=\"0\" topmargin=\"0\">\r\n<form name=\"info\" method=\"POST\" action=\"\">\r\n"
            "<table width=\"100%\" style=\"font-size:9pt;font-family:宋体;color:#000099\" "
            "bordercolor=\"#d3d3d3\" border=\"1\" cellspacing=\"0\">\r\n<tr><td>"
            "<input type=\"hidden\" name=\"TableType\" value=\"" + html::attr(type) + "\">\r\n");
  writeSection(ctx, type, current, infoTables);
  out.write("</td></tr>\r\n<tr><td>\r\n");
  if (!noTable(current)) {
    const std::optional<long long> number = whole::read(current, whole::kFormKey);
    // Types C and S use fixed tables. For the others the key must read as a number; if it does
    // not, the name stays empty.
    const std::string tableName = type == "C" ? "ZQ_Customer"
                                  : type == "S" ? "Assets"
                                  : number     ? db::userTableName(*number)
                                               : "";
    writeFieldList(ctx, type, current, tableName);
  } else {
    writeEmptyBox(ctx, type);
  }
  out.write("</td></tr></table>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::usertables::schema
