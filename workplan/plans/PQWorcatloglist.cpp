// The maintenance tree of the plans: administrators see every plan under
// the root entry; other maintainers one block per topmost plan their
// positions hold a maintain token for, with everything below it. Every
// walk carries a visited set and a depth limit, so a loop in ParentID
// stops a branch, never the page.
#include "workplan/plans/pages.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/access/menu_rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/trees.h"
#include "workplan/plan_records.h"

namespace lumora::workplan {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript">
function openWin(url) {
  var win = window.open(url, "newWin1", "scrollbars=yes,resizable=yes,menubar=no");
  win.creator = self;
  win.focus();
}
</script>
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" style="margin:0">
<table width="100%" height="100%" border="0" cellpadding="0" cellspacing="0" style="font-family:宋体;font-size:9pt;color:#000099">
<tr><td colspan="2" bgcolor="#336699" height="23"><img src="../images/arrow1.gif" align="absmiddle"> <font color="#ffffff">计划列表管理</font></td></tr>
<tr><td colspan="2" height="10"></td></tr>
<tr><td width="15"></td><td width="100%" height="100%" align="left" valign="top">
<table border="0" cellpadding="0" cellspacing="0" height="100%"><tr>
)HTML";

constexpr std::string_view kRootCell =
    "<td class=DepartListCell width=30 align=center height='100%'><table border=0><tr>"
    "<td width=1 align=left valign=center><b><a href='CatLog.asp?AddOrEdit=add&ParentID=0' title='新建下级计划' >"
    "<font color=green>计划列表阶梯图</font> ︻<br>新建计划<br>︼ </a></b></td></tr></table></td>\n";

constexpr std::string_view kFoot = "</td></tr></table>\n</td></tr>\n</table>\n</body>\n</html>\n";

enum class Folder { Open, Closed };
enum class Level { First, Deeper };

// One plan row: the indent, the folder picture tied to the plan's block,
// the name and the four links. A full tree writes a row for every plan, so
// the row goes out in pieces, without a string built for it first.
void writeRow(runtime::PageContext& ctx, long long width, const std::string& key, const Value& name,
              Folder folder, Level level) {
  auto& out = ctx.response;
  const std::string nameText = name.toText();
  out.write("<table border=0 cellpadding=0 cellspacing=0><tr><td width=");
  out.write(std::to_string(width));
  out.write(" nowrap></td><td width='100%' class=DepartListCell><table border=0 cellpadding=0 cellspacing=0 "
            "width='100%'><tr><td nowrap><font color=red><img align=middle src='../images/");
  out.write(folder == Folder::Open ? "tree_OFolder.gif" : "tree_CFolder.gif");
  out.write("' id=Out");
  out.write(key);
  out.write("i style='CURSOR: hand' class=Outline>&nbsp;");
  out.write(html::text(nameText));
  out.write("</font></td><td nowrap align=right><a href='CatLog.asp?AddOrEdit=add&ParentID=");
  out.write(key);
  out.write(level == Level::First ? "' title='新建子计划列表'> 新建子计划 " : "' title='新建子计划列表'> 新建子计划");
  out.write("</a>&nbsp;<a href='CatLog.asp?AddOrEdit=edit&ZQID=");
  out.write(key);
  out.write("' title='修改该计划列表'> 修改 </a>&nbsp;<a href='");
  // The attribute form of the address: what url::param writes needs no
  // encoding in an attribute, only the "&" before it does.
  out.write("DelCatlog.asp?ZQID=");
  out.write(key);
  out.write("&amp;Name=");
  out.write(url::param(nameText));
  out.write("' title='删除该计划列表。'> 删除 </a>&nbsp;<a style='cursor:pointer' title='访问权限' "
            "onclick=\"openWin('RoleList.asp?type=DOC&ZQID=");
  out.write(key);
  out.write("')\"> 权限管理 </a></td></tr></table></td></tr></table>\n");
}

using Children = std::vector<std::pair<long long, Value>>;
// Every plan by its parent, each parent's in key order (what the lookup by
// parent gives): the whole tree is read in one statement.
using PlanTree = std::map<long long, Children>;

PlanTree readPlanTree(runtime::PageContext& ctx) {
  PlanTree tree;
  for (const auto& row : ctx.db().query("SELECT ZQID, Name, ParentID FROM OA_Work_Plan ORDER BY ZQID"))
    if (!row["ParentID"].isNull()) tree[row["ParentID"].toInt64()].emplace_back(row["ZQID"].toInt64(), row["Name"]);
  return tree;
}

// The plans below `parent`: from the tree read whole when there is one
// (handed out in place), else from the database into `read` (a
// maintainer's blocks are a small part of it).
const Children& childrenOf(runtime::PageContext& ctx, const PlanTree* tree, long long parent, Children& read) {
  static const Children kNone;
  if (tree) {
    const auto it = tree->find(parent);
    return it == tree->end() ? kNone : it->second;
  }
  for (const auto& row : ctx.db().query("SELECT ZQID, Name FROM OA_Work_Plan WHERE ParentID = ? ORDER BY ZQID", {parent}))
    read.emplace_back(row["ZQID"].toInt64(), row["Name"]);
  return read;
}

