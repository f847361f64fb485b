// The vehicle form: an empty form for a new vehicle, or the stored vehicle
// for a change, posted with its photo to the save page.
#include <optional>
#include <string>

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "vehicles/records/pages.h"
#include "vehicles/vehicle_record.h"
#include "platform/value/whole.h"

namespace lumora::vehicles::records {
namespace {

// Prints one HTML form that serves both a new vehicle and a change. I_init tests the right and the
// mode, looks up the stored row in edit mode, then writes this head and the form row by row. The
// optional row runs through the helpers, and its absence is what leaves a field blank. Inputs
// carry the names of their columns, and the save page reads its post by those names. The script's
// check() only filters in the browser; the save page tests the values again before it stores them.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript">
function openWin(url) {
  window.open(url, "_NewPhoto", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330");
}
</script>
<script language="javascript">
// VB's Trim: spaces only.
function vbTrim(s) { return String(s).replace(/^ +| +$/g, ""); }
function refuse(field, message) {
  alert(message);
  try { field.focus(); } catch (e) {}
  return false;
}
function check() {
  var f = document.form1;
  if (vbTrim(f.CodeNumber.value) == "") return refuse(f.CodeNumber, "请填写车牌号码");
  if (vbTrim(f.CarName.value) == "") return refuse(f.CarName, "请填写车辆名称");
  if (vbTrim(f.CarType.value) == "") return refuse(f.CarType, "请选择车辆类型");
  if (vbTrim(f.CarStatus.value) == "") return refuse(f.CarStatus, "请选择车辆状态");
  var numbers = [["Weight", "总质量必须是数字"], ["AllowWeight", "核定载质量必须是数字"], ["FrontMen", "前排载人必须是数字"]];
  for (var i = 0; i < numbers.length; i++) {
    var n = f[numbers[i][0]];
    if (vbTrim(n.value) != "" && !IsNumeric(n.value)) return refuse(n, numbers[i][1]);
  }
  var dates = [["FZDate", "请输入正确的的发证日期，格式为：YYYY-MM-DD"], ["RzDate", "请输入正确的登记日期，格式为：YYYY-MM-DD"],
               ["UseDate", "请输入正确的开始使用日期，格式为：YYYY-MM-DD"]];
  for (var k = 0; k < dates.length; k++) {
    var d = f[dates[k][0]];
    if (d.value != "" && !IsDate(d.value)) return refuse(d, dates[k][1]);
  }
  if (vbTrim(f.AllowMen.value) != "" && !IsNumeric(f.AllowMen.value)) return refuse(f.AllowMen, "核定载客必须是数字");
  return true;
}
</script>
<script language="javascript">
function GoBack() {
  window.history.go(-1);
}
</script>
</head>
<body marginheight="25" marginwidth="0" topmargin="10" leftmargin="0">
)HTML";

// The vehicle's stored value of a column as the form shows it.
std::string shown(const std::optional<db::Row>& car, std::string_view column) {
  // Returns the plain text; the caller escapes it for the place it lands in, html::attr for an
  // input's value and html::text for the remark.
  return car ? (*car)[column].toText() : std::string();
}

// Prints the star and nothing more: the demand itself is made in check(), so a new required field
// needs a line there as well.
std::string required() { return "<font color=\"red\">*</font>"; }
// A hint beside the control, not part of what is posted.
std::string unit(std::string_view text) { return "<font color=\"#808080\">" + std::string(text) + "</font>"; }

// The name is both the input's name and the column read from the row, so it must be spelled as the
// column is. The maximum limits typing in the browser only.
std::string textField(const std::optional<db::Row>& car, std::string_view name, std::string_view cls, int max) {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" class=\"" + std::string(cls) + "\" maxlength=\"" +
         std::to_string(max) + "\" value=\"" + html::attr(shown(car, name)) + "\">";
}

// A label cell and a control cell.
std::string pair(std::string_view label, const std::string& control) {
  // Makes two cells, so two pairs fill a row of four. The control goes in as finished markup, its
  // values already escaped.
  return "<td nowrap align=\"right\">" + std::string(label) + "</td><td nowrap>" + control + "</td>";
}

std::string pictureCell(const std::optional<db::Row>& car) {
  // Both branches leave the img tag open; the return below adds the size and the texts and closes
  // it.
  std::string img;
  // The row only says whether a photo exists; the browser fetches the image itself from
  // showPhoto.asp by key. A new vehicle has no row, hence the test of car first.
  if (car && (*car)["HasPicture"].toInt64() == 1) {
    const std::string key = (*car)["OAID"].toText();
    img = "<img src=\"showPhoto.asp?OAID=" + key + "\" style=\"cursor:pointer\" onclick=\"openWin('showPhotoWin.asp?OAID=" +
          key + "')\"";
  } else {
    img = "<img src=\"../images/car_none.gif\"";
  }
  // The span of 8 is this cell's own row plus the seven rows of one pair that follow, from the
  // plate to the frame number. Adding or removing one of those rows means changing the span, or
  // the later rows shift sideways. A file input left empty keeps the stored photo.
  return "<td colspan=\"2\" rowspan=\"8\" align=\"center\">" + img +
         " width=\"180\" height=\"150\" alt=\"相片大小为180*150.\" title=\"相片大小为180*150.\"><br>"
         "图片<input type=\"file\" name=\"CarPicture\" class=\"middletext\"></td>";
}

}  // namespace

void PQCarcarinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKCAR01")) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  // With two modes left, the title can be an either-or choice and the mode can be written into the
  // hidden field as it is.
  if (mode != "add" && mode != "edit") runtime::endPage();

