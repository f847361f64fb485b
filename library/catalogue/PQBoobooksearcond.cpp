// The catalogue's condition dialog: it lists the material types and hands
// its fields back to the list through the picker, with type "dosearch"
// after "确定" and the empty type when it is closed any other way.
#include "library/catalogue/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::library::catalogue {
namespace {

// Sets the result as soon as the dialog has loaded, so closing it by the window's own button still
// returns an object with an empty type. The caller can test type without first checking for a
// missing result.
constexpr std::string_view kLoadScript = R"HTML(<script language="javascript">
window.onload = function () {
  window.returnValue = {type: ""};
};
</script>
)HTML";

// Begins inside the head that the method has opened and ends it, so scripts meant for the head
// must be written before this part. It leaves the form's table open for the rows.
constexpr std::string_view kFormTop = R"HTML(<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
</head>
<body bgcolor="#97B0D0" text="#000000">
<table bgcolor="#F5F8F7" border="1" bordercolorlight="#054B92" bordercolordark="#ffffff" width="100%" cellspacing="0">
<tr><td>
<form name="form1" id="form1" method="post">
<table bgcolor="#F5F8F7" border="1" bordercolorlight="#054B92" bordercolordark="#ffffff" width="100%" cellspacing="0">
)HTML";

// Both buttons are of type button, so neither submits the form; the values leave through doSearch
// alone. That function finds the fields by exact, case-sensitive names, bookCode but PubName, and
// a field missing from the form would stop it at the first .value. A new condition needs a row in
// the form and a line in doSearch.
constexpr std::string_view kFormEnd = R"HTML(<tr><td align="right" nowrap><font color="#ff6000">在库状态</font>&nbsp;</td><td nowrap><select name="Status" id="Status" size="1" style="width:150">
<option value="">---全部---</option>
<option value="1">可用</option>
<option value="2">停用</option>
<option value="3">丢失</option>
</select></td></tr>
<tr><td colspan="2" align="center" height="30"><input type="button" id="button" name="button" value="确定" class="buttons02" onclick="doSearch()"> <input type="button" id="button9" name="button9" value="关闭" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</form>
</td></tr>
</table>
<script language="javascript">
function doSearch()
{
  var f = document.form1;
  var o = {type: "dosearch"};
  o.bookCode = f.bookCode.value;
  o.Status = f.Status.value;
  o.bookname = f.bookname.value;
  o.PubName = f.PubName.value;
  o.Author = f.Author.value;
  o.Content = f.Content.value;
  o.TypeID = f.TypeID.value;
  window.returnValue = o;
  pickerClose(o);
}
</script>
</body>
</html>
)HTML";

// The name serves as both name and id and is the key doSearch reads. Neither argument is escaped,
// so pass fixed text, as the calls below do.
std::string textRow(std::string_view label, std::string_view name) {
  return "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(label) +
         "</font>&nbsp;</td><td nowrap><input type=\"text\" name=\"" + std::string(name) + "\" id=\"" +
         std::string(name) + "\" class=\"middletext\"></td></tr>\n";
}

}  // namespace

// Writes the dialog in page order: head, scripts, form top, condition rows, then the status list
// with the buttons and doSearch.
void PQBoobooksearcond::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  // The page expires at once, so a reopened dialog is fetched again and lists types added in the
  // meantime.
  out.setExpires(0);
  out.setBuffer(true);
  out.write("<html>\n<head>\n<title>查询条件</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n" +
            runtime::pickerScriptTag(1));
  out.write(kLoadScript);
  out.write(kFormTop);
  // The select is opened here and closed only after the loop, so nothing but options may be
  // written in between. Its first option has an empty value and stands for all types; with no
  // types stored, it is the only choice.
  std::string o = textRow("资料编号", "bookCode");
  o += "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">资料类别</font>&nbsp;</td><td nowrap>"
       "<select name=\"TypeID\" id=\"TypeID\">\n<option value=\"\">----所有类别----</option>\n";
  out.write(o);
  // The types in the order they were entered.
  for (const auto& r : ctx.db().query("SELECT BOID, TypeName FROM Book_Dictionary ORDER BY BOID"))
    out.write("<option value=\"" + html::attr(r["BOID"]) + "\">" + html::text(r["TypeName"]) + "</option>\n");
  // The order of these rows affects the display alone, because doSearch reads the fields by name.
  out.write("</select></td></tr>\n" + textRow("资料名称包含", "bookname") + textRow("出版社名称包含", "PubName") +
            textRow("内容简介包含", "Content") + textRow("作者", "Author"));
  out.write(kFormEnd);
}

}  // namespace lumora::library::catalogue
