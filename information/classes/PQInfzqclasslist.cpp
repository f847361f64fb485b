// The class list of the information module: every class in order, each with
// a hidden row of its subclasses that its folder picture opens and closes.
// Every change is made in the OA_ClassInfor.asp pop-up, which reloads this
// page when it is done.
#include <map>
#include <string>
#include <vector>

#include "information/classes/pages.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::information::classes {
namespace {

// Shows classes and their subclasses on one page and leaves the changes to a pop-up. I_init tests
// the right, reads both tables, groups the subclasses by class key and passes the result to
// showcontent. That writes two table rows per class, a visible one with the actions and a hidden
// one with the subclasses, and then pads the table. Markup and scripts meet through ids built from
// the class key, so the two must be changed together.
constexpr std::string_view kChangeDis = R"(<script language="javascript">
function ChangeDis(id) {
  var row = document.getElementById("Status" + id);
  var img = document.getElementById("img" + id);
  if (row.style.display == "none") {
    img.src = "../images/tree_OFolder.gif";
    row.style.display = "";
  } else {
    img.src = "../images/tree_CFolder.gif";
    row.style.display = "none";
  }
}
</script>
)";

constexpr std::string_view kHead = R"(<html>
<head>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)";

// The id is sent as ClassID for both deletes, even when it is a subclass key, because the pop-up
// reads ClassID for delsub as well as for delclass. The window opens only after the user confirms.
constexpr std::string_view kConfirmDele = R"(<script language="javascript">
function ConfirmDele(action, id) {
  if (confirm("你确认删除吗？\n\n该操作将同时删除该类别下的所有内容"))
    window.open("OA_ClassInfor.asp?action=" + action + "&ClassID=" + id, "", "width=250,height=110,top=100,left=180");
}
</script>
)";

// The colour restored when the pointer leaves must equal the bgcolor, or a row would keep a
// different shade after the first hover.
constexpr std::string_view kHoverRow =
    "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// A text that opens the actions pop-up on the address, in a window of the
// given features. The address carries a stored name, so it goes into the
// script string escaped and the script into the attribute encoded.
std::string action(std::string_view label, const std::string& address, std::string_view features) {
  // The address is escaped for the script string first and the whole script is encoded for the
  // attribute second, the reverse of the order in which the browser undoes them. Label and
  // features are inserted without escaping, so they should stay fixed texts.
  return "<span style=\"cursor:pointer\" onclick=\"" +
         html::attr("window.open('" + js::str(address) + "','','" + std::string(features) + "')") + "\">" +
         std::string(label) + "</span>";
}

struct SubClass {
  Value key, name, order;
};

