// The material form: a new material ("add") or a stored one ("edit"), for
// holders of the catalogue right; it posts to the material save.
#include "library/catalogue/pages.h"

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::library::catalogue {
namespace {

// The browser's check stops at the first failing field, in the order type, name, number, and puts
// the cursor there. The save tests the type and the count again on the server, so a change to
// those rules concerns both places. The form and two tables are left open for the method and
// kTail.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../PQQUELLIN.js"></script>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
</head>
<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  var f = document.form1;
  if (f.TypeID.options[f.TypeID.selectedIndex].value == "") {
    alert("请选择资料类别。");
    f.TypeID.focus();
    return false;
  }
  if (f.BookName.value.length == 0) {
    alert("请填写资料名称。");
    f.BookName.focus();
    return false;
  }
  if (!isNumber(f.Number.value)) {
    alert("资料数量必须是数字。");
    f.Number.focus();
    return false;
  }
  return true;
}
</script>
<body>
<form name="form1" id="form1" method="post" action="BOOK_InforDo.asp" onsubmit="return check()">
<table border="0" width="90%" align="center" cellspacing="0" cellpadding="0">
<tr><td bgcolor="#F5F5F5">
<table border="1" width="100%" cellspacing="0" cellpadding="3" bordercolorlight="#808080" bordercolordark="#FFFFFF">
)HTML";

// Its first closing tag ends the inforFoundation table that the method opens, the next two end the
// tables from kHead. The button row lies in the outermost table but still inside the form, so the
// submit button works.
constexpr std::string_view kTail = R"HTML(<tr><td colspan="4"><font color="#ff0000">*号要求必须填写</font></td></tr>
<tr><td colspan="4">&nbsp;</td></tr>
</table>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td><table border="0" width="100%"><tr><td width="90%" align="right"><input type="submit" name="btnOK" id="btnOK" value="确认" class="buttons02">　<input type="button" name="btnret" id="btnret" value="返回" class="buttons02" onclick="GoBack()">&nbsp;&nbsp;&nbsp;</td></tr></table></td></tr>
</table>
</form>
</body>
</html>
)HTML";

// The material's values as the form shows them; a new material starts
// available with one copy.
struct Material {
  // The order of the members matters: the edit branch assigns all ten by position, status and
  // number first. Moving a member or adding one in the middle without changing that list would put
  // values in the wrong fields with no compile error, as they share one type.
  Value status = "1", number = 1;
  Value code, type, name, publisher, author, verCode, verNumber, content;
};

// The star is only a mark for the reader; the test itself is in the check script.
std::string label(std::string_view text, bool required) {
  return "<td nowrap align=\"right\" width=\"15%\">" + std::string(text) +
         (required ? "<font color=\"#ff0000\">*</font>" : "") + "</td>";
}

// The value is escaped for use inside the quotes, so a title containing a quotation mark does not
// end the attribute early. The name is written as it is and must be fixed text.
std::string textBox(std::string_view name, int maxLength, const Value& value) {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) +
         "\" class=\"longtext\" maxlength=\"" + std::to_string(maxLength) + "\" value=\"" + html::attr(value) + "\">";
}

// The control is inserted as finished markup, so its values must already be escaped.
std::string row(std::string_view text, bool required, const std::string& control) {
  return "<tr>" + label(text, required) + "<td colspan=\"3\">" + control + "</td></tr>\n";
}

// Keys are compared as text, so a stored type 3 marks the option whose key reads "3". If nothing
// matches, as for a new material, the browser shows the first option, whose empty value the check
// script refuses; the user then has to choose.
std::string typeList(runtime::PageContext& ctx, const Value& chosen) {
  std::string o = "<select name=\"TypeID\" id=\"TypeID\">\n<option value=\"\">----选择类别----</option>\n";
  // The display order of the types editor, with BOID settling equal order numbers so that the list
  // does not shift between requests.
  for (const auto& r : ctx.db().query("SELECT BOID, TypeName FROM Book_Dictionary ORDER BY OrderNumber, BOID")) {
    const std::string key = r["BOID"].toText();
    o += "<option value=\"" + html::attr(key) + "\"" + (key == chosen.toText() ? " selected" : "") + ">" +
         html::text(r["TypeName"]) + "</option>\n";
  }
  return o + "</select>";
}

