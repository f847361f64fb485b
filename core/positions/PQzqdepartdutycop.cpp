// ZQ_DepartDutyCopy.asp: copies a position with its right codes into the
// departments ticked in a tree; a department that has a position of that
// name already keeps it as it is.
#include "core/positions/pages.h"

#include "core/positions/rights_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/trees.h"
#include "platform/value/whole.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace lumora::core::positions {
namespace {

// Copies one position into other departments, drawing the form and saving its post in the same
// page. I_init checks the user and the source position first, then either calls copyInto when save
// is posted or draws the form. CopyTree serves both ways: script draws a box per department, and
// offered gives the keys copyInto accepts, both from the same starting parent. The head's scripts
// work on box ids: a top box is H3, its child P3PH7, the grandchild P3P7PH9, so ChangeState on 3
// finds P3P before the H in both.
constexpr std::string_view kHead = R"~(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
function op(){}
function ChangeStateAll(box){
var els=document.ff.elements,i;
for(i=0;i<els.length;i++) if(els[i].id.indexOf("H")>=0) els[i].checked=box.checked;
}
function ChangeState(box){
var els=document.ff.elements,i,id;
for(i=0;i<els.length;i++){
id=els[i].id;
if(id.indexOf("H")<0) continue;
if(id.substring(0,id.indexOf("H")).indexOf("P"+box.value+"P")>=0) els[i].checked=box.checked;
}
}
function doSubmit(){
var list="*",els=document.ff.elements,i;
for(i=0;i<els.length;i++) if(els[i].id.indexOf("H")>=0 && els[i].checked) list=list+els[i].value+"*";
if(list=="*"){alert("请选择部门");return;}
document.ff.DepList.value=list;
document.ff.submit();
}
</script>
<script language="javascript">
function killErrors(){return true;}
window.onerror=killErrors;
</script>
<script language="javascript" src="ua.js"></script>
<script language="javascript" src="ftiens4.js"></script>
<style>
BODY {background-color: white}
TD {font-size: 10pt; font-family: verdana,helvetica; text-decoration: none; white-space:nowrap;}
A {text-decoration: none; color: black}
</style>
</head>
)~";

constexpr std::string_view kSuccess = R"~(<body>
<p></p><br><br>
<center>
<table cellSpacing=0 cellPadding=0 width=308>
<tr><td bgColor=#336699 height=20 width=308><font color=#FFFFFF>&nbsp;Quellin 系统提示</font></td></tr>
</table>
<table cellSpacing=1 cellPadding=4 width=306 bgColor=#336699>
<tr vAlign=top bgColor=#F5F5F5><td class=main1 align=center><br>职位复制成功！<br><br>
<input type="button" name="Submit2" value="关闭窗口" class="buttons02" onclick="window.opener.location.reload();window.close();">
</td></tr>
</table>
<table cellSpacing=0 cellPadding=0 width=307><tr><td bgColor=#6d8e4d height=5></td></tr></table>
</center>
</body>
</html>
)~";

// The position copied from, as stored: its department is left out of the targets, and its name
// prefills the form.
struct Source {
  long long department;
  Value name;
};

// The departments offered as the tree's first level: the top ones for an
// administrator of every department, else those directly below the own.
bool seesAll(runtime::PageContext& ctx) { return runtime::haspower(ctx, Value("CHKHRS01")); }

class CopyTree {
 public:
  // Rows are appended in query order, so each parent's list stays sorted by OrderNumber and then
  // DepartMentID.
  explicit CopyTree(runtime::PageContext& ctx) : ctx_(ctx) {
    for (const auto& row : ctx.db().query(
             "SELECT DepartMentID, DepartName, ParentID FROM ZQ_Department ORDER BY OrderNumber, DepartMentID"))
      children_[row["ParentID"].toInt64()].push_back({row["DepartMentID"].toInt64(), row["DepartName"]});
  }

  // The first-level parent: 0, or the own department.
  long long firstParent() const {
    // Parent 0 holds the top departments. A user without CHKHRS01 starts at the own department,
    // which is itself not offered, only what lies below it.
    if (seesAll(ctx_)) return 0;
    const Value own = ctx_.session.get("DepartMentID");
    // Without a department in the session the walk starts from parent key -1 and not from 0, which
    // would list the top departments.
    return own.isBlank() ? -1 : own.toInt64();
  }

