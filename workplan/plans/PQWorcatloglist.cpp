// The maintenance tree of the plans: administrators see every plan under
// the root entry; other maintainers one block per topmost plan their
// positions hold a maintain token for, with everything below it. Every
// walk carries a visited set and a depth limit, so a loop in ParentID
// stops a branch, never the page.
#include "workplan/plans/pages.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/access/menu_rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/trees.h"
#include "workplan/plan_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::plans {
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

// Puts text at a cursor that has room for it.
struct Put {
  char* at;
  Put& operator<<(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    return *this;
  }
};

// The most bytes putRow writes for a name of `nameSize` bytes: under 800
// of markup, six keys and a width of at most 20 digits each.
constexpr std::size_t rowRoom(std::size_t nameSize) {
  return 1024 + (html::kTextGrowth + url::kParamGrowth) * nameSize;
}

// One plan row: the indent, the folder picture tied to the plan's block,
// the name and the four links, then the opening of the plan's block. A
// full tree writes a row for every plan, so the row goes straight into the
// response.
char* putRow(char* to, std::string_view width, std::string_view key, std::string_view name, Folder folder,
             Level level) {
  Put out{to};
  out << "<table border=0 cellpadding=0 cellspacing=0><tr><td width=" << width
      << " nowrap></td><td width='100%' class=DepartListCell><table border=0 cellpadding=0 cellspacing=0 "
         "width='100%'><tr><td nowrap><font color=red><img align=middle src='../images/"
      << (folder == Folder::Open ? "tree_OFolder.gif" : "tree_CFolder.gif") << "' id=Out" << key
      << "i style='CURSOR: hand' class=Outline>&nbsp;";
  out.at = html::putText(out.at, name);
  out << "</font></td><td nowrap align=right><a href='CatLog.asp?AddOrEdit=add&ParentID=" << key
      << (level == Level::First ? "' title='新建子计划列表'> 新建子计划 " : "' title='新建子计划列表'> 新建子计划")
      << "</a>&nbsp;<a href='CatLog.asp?AddOrEdit=edit&ZQID=" << key
      << "' title='修改该计划列表'> 修改 </a>&nbsp;<a href='"
      // The attribute form of the address: what url::param writes needs no
      // encoding in an attribute, only the "&" before it does.
      << "DelCatlog.asp?ZQID=" << key << "&amp;Name=";
  out.at = url::putParam(out.at, name);
  out << "' title='删除该计划列表。'> 删除 </a>&nbsp;<a style='cursor:pointer' title='访问权限' "
         "onclick=\"openWin('RoleList.asp?type=DOC&ZQID="
      << key << "')\"> 权限管理 </a></td></tr></table></td></tr></table>\n<div id=Out" << key
      << "s style='DISPLAY: '>";
  return out.at;
}

// The plans below a parent: keys and names, in key order.
using Children = std::vector<std::pair<long long, std::string_view>>;

// Every plan, read whole for the full view in slices of kSlice rows as the
// engine reads them, kept compact (one text of all names) so that a tree of
// every plan holds little more than its names while it is written.
constexpr long long kSlice = 10000;
struct PlanTree {
  struct Plan {
    long long key, parent;
    std::size_t nameAt, nameSize;
  };
  std::string names;
  std::vector<Plan> plans;          // in key order
  std::vector<std::uint32_t> byParent;  // indexes into plans, by parent and then key

  void read(runtime::PageContext& ctx) {
    long long after = std::numeric_limits<long long>::min();
    long long got = 0;  // rows of the slice; a short slice is the last
    do {
      got = 0;
      ctx.db().eachRow("SELECT ZQID, Name, ParentID FROM OA_Work_Plan WHERE ZQID > ? ORDER BY ZQID LIMIT ?",
                       {after, kSlice}, [&](const std::vector<Value>& row) {
                         ++got;
                         after = row[0].toInt64();
                         if (row[2].isNull()) return;
                         const std::size_t at = names.size();
                         if (row[1].isText())
                           names += row[1].text();
                         else
                           names += row[1].toText();
                         plans.push_back({after, row[2].toInt64(), at, names.size() - at});
                       });
    } while (got == kSlice);
    byParent.resize(plans.size());
    for (std::uint32_t i = 0; i < byParent.size(); ++i) byParent[i] = i;
    std::stable_sort(byParent.begin(), byParent.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return plans[a].parent < plans[b].parent; });
  }

  // Calls f(key, name) for each plan below `parent`, in key order.
  template <class F>
  void forChildren(long long parent, F&& f) const {
    const auto first = std::partition_point(byParent.begin(), byParent.end(),
                                            [&](std::uint32_t i) { return plans[i].parent < parent; });
    for (auto it = first; it != byParent.end() && plans[*it].parent == parent; ++it)
      f(plans[*it].key, std::string_view(names).substr(plans[*it].nameAt, plans[*it].nameSize));
  }
};

