// The condition dialog of the article list: title and content texts, a
// class with its subclasses and a range of dates, handed back to the list
// as the dialog's value. It needs no login and reads no request value.
#include <string>

#include "information/articles/pages.h"
#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"
#include "runtime/text/html.h"

namespace lumora::information::articles {
namespace {

// Writes a search dialog whose class list drives its subclass list in the browser, without another
// request. I_init turns the subclass rows into the script array subcat, changelocation refills the
// second list from it, and doSearch packs the fields into one object for pickerClose. The script
// pieces are cut across string constants, so their order of output matters: this one closes the
// script element that I_init opens. Until a search is made, the dialog's value is an object with
// an empty type.
constexpr std::string_view kChangeLocation = R"JS(function changelocation(locationid) {
  var list = document.form1.SubClassID;
  list.length = 1;
  for (var i = 0; i < onecount; i++) {
    if (subcat[i][1] == locationid) list.options[list.length] = new Option(subcat[i][0], subcat[i][2]);
  }
}
</script>
<script language="javascript">
window.addEventListener("load", function () { var o = new Object(); o.type = ""; window.returnValue = o; });
</script>
)JS";

// The field names read here must match the inputs I_init writes, including the small first letter
// of startDate and endDate. An unpicked class or subclass is handed back as "". The last script
// element is left open for the date check that follows.
constexpr std::string_view kFoot = R"JS(<script language="javascript">
function doSearch() {
  var f = document.form1, o = new Object();
  o.type = "dosearch";
  o.Title = f.Title.value;
  o.Content = f.Content.value;
  o.ClassID = f.ClassID.value;
  o.SubClassID = f.SubClassID.value;
  o.StartDate = f.startDate.value;
  o.EndDate = f.endDate.value;
  window.returnValue = o;
  pickerClose(o);
}
</script>
<script language="javascript">
)JS";

constexpr std::string_view kFootAfter = R"JS(</script>
)JS";

// Label and field are both written as markup, so a caller must escape any data it puts into the
// field, as the class list does.
std::string row(std::string_view label, std::string_view field) {
  return "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(label) + "</font>&nbsp;</td>"
         "<td nowrap>" + std::string(field) + "</td></tr>\n";
}

// Used for the class key both in subcat and in the option values. changelocation compares the two
// as strings, so trimming only one side would leave padded keys without their subclasses.
std::string trimmed(const Value& v) { return vb::trim(v.toText()); }

}  // namespace

void ConditionPage::I_init(runtime::PageContext& ctx) {
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  if (functions_) runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  std::string head = "<html>\n<head>\n<title>查询条件</title>\n"
                     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                     "<script language=\"javascript\">\nvar onecount;\nonecount = 0;\nsubcat = new Array();\n";
  // Serves as index and as total: two rows give subcat[0] and subcat[1], then onecount = 2. With
  // no rows it stays 0 and the loop in changelocation does nothing.
  long long count = 0;
  for (const auto& s : ctx.db().query(
           "SELECT SubClassID, ClassID, SubClass FROM OA_Infor_SubClass ORDER BY OrderNumber, SubClassID")) {
    // The element order is name, class key, own key, and changelocation reads it by position: [1]
    // is compared with the picked class, [0] becomes the text and [2] the value of the option.
    head += "subcat[" + std::to_string(count++) + "] = new Array(\"" + js::str(trimmed(s["SubClass"])) + "\",\"" +
            js::str(trimmed(s["ClassID"])) + "\",\"" + js::str(trimmed(s["SubClassID"])) + "\");\n";
  }
  head += "onecount = " + std::to_string(count) + ";\n";
  // The text so far ends inside an open script element, so kChangeLocation has to come directly
  // after it.
  out.write(head);
  out.write(kChangeLocation);
  out.write("<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n" +
            runtime::pickerScriptTag(1) + "</head>\n<body bgcolor=\"#97B0D0\" text=\"#000000\">\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\">\n"
            "<table width=\"100%\" bgcolor=\"#F5F8F7\" border=\"1\" bordercolorlight=\"#054B92\" "
            "bordercolordark=\"#ffffff\" cellspacing=\"0\"><tr><td>\n"
            "<table width=\"100%\" bgcolor=\"#F5F8F7\" border=\"1\" bordercolorlight=\"#054B92\" "
            "bordercolordark=\"#ffffff\" cellspacing=\"0\">\n");
  out.write(row("资讯标题包含", "<input type=\"text\" name=\"Title\" class=\"middletext\">"));
  out.write(row("资讯内容包含", "<input type=\"text\" name=\"Content\" class=\"middletext\">"));
  const db::Recordset classes =
      ctx.db().query("SELECT ClassID, Class FROM OA_Infor_Class ORDER BY OrderNumber, ClassID");
  // Without a class there is nothing to pick from: the note takes the place of the list and the
  // page ends, so neither the buttons nor the search script are written.
  if (classes.eof()) {
    out.write("<tr><td align=\"right\" nowrap><font color=\"#ff6000\">资讯类别</font>&nbsp;</td><td nowrap>"
              "请先添加类别。");
    runtime::endPage();
  }
  std::string select = "<select name=\"ClassID\" id=\"ClassID\" onchange=\"changelocation(this.options[this.selectedIndex].value)\">"
                       "<option value=\"\" selected>==请选类别==</option>";
  for (const auto& c : classes)
    select += "<option value=\"" + html::attr(trimmed(c["ClassID"])) + "\">" + html::text(trimmed(c["Class"])) +
              "</option>";
  select += "</select>";
  out.write(row("资讯类别", select));
  // The single option written here is the one changelocation keeps when it sets the list's length
  // to 1, so "nothing picked" stays available after each change of class.
  out.write(row("资讯子类别",
                "<select name=\"SubClassID\" id=\"SubClassID\"><option value=\"\" selected>==请选类别==</option></select>"));
  // Narrow enough that the hint stays inside the 260-pixel dialog.
  out.write(row("更新日期介于", "<input type=\"text\" name=\"startDate\" class=\"txtinput\" style=\"width: 76px\">(YYYY-MM-DD)"));
  out.write(row("与", "<input type=\"text\" name=\"endDate\" class=\"txtinput\" style=\"width: 76px\">(YYYY-MM-DD)"));
  out.write("<tr><td colspan=\"2\" align=\"center\" height=\"30\">"
            "<input type=\"button\" id=\"button\" name=\"button\" value=\"确定\" class=\"buttons02\" onclick=\"doSubmit()\">&nbsp;"
            "<input type=\"button\" id=\"button9\" name=\"button9\" value=\"关闭\" class=\"buttons02\" onclick=\"pickerClose()\">"
            "</td></tr>\n</table>\n</td></tr></table>\n</form>\n");
  // The date check is bare script text and must sit between the two constants, which open and
  // close its script element.
  out.write(std::string(kFoot) + runtime::dialogDateCheck() + std::string(kFootAfter));
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::information::articles
