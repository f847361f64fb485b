// The article form: class and subclass, title, title picture, source, date,
// the always-show flag, the rich-text content and the attachments, posted
// as one multipart form to OA_InforDo.asp. It adds an article, or edits one
// the user may change.
#include <optional>
#include <string>

#include "information/articles/article_rights.h"
#include "information/articles/pages.h"
#include "information/values.h"
#include "platform/value/vb.h"
#include "runtime/frame/startup.h"
#include "runtime/output/attach_rows.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"

namespace lumora::information::articles {
namespace {

constexpr std::string_view kChangeLocation = R"JS(function changelocation(locationid) {
  var list = document.form1.SubClassID;
  list.length = 0;
  for (var i = 0; i < onecount; i++) {
    if (subcat[i][1] == locationid) list.options[list.length] = new Option(subcat[i][0], subcat[i][2]);
  }
}
</script>
)JS";

// The attachment links pass the address alone; the editor's picture
// button passes a name and features too, which edit.js takes over.
constexpr std::string_view kOpenWin = R"JS(<script language="javascript">
function openWin(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
)JS";

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../PQQUELLIN.js"></script>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script id="clientEventHandlersJS" language="javascript">
function IsImg_onclick() {
  document.getElementById("tImgFile").style.display = document.form1.IsImg.checked ? "" : "none";
}
</script>
</head>
)HTML";

// The checks before posting, in their order; the first that fails says so,
// moves the focus and keeps the form from being sent.
constexpr std::string_view kCheck = R"JS(function check() {
  var f = document.form1;
  var result = false;
  f.content.value = document.getElementById("message").contentWindow.document.body.innerHTML;
  if (f.ClassID.value == "") { alert("请选择资讯类别！"); f.ClassID.focus(); return result; }
  if (f.SubClassID.value == "") { alert("请选择资讯子类！"); f.SubClassID.focus(); return result; }
  if (f.Title.value.length == 0) { alert("请填写资讯主题！"); f.Title.focus(); return result; }
  var y = f.LogTimeYear.value, m = f.LogTimeMonth.value, d = f.LogTimeDay.value;
  if (y == "") { f.LogTimeYear.focus(); alert("请填写年份"); return result; }
  if (!IsNumeric(y)) { alert("对不起,“年”必须为数字。"); f.LogTimeYear.focus(); return result; }
  if (y.length != 4) { alert("对不起,“年”必须为四位。"); f.LogTimeYear.focus(); return result; }
  if (m == "") { f.LogTimeMonth.focus(); alert("请填写月份"); return result; }
  if (!IsNumeric(m)) { alert("对不起,“月”必须为数字。"); f.LogTimeMonth.focus(); return result; }
  if (CInt(m) < 1 || CInt(m) > 12) { alert("对不起,“月”的有效范围1-12。"); f.LogTimeMonth.focus(); return result; }
  if (d == "") { f.LogTimeDay.focus(); alert("请填写日"); return result; }
  if (!IsNumeric(d)) { alert("对不起,“日”必须为数字。"); f.LogTimeDay.focus(); return result; }
  if (CInt(d) < 1 || CInt(d) > 31) { alert("对不起,“日”的有效范围1-31。"); f.LogTimeDay.focus(); return result; }
  if (!IsDate(y + "-" + m + "-" + d)) { alert("请输入正确的日期"); f.LogTimeYear.focus(); return result; }
  if (f.IsImg.checked) {
    var picture = f.ImgFile.value;
    if (picture == "") { alert("图片新闻请上传图片！"); return result; }
    if (picture.indexOf(".jpg") < 0 && picture.indexOf(".gif") < 0 && picture.indexOf(".png") < 0) {
      f.ImgFile.value = "";
      alert("图片格式不正确，合法的文件扩展名是：jpg ，gif，png");
      return result;
    }
  }
  // An editor left as it opened holds only the line break its page begins with.
  if (f.content.value.replace(/^\s+|\s+$/g, "") == "") { alert("请填写资讯内容！"); return result; }
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type != "file" || e.name == "ImgFile") continue;
    if (vbBlankTrim(e.value) == "") { alert("请选择附件！"); e.focus(); return result; }
    var title = document.getElementById("AttachTitle" + e.name.substring(6));
    if (!title || vbBlankTrim(title.value) == "") { alert("请填写附件标题"); if (title) title.focus(); return result; }
  }
  result = true;
  return result;
}
)JS";

constexpr std::string_view kGoBack = R"JS(<script language="javascript">
function GoBack() {
  window.history.back();
}
</script>
)JS";

// The values the form opens with.
struct Loaded {
  bool add = true;
  std::string classKey = "0", subKey = "0";
  Value title, content, writefrom, isAllways;
  Date day;
};

