// The request-type tree: every type under its parent, indented by depth,
// with the links that add a child, edit the type and delete it. The tree is
// read in one query and drawn from memory; a type whose parent chain does
// not reach the top is never drawn, and a loop in the stored parents is not
// followed.
#include "helpdesk/settings/pages.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "helpdesk/settings/tree_view.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::settings {
namespace {

struct Type {
  long long key = 0, parent = 0, order = 0;
  std::string name;
};

using Children = std::map<long long, std::vector<const Type*>>;

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
</head>
<body leftmargin="2" topmargin="0" style="margin:0 0 0 2px">
<table width="98%" border="0" cellspacing="0" cellpadding="0" style="font-family:宋体;font-size:9pt;color:#000099">
<tr><td colspan="2"><table class="ISSUETBL" width="100%" border="0" cellspacing="0" cellpadding="0"><tr height="23" bgcolor="#336699"><td><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif" align="absmiddle">&nbsp;请求类型管理</font></td></tr></table></td></tr>
<tr><td colspan="2" height="10"></td></tr>
<tr>
<td width="30" align="center" valign="top" class="DepartListCell"><table border="0" cellspacing="0" cellpadding="0"><tr><td width="1"><a href="ReqType.asp?AddOrEdit=add&amp;ParentID=0" title="新建下级请求类型"><b><font color="green">请求类型结构图 ︻<br>新建<br>︼</font></b></a></td></tr></table></td>
<td align="left" valign="top" style="font-family:宋体,arial,helvetica;font-size:9pt">
)HTML";

constexpr std::string_view kTail = R"HTML(</td>
</tr>
</table>
</body>
</html>
)HTML";

void showdutylist(runtime::PageContext& ctx, const Type& t, int indent) {
  runtime::guard(ctx, "showdutylist", [&] {
    const std::string id = std::to_string(t.key);
    ctx.response.write(
        "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>\n"
        "<td nowrap width=\"" + std::to_string(indent) + "\">&nbsp;</td>\n"
        "<td class=\"DepartListCell\" width=\"100%\"><table width=\"100%\" cellpadding=\"0\"><tr>\n"
        "<td nowrap><font color=\"red\"><img src=\"../images/tree_OFolder.gif\" align=\"middle\" id=\"Out" + id +
        "i\" style=\"cursor:pointer\" class=\"Outline\">&nbsp;" + html::text(t.name) + "</font></td>\n"
        "<td align=\"right\" nowrap><a href=\"ReqType.asp?AddOrEdit=add&amp;ParentID=" + id +
        "\" title=\"新建下级请求类型\"> N </a>&nbsp;<a href=\"ReqType.asp?AddOrEdit=edit&amp;ReqTypeID=" + id +
        "\" title=\"修改\"> M </a>&nbsp;<a href=\"DelReqType.asp?ReqTypeID=" + id + "&amp;ReqTypeName=" +
        html::attr(url::param(t.name)) + "\" title=\"删除\"> D </a></td>\n"
        "</tr></table></td>\n</tr></table>\n");
  });
}

// The sub-tree below `parent`; `level` is 0 for the children of a top-level
// type. Each level runs under its own error handler, so a branch deeper
// than the walk's limit is reported and its caller goes on.
void reqtypemaintain(runtime::PageContext& ctx, const Children& children, runtime::TreeWalk& walk,
                     long long parent, int level) {
  runtime::guard(ctx, "reqtypemaintain", [&] {
    walk.checkDepth(level + 2);
    const auto found = children.find(parent);
    if (found == children.end()) return;
    for (const Type* t : found->second) {
      if (!walk.reach(t->key)) continue;
      showdutylist(ctx, *t, (level + 2) * 30);
      ctx.response.write("<div id=\"Out" + std::to_string(t->key) + "s\" style=\"display:\">\n");
      reqtypemaintain(ctx, children, walk, t->key, level + 1);
      ctx.response.write("</div>\n");
    }
  });
}

}  // namespace

void PQHelreqtypelist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx, "PQgetsys2I_init");
  PQHeltreeviewjsI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  auto& out = ctx.response;
  out.write(kHead);

  std::vector<Type> types;
  for (const db::Row& row : ctx.db().query(
           "SELECT ReqTypeID, ReqTypeName, ParentID, OrderNumber FROM ZQ_ReqType ORDER BY ReqTypeID")) {
    // A type without a parent belongs nowhere in the tree.
    if (row["ParentID"].isBlank()) continue;
    types.push_back({row["ReqTypeID"].toInt64(), row["ParentID"].toInt64(),
                     row["OrderNumber"].isBlank() ? 0 : row["OrderNumber"].toInt64(), row["ReqTypeName"].toText()});
  }
  Children children;  // each parent's children in key order
  std::vector<const Type*> top;
  for (const Type& t : types) (t.parent == 0 ? top : children[t.parent]).push_back(&t);
  std::stable_sort(top.begin(), top.end(), [](const Type* a, const Type* b) { return a->order < b->order; });

  runtime::TreeWalk walk(0);
  for (const Type* t : top) {
    if (!walk.reach(t->key)) continue;
    showdutylist(ctx, *t, 30);
    out.write("<div id=\"Out" + std::to_string(t->key) + "s\" style=\"display:\">\n");
    reqtypemaintain(ctx, children, walk, t->key, 0);
    out.write("</div>\n");
  }
  out.write(kTail);
}

}  // namespace lumora::helpdesk::settings
