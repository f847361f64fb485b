// The media entry form for holders of CHKSYS08: a new entry, or an existing
// one filled from its row; it posts to VideoInforDo.asp.
#include "media/library/pages.h"

#include "platform/value/value.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/output/ordered_form.h"

namespace lumora::media::library {
namespace {

// Builds the whole form in one string and writes it once at the end, so an error on the way, such
// as a bad key or a failing query, leaves no half form behind. The start-up calls and the right
// check run first, then the mode is settled, then an edit loads its row into five values that the
// controls are filled from. In add mode those values stay as declared. The mode and the key travel
// on in hidden fields, because the save step reads both from its own request.
constexpr std::string_view kHead = R"~(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="JavaScript" src="PQQUELLIN.js"></script>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="JavaScript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript">
function ShowConfig(url) {
	window.open(url, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=410,height=400,left=200,top=150");
}
</script>
<script language="javascript">
<!--
)~";
// Continues the script block that kHead leaves open and closes it before the body starts. check()
// stops at the first empty field, in the order category, title, address, and its false cancels the
// submit through the form's onsubmit. The order number is judged last, by isIssueIDValid, which
// neither constant defines.
constexpr std::string_view kHeadAfterOrderCheck = R"~(function GoBack() {
	window.history.back();
}
function check() {
	var f = document.form1;
	if (f.MediaType.value == "") {
		alert("请请选择合适的媒体播放文件类别！");
		f.MediaType.focus();
		return false;
	}
	if (f.VideoName.value == "") {
		alert("请填写多媒体文件标题！");
		f.VideoName.focus();
		return false;
	}
	if (f.FromURL.value == "") {
		alert("请填写多媒体访问网址！");
		f.FromURL.focus();
		return false;
	}
	return isIssueIDValid(f.OrderNumber.value);
}
//-->
</script>
<body marginheight="25" marginwidth="0" topmargin="25" leftmargin="0">
<div id="wait1" style="display: none; position: absolute; left: 5px; right: 10px; top: 0px; width: 136px; z-index: 103">
<table border="0" style="height: 363px; width: 546px"><tr><td><p align="center"><font color="red">系统正在上传，请稍候... </font></p>
<p align="center"><font color="blue">Going <br>...</font></p></td></tr></table></div>
<div id="a1" align="center">
<form method="post" name="form1" action="VideoInforDo.asp" onsubmit="return check()">
<table border="0" width="90%" cellspacing="0" cellpadding="0"><tr><td bgcolor="#F5F5F5">
<table border="1" bordercolorlight="#808080" bordercolordark="#FFFFFF" cellspacing="0" cellpadding="0" width="100%">
)~";

// Label and control go in as markup, unescaped, so a caller must already have passed stored values
// through html::attr.
std::string row(std::string_view label, const std::string& control) {
  return "<tr><td width=\"115\" align=\"right\" nowrap>" + std::string(label) +
         "<font color=\"red\">*</font></td><td width=\"495\">" + control + "</td></tr>\n";
}

}  // namespace

void PQvideoinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Everything below relies on endPage not returning: the right is not tested again before the
  // query.
  if (!runtime::haspower(ctx, std::string(kMediaRight))) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  // The comparison is exact, so "Edit" ends the page just as a missing mode does. After this line,
  // a mode other than "edit" can only be "add", which the heading relies on.
  if (mode != "add" && mode != "edit") runtime::endPage();
  Value title, address, order, category, format;
  if (mode == "edit") {
    // A key that is no number fails as the old statement did, on both engines.
    const auto key = ctx.request.number("ZQID");
    if (!key) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    // If no row has this key, the loop body never runs and the form opens with unfilled fields,
    // still in edit mode. Saving it then updates zero rows, which the save step answers with its
    // message that the entry does not exist.
    for (const auto& r : ctx.db().query(
             "SELECT VideoName, FromURL, OrderNumber, MediaType, BoFangType FROM ZQ_Video WHERE ZQID = ?", {*key})) {
      title = r["VideoName"];
      address = r["FromURL"];
      order = r["OrderNumber"];
      category = r["MediaType"];
      format = r["BoFangType"];
    }
  }
  const std::string heading = mode == "add" ? "新建在线播放文件" : "修改在线播放文件";

  std::string o(kHead);
  // Has to stand between the two constants: kHead has just opened the script block, and check() in
  // the second one calls isIssueIDValid.
  o += runtime::isIssueIDValidScript("");
  o += kHeadAfterOrderCheck;
  o += "<tr><td bgcolor=\"#336699\" height=\"20\"><font color=\"#ffffff\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
       heading + "</font></td></tr>\n<tr><td><table border=\"0\" width=\"100%\">\n";
  // A stored category that is null chooses no option.
  std::string options = "<select size=\"1\" id=\"MediaType\" name=\"MediaType\"><option value=\"\">---选择类别---</option>";
  // OAID is what ZQ_Video.MediaType stores and what the list page joins on. The type 5 is repeated
  // in the address of the add-category popup below, so the two must change together.
  for (const auto& r : ctx.db().query("SELECT OAID, TypeName FROM OA_Dictionary WHERE ZDType = '5' ORDER BY OAID")) {
    const std::string key = r["OAID"].toText();
    // Both sides are compared as text: a stored 12 selects the option whose OAID reads "12". If
    // the stored category is no longer in the dictionary, no option is marked, the browser falls
    // back to the first one with its empty value, and check() asks for a choice.
    options += "<option value=\"" + html::attr(key) + "\"" +
               (!category.isNull() && category.toText() == key ? " selected" : "") + ">" + html::text(r["TypeName"]) +
               "</option>";
  }
  options += "</select> <span style=\"cursor: pointer; color: blue\" onmouseover=\"this.style.color='red'\" "
             "onmouseout=\"this.style.color='blue'\" onclick=\"ShowConfig('OA_Dictionary.asp?CurrentType=5')\">添加类别</span>";
  o += row("媒体类别", options);
  // maxlength only limits typing in the browser. The save step makes its own check, at 255
  // characters here and 500 for the address.
  o += row("多媒体文件标题:", "<input type=\"text\" name=\"VideoName\" maxlength=\"50\" size=\"50\" class=\"longtext\" value=\"" +
                                  html::attr(title) + "\">");
  o += "<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">\n";
  // Taken from the request rather than from the row, so the key is passed on even when no row was
  // found. The save step ignores it in add mode.
  o += "<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(ctx.request["ZQID"]) + "\">\n";
  o += row("访问网址:", "<input type=\"text\" name=\"FromURL\" maxlength=\"250\" size=\"50\" class=\"longtext\" value=\"" +
                            html::attr(address) + "\">");
  // A stored null checks neither button, "m" checks Windows Media Player, and everything else,
  // such as "r", checks RealOne Player.
  const bool windowsMedia = !format.isNull() && format.toText() == "m";
  const bool real = !format.isNull() && !windowsMedia;  // a new entry, or a row with another format
  o += row("播放格式:", std::string("<input type=\"radio\" name=\"BoFangType\" value=\"r\"") +
                            (real ? " checked" : "") +
                            ">RealOne Player&nbsp;<input type=\"radio\" name=\"BoFangType\" value=\"m\"" +
                            (windowsMedia ? " checked" : "") + ">Windows Media Player");
  o += row("序号:", "<input type=\"text\" name=\"OrderNumber\" size=\"50\" class=\"longtext\" value=\"" + html::attr(order) +
                        "\">");
  o += "<tr><td></td><td></td></tr>\n</table></td></tr>\n</table>\n</td></tr>\n<tr><td height=\"10\"></td></tr>\n"
       "<tr><td align=\"right\"><input type=\"submit\" value=\"确认\" name=\"btnOK\" class=\"buttons02\">　"
       "<input type=\"button\" value=\"返回\" name=\"btnret\" class=\"buttons02\" onclick=\"GoBack()\"></td></tr>\n"
       "</table>\n</form>\n</div>\n</body>\n";
  ctx.response.write(runtime::crlf(o));
}

}  // namespace lumora::media::library
