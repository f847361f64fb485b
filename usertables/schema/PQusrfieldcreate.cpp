// The form of one field definition of a user-defined table: the add
// defaults, or the stored definition in edit mode, written into the inputs
// with the rows of the field's type shown; the client scripts keep the rows
// in step with the chosen type and check the form before it posts.
#include "usertables/schema/pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"

namespace lumora::usertables::schema {
namespace {

// What the form shows, add defaults first.
struct FieldState {
  // These initial values are the add form itself: a display width of 30, a character type, and
  // blank order, source and picture size.
  std::string name, display, disSize = "30", order, type = "字符型", source, width, height;
  // Three cases are kept apart: no value for a stored NULL, empty text for a length not given, and
  // the stored text otherwise. The length input below shows them as blank, 50 and the text itself.
  std::optional<std::string> length = std::string();
  std::string defaultValue;
  bool hasDate = true, hasTime = false, limited = false, fixedSize = false, multiple = false;
  bool grid = true, searchable = true, inResults = true, wraps = false, required = false;
  // When false, the type is written as fixed text with a hidden input instead of a drop-down.
  bool changeable = true;
};

// Reads the current row, so the caller must have ruled out an empty result first. Every default of
// FieldState is overwritten, including those that become blank.
FieldState load(const db::Recordset& f) {
  FieldState s;
  // Stored column names carry the two-letter prefix PQ that the save puts in front. Reading from
  // the third character removes it: PQAge gives Age.
  s.name = vb::mid(f["zdmc"].toText(), 3);
  s.display = f["XSMC"].toText();
  s.disSize = f["DisSize"].toText();
  s.order = f["plsx"].toText();
  // NULL is tested before the text is taken, since the form shows a NULL length as blank but an
  // empty one as 50.
  s.length = f["zdcd"].isNull() ? std::nullopt : std::optional(f["zdcd"].toText());
  s.defaultValue = f["zdqsz"].toText();
  s.type = f["zdlx"].toText();
  s.source = f["cszly"].toText();
  s.width = f["photowidth"].toText();
  s.height = f["photoheight"].toText();
  s.hasDate = flag(f["bhrq"]);
  s.hasTime = flag(f["bhsj"]);
  s.limited = flag(f["xdcd"]);
  s.fixedSize = flag(f["xdtp"]);
  s.multiple = flag(f["yxdx"]);
  s.grid = flag(f["LBZSFXS"]);
  s.searchable = flag(f["CXZSFXS"]);
  s.inResults = flag(f["CXJGXS"]);
  s.wraps = flag(f["SFZH"]);
  s.required = flag(f["bnwk"]);
  // The save never alters the column type of a stored picture or memo field, so the form offers no
  // other type for them.
  s.changeable = s.type != "图片型" && s.type != "备注型";
  return s;
}

// The two types whose choices come from a list; they share the same rows and the same handling of
// the source.
bool isList(const std::string& t) { return t == "下拉列表型" || t == "省市网点型"; }

// The type-dependent rows shown when the form opens.
std::vector<std::string> rowsShown(const FieldState& s) {
  // The ids returned here must match those passed to row() in I_init and the table in
  // zdlx_onchange. That script repeats this mapping for later changes of type, so a new type or
  // row has to be added in both places.
  const std::string& t = s.type;
  if (t == "备注型") return {"trbzxqsz"};
  if (t == "日期时间型") return {"rqsj"};
  if (t == "图片型") return {"trtpx"};
  if (t == "数字型") return {};
  if (t == "电子邮件型") return {"trzfxqsz"};
  if (t == "逻辑型") return {"trljx"};
  if (isList(t)) {
    // Source 1 means the choices come from a query, so the SQL rows replace the item editor. Any
    // other source, blank included, opens the editor.
    if (s.source == "1") return {"trtSQLlx", "tttt", "trSQLXZ"};
    return {"trtSQLlx", "trbtn", "trlbx"};
  }
  return {"trzdcd", "trzfxqsz"};  // 字符型, 下载导航型, 环视影像型 and any other text
}

// The handlers find inputs by form name and rows by id, so renaming either in the markup below
// breaks them. A change of type puts the source back to the custom list. IsNotOkZD also prepares
// the post: it copies the display name into the hidden zdmc, which the save turns into the column
// name, and for a custom list joins the items into xllbz with "&", so items 男 and 女 post as 男&女.
// Text typed into the item box but not yet added is not posted as an item.
constexpr std::string_view kScripts = R"(<script id="clientEventHandlersJS" language="javascript">
var kProvinces = ["北京", "上海", "天津", "黑龙江", "吉林", "辽宁", "内蒙古自治区", "河北", "山西", "陕西",
  "宁夏回族自治区", "甘肃", "青海", "新疆维吾尔自治区", "西藏自治区", "四川", "重庆", "湖北", "河南", "山东",
  "江苏", "安徽", "江西", "福建", "贵州", "云南", "广西壮族自治区", "广东", "浙江", "台湾", "澳门", "海南"];
function typeValue() {
  return document.mytable.zdlx.value;
}
function AddItem(ObjID, DesObjID) {
  if (typeValue() == "省市网点型") {
    alert("对不起，省市网点型不允许您添加下拉列表项。");
    return;
  }
  var box = document.getElementById(ObjID), list = document.mytable.xllbxqsz;
  var text = box.value;
  if (text == "") return;
  var found = false;
  for (var i = 0; i < list.options.length; i++)
    if (list.options[i].value == text) { found = true; break; }
  if (!found) list.options[list.options.length] = new Option(text, text);
  box.value = "";
}
function DeleteItem(ObjID) {
  if (typeValue() == "省市网点型") {
    alert("对不起，省市网点型不允许您删除下拉列表项。");
    return;
  }
  var list = document.mytable.xllbxqsz, lowest = -1;
  for (var i = list.options.length - 1; i >= 0; i--)
    if (list.options[i].selected) { list.remove(i); lowest = i; }
  if (list.options.length == 0) return;
  if (lowest < 0) lowest = 0;
  list.selectedIndex = Math.min(lowest, list.options.length - 1);
}
function zdlx_onclick() {
  if (typeValue() != "省市网点型") return;
  var list = document.mytable.xllbxqsz;
  for (var i = 0; i < kProvinces.length; i++)
    list.options[i] = new Option(kProvinces[i], kProvinces[i]);
}
function showRow(id, shown) {
  document.getElementById(id).style.display = shown ? "" : "none";
}
function zdlx_onchange() {
  var t = typeValue(), f = document.mytable;
  f.CXZSFXS.disabled = t == "备注型";
  f.xdcd.disabled = t == "备注型";
  var rows = ["rqsj", "trzdcd", "trbzxqsz", "trzfxqsz", "trljx", "trtpx", "trtSQLlx", "trbtn", "trlbx", "tttt", "trSQLXZ"];
  var shown = {"字符型": ["trzdcd", "trzfxqsz"], "环视影像型": ["trzdcd", "trzfxqsz"], "下载导航型": ["trzdcd", "trzfxqsz"],
    "备注型": ["trbzxqsz"], "日期时间型": ["rqsj"], "图片型": ["trtpx"], "数字型": [], "电子邮件型": ["trzfxqsz"],
    "逻辑型": ["trljx"], "下拉列表型": ["trtSQLlx", "trbtn", "trlbx"], "省市网点型": ["trtSQLlx", "trbtn", "trlbx"]}[t] || [];
  for (var i = 0; i < rows.length; i++) showRow(rows[i], shown.indexOf(rows[i]) >= 0);
  if (t == "下拉列表型" || t == "省市网点型") {
    f.cszly0.checked = true;
    f.cszly1.checked = false;
  }
}
function cszly0_onclick() {
  showRow("trlbx", true); showRow("trbtn", true); showRow("trSQLXZ", false); showRow("tttt", false);
  document.mytable.cszly1.checked = false;
}
function cszly1_onclick() {
  showRow("trlbx", false); showRow("trbtn", false); showRow("tttt", true); showRow("trSQLXZ", true);
  document.mytable.cszly0.checked = false;
}
function vbTrim(s) { return String(s).replace(/^ +| +$/g, ""); }
// The checks run in order; the first that fails shows its message.
function IsNotOkZD() {
  var f = document.mytable;
  f.zdmc.value = f.xsmc.value;
  if (f.xsmc.value == "") { alert("显示名称不能为空"); return false; }
  if (f.xsmc.value.indexOf(" ") >= 0) { alert("显示名称中不能包含空格"); return false; }
  if (f.DisSize.value == "") { alert("显示长度不能为空"); return false; }
  if (!IsNumeric(f.DisSize.value)) { alert("显示长度必须是数字！"); return false; }
  var t = f.zdlx.value;
  if (t == "") { alert("字段类型不能为空"); return false; }
  if (t == "字符型" || t == "环视影像型" || t == "下载导航型") {
    if (f.xdcd.checked) {
      var ok = true, rule = f.zdcd.value;
      for (var i = 0; i < rule.length; i++)
        if ("0123456789,-".indexOf(rule.charAt(i)) < 0) {
          alert("对不起,您输入的字段长度中含有不合法的字符,如果您要限定字段长度,合法的字符为“数字”、“,”、“-”。");
          ok = false;
          break;
        }
      if (vbTrim(rule) == "") { alert("对不起,如果您已经限定了长度,您必须指定字段长度"); ok = false; }
      return ok;
    }
    if (f.zdcd.value == "" || !IsNumeric(f.zdcd.value) || CInt(f.zdcd.value) <= 0) {
      alert("字段长度不能为空且必须是大于0的数字.");
      return false;
    }
    if (f.zfxqsz.value.length > 2 * parseFloat(f.zdcd.value)) { alert("字段初始化长度大于字段长度,请修改."); return false; }
    return true;
  }
  if (t == "日期时间型" && !f.bhrq.checked && !f.bhsj.checked) {
    alert("包含日期、包含时间两个至少选择其中的一项。.");
    return false;
  }
  if (t == "图片型") {
    if (f.XDTP.checked) {
      if (f.tpxwidth.value == "") { alert("图片宽度不能为空."); return false; }
      if (f.tpxheight.value == "") { alert("图片高度不能为空."); return false; }
    }
    if (f.tpxwidth.value != "" && !IsNumeric(f.tpxwidth.value)) { alert("图片宽度必须是数字."); return false; }
    if (f.tpxheight.value != "" && !IsNumeric(f.tpxheight.value)) { alert("图片高度必须是数字."); return false; }
  }
  if (t == "电子邮件型" && vbTrim(f.zfxqsz.value) != "" && !IsValidEmail(vbTrim(f.zfxqsz.value))) {
    alert("默认的电子邮件不合法.");
    return false;
  }
  if (t == "逻辑型" && (vbTrim(f.ljxone.value) == "" || vbTrim(f.ljxtwo.value) == "")) {
    alert("选项一、选项二均不能够为空。");
    return false;
  }
  if (t == "下拉列表型" || t == "省市网点型") {
    if (f.cszly0.checked) {
      var list = f.xllbxqsz;
      if (list.options.length == 0) { alert("下拉列表选项不能够为空。"); return false; }
      var items = [];
      for (var j = 0; j < list.options.length; j++) items.push(list.options[j].value);
      f.xllbz.value = items.join("&");
    }
    if (t == "省市网点型" && f.cszly1.checked) { alert("选项来源必须是“自定义”。"); return false; }
  }
  return true;
}
</script>
)";

// The leading space lets the result follow directly after a closing quote in the tag.
std::string checked(bool on) { return on ? " checked" : ""; }

}  // namespace

