// The board tree: every category with its boards folded beneath, the
// editor's pop-ups for each action, and empty rows up to a whole page.
#include "forum/admin/pages.h"

#include "forum/admin/boards.h"
#include "forum/posts.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::forum::admin {
namespace {

constexpr std::string_view kChangeDis = R"HTML(<script language="javascript">
function ChangeDis(k) {
  var block = document.getElementById("Status" + k);
  var img = document.getElementById("img" + k);
  if (block.style.display == "none") {
    img.src = "../images/tree_OFolder.gif";
    block.style.display = "";
  } else {
    img.src = "../images/tree_CFolder.gif";
    block.style.display = "none";
  }
}
</script>
)HTML";

constexpr std::string_view kConfirmDele = R"HTML(<script language="javascript">
function ConfirmDele(action, key) {
  if (confirm("你确认删除吗？\n\n该操作将同时删除该类别下的所有内容"))
    window.open("OA_ClassInfor.asp?action=" + action + "&ClassID=" + key, "", "width=250,height=110,top=100,left=180");
}
</script>
)HTML";

constexpr std::string_view kHover =
    " onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout=\"this.style.backgroundColor='#ffffff'\"";

// An anchor that opens the editor with the query in a new window.
std::string editorLink(std::string_view caption, const std::string& query, std::string_view features) {
  const std::string call = "window.open('" + js::str("OA_ClassInfor.asp?" + query) + "', '', '" +
                           std::string(features) + "')";
  return "&nbsp;<a style=\"cursor:pointer\" onclick=\"" + html::attr(call) + "\">" + std::string(caption) + "</a>";
}

std::string deleteLink(std::string_view caption, std::string_view action, const Value& key) {
  return "&nbsp;<a style=\"cursor:pointer\" onclick=\"" +
         html::attr("ConfirmDele('" + std::string(action) + "', '" + js::str(url::param(key)) + "')") + "\">" +
         std::string(caption) + "</a>";
}

std::string boardsOf(db::Connection& db, const db::Row& c) {
  const Value& key = c["ClassID"];
  const std::string name = c["Class"].isNull() ? std::string() : c["Class"].toText();
  std::string s = "<tr id=\"Status" + html::attr(key) + "\" name=\"Status" + html::attr(key) +
                  "\" style=\"display:none\"><td width=\"20\"></td><td colspan=\"2\" bgcolor=\"#f2f8ff\">"
                  "<table width=\"100%\" border=\"1\" cellspacing=\"0\" bordercolorlight=\"#C0C0C0\" "
                  "bordercolordark=\"#ffffff\"><tr><td><b><font color=\"#ff6000\">" + html::text(name) +
                  "子类别</font></b></td><td width=\"300\" align=\"center\"><b><font color=\"#ff6000\">操作</font></b></td></tr>\n";
  for (const db::Row& b : db.query(
           "SELECT fdTypeNo, fdforumname, OrderNumber FROM OA_forumtype WHERE ParentID = ? ORDER BY OrderNumber, fdTypeNo",
           {key}))
    s += "<tr height=\"23\"" + std::string(kHover) + "><td>(" + html::text(b["OrderNumber"]) + ")" +
         html::text(b["fdforumname"]) + "</td><td width=\"300\" align=\"center\">" +
         editorLink("【修改类别】", "action=editsub&fdTypeNo=" + url::param(b["fdTypeNo"]) + "&class=" + url::param(name),
                    "width=250,height=200,top=100,left=180") +
         deleteLink("【删除子类别】", "delsub", b["fdTypeNo"]) + "</td></tr>\n";
  return s + "</table></td></tr>\n";
}

void showcontent(runtime::PageContext& ctx) {
  auto& db = ctx.db();
  auto& out = ctx.response;
  out.write("<div align=\"center\">\n<table class=\"ISSUETBL\" width=\"100%\" cellpadding=\"3\" cellspacing=\"0\" "
            "style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n<tr><td bgcolor=\"#336699\" height=\"23\" "
            "colspan=\"2\"><font color=\"#FFFFFF\">&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;论坛类别管理</font></td></tr>\n"
            "<tr><td><font color=\"#ff6000\">论坛类别列表</font></td><td width=\"200\" align=\"center\"><input "
            "type=\"button\" name=\"button1\" value=\"新增类别\" class=\"buttons02\" onclick=\"window.open('OA_ClassInfor.asp?"
            "action=addclass', '', 'width=250,height=110,top=130,left=250')\"></td></tr>\n</table>\n"
            "<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" cellspacing=\"0\" bordercolorlight=\"#C0C0C0\" "
            "bordercolordark=\"#ffffff\">\n<tr height=\"25\" bgcolor=\"#f2f8ff\"><td width=\"20\"></td><td align=\"left\">"
            "<b><font color=\"#ff6000\">类别</font></b></td><td align=\"center\" width=\"300\"><b><font "
            "color=\"#ff6000\">操作</font></b></td></tr>\n");
  long long n = 0;
  for (const db::Row& c :
       db.query("SELECT ClassID, class AS Class, OrderNumber FROM OA_ForumTypeParent ORDER BY OrderNumber, ClassID")) {
    ++n;
    const Value& key = c["ClassID"];
    const std::string name = c["Class"].isNull() ? std::string() : c["Class"].toText();
    out.write("<tr height=\"23\"" + std::string(kHover) + "><td width=\"20\"><a style=\"cursor:pointer\" onclick=\"" +
              html::attr("ChangeDis('" + js::str(key.toText()) + "')") + "\"><img src=\"../images/tree_CFolder.gif\" "
              "border=\"0\" title=\"展开/隐藏子类别\" id=\"img" + html::attr(key) + "\" name=\"img" + html::attr(key) +
              "\"></a></td><td>(" + html::text(c["OrderNumber"]) + ")" + html::text(name) + "</td><td width=\"300\" "
              "align=\"center\">" +
              editorLink("【新建子类别】", "action=addsub&ClassID=" + url::param(key) + "&class=" + url::param(name),
                         "width=250,height=200,top=100,left=180") +
              editorLink("【修改类别】", "action=editclass&ClassID=" + url::param(key),
                         "width=250,height=140,top=100,left=180") +
              deleteLink("【删除类别】", "delclass", key) + "</td></tr>\n");
    out.write(boardsOf(db, c));
  }
  const long long rows = ctx.myconfig.MaxRowPerPage.isEmpty() ? 9 : whole::read(ctx.myconfig.MaxRowPerPage, whole::kSigned32).value_or(9);
  const long long m = rows < 1 ? 1 : rows;
  const long long r = n % m;
  if (n == 0 || r > 0)
    for (long long i = r + 1; i <= m; ++i)
      out.write("<tr height=\"23\"" + std::string(kHover) + "><td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td></tr>\n");
  out.write("</table>\n</div>\n");
}

}  // namespace

void PQForumtypeforum::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  runtime::PQmyconfigI_init(ctx);
  // ChangeDis goes into the head, so a visitor without a session gets the
  // entry script alone.
  ctx.response.write("<html>\n<head>\n<title></title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                     "charset=utf-8\">\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
                     "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n<script language=\"javascript\" "
                     "src=\"../type.js\"></script>\n<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n" +
                     std::string(kChangeDis) + "</head>\n<body bgcolor=\"#ffffff\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n");
  if (!mayAdminister(ctx)) runtime::endPage();
  ctx.response.setExpires(-1);
  runtime::guard(ctx, "showcontent", [&] { showcontent(ctx); });
  ctx.response.write("</body>\n</html>\n");
  ctx.response.write(kConfirmDele);
}

}  // namespace lumora::forum::admin