void showcontent(runtime::PageContext& ctx, const db::Recordset& classes,
                 const std::map<long long, std::vector<SubClass>>& subclasses) {
  runtime::guard(ctx, "showcontent", [&] {
    auto& out = ctx.response;
    out.write("<div align=\"center\"><center>\n"
              "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"ISSUETBL\">\n"
              "<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"2\"><font color=\"#FFFFFF\">&nbsp;"
              "<img src=\"../images/arrow1.gif\">&nbsp;类别管理</font></td></tr>\n"
              "<tr height=\"30\"><td><font color=\"#ff6000\">&nbsp;类别列表</font></td><td align=\"right\">"
              "<input type=\"button\" id=\"button1\" name=\"button1\" value=\"新增类别\" class=\"buttons02\" "
              "onclick=\"window.open('OA_ClassInfor.asp?action=addclass','','width=250,height=110,top=130,left=250')\">"
              "&nbsp;</td></tr>\n</table>\n");
    out.write("<table width=\"100%\" border=\"1\" bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\" "
              "cellspacing=\"0\" bgcolor=\"#ffffff\">\n"
              "<tr bgcolor=\"#E1E1E1\" height=\"23\"><td width=\"20\">&nbsp;</td>"
              "<td><b><font color=\"#ff6000\">类别</font></b></td>"
              "<td align=\"center\"><b><font color=\"#ff6000\">操作</font></b></td></tr>\n");
    long long count = 0;
    // An empty list for classes without subclasses. As a named const vector it lets the choice in
    // the loop below refer to either list without copying one.
    static const std::vector<SubClass> kNone;
    for (const auto& c : classes) {
      ++count;
      // The key is turned into a number first, so it consists of digits with at most a sign and
      // can go into ids, scripts and addresses unencoded. The name is free text and is encoded at
      // each use.
      const std::string key = std::to_string(c["ClassID"].toInt64());
      const std::string name = c["Class"].toText();
      const std::string small = "width=250,height=110,top=100,left=180";
      // The subclass forms have one row more, the line naming the parent class, hence 140 pixels
      // of height instead of 110.
      const std::string tall = "width=250,height=140,top=100,left=180";
      std::string o = std::string(kHoverRow);
      // The closed folder picture matches the hidden state of the row written below; ChangeDis
      // looks at the row's display, not at the picture, so the two must start out in step.
      o += "<td width=\"20\" bgcolor=\"#E1E1E1\" align=\"center\"><a href=\"javascript:ChangeDis(" + key +
           ")\"><img src=\"../images/tree_CFolder.gif\" id=\"img" + key + "\" name=\"img" + key +
           "\" border=\"0\" alt=\"展开/隐藏子类别\"></a></td>";
      o += "<td>(" + html::text(c["OrderNumber"]) + ")" + html::text(name) + "</td>";
      // The new subclass form gets the class name along with the key, because the pop-up shows the
      // parent's name from the request. The edit form of a class needs the key alone.
      o += "<td align=\"center\">" +
           action("【新建子类别】", "OA_ClassInfor.asp?action=addsub&ClassID=" + key + "&class=" + url::param(name), tall) +
           action("【修改类别】", "OA_ClassInfor.asp?action=editclass&ClassID=" + key, small) +
           "<span style=\"cursor:pointer\" onclick=\"ConfirmDele('delclass'," + key + ")\">【删除类别】</span></td></tr>\n";
      // This row is written even for a class without subclasses, since ChangeDis expects to find
      // the id. For key 7 the pair is Status7 and img7.
      o += "<tr id=\"Status" + key + "\" name=\"Status" + key + "\" style=\"display:none\">"
           "<td width=\"20\" bgcolor=\"#E1E1E1\">&nbsp;</td><td colspan=\"2\" bgcolor=\"#f2f8ff\">"
           "<table width=\"100%\" border=\"1\" bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\" cellspacing=\"0\">\n"
           "<tr bgcolor=\"#E1E1E1\"><td><b><font color=\"#ff6000\">" + html::text(name) +
           "子类别</font></b></td><td align=\"center\"><b><font color=\"#ff6000\">操作</font></b></td></tr>\n";
      // The map is const, so the lookup uses find; a class missing from it is a normal case and
      // gives an empty inner table.
      const auto found = subclasses.find(c["ClassID"].toInt64());
      for (const SubClass& s : found == subclasses.end() ? kNone : found->second) {
        const std::string subKey = std::to_string(s.key.toInt64());
        // Name and order come from the subclass, but the address carries the name of the class
        // around it, which the edit form shows as its parent line.
        o += "<tr><td>(" + html::text(s.order) + ")" + html::text(s.name) + "</td><td align=\"center\">" +
             action("【修改类别】", "OA_ClassInfor.asp?action=editsub&SubClassID=" + subKey + "&class=" + url::param(name),
                    tall) +
             "<span style=\"cursor:pointer\" onclick=\"ConfirmDele('delsub'," + subKey + ")\">【删除子类别】</span>"
             "</td></tr>\n";
      }
      o += "</table></td></tr>\n";
      out.write(o);
    }
    // Empty rows fill the last block of rows-per-page rows.
    const long long perPage = runtime::search::rowsPerPage(ctx);
    // Only classes count towards the block; the hidden subclass rows do not. With 20 rows per page
    // and 45 classes, used is 5 and rows 6 to 20 are added, 15 in all.
    const long long used = count % perPage;
    // An exact multiple gives used 0 and needs no padding, as with 40 classes at 20 per page. An
    // empty list also gives 0, so it is named separately and gets a full block.
    if (count == 0 || used > 0) {
      std::string o;
      for (long long k = used + 1; k <= perPage; ++k)
        o += std::string(kHoverRow) +
             "<td bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td></tr>\n";
      out.write(o);
    }
    out.write("</table>\n</center></div>\n");
  });
}

}  // namespace

void PQInfzqclasslist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  auto& out = ctx.response;
  // The script comes after the session check, so that a visitor who is
  // not signed in receives the entry script alone.
  out.write(kChangeDis);
  out.write(kHead);
  // A user without the right gets the opening script and head only; the page ends before either
  // table is read.
  if (!runtime::haspower(ctx, "CHKIFM01")) runtime::endPage();
  out.setExpires(-1);

  // The classes and all subclasses in two reads, grouped here.
  const db::Recordset classes =
      ctx.db().query("SELECT ClassID, Class, OrderNumber FROM OA_Infor_Class ORDER BY OrderNumber, ClassID");
  // Keyed by class number. The rows arrive sorted by order number and key, and appending keeps
  // that order within each class. Subclasses with a blank ClassID are left out, and those whose
  // class is not among the rows read are grouped but never shown.
  std::map<long long, std::vector<SubClass>> subclasses;
  for (const auto& s : ctx.db().query(
           "SELECT SubClassID, ClassID, SubClass, OrderNumber FROM OA_Infor_SubClass"
           " ORDER BY OrderNumber, SubClassID"))
    if (!s["ClassID"].isBlank()) subclasses[s["ClassID"].toInt64()].push_back({s["SubClassID"], s["SubClass"], s["OrderNumber"]});
  showcontent(ctx, classes, subclasses);
  out.write("</body>\n</html>\n");
  // The delete links look up ConfirmDele only when clicked, so the function can be written after
  // the rows that use it.
  out.write(kConfirmDele);
}

}  // namespace lumora::information::classes
