// The folder administration page: the whole folder tree for "sa" and the
// holders of CHKDOO01, else one block per top granted folder with the
// folders below it. The folders are read in one query and drawn from
// memory; a loop in the stored ParentID links is drawn once.
#include "core/departments/pages.h"

#include <map>
#include <string>
#include <vector>

#include "runtime/access/scope.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/tree_markup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/trees.h"

namespace lumora::core::departments {
namespace {

constexpr std::string_view kHead = R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
function openWin(url) {
	var win = window.open(url, "newWin1", "scrollbars=yes,resizable=yes,menubar=no");
	win.creator = self;
	win.focus();
}
</script>
</head>
<body leftmargin="0" topmargin="0" style="margin:0">
<table width="100%" height="100%" border="0" cellpadding="0" cellspacing="0" bordercolor="#d3d3d3" style="font-family:宋体;font-size:9pt;color:#000099">
<tr><td height="23">
<table class="ISSUETBL" width="100%" border="0" cellpadding="0" cellspacing="0">
<tr><td height="23" bgcolor="#336699"><img src="images/arrow1.gif" border="0"> <font color="#ffffff">文档目录管理</font></td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td>
<table width="100%" height="100%" border="0" cellpadding="0" cellspacing="0"><tr>
<td width="15">&nbsp;</td>
<td width="100%" height="100%" valign="top" align="left">
<table width="100%" height="100%" border="0" cellpadding="0" cellspacing="0"><tr>
)~";

constexpr std::string_view kNewTopFolder = R"~(<td class="DepartListCell" width="30" height="100%" align="center"><table width="1" border="0" cellpadding="0" cellspacing="0"><tr><td><a href="CatLog.asp?AddOrEdit=add&ParentID=0" title="新建下级目录"><b><font color="green">文档目录阶梯图</font> ︻<br>新建目录<br>︼</b></a></td></tr></table></td>
)~";

constexpr std::string_view kEnd = R"~(</tr></table>
</td></tr></table>
</td></tr>
</table>
</body>
</html>
)~";

struct Folder {
  long long id;
  std::string name;
};

struct Folders {
  std::map<long long, std::vector<Folder>> children;
  std::map<long long, std::string> names;
};

Folders readFolders(runtime::PageContext& ctx) {
  Folders f;
  for (const auto& row : ctx.db().query(
           "SELECT ZQID, CatName, ParentID FROM ZQ_Catalog ORDER BY ParentID, OrderNumber, ZQID")) {
    const Folder folder{row["ZQID"].toInt64(), row["CatName"].toText()};
    f.children[row["ParentID"].toInt64()].push_back(folder);
    f.names[folder.id] = folder.name;
  }
  return f;
}

class Drawing {
 public:
  Drawing(runtime::PageContext& ctx, const Folders& folders)
      : out_(ctx.response), folders_(folders), walk_(runtime::TreeWalk::fromNothing()) {}

  // The whole tree: the top folders at indent 20, each with its branch.
  void whole() {
    for (const Folder& top : childrenOf(0)) branch(top, 20);
  }

  // One block per top granted folder: the link for a new sub-folder, and
  // its children at indent 30 with their branches.
  void restricted(const std::vector<long long>& tops) {
    if (tops.empty()) return;
    out_.write("<table class=\"tableframe\" width=\"100%\" height=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n");
    for (const long long top : tops) {
      walk_.reach(top);
      const std::string key = std::to_string(top);
      const auto name = folders_.names.find(top);
      out_.write("<tr><td colspan=\"2\" height=\"5\" bgcolor=\"#f2f8ff\"></td></tr>\n");
      out_.write("<tr><td class=\"DepartListCell\" width=\"30\" height=\"100%\" align=\"center\">"
                 "<a href=\"CatLog.asp?AddOrEdit=add&ParentID=" + key +
                 "\" title=\"新建下级目录\"><b><font color=\"green\">" +
                 html::text(name == folders_.names.end() ? std::string() : name->second) +
                 "</font> ︻<br>新<br>︼</b></a></td>\n");
      out_.write("<td valign=\"top\"><table width=\"100%\" height=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td valign=\"top\">\n");
      for (const Folder& child : childrenOf(top)) branch(child, 30);
      out_.write("</td></tr></table></td></tr>\n");
    }
    out_.write("</table>\n");
  }

 private:
  std::vector<Folder> childrenOf(long long parent) {
    std::vector<Folder> out;
    const auto it = folders_.children.find(parent);
    if (it == folders_.children.end()) return out;
    for (const Folder& f : it->second)
      if (walk_.reach(f.id)) out.push_back(f);
    return out;
  }

  // A folder's line, then its container with the folders below it; the
  // folders of depth n (from 2) are indented (n + 1) * 20 pixels.
  void branch(const Folder& folder, int indent, int level = 1) {
    showstructure(indent, folder);
    const std::string key = std::to_string(folder.id);
    out_.write(runtime::outlineBlockStart(key) + "\n");
    if (walk_.within(level + 1))
      for (const Folder& child : childrenOf(folder.id)) branch(child, (level + 2) * 20, level + 1);
    out_.write("</div>\n");
  }

  void showstructure(int indent, const Folder& folder) {
    const std::string key = std::to_string(folder.id);
    out_.write("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr><td width=\"" +
               std::to_string(indent) + "\" nowrap>&nbsp;</td><td class=\"DepartListCell\" width=\"100%\">"
               "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td nowrap><font color=\"red\">"
               "<img align=\"middle\" src=\"images/tree_OFolder.gif\" id=\"Out" + key +
               "i\" style=\"CURSOR: hand\" class=\"Outline\">&nbsp;" + html::text(folder.name) +
               "</font></td><td nowrap align=\"right\">"
               "<a href=\"CatLog.asp?AddOrEdit=add&ParentID=" + key + "\" title=\"新建子文档目录\"> N </a>&nbsp;"
               "<a href=\"CatLog.asp?AddOrEdit=edit&ZQID=" + key + "\" title=\"修改该文档目录\"> M </a>&nbsp;"
               "<a href=\"DelCatlog.asp?ZQID=" + key + "&CatName=" + html::attr(url::param(folder.name)) +
               "\" title=\"删除该文档目录。\"> D </a>&nbsp;"
               "<a style=\"CURSOR: hand\" title=\"访问权限\" onclick=\"openWin('RoleList.asp?type=DOC&ZQID=" + key +
               "')\"> R </a></td></tr></table></td></tr></table>\n");
  }

  Response& out_;
  const Folders& folders_;
  runtime::TreeWalk walk_;
};

}  // namespace

void PQcatloglist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQtreeviewjsI_init(ctx);
  if (ctx.session.get("CatalogAuthor").toText() != "yes") runtime::endPage();

  const bool all = runtime::keepsAllFolders(ctx);
  const std::vector<long long> tops = all ? std::vector<long long>{} : runtime::topGrantedFolders(ctx, runtime::grantedFolders(ctx));
  if (!all && tops.empty())
    runtime::messageBoxNone(ctx, 0, "对不起，您没有该权限！", {.msgName = "Msg"});
  const Folders folders = readFolders(ctx);

  auto& out = ctx.response;
  out.write(kHead);
  if (all) out.write(kNewTopFolder);
  out.write("<td valign=\"top\" align=\"left\">\n");
  Drawing drawing(ctx, folders);
  if (all)
    drawing.whole();
  else
    drawing.restricted(tops);
  out.write("</td>\n");
  out.write(kEnd);
}

}  // namespace lumora::core::departments