// The plans below `parent` from the database, the names kept in `rows`
// and `texts` (a maintainer's blocks are a small part of the tree).
void childrenOf(runtime::PageContext& ctx, long long parent, Children& out, db::Recordset& rows,
                std::deque<std::string>& texts) {
  rows = ctx.db().query("SELECT ZQID, Name FROM OA_Work_Plan WHERE ParentID = ? ORDER BY ZQID", {parent});
  for (const auto& row : rows) {
    if (row[1].isText()) {
      out.emplace_back(row[0].toInt64(), row[1].text());
    } else {
      texts.push_back(row[1].toText());
      out.emplace_back(row[0].toInt64(), texts.back());
    }
  }
}

// What one tree's walk writes with: the walk's guard.
struct TreeWriter {
  runtime::PageContext& ctx;
  const PlanTree* tree;
  runtime::TreeWalk walk;
};

void mydocfolder(TreeWriter& w, long long parent, long long level, int depth);

// A row and its open block with everything below it.
void writeBranch(TreeWriter& w, long long key, std::string_view name, long long width, Folder folder, Level level,
                 long long below, int depth) {
  char keyDigits[24], widthDigits[24];
  const auto digits = [](char* into, long long n) {
    return std::string_view(into, static_cast<std::size_t>(std::to_chars(into, into + 24, n).ptr - into));
  };
  const std::string_view k = digits(keyDigits, key), wd = digits(widthDigits, width);
  w.ctx.response.writeWith(rowRoom(name.size()), [&](char* to) { return putRow(to, wd, k, name, folder, level); });
  mydocfolder(w, key, below, depth + 1);
  w.ctx.response.write("</div>");
}

void mydocfolder(TreeWriter& w, long long parent, long long level, int depth) {
  runtime::guard(w.ctx, "mydocfolder", [&] {
    w.walk.checkDepth(depth);
    const auto branch = [&](long long key, std::string_view name) {
      if (w.walk.reach(key)) writeBranch(w, key, name, (level + 1) * 30, Folder::Open, Level::Deeper, level + 1, depth);
    };
    // The tree read whole is walked in place: a row for every plan, and no
    // copy of any plan's children.
    if (w.tree) return w.tree->forChildren(parent, branch);
    Children children;
    db::Recordset rows;
    std::deque<std::string> texts;
    childrenOf(w.ctx, parent, children, rows, texts);
    for (const auto& [key, name] : children) branch(key, name);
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
    const std::optional<long long> key = whole::read(item, whole::kKey);
    if (key && !ctx.db().query("SELECT ZQID FROM OA_Work_Plan WHERE ZQID = ?", {*key}).eof()) keys.insert(*key);
  }
  return {keys.begin(), keys.end()};
}

void writeFullTree(runtime::PageContext& ctx) {
  runtime::guard(ctx, "documentfolder", [&] {
    PlanTree tree;
    tree.read(ctx);
    TreeWriter w{ctx, &tree, runtime::TreeWalk(0)};
    w.walk.expect(tree.plans.size());
    tree.forChildren(0, [&](long long key, std::string_view name) {
      if (w.walk.reach(key)) writeBranch(w, key, name, 30, Folder::Open, Level::First, 2, 1);
    });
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
      TreeWriter w{ctx, nullptr, runtime::TreeWalk(top)};
      Children children;
      db::Recordset rows;
      std::deque<std::string> texts;
      childrenOf(ctx, top, children, rows, texts);
      for (const auto& [key, name] : children) {
        if (!w.walk.reach(key)) continue;
        writeBranch(w, key, name, 30, Folder::Closed, Level::First, 2, 1);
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
  ctx.response.streamPast(4 * Response::kStreamPiece);
  ctx.response.write(kHead);
  if (full) ctx.response.write(kRootCell);
  ctx.response.write("<td align=left valign=top>\n");
  if (full)
    writeFullTree(ctx);
  else
    writeBlocks(ctx, tops);
  ctx.response.write(kFoot);
}

}  // namespace lumora::workplan::plans
