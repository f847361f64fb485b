// The department and post tree. The departments and posts are read in two
// queries and nested here; the client tree script (ftiens4.js) draws them.
// Every name passes html::text for the label's markup and then js::str for
// the script string that carries the label.
#include "core/departments/pages.h"

#include <map>
#include <string>
#include <vector>

#include "runtime/access/scope.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::core::departments {
namespace {

constexpr std::string_view kHead = R"~(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript">
function op() {
}
function killErrors() {
	return true;
}
window.onerror = killErrors;
</script>
<script language="javascript" src="ua.js"></script>
<script language="javascript" src="ftiens4.js"></script>
<style>
BODY { background-color: white }
TD { font-size: 10pt; font-family: Verdana, Helvetica; text-decoration: none; white-space: nowrap }
A { text-decoration: none; color: black }
</style>
<script language="javascript">
function winOpen(url) {
	window.open(url, "", "left=300,top=100,width=400,height=480,status=no,toolbar=no,menubar=no,scrollbars=no,resizable=no");
}
</script>
<script language="javascript">
function generateTree(parentfolderObject, itemLabel, HTMLValue) {
	var folderObj = gFld(itemLabel + HTMLValue, "javascript:parent.op()");
	insFld(parentfolderObject, folderObj);
	return folderObj;
}
USETEXTLINKS = 0;
USEFRAMES = 0;
STARTALLOPEN = 1;
ICONPATH = "treeimage/";
)~";

constexpr std::string_view kHeadEnd = R"~(</script>
<script language="javascript">
function expandTree(folderObj) {
	if (!folderObj.isOpen) clickOnNodeObj(folderObj);
	for (var i = 0; i < folderObj.nChildren; i++) {
		var child = folderObj.children[i];
		if (child.setState) expandTree(child);
	}
}
function collapseTree() {
	clickOnNodeObj(foldersTree);
	clickOnNodeObj(foldersTree);
}
</script>
</head>
<body leftmargin="2" topmargin="0" style="margin:0 0 0 2px">
<table width="100%" height="100%" border="0" cellpadding="0" cellspacing="0" style="font-family:宋体;font-size:9pt;color:#000099">
<tr><td height="23">
<table class="ISSUETBL" width="100%" border="0" cellpadding="0" cellspacing="0">
<tr><td height="23" bgcolor="#336699"><img src="images/arrow1.gif" border="0"> <font color="#ffffff">部门及部门职位管理</font></td></tr>
</table>
</td></tr>
<tr><td>
<table width="100%" height="100%" border="1" cellpadding="0" cellspacing="0" bgcolor="#F5F8F7" bordercolordark="#ffffff" bordercolorlight="#054B92">
<tr><td height="10"><input type="button" class="buttons02" value=" 隐藏树形结构" onclick="collapseTree()"> <input type="button" class="buttons02" value=" 展开树形结构" onclick="expandTree(foldersTree)"></td></tr>
<tr><td valign="top"><div style="width:100%;height:100%;overflow:auto;word-break:break-all;padding:3px">
<script language="javascript">initializeDocument()</script>
</div></td></tr>
</table>
</td></tr>
</table>
</body>
</html>
)~";

std::string icon(std::string_view href, std::string_view src, std::string_view title) {
  return "<a href=\"" + std::string(href) + "\"><img src=\"" + std::string(src) + "\" title=\"" +
         std::string(title) + "\" border=\"0\"></a>";
}

std::string addIcon(const std::string& parent) {
  return icon("Department.asp?AddOrEdit=add&ParentID=" + parent, "images/add.gif", "新建下级部门");
}

// The four icons of a department node; deeper levels space them with
// non-breaking spaces, the first level with plain ones.
std::string departmentIcons(const std::string& id, const std::string& name, int level) {
  const std::string add = addIcon(id);
  const std::string edit =
      icon("Department.asp?AddOrEdit=edit&DepartMentID=" + id, "images/L_Edit.gif", "修改该部门");
  const std::string del = icon("DelDepartMent.asp?DepartMentID=" + id + "&DepartName=" +
                                   html::attr(url::param(name)),
                               "image/Del.gif", "删除该部门");
  const std::string post =
      icon("ZQ_DutyPower.asp?AddOrEdit=add&DepartmentID=" + id, "images/key.gif", "新建职位");
  if (level == 1) return " " + add + " " + edit + " " + del + " " + post;
  return "&nbsp;" + add + "&nbsp;" + edit + "&nbsp;" + del + post;
}