// The page is written from top to bottom out of one FieldState. The add and edit forms share all
// the markup and differ in the state, the titles, the hidden name inputs and the read-only display
// name.
void PQusrfieldcreate::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string type = ctx.request["TableType"].toText();
  // endPage does not return, so a user without the schema right gets none of the form.
  if (!hasSchemaRight(ctx, type)) runtime::endPage();
  // The mode is compared exactly. Any other text leaves the titles empty and shows the add
  // defaults without the hidden zdmc input.
  const std::string mode = ctx.request["addoredit"].toText();
  auto& out = ctx.response;
  out.write(std::string("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                        "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n"
                        "<script language=\"javascript\" src=\"type.js\"></script>\r\n"
                        "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
                        "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n<title>") +
            (mode == "add" ? "添加字段" : mode == "edit" ? "修改字段" : "") + "</title>\r\n</head>\r\n"
            "<body leftmargin=\"0\" topmargin=\"0\" bgcolor=\"#E0E0E0\">\r\n");

  FieldState s;
  if (mode == "edit") {
    // A missing or unreadable id is looked up as 0 and ends in the error below unless a row has
    // that number.
    const db::Recordset f = ctx.db().query("SELECT * FROM Usr_Fields WHERE UsrID = ?",
                                           {ctx.request.number("id").value_or(0)});
    // This has to come before load, which reads the row without testing for one.
    if (f.eof()) throw db::DbError(db::kNoCurrentRecord, "对不起，您要修改的字段不存在。");
    s = load(f);
  }
  out.write(kScripts);
  // Worked out once from the opening state; it decides both which rows are visible and whether the
  // one-line default is filled.
  const std::vector<std::string> shown = rowsShown(s);
  // Hidden rows are still written, because the scripts reveal them by id when the type changes. A
  // number field, for which rowsShown returns nothing, opens with all of these rows hidden. The
  // caller writes the cells and the closing tag.
  auto row = [&](std::string_view id) {
    const bool visible = std::find(shown.begin(), shown.end(), id) != shown.end();
    return std::string("<tr id=\"") + std::string(id) + "\"" + (visible ? "" : " style=\"display:none\"") + ">";
  };
  // The text goes in without escaping, so pass fixed captions only, not stored or posted values.
  auto label = [](std::string_view text) {
    return "<td nowrap><b><font color=\"ff6000\">" + std::string(text) + "</font></b></td>";
  };

  // The form's onsubmit returns the result of IsNotOkZD, so a false there stops the post and
  // leaves the inputs as they are.
  out.write("<body link=\"#003399\" bgcolor=\"#ffffff\" text=\"#000000\" leftmargin=\"5\" topmargin=\"0\" "
            "marginheight=\"0\" marginwidth=\"0\">\r\n<form name=\"mytable\" id=\"mytable\" "
            "action=\"Usr_FieldCreateUpdate.asp\" method=\"post\" onsubmit=\"return IsNotOkZD()\">\r\n"
            "<div align=\"center\"><table width=\"95%\" bgcolor=\"#f2f8ff\" border=\"1\" "
            "bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\" cellspacing=\"0\">\r\n"
            "<tr bgcolor=\"#336699\" height=\"20\"><td colspan=\"4\"><font color=\"#ffffff\">&nbsp;"
            "<img src=\"images/arrow1.gif\">&nbsp;" +
            std::string(mode == "add" ? "添加用户表字段" : mode == "edit" ? "修改用户表字段" : "") +
            "</font></td></tr>\r\n");
  // A disabled input is not submitted, so this one does not reach the save; zdmc below is the name
  // that is posted.
  if (mode == "edit")
    out.write("<input type=\"hidden\" name=\"zdm\" maxlength=\"25\" size=\"36\" disabled value=\"" +
              html::attr(s.name) + "\">\r\n");
  // The value written here lasts only until submit, when IsNotOkZD replaces it with the display
  // name. The input must exist all the same, since that script assigns to it.
  if (mode == "edit" || mode == "add")
    out.write("<input type=\"hidden\" name=\"zdmc\" maxlength=\"25\" size=\"36\" value=\"" +
              html::attr(s.name) + "\">\r\n");
  // The save needs these to find the table and the definition again. The id of this request is
  // posted under the name UsrID, which is where the save looks for it.
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, Value>>{{"CurrentUsrID", ctx.request["CurrentUsrID"]},
                                                  {"addoredit", ctx.request["addoredit"]},
                                                  {"UsrID", ctx.request["id"]},
                                                  {"TableType", ctx.request["TableType"]}})
    out.write(std::string("<input type=\"hidden\" name=\"") + name + "\" id=\"" + name + "\" value=\"" +
              html::attr(value) + "\">\r\n");

  // Read-only rather than disabled in edit mode: the value is still posted, and IsNotOkZD can
  // still copy it into zdmc.
  out.write("<tr>" + label("显示名称") + "<td colspan=\"3\"><input type=\"text\" name=\"xsmc\" maxlength=\"25\" "
            "size=\"36\" class=\"longtext\" value=\"" + html::attr(s.display) + "\"" +
            (mode == "edit" ? " readonly" : "") + "></td></tr>\r\n");
  out.write("<tr>" + label("显示长度") + "<td colspan=\"3\"><input type=\"text\" name=\"DisSize\" maxlength=\"25\" "
            "size=\"36\" class=\"longtext\" value=\"" + html::attr(s.disSize) + "\"></td></tr>\r\n");
  std::string typeCell;
  if (s.changeable) {
    typeCell = "<select name=\"zdlx\" id=\"zdlx\" onclick=\"zdlx_onclick()\" onchange=\"zdlx_onchange()\">";
    // The bound leaves out the last entry of kFieldTypes, so that type is not offered. Adding 1 to
    // i, instead of subtracting from the size, also avoids wrapping below zero on an empty list.
    for (std::size_t i = 0; i + 1 < kFieldTypes.size(); ++i) {
      const std::string t(kFieldTypes[i]);
      // A stored type that isFieldType does not know selects the first option, so the drop-down
      // still opens on a valid type.
      const bool selected = t == s.type || (i == 0 && !isFieldType(s.type));
      typeCell += "<option value=\"" + t + "\"" + (selected ? " selected" : "") + ">" + t + "</option>";
    }
    typeCell += "</select>";
  } else {
    // The visible box is disabled and not posted. The hidden input carries the type under the same
    // name and id as the drop-down, so typeValue, IsNotOkZD and the save read it unchanged.
    typeCell = "<input type=\"text\" size=\"13\" disabled value=\"" + html::attr(s.type) +
               "\"><input type=\"hidden\" name=\"zdlx\" id=\"zdlx\" value=\"" + html::attr(s.type) + "\">";
  }
  // The order is optional and the client does not check it; the save skips text that is blank or
  // not numeric.
  out.write("<tr>" + label("字段类型") + "<td>" + typeCell + "</td>" + label("排列顺序") +
            "<td><input type=\"text\" name=\"plsx\" size=\"11\" class=\"shorttext\" value=\"" +
            html::attr(s.order) + "\"></td></tr>\r\n");
  // These checkboxes have no value attribute, so a ticked one posts "on", the text the save
  // compares with, and an unticked one posts nothing.
  out.write(row("rqsj") + "<td colspan=\"2\"><input type=\"checkbox\" name=\"bhrq\"" + checked(s.hasDate) +
            ">包含日期</td><td colspan=\"2\"><input type=\"checkbox\" name=\"bhsj\"" + checked(s.hasTime) +
            ">包含时间</td></tr>\r\n");
  // A new field opens with 50, a stored NULL with a blank box, and a stored "1-20" with that text.
  const std::string length = !s.length ? "" : s.length->empty() ? "50" : *s.length;
  out.write(row("trzdcd") + label("字段长度") + "<td><input type=\"text\" name=\"zdcd\" size=\"11\" "
            "class=\"shorttext\" value=\"" + html::attr(length) + "\"></td><td colspan=\"2\">"
            "<input type=\"checkbox\" name=\"xdcd\"" + checked(s.limited) + ">限定此字段的长度</td></tr>\r\n");
  // One stored default serves every type, so each input takes it only for its own type. Otherwise
  // a list such as A&B would turn up as memo text.
  out.write(row("trbzxqsz") + label("缺省值") + "<td colspan=\"3\"><textarea name=\"bzxqsz\" rows=\"5\" "
            "cols=\"34\">" + html::text(s.type == "备注型" ? s.defaultValue : "") + "</textarea></td></tr>\r\n");
  // Tied to the row's visibility rather than to type names, so the one-line types are listed in
  // rowsShown alone.
  const bool oneLine = std::find(shown.begin(), shown.end(), "trzfxqsz") != shown.end();
  out.write(row("trzfxqsz") + label("缺省值") + "<td colspan=\"3\"><input type=\"text\" name=\"zfxqsz\" "
            "maxlength=\"25\" size=\"36\" class=\"longtext\" value=\"" +
            html::attr(oneLine ? s.defaultValue : "") + "\"></td></tr>\r\n");
  // A logical field keeps its two captions in the default, joined with "&": 是&否 fills both boxes.
  std::vector<std::string> labels = s.type == "逻辑型" ? vb::split(s.defaultValue, "&") : std::vector<std::string>{};
  // Guarantees that both elements exist for the reads below. For other types both are empty, a
  // single caption leaves the second empty, and any third part is dropped.
  labels.resize(2);
  out.write(row("trljx") + label("选项一") + "<td><input type=\"text\" name=\"ljxone\" size=\"11\" "
            "class=\"shorttext\" value=\"" + html::attr(labels[0]) + "\"></td>" + label("选项二") +
            "<td><input type=\"text\" name=\"ljxtwo\" size=\"11\" class=\"shorttext\" value=\"" +
            html::attr(labels[1]) + "\"></td></tr>\r\n");
  // The sizes are required by IsNotOkZD only while the limit box is ticked; otherwise they may be
  // blank, but if given must be numeric.
  out.write(row("trtpx") + "<td colspan=\"3\"><b><font color=\"ff6000\">图片尺寸</font></b> 宽<input type=\"text\" "
            "name=\"tpxwidth\" size=\"3\" value=\"" + html::attr(s.width) + "\">PX&nbsp;*&nbsp;高<input "
            "type=\"text\" name=\"tpxheight\" size=\"3\" value=\"" + html::attr(s.height) + "\">PX</td><td>"
            "<input type=\"checkbox\" name=\"XDTP\" id=\"XDTP\"" + checked(s.fixedSize) + ">限定大小</td></tr>\r\n");
  const bool fromDb = s.source == "1";
  // The two radio buttons have different names, so the browser does not make them exclude each
  // other. Their click handlers clear the opposite button and swap the rows. A blank source counts
  // as the custom list.
  out.write(row("trtSQLlx") + "<td colspan=\"3\"><b><font color=\"ff6000\">选项来源:</font></b><input "
            "type=\"radio\" name=\"cszly0\" id=\"cszly0\" value=\"0\" onclick=\"cszly0_onclick()\"" +
            checked(!fromDb) + ">自定义<input type=\"radio\" name=\"cszly1\" id=\"cszly1\" value=\"1\" "
            "onclick=\"cszly1_onclick()\"" + checked(fromDb) + ">来自数据库</td><td><input type=\"checkbox\" "
            "name=\"yxdx\"" + checked(s.multiple) + ">允许多项选择</td></tr>\r\n");
  // The box qq only holds text on its way into the list. The ids passed to the handlers must match
  // it and the select below.
  out.write(row("trbtn") + "<td colspan=\"4\"><b><font color=\"ff6000\">下拉选项</font></b><input type=\"text\" "
            "id=\"qq\" name=\"qq\" size=\"25\"><input type=\"button\" name=\"aaaa\" class=\"button1\" value=\"添加\" "
            "onclick=\"AddItem('qq','xllbxqsz')\"><input type=\"button\" name=\"dddd\" class=\"button1\" "
            "value=\"删除\" onclick=\"DeleteItem('xllbxqsz')\"></td></tr>\r\n");
  // Options are built only for a stored source other than 1. With source 1 the default is a query
  // and goes into the SQL box instead.
  std::string options;
  if (!fromDb && !s.source.empty() && !s.defaultValue.empty()) {
    const std::vector<std::string> items = vb::split(s.defaultValue, "&");
    if (items.size() >= 2) {
      // The value is trimmed while the visible text stays as stored: "A& B" gives the second
      // option the value "B" and the caption " B".
      for (const auto& item : items)
        options += "<option value=\"" + html::attr(vb::trim(item)) + "\">" + html::text(item) + "</option>";
    } else {
      // A default without a separator becomes one option, with its value left untrimmed.
      options = "<option value=\"" + html::attr(s.defaultValue) + "\">" + html::text(s.defaultValue) + "</option>";
    }
  }
  // A multiple select posts only its highlighted options, so the complete list travels in xllbz.
  // That input starts empty and is filled on submit.
  out.write(row("trlbx") + "<td colspan=\"4\"><select name=\"xllbxqsz\" multiple size=\"6\" style=\"width:320px\">" +
            options + "</select><input type=\"hidden\" id=\"xllbz\" name=\"xllbz\" value=\"\"></td></tr>\r\n");
  out.write(row("tttt") + "<td colspan=\"4\">输入合法的SQL语句:</td></tr>\r\n");
  // For a database source the stored default is the query text itself; for a custom list the box
  // stays blank so that items are not taken for SQL.
  out.write(row("trSQLXZ") + "<td colspan=\"4\"><textarea name=\"SQLxz\" rows=\"4\" cols=\"40\">" +
            html::text(fromDb ? s.defaultValue : "") + "</textarea></td></tr>\r\n");
  // zdlx_onchange disables the search box for memo fields, and the save stores 0 for them whatever
  // is posted.
  out.write("<tr><td colspan=\"2\"><input type=\"checkbox\" name=\"LBZSFXS\"" + checked(s.grid) +
            ">Gird方式时显示该字段</td><td colspan=\"2\"><input type=\"checkbox\" name=\"CXZSFXS\"" +
            checked(s.searchable) + ">查询中出现该字段</td></tr>\r\n");
  out.write("<tr><td colspan=\"2\"><input type=\"checkbox\" name=\"CXJGXS\"" + checked(s.inResults) +
            ">查询结果中是否显示该字段</td><td colspan=\"2\"><input type=\"checkbox\" name=\"SFZH\"" +
            checked(s.wraps) + ">可以折行显示</td></tr>\r\n");
  out.write("<tr><td colspan=\"4\"><input type=\"checkbox\" name=\"bnwk\"" + checked(s.required) +
            ">该字段不能为空</td></tr>\r\n");
  // The form runs inside the pop-up's frameset, so closing has to go through the parent window.
  out.write("<tr><td colspan=\"4\" align=\"center\"><input type=\"submit\" name=\"submit1\" id=\"submit1\" "
            "value=\"保存\" class=\"buttons02\"> <input type=\"button\" name=\"button1\" id=\"button1\" "
            "value=\"关闭\" class=\"buttons02\" onclick=\"parent.window.close()\"></td></tr>\r\n"
            "</table></div>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::usertables::schema