  // Every department the tree offers, first level included.
  std::set<long long> offered() {
    std::set<long long> keys;
    // collect follows the same parents, reach test and depth numbers as script. A change to one
    // walk needs the same change in the other, or the page offers boxes that copyInto then
    // ignores.
    runtime::TreeWalk walk(firstParent());
    collect(walk, firstParent(), 1, keys);
    return keys;
  }

  std::string script() {
    // The id of the root box, checkbox1, has no capital H, so ChangeStateAll and doSubmit pass
    // over it and it never enters the posted list.
    std::string js =
        "function generateCheckBoxF(parentfolderObject, itemLabel, itemValue, checkBoxDOMId){\r\n"
        "var newObj=gFld(itemLabel, \"javascript:parent.op()\");\r\n"
        "newObj=insFld(parentfolderObject, newObj);\r\n"
        "newObj.prependHTML=\"<td valign=middle><input type=checkbox onclick='ChangeState(this)' id='\"+checkBoxDOMId+\"' value='\"+itemValue+\"'></td>\";\r\n"
        "return newObj;\r\n}\r\n"
        "USETEXTLINKS = 0\r\nUSEFRAMES = 0\r\nSTARTALLOPEN = 1\r\nICONPATH = \"treeimage/\"\r\n"
        "foldersTree = gFld(\"<input type=checkbox id=checkbox1 name=checkbox1 onclick='ChangeStateAll(this)'>全部部门\", "
        "\"javascript:parent.op()\");\r\n";
    runtime::TreeWalk walk(firstParent());
    for (const Department& d : children_[firstParent()]) {
      if (!walk.reach(d.key)) continue;
      const std::string key = std::to_string(d.key);
      // The name is escaped for HTML first because the label is drawn as markup, then for the
      // script string that carries it.
      js += "aux1 = generateCheckBoxF(foldersTree, \"" + js::str(html::text(d.name)) + "\", \"" + key +
            "\", \"H" + key + "\");\r\n";
      funtabpeopletree(walk, d.key, 2, "P" + key + "P", 2, js);
    }
    return js;
  }

 private:
  struct Department {
    long long key;
    Value name;
  };

  void collect(runtime::TreeWalk& walk, long long parent, int depth, std::set<long long>& keys) {
    if (!walk.within(depth)) return;
    // operator[] adds an empty list for a department without children. The outer loops still hold
    // references into the map at that time, which std::map keeps valid on insertion.
    for (const Department& d : children_[parent]) {
      if (!walk.reach(d.key)) continue;
      keys.insert(d.key);
      collect(walk, d.key, depth + 1, keys);
    }
  }

  void funtabpeopletree(runtime::TreeWalk& walk, long long parent, int level, const std::string& path,
                        int depth, std::string& js) {
    if (!walk.within(depth)) return;
    for (const Department& d : children_[parent]) {
      if (!walk.reach(d.key)) continue;
      const std::string key = std::to_string(d.key);
      // aux2 is written as a child of aux1, aux3 as a child of aux2. This works because the walk
      // is depth first: the parent's variable still holds the parent until all its children are
      // written.
      js += "aux" + std::to_string(level) + " = generateCheckBoxF(aux" + std::to_string(level - 1) + ", \"" +
            js::str(html::text(d.name)) + "\", \"" + key + "\", \"" + path + "H" + key + "\");\r\n";
      // Path P3P at department 7 becomes P3P7P, so a box below it gets the id P3P7PH9. The P on
      // both sides keeps 3 from matching 13.
      funtabpeopletree(walk, d.key, level + 1, path + key + "P", depth + 1, js);
    }
  }

  runtime::PageContext& ctx_;
  std::map<long long, std::vector<Department>> children_;
};

