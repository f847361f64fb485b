// The search box of the information reader.
#include "information/reader/search_box.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/text/html.h"

namespace lumora::information::reader {

// Writes a script and a form that work together in the browser. The script holds the subclasses as
// an array, and choosing a class calls changelocation, which refills the subclass list from that
// array without another request. The form then posts field, class, subclass and keyword to the
// results page.
void writeSearchBox(runtime::PageContext& ctx, const ClassSet& set, std::string_view includeName) {
  runtime::guard(ctx, includeName, [&] {
    std::string o = "<script language=\"javascript\">\nvar onecount;\nonecount = 0;\nsubcat = new Array();\n";
    long long k = 0;
    for (const db::Row& s : set.subclasses) {
      // The order of the three texts is fixed by changelocation: [1] is compared with the chosen
      // class, [0] becomes the option's label and [2] its value. They stand in script strings,
      // hence js::str and not the HTML encoding used for the options below.
      o += "subcat[" + std::to_string(k++) + "] = new Array(\"" + js::str(vb::trim(s["SubClass"].toText())) + "\",\"" +
           js::str(vb::trim(s["ClassID"].toText())) + "\",\"" + js::str(vb::trim(s["SubClassID"].toText())) + "\");\n";
    }
    // The loop in the browser runs to this count, which equals the number of entries written:
    // after subcat[0] to subcat[4] it is 5.
    o += "onecount = " + std::to_string(k) + ";\n";
    o += R"JS(function changelocation(locationid) {
  var list = document.myform.SubClassID;
  list.length = 0;
  for (var i = 0; i < onecount; i++) {
    if (subcat[i][1] == locationid) list.options[list.length] = new Option(subcat[i][0], subcat[i][2]);
  }
}
</script>
)JS";
    // The names myform and SubClassID are used by changelocation and must change together with it.
    o += "<form name=\"myform\" method=\"post\" action=\"ru_query.asp\">资讯搜索："
         "<select name=\"action\" size=\"1\"><option value=\"title\" selected>资讯标题</option>"
         "<option value=\"content\">资讯内容</option></select>\n"
         "<select name=\"classid\" size=\"1\" onchange=\"changelocation(this.options[this.selectedIndex].value)\">"
         "<option value=\"\" selected>搜索全部</option>";
    for (const db::Row& c : set.classes)
      o += "<option value=\"" + html::attr(vb::trim(c["ClassID"].toText())) + "\">" +
           html::text(vb::trim(c["Class"].toText())) + "</option>";
    o += "</select>\n<select name=\"SubClassID\"><option value=\"\" selected>搜索全部</option></select>\n"
         "<input type=\"text\" name=\"keyword\" class=\"shorttext\" size=\"10\" maxlength=\"50\" value=\"关键字\">\n"
         "<input type=\"submit\" name=\"Submit\" value=\"搜索\" class=\"buttons02\">\n</form>\n";
    ctx.response.write(o);
  });
}

}  // namespace lumora::information::reader
