// The per-plan access rights window: every department of the tree with its
// positions, each with a maintain box and a view box ticked from its right
// list. Only a maintainer of the plan opens it; it changes nothing.
#include "workplan/plans/pages.h"

#include <string>

#include "runtime/access/funlist.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/trees.h"
#include "workplan/plan_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::plans {
namespace {

// Holds the page head and its script. The boxes are told apart by the first six letters of their
// names, CHKPMC or CHKPMS. On submit, check() gathers all maintain boxes, then all view boxes,
// into roleList: position 5 with maintain ticked and view not gives "*CHKPMC5#1*CHKPMS5#0*". The
// explicit "#0" matters because a browser does not send unticked boxes.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript">
window.moveTo(screen.availWidth / 2 - 200, 100);
window.resizeTo(400, screen.availHeight - 200);
function selectall(type) {
  var f = document.form1;
  for (var i = 0; i < f.elements.length; i++)
    if (f.elements[i].name.substring(0, 6) == "CHKPM" + type) f.elements[i].checked = true;
}
function Disselectall(type) {
  var f = document.form1;
  for (var i = 0; i < f.elements.length; i++)
    if (f.elements[i].name.substring(0, 6) == "CHKPM" + type) f.elements[i].checked = false;
}
function check() {
  var f = document.form1, list = "", kinds = ["CHKPMC", "CHKPMS"];
  for (var k = 0; k < kinds.length; k++)
    for (var i = 0; i < f.elements.length; i++) {
      var e = f.elements[i];
      if (e.name.substring(0, 6) == kinds[k]) list += "*" + e.name + (e.checked ? "#1" : "#0");
    }
  f.roleList.value = list + "*";
  return true;
}
</script>
<title>权限控制</title>
</head>
)HTML";

// The letters 'C' and 'S' passed by the buttons complete the six-letter prefix, so they must match
// the box names in showdutylist. The last table cell stays open; the department tree is written
// into it and I_init closes it.
constexpr std::string_view kTop = R"HTML(<table width="100%" border="0" style="font-family:宋体;font-size:9pt;color:#000099">
<tr height="36"><td><font color="#ff6000">工作计划访问权限控制</font></td><td align="right"><input type="submit" name="btnOK" value="提交" class="button1">　<input type="button" name="btnret" value="关闭" class="button1" onclick="javascript:window.close();"></td></tr>
<tr><td colspan="2"><hr color="green" size="1"></td></tr>
<tr><td>计划维护：<input type="button" value="全选" class="button1" onclick="selectall('C')"> <input type="button" value="取消" class="button1" onclick="Disselectall('C')"></td><td>计划查询：<input type="button" value="全选" class="button1" onclick="selectall('S')"> <input type="button" value="取消" class="button1" onclick="Disselectall('S')"></td></tr>
<tr><td colspan="2"><hr color="green" size="1"></td></tr>
</table>
<table width="100%" border="0" cellpadding="0" cellspacing="0"><tr><td style="font-family:宋体;font-size:9pt">
)HTML";

// Builds the folder picture and the escaped name as finished markup. The picture's id, such as
// Out7i, pairs with the block Out7s that the callers open after the title; `key` is written
// unescaped and must be digits.
std::string caption(const std::string& key, const Value& name) {
  return "<img align=middle src='images/tree_OFolder.gif' id=Out" + key +
         "i style='CURSOR: hand' class=Outline>&nbsp;" + html::text(name);
}