std::string label(std::string_view text, bool required) {
  return "<td width=\"115\" nowrap>" + std::string(text) + (required ? "<font color=\"#ff0000\">*</font>" : "") + "</td>";
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void PQInfoainfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const ArticleRights rights = articleRights(ctx);
  if (!rights.maintains()) runtime::endPage();
  auto& out = ctx.response;
  out.setExpires(-1);
  const Request& rq = ctx.request;
  const std::string mode = rq["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();

  Loaded l;
  l.add = mode == "add";
  const Date now = ctx.now();
  l.day = Date{now.year, now.month, now.day, 0, 0, 0};
  std::optional<long long> articleId;
  if (!l.add) {
    articleId = requireWhole(rq["ArticleID"]);
    const db::Recordset a = ctx.db().query(
        "SELECT title, content, SubClassID, ClassID, writefrom, author, UpdateTime, IsAllways, UserName"
        " FROM OA_Infor_Article WHERE ArticleID = ?",
        {*articleId});
    if (!a.eof()) {
      if (!rights.mayChange(ctx, a["UserName"])) runtime::endPage();
      l.title = a["title"];
      l.content = a["content"];
      l.subKey = a["SubClassID"].toText();
      l.classKey = a["ClassID"].toText();
      l.writefrom = a["writefrom"];
      l.isAllways = a["IsAllways"];
      if (!a["UpdateTime"].isBlank()) l.day = a["UpdateTime"].toDate();
    }
  }

  std::string block = "<script language=\"javascript\">\nvar onecount;\nonecount = 0;\nsubcat = new Array();\n";
  long long count = 0;
  const db::Recordset subclasses = ctx.db().query(
      "SELECT SubClassID, ClassID, SubClass FROM OA_Infor_SubClass ORDER BY OrderNumber, SubClassID");
  for (const auto& s : subclasses)
    block += "subcat[" + std::to_string(count++) + "] = new Array(\"" + js::str(vb::trim(s["SubClass"].toText())) +
             "\",\"" + js::str(vb::trim(s["ClassID"].toText())) + "\",\"" +
             js::str(vb::trim(s["SubClassID"].toText())) + "\");\n";
  block += "onecount = " + std::to_string(count) + ";\n";
  out.write(block);
  out.write(kChangeLocation);
  out.write(kOpenWin);
  out.write(kHead);
  out.write("<script language=\"javascript\">\n// 新增附件\n" + runtime::attachRowScripts() + std::string(kCheck) +
            "</script>\n");
  out.write(kGoBack);

  out.write("<body topmargin=\"10\" leftmargin=\"0\" marginheight=\"25\" marginwidth=\"0\">\n"
            "<form name=\"form1\" id=\"form1\" method=\"post\" action=\"OA_InforDo.asp\" "
            "enctype=\"multipart/form-data\" onsubmit=\"return check()\">\n");
  std::string o = "<div align=\"center\"><table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
                  "<tr><td width=\"100%\">\n<table border=\"1\" width=\"100%\" bordercolorlight=\"#808080\" "
                  "bordercolordark=\"#FFFFFF\" bgcolor=\"#F5F5F5\" cellspacing=\"0\" cellpadding=\"0\">\n"
                  "<tr><td height=\"19\" bgcolor=\"#336699\"><font color=\"#FFFFFF\">&nbsp;" +
                  std::string(l.add ? "添加资讯" : "修改资讯信息") + "</font></td></tr>\n<tr><td>\n"
                  "<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">\n"
                  "<input type=\"hidden\" name=\"ArticleID\" value=\"" + html::attr(rq["ArticleID"]) + "\">\n"
                  "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n";

  o += "<tr>" + label("类别", true) +
       "<td width=\"495\"><select name=\"ClassID\" id=\"ClassID\" size=\"1\" style=\"width: 370px\" class=\"smallSel\" "
       "onchange=\"changelocation(this.options[this.selectedIndex].value)\">";
  const db::Recordset classes = ctx.db().query("SELECT ClassID, Class FROM OA_Infor_Class ORDER BY OrderNumber, ClassID");
  if (classes.eof()) {
    o += "Not record.";
  } else {
    if (l.add) o += "<option value=\"\" selected>==请选类别==</option>";
    for (const auto& c : classes)
      o += "<option value=\"" + html::attr(c["ClassID"]) + "\"" + (c["ClassID"].toText() == l.classKey ? " selected" : "") +
           ">" + html::text(c["Class"]) + "</option>";
  }
  o += "</select></td></tr>\n";

  o += "<tr>" + label("子类别", true) +
       "<td width=\"495\"><select name=\"SubClassID\" id=\"SubClassID\" size=\"1\" style=\"width: 370px\">";
  if (l.add) {
    o += "<option value=\"\" selected>==请选类别==</option>";
  } else {
    for (const auto& s : subclasses)
      o += "<option value=\"" + html::attr(s["SubClassID"]) + "\"" +
           (s["SubClassID"].toText() == l.subKey ? " selected" : "") + ">" + html::text(s["SubClass"]) + "</option>";
  }
  o += "</select></td></tr>\n";

  o += "<tr>" + label("标题", true) +
       "<td width=\"495\"><input type=\"text\" name=\"Title\" id=\"Title\" size=\"50\" maxlength=\"50\" class=\"longtext\" "
       "value=\"" + html::attr(l.title) + "\"></td></tr>\n";
  o += "<tr><td width=\"115\" nowrap>标题图片<input type=\"checkbox\" name=\"IsImg\" id=\"IsImg\" onclick=\"IsImg_onclick()\"></td>"
       "<td width=\"495\" id=\"tImgFile\" name=\"tImgFile\" style=\"display: none\"><input type=\"file\" name=\"ImgFile\" "
       "id=\"ImgFile\" title=\"选择图片\" class=\"longtext\">类型：jpg,gif,png</td></tr>\n";
  o += "<tr>" + label("来源", false) +
       "<td width=\"495\"><input type=\"text\" name=\"writefrom\" id=\"writefrom\" size=\"50\" maxlength=\"50\" "
       "class=\"longtext\" value=\"" + html::attr(l.writefrom) + "\"></td></tr>\n";
  o += "<tr>" + label("日期", false) +
       "<td width=\"495\"><input type=\"text\" name=\"LogTimeYear\" id=\"LogTimeYear\" size=\"4\" maxlength=\"4\" "
       "class=\"yeartext\" value=\"" + std::to_string(l.day.year) + "\">年<input type=\"text\" name=\"LogTimeMonth\" "
       "id=\"LogTimeMonth\" size=\"2\" maxlength=\"2\" class=\"monthtext\" value=\"" + two(l.day.month) +
       "\">月<input type=\"text\" name=\"LogTimeDay\" id=\"LogTimeDay\" size=\"2\" maxlength=\"2\" class=\"monthtext\" "
       "value=\"" + two(l.day.day) + "\">日</td></tr>\n";
  o += "<tr>" + label("内容", true) +
       "<td width=\"495\"><input type=\"checkbox\" name=\"IsAllways\" id=\"IsAllways\"" +
       (l.isAllways.toText() == "1" ? " checked" : "") + ">总是显示</td></tr>\n";
  o += "<tr><td colspan=\"2\" width=\"610\">\n";
  out.write(o);
  runtime::writeEditorBlock(ctx, {.html = l.content.toText(), .field = "content", .routine = "PQInfeokedit2I_init"});
  o = "</td></tr>\n";
  if (articleId) {
    long long n = 0;
    for (const auto& f : ctx.db().query(
             "SELECT InforID, SerialNumber, FileName, FileTitle FROM OA_Infor_Attachments WHERE InforID = ?"
             " ORDER BY SerialNumber",
             {*articleId})) {
      const std::string k = std::to_string(++n);
      o += "<tr><td width=\"115\" nowrap><input type=\"checkbox\" name=\"DelAttach" + k + "\" id=\"DelAttach" + k +
           "\" value=\"1\">删除附件" + k + "<input type=\"hidden\" name=\"DelFile" + k + "\" id=\"DelFile" + k +
           "\" value=\"" + html::attr(f["FileName"]) + "\"><input type=\"hidden\" name=\"DelID" + k + "\" id=\"DelID" + k +
           "\" value=\"" + html::attr(f["InforID"]) + "\"><input type=\"hidden\" name=\"XuHaoID" + k + "\" id=\"XuHaoID" +
           k + "\" value=\"" + html::attr(f["SerialNumber"]) + "\"></td><td align=\"left\"><a style=\"cursor:pointer\" "
           "onclick=\"" + html::attr("openWin('../file/" + js::str(f["FileName"]) + "')") + "\">" +
           html::text(f["FileTitle"]) + "</a></td></tr>\n";
    }
  }
  o += "<tr><td></td><td id=\"bottomFJ\"></td></tr>\n</table>\n</td></tr>\n</table>\n</td></tr>\n"
       "<tr><td height=\"10\"></td></tr>\n<tr><td width=\"100%\"><p align=\"right\">"
       "<input type=\"button\" name=\"Addatt\" id=\"Addatt\" value=\"新增附件\" class=\"buttons02\" onclick=\"AddAttach()\">"
       "&nbsp;&nbsp;<input type=\"submit\" name=\"btnOK\" id=\"btnOK\" value=\"确认\" class=\"buttons02\">"
       "&nbsp;&nbsp;<input type=\"button\" name=\"btnret\" id=\"btnret\" value=\"返回\" class=\"buttons02\" "
       "onclick=\"GoBack()\"></p></td></tr>\n</table></div>\n</form>\n</body>\n</html>\n";
  out.write(o);
}

}  // namespace lumora::information::articles