  std::optional<db::Row> car;
  if (mode == "edit") {
    // An empty key finds no vehicle; one that is no number fails as the
    // lookup would.
    const std::string posted = ctx.request["OAID"].toText();
    if (!posted.empty()) {
      const std::optional<long long> key = whole::read(posted, whole::kSigned);
      if (!key) throw VbError(vberr::kTypeMismatch, "Type mismatch");
      // When no vehicle has the key, the form comes up blank but still in edit mode with an empty
      // OAID. The save page answers such a post with its notice that the vehicle does not exist,
      // and adds nothing.
      car = readVehicle(ctx.db(), *key);
    }
  }
  const std::string title = mode == "add" ? "新建车辆资料" : "修改车辆资料";
  // Reads car by reference, so it is called only after the lookup; without a vehicle it passes an
  // empty Value as the current choice.
  auto optionsOf = [&](std::string_view type, std::string_view column) {
    return dictionaryOptions(ctx.db(), type, car ? (*car)[column] : Value());
  };

  // Output starts after the tests and the lookup, so a refused request or a key that is no number
  // leaves no half-written form behind.
  auto& out = ctx.response;
  out.write(kHead);
  // The multipart encoding is needed twice over: a file input sends its bytes only that way, and
  // the save page ends a post of any other content type. A false from check() keeps the form in
  // the browser.
  out.write("<form name=\"form1\" method=\"post\" enctype=\"multipart/form-data\" action=\"Car_InforDo.asp\""
            " onsubmit=\"return check()\">\n"
            "<table width=\"90%\" border=\"0\" align=\"center\" cellspacing=\"0\" bgcolor=\"#F5F5F5\"><tr><td>\n"
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\">\n"
            "<tr><td bgcolor=\"#336699\" height=\"20\"><font color=\"#FFFFFF\"> <img src=\"../images/arrow1.gif\"> " + title +
            "</font></td></tr>\n<tr><td>\n<table width=\"98%\" border=\"0\" align=\"center\" cellspacing=\"0\"><tr><td>\n"
            "<table id=\"inforFoundation\" width=\"100%\" border=\"0\" cellspacing=\"2\">\n");
  out.write("<tr>" + pictureCell(car) + "</tr>\n");
  // The mode and the key travel as hidden inputs in the plate's cell. The key comes from the row
  // that was read, not from the request, so a key without a vehicle is not passed on.
  out.write("<tr>" + pair("车牌号码" + required(),
                          "<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + mode + "\"><input type=\"hidden\" name=\"OAID\" value=\"" +
                              (car ? (*car)["OAID"].toText() : std::string()) + "\">" +
                              textField(car, "CodeNumber", "middletext", 25)) +
            "</tr>\n");
  out.write("<tr>" + pair("车辆名称" + required(), textField(car, "CarName", "middletext", 25)) + "</tr>\n");
  out.write("<tr>" + pair("车辆类型" + required(), "<select name=\"CarType\">" + optionsOf("1", "CarType") + "</select>") +
            "</tr>\n");
  out.write("<tr>" + pair("车辆状态" + required(), "<select name=\"CarStatus\">" + optionsOf("2", "CarStatus") + "</select>") +
            "</tr>\n");
  out.write("<tr>" + pair("厂牌型号", textField(car, "TRCode", "middletext", 25)) + "</tr>\n");
  out.write("<tr>" + pair("发动机号", textField(car, "Gcode", "middletext", 25)) + "</tr>\n");
  out.write("<tr>" + pair("车架号", textField(car, "ShiftCode", "middletext", 25)) + "</tr>\n");
  // The photo's span has ended, so from here each row carries two pairs.
  out.write("<tr>" + pair("总质量", textField(car, "Weight", "shortertext", 10) + unit("公斤")) +
            pair("核定载质量", textField(car, "AllowWeight", "shortertext", 15) + unit("公斤")) + "</tr>\n");
  out.write("<tr>" + pair("前排载人", textField(car, "FrontMen", "shortertext", 15) + unit("人")) +
            pair("发证机关", textField(car, "FZUnit", "middletext", 50)) + "</tr>\n");
  out.write("<tr>" + pair("发证日期", textField(car, "FZDate", "yyyytext", 50) + unit("YYYY-MM-DD")) +
            pair("登记日期", textField(car, "RzDate", "yyyytext", 50) + unit("YYYY-MM-DD")) + "</tr>\n");
  out.write("<tr>" + pair("开始使用日期", textField(car, "UseDate", "yyyytext", 50) + unit("YYYY-MM-DD")) +
            pair("百公里油耗", textField(car, "UseOil", "middletext", 50)) + "</tr>\n");
  out.write("<tr>" + pair("购车费用", textField(car, "CarFee", "shortertext", 50) + unit("万元")) +
            pair("核定载客", textField(car, "AllowMen", "middletext", 50)) + "</tr>\n");
  out.write("<tr>" + pair("车主名称", textField(car, "OwnerName", "middletext", 50)) +
            pair("车主地址", textField(car, "OwnerAddress", "middletext", 100)) + "</tr>\n");
  // A textarea holds its value as content, not in an attribute, so the remark takes html::text.
  // The label and the span of 3 fill the four columns.
  out.write("<tr><td nowrap align=\"right\">备注</td><td colspan=\"3\"><textarea name=\"Remark\" rows=\"6\" cols=\"85\">" +
            html::text(shown(car, "Remark")) + "</textarea></td></tr>\n");
  // Closes the field table and the two tables around it in the reverse order of their opening, so
  // the button row belongs to the outermost table and is still inside the form. The second button
  // is no submit: it goes back without running check() or posting.
  out.write("<tr><td colspan=\"4\"><font color=\"red\">*号要求必须填写</font></td></tr>\n"
            "<tr><td colspan=\"4\"></td></tr>\n"
            "</table>\n</td></tr></table>\n</td></tr>\n</table>\n</td></tr>\n"
            "<tr><td height=\"10\"></td></tr>\n"
            "<tr><td align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\">\xE3\x80\x80"
            "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\"></td></tr>\n"
            "</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::vehicles::records