// One department's title line and its positions with their two boxes.
void showdutylist(runtime::PageContext& ctx, long long width, const std::string& caption, long long department,
                  long long plan) {
  auto& out = ctx.response;
  const std::string d = std::to_string(department);
  // `caption` is the finished markup from the function of that name, which the parameter hides
  // here; escaping it again would show the tags as text. A department without positions still gets
  // its title and an empty table.
  out.write("<table border=0 cellpadding=0 cellspacing=0 width='100%'><tr><td width=" + std::to_string(width) +
            ">&nbsp;</td><td class=DepartListCell width='100%'><table border=0 bgcolor=gold><tr><td><font color=red>" +
            caption + "</font></td></tr></table>\n<table class=tableframe name=Position" + d + " id=Position" + d +
            " cellspacing=0 width='100%'>\n");
  // Two different keys follow the same prefix. The tokens looked up in a right list end in the
  // plan's key, the box names in the position's. For plan 12 and position 5, box CHKPMC5 is ticked
  // when the position's FunList contains CHKPMC12.
  const std::string maintain = "CHKPMC" + std::to_string(plan), view = "CHKPMS" + std::to_string(plan);
  for (const auto& row : ctx.db().query(
           "SELECT ZQID, DutyName, FunList FROM ZQ_DutyPower WHERE Department = ? ORDER BY ZQID", {department})) {
    const std::string p = row["ZQID"].toText();
    const std::string list = row["FunList"].toText();
    out.write("<tr><td class=DepartListCell nowrap>" + html::text(row["DutyName"]) +
              "</td><td class=DepartListCell align=center><input type=checkbox name=CHKPMC" + p +
              (runtime::funlist::contains(list, maintain) ? " checked" : "") + ">目录维护 <input type=checkbox name=CHKPMS" + p +
              (runtime::funlist::contains(list, view) ? " checked" : "") + ">查阅</td></tr>\n");
  }
  out.write("</table></td></tr></table>\n");
}

// Writes the departments below `department`, each followed by its own subtree. `depth` is 0 for
// the children of a top department and grows by one per level.
void departmentmaintain(runtime::PageContext& ctx, runtime::TreeWalk& walk, long long department, long long depth,
                        long long plan) {
  runtime::guard(ctx, "departmentmaintain", [&] {
    // Tested before the query, so a branch that is too deep reads nothing more.
    walk.checkDepth(static_cast<int>(depth) + 1);
    for (const auto& row :
         ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = ? ORDER BY DepartMentID",
                        {department})) {
      const long long child = row["DepartMentID"].toInt64();
      // A department already met is skipped with its subtree, which ends a loop in ParentID.
      if (!walk.reach(child)) continue;
      const std::string key = std::to_string(child);
      // The indent grows by 30 per level: a top department has 30, its children (0 + 2) * 30 = 60,
      // their children 90.
      showdutylist(ctx, (depth + 2) * 30, caption(key, row["DepartName"]), child, plan);
      // The block stays open across the recursion so that the subtree nests inside it.
      ctx.response.write("<div id=Out" + key + "s style='DISPLAY: '>");
      departmentmaintain(ctx, walk, child, depth + 1, plan);
      ctx.response.write("</div>");
    }
  });
}

}  // namespace

void PQWorrolelist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQtreeviewjsI_init(ctx);
  // A ZQID that does not read as a key leaves `plan` empty and is refused like a missing right.
  // The test for empty comes first because *plan may only be read when it holds a value.
  const std::optional<long long> plan = whole::read(ctx.request["ZQID"], whole::kKey);
  if (!plan || !mayMaintainPlan(ctx, *plan, Reach::BelowToken)) refuseNoRight(ctx);

  auto& out = ctx.response;
  out.write(kHead);
  // The plan's key is posted as ProID, since the box names carry only position keys.
  out.write("<body leftmargin=\"2\" topmargin=\"0\">\n<form id=\"form1\" name=\"form1\" method=\"post\""
            " action=\"RoleListDo.asp\" onsubmit=\"return check()\">\n<input type=\"hidden\" name=\"roleList\""
            " value=\"\">\n<input type=\"hidden\" name=\"ProID\" value=\"" + html::attr(ctx.request["ZQID"]) + "\">\n");
  out.write(kTop);
  // One walk serves all top departments, so a department reachable from two of them is shown once.
  runtime::TreeWalk walk(0);
  // Top departments follow OrderNumber, with the key settling ties; the levels below are ordered
  // by key alone.
  for (const auto& row : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = 0 ORDER BY OrderNumber, DepartMentID")) {
    const long long top = row["DepartMentID"].toInt64();
    if (!walk.reach(top)) continue;
    const std::string key = std::to_string(top);
    showdutylist(ctx, 30, caption(key, row["DepartName"]), top, *plan);
    out.write("<div id=Out" + key + "s style='DISPLAY: '>");
    departmentmaintain(ctx, walk, top, 0, *plan);
    out.write("</div>");
  }
  out.write("</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::plans