// Unlike the type list it has no empty option, so a status is always posted. A new material
// arrives with "1" and gets 可用 marked.
std::string statusList(const Value& status) {
  std::string o = "<select name=\"Status\" id=\"Status\" size=\"1\" style=\"width:150\">\n";
  // The first element names std::pair so that the type of the whole list can be deduced. The
  // values are plain character pointers; the std::string on the left of == makes the comparison
  // one of contents.
  for (const auto& [value, text] : {std::pair{"1", "可用"}, {"2", "停用"}, {"3", "丢失"}})
    o += "<option value=\"" + std::string(value) + "\"" + (status.toText() == value ? " selected" : "") + ">" + text +
         "</option>\n";
  return o + "</select>";
}

}  // namespace

void PQBookbookinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO01")) runtime::endPage();
  const Request& rq = ctx.request;
  const std::string mode = rq["AddOrEdit"].toText();
  // From here on mode is one of two fixed words, which is why it can go into the hidden field
  // below without escaping.
  if (mode != "add" && mode != "edit") runtime::endPage();

  Material m;
  if (mode == "edit") {
    const auto key = rq.number("BOID");
    if (!key) throw VbError(vberr::kTypeMismatch, "类型不匹配");
    const db::Recordset rs = ctx.db().query(
        "SELECT Status, Number, BookCode, TypeID, BookName, PubName, Author, VerCode, VerNumber, Content"
        " FROM Book_List WHERE BOID = ?",
        {*key});
    // If the material has gone, the form opens with the defaults of a new one, but the hidden BOID
    // keeps the old key. The save then updates no row and reports that, instead of adding a
    // material.
    if (!rs.eof())
      m = {rs["Status"],  rs["Number"], rs["BookCode"], rs["TypeID"],   rs["BookName"],
           rs["PubName"], rs["Author"], rs["VerCode"],  rs["VerNumber"], rs["Content"]};
  }
  auto& out = ctx.response;
  out.write(kHead);
  out.write("<tr><td height=\"20\" bgcolor=\"#336699\"><img src=\"../images/arrow1.gif\"><font color=\"#FFFFFF\">" +
            std::string(mode == "add" ? "新建资料" : "修改资料") + "</font></td></tr>\n");
  out.write("<tr><td><table name=\"inforFoundation\" id=\"inforFoundation\" border=\"0\" width=\"100%\">\n");
  // The save tells a new material from a change by whether BOID is empty and does not read
  // AddOrEdit. A link that opens the form with "add" must therefore carry no BOID, or the save
  // would rewrite that material.
  out.write(row("资料编号", false,
                "<input type=\"hidden\" name=\"AddOrEdit\" class=\"longtext\" value=\"" + mode +
                    "\"><input type=\"hidden\" name=\"BOID\" class=\"longtext\" value=\"" + html::attr(rq["BOID"]) + "\">" +
                    textBox("BookCode", 30, m.code)));
  out.write(row("类别", true, typeList(ctx, m.type)));
  // The field names and lengths repeat those the save enforces: 25 characters for BookName, 50 for
  // the publisher, and six digits for Number, whose limit there is 999999. Change a length in both
  // places, or the form will accept text that the save refuses.
  out.write(row("资料名称", true, textBox("BookName", 25, m.name)) + row("作者", false, textBox("Author", 50, m.author)) +
            row("出版社名称", false, textBox("PubName", 50, m.publisher)) +
            row("出版号", false, textBox("VerCode", 50, m.verCode)) +
            row("版次", false, textBox("VerNumber", 50, m.verNumber)) + row("数量", true, textBox("Number", 6, m.number)) +
            row("在库状态", false, statusList(m.status)) +
            row("内容简介", false,
                "<textarea name=\"Content\" id=\"Content\" rows=\"6\" cols=\"90\">" + html::text(m.content) +
                    "</textarea>"));
  out.write(kTail);
}

}  // namespace lumora::library::catalogue