void copyInto(runtime::PageContext& ctx, long long sourceKey, const Source& source) {
  const Value name = ctx.request["Dutyname"].toText();
  std::set<long long> offered = CopyTree(ctx).offered();
  auto tx = ctx.db().begin();
  // Read inside the transaction: the copies get the list as it stands now.
  const Value funList = ctx.db().scalar("SELECT FunList FROM ZQ_DutyPower WHERE ZQID = ?", {sourceKey});
  const std::string list = ctx.request.form()["DepList"].toText();
  std::size_t start = 0;
  // The posted list *3*7* splits into an empty item, 3, 7 and an empty item; items that do not
  // read as a key are skipped.
  while (start <= list.size()) {
    std::size_t end = list.find('*', start);
    // Without this, npos + 1 would wrap to 0 and the loop would start over for ever.
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    start = end + 1;
    const std::optional<long long> found = whole::read(item, whole::kKey);
    if (!found) continue;
    const long long department = *found;
    if (department == source.department || !offered.contains(department)) continue;
    // The lookup runs in the same transaction as the inserts, so a department listed twice finds
    // its own new row the second time and is skipped.
    if (!ctx.db().scalar("SELECT ZQID FROM ZQ_DutyPower WHERE Department = ? AND DutyName = ?",
                         {department, name}).isEmpty())
      continue;
    ctx.db().execute("INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (?, ?, ?)",
                     {department, name, funList});
  }
  runtime::forgetPositionRights(ctx);
  tx.commit();
}

}  // namespace

void PQzqdepartdutycop::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(kHead);
  // The department list that offers the copy is for administrators of
  // positions; one of its own departments sees only their positions.
  if (!runtime::haspower(ctx, "CHKHRS01") && !runtime::haspower(ctx, "CHKHRS02")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("ZQID");
  // The key is dereferenced right below, so the code relies on endPage not returning.
  if (!key) runtime::endPage();
  const db::Recordset row = ctx.db().query("SELECT Department, DutyName FROM ZQ_DutyPower WHERE ZQID = ?", {*key});
  if (row.eof()) runtime::endPage();
  const Source source{row["Department"].toInt64(), row["DutyName"]};
  // The stored department decides, and the check stands before the save branch, so drawing and
  // saving both pass it.
  if (!positions::mayManageDepartment(ctx, row["Department"])) runtime::endPage();

  // A first visit has no save field and falls through to the form, which posts save=true back to
  // this page.
  const Value save = ctx.request.form()["save"];
  if (save.isText() && save.text() == "true") {
    copyInto(ctx, *key, source);
    ctx.response.write(kSuccess);
    runtime::endPage();
  }

  auto& out = ctx.response;
  // The tree script has to follow kHead, which loads ftiens4.js, and come before
  // initializeDocument in the body, since it builds foldersTree.
  out.write("<script language=\"javascript\">\r\n" + CopyTree(ctx).script() + "</script>\r\n");
  out.write("<body topmargin=\"1\" leftmargin=\"1\" marginwidth=\"1\" marginheight=\"1\" bgcolor=\"#f2f8ff\" "
            "background=\"images/menubg.gif\">\r\n");
  out.write("<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\r\n"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\r\n");
  out.write("<form name=\"ff\" method=\"post\" action=\"\">\r\n");
  out.write("<input type=\"hidden\" name=\"ZQID\" value=\"" + std::to_string(*key) + "\">\r\n");
  out.write("<input type=\"hidden\" name=\"save\" value=\"true\">\r\n");
  out.write("<input type=\"hidden\" name=\"DepList\" value=\"\">\r\n");
  out.write("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\r\n");
  out.write("<tr><td><img src=\"images/arrowmenu.gif\">选择有此职位的部门</td></tr>\r\n");
  out.write("<tr><td><div style=\"width:340px;height:300px;overflow:auto\">\r\n"
            "<script language=\"javascript\">initializeDocument()</script>\r\n</div></td></tr>\r\n");
  out.write("<tr><td><img src=\"images/arrowmenu.gif\">职位名称</td></tr>\r\n");
  out.write("<tr><td><input type=\"text\" name=\"Dutyname\" class=\"longtext\" value=\"" +
            html::attr(source.name) + "\"></td></tr>\r\n");
  out.write("<tr><td align=\"center\"><input type=\"button\" value=\" 确 定 \" class=\"buttons02\" "
            "onclick=\"doSubmit()\">&nbsp;<input type=\"button\" value=\" 关 闭 \" class=\"buttons02\" "
            "onclick=\"window.close()\"></td></tr>\r\n");
  out.write("</table>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::positions