void mydocfolder(runtime::PageContext& ctx, const PlanTree* tree, runtime::TreeWalk& walk, long long parent,
                 long long level, int depth);

// A row and its open block with everything below it.
void writeBranch(runtime::PageContext& ctx, const PlanTree* tree, runtime::TreeWalk& walk, long long key,
                 const Value& name, long long width, Folder folder, Level level, long long below, int depth) {
  const std::string k = std::to_string(key);
  writeRow(ctx, width, k, name, folder, level);
  ctx.response.write("<div id=Out" + k + "s style='DISPLAY: '>");
  mydocfolder(ctx, tree, walk, key, below, depth + 1);
  ctx.response.write("</div>");
}

void mydocfolder(runtime::PageContext& ctx, const PlanTree* tree, runtime::TreeWalk& walk, long long parent,
                 long long level, int depth) {
  runtime::guard(ctx, "mydocfolder", [&] {
    walk.checkDepth(depth);
    Children read;
    for (const auto& [key, name] : childrenOf(ctx, tree, parent, read)) {
      if (!walk.reach(key)) continue;
      writeBranch(ctx, tree, walk, key, name, (level + 1) * 30, Folder::Open, Level::Deeper, level + 1, depth);
    }
  });
}

// The topmost existing plans the user holds a maintain token for, ascending.
std::vector<long long> topPlans(runtime::PageContext& ctx) {
  runtime::KeyWalk walk;
  runtime::selectpmcparent(ctx, walk);
  std::set<long long> keys;
  for (std::size_t at = 0; at < walk.TopKeyList.size();) {
    std::size_t next = walk.TopKeyList.find('*', at + 1);
    if (next == std::string::npos) next = walk.TopKeyList.size();
    const std::string item = walk.TopKeyList.substr(at + 1, next - at - 1);
    at = next;
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) continue;
    const long long key = Value(item).toInt64();
    if (!ctx.db().query("SELECT ZQID FROM OA_Work_Plan WHERE ZQID = ?", {key}).eof()) keys.insert(key);
  }
  return {keys.begin(), keys.end()};
}

void writeFullTree(runtime::PageContext& ctx) {
  runtime::guard(ctx, "documentfolder", [&] {
    runtime::TreeWalk walk(0);
    const PlanTree tree = readPlanTree(ctx);
    Children none;
    for (const auto& [key, name] : childrenOf(ctx, &tree, 0, none)) {
      if (!walk.reach(key)) continue;
      writeBranch(ctx, &tree, walk, key, name, 30, Folder::Open, Level::First, 2, 1);
    }
  });
}

void writeBlocks(runtime::PageContext& ctx, const std::vector<long long>& tops) {
  runtime::guard(ctx, "documentfolder", [&] {
    ctx.response.write("<table cellpadding=3 class=tableframe height='100%'>\n");
    for (const long long top : tops) {
      const std::string k = std::to_string(top);
      ctx.response.write(
          "<tr><td colspan=2 height=5 bgcolor=#f2f8ff></td></tr>\n<tr><td class=DepartListCell width=30 "
          "align=center height='100%'><table border=0><tr><td width=1 align=left valign=center><b><a "
          "href='CatLog.asp?AddOrEdit=add&ParentID=" + k + "' title='新建下级计划' ><font color=green>" +
          html::text(runtime::showprojectname(ctx, top)) +
          "</font> ︻<br>新<br>︼ </a></b></td></tr></table></td><td align=left valign=top><table cellpadding=3 "
          "height='100%'><tr><td valign=top>");
      runtime::TreeWalk walk(top);
      Children read;
      for (const auto& [key, name] : childrenOf(ctx, nullptr, top, read)) {
        if (!walk.reach(key)) continue;
        writeBranch(ctx, nullptr, walk, key, name, 30, Folder::Closed, Level::First, 2, 1);
      }
      ctx.response.write("</td></tr></table></td></tr>\n");
    }
    ctx.response.write("</table>\n");
  });
}

}  // namespace

void PQWorcatloglist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQtreeviewjsI_init(ctx);
  requirePlanAuthor(ctx);
  const bool full = isPlanAdministrator(ctx);
  const std::vector<long long> tops = full ? std::vector<long long>{} : topPlans(ctx);
  if (!full && tops.empty()) refuseNoRight(ctx);
  // Past its checks: a tree of every plan is long, and goes out as written.
  ctx.response.streamPast();
  ctx.response.write(kHead);
  if (full) ctx.response.write(kRootCell);
  ctx.response.write("<td align=left valign=top>\n");
  if (full)
    writeFullTree(ctx);
  else
    writeBlocks(ctx, tops);
  ctx.response.write(kFoot);
}

}  // namespace lumora::workplan