std::string postLabel(const std::string& id, const std::string& department, const std::string& name) {
  return html::text(name) + "&nbsp;" +
         icon("ZQ_DutyPower.asp?AddOrEdit=edit&ZQID=" + id + "&DepartmentID=" + department,
              "images/L_Edit.gif", "修改当前职位") +
         icon("ZQ_DutyPowerDelAlert.asp?ZQID=" + id, "image/Del.gif", "删除当前职位") +
         "<a href=\"#\" onclick=\"winOpen('ZQ_DepartDutyCopy.asp?ZQID=" + id +
         "');return false;\"><img src=\"image/copy.gif\" title=\"复制职位\" border=\"0\"></a>";
}

struct Node {
  long long id;
  std::string name;
};

// The stored tree, read once: children by parent, posts by department.
struct Organisation {
  std::map<long long, std::vector<Node>> children;
  std::map<long long, std::vector<Node>> posts;
};

Organisation readOrganisation(runtime::PageContext& ctx) {
  Organisation org;
  for (const auto& row : ctx.db().query(
           "SELECT DepartMentID, DepartName, ParentID FROM ZQ_Department"
           " ORDER BY ParentID, OrderNumber, DepartMentID"))
    org.children[row["ParentID"].toInt64()].push_back(
        {row["DepartMentID"].toInt64(), row["DepartName"].toText()});
  for (const auto& row :
       ctx.db().query("SELECT ZQID, Department, DutyName FROM ZQ_DutyPower ORDER BY ZQID"))
    org.posts[row["Department"].toInt64()].push_back({row["ZQID"].toInt64(), row["DutyName"].toText()});
  return org;
}

class TreeWriter {
 public:
  TreeWriter(runtime::PageContext& ctx, const Organisation& org, long long root)
      : ctx_(ctx), org_(org), walk_(root) {}

  // The departments below `parent` at `level`, each with its subtree, then
  // the posts of `parent` itself under the node of level - 1.
  void writeLevel(long long parent, int level) {
    const std::string holder = level == 1 ? "foldersTree" : "aux" + std::to_string(level - 1);
    if (const auto it = org_.children.find(parent); it != org_.children.end() && walk_.within(level)) {
      for (const Node& d : it->second) {
        if (!walk_.reach(d.id)) continue;  // a loop in the stored tree
        const std::string id = std::to_string(d.id);
        ctx_.response.write("aux" + std::to_string(level) + " = generateTree(" + holder + ", \"" +
                            js::str(html::text(d.name)) + "\", \"" +
                            js::str(departmentIcons(id, d.name, level)) + "\");\n");
        writeLevel(d.id, level + 1);
      }
    }
    if (level == 1) return;  // the root's own posts are not shown
    const auto posts = org_.posts.find(parent);
    if (posts == org_.posts.end()) return;
    for (const Node& p : posts->second)
      ctx_.response.write("insDoc(" + holder + ", gLnk(\"S\", \"" +
                          js::str(postLabel(std::to_string(p.id), std::to_string(parent), p.name)) +
                          "\", \"javascript:parent.op()\"));\n");
  }

 private:
  runtime::PageContext& ctx_;
  const Organisation& org_;
  runtime::TreeWalk walk_;
};

}  // namespace

void PQdepartmentlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  if (!runtime::keepsDepartments(ctx)) runtime::endPage();

  const bool whole = runtime::keepsAllDepartments(ctx);
  // An own department that is no number has nothing below it.
  const long long root = whole ? 0 : runtime::ownDepartment(ctx).value_or(-1);
  const std::string rootLabel =
      whole ? html::text(ctx.sys.IncName) + " " + addIcon("0")
            : html::text(runtime::showdepartmentname(ctx, root)) + addIcon(std::to_string(root));
  const Organisation org = readOrganisation(ctx);

  auto& out = ctx.response;
  out.write(kHead);
  out.write("foldersTree = gFld(\"" + js::str(rootLabel) + "\", \"javascript:parent.op()\");\n");
  TreeWriter(ctx, org, root).writeLevel(root, 1);
  out.write(kHeadEnd);
}

}  // namespace lumora::core::departments
