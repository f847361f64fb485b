// RoleList.asp and RoleListDo.asp: the rights on one document folder for
// every position of every department, shown and saved in one step.
#include "core/positions/pages.h"

#include "core/positions/rights_form.h"
#include "runtime/access/funlist.h"
#include "runtime/access/rights.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/trees.h"

#include <map>
#include <optional>
#include <vector>

namespace lumora::core::positions {
namespace {

// Shows and saves three rights on one document folder for the positions of all departments.
// PQrolelist loads departments and positions into AccessTree, which writes a row of three boxes
// per position; check in the browser packs the boxes into roleList, and PQrolelistdo unpacks it
// with marked and rewrites the lists that changed. Both pages admit the user through
// folderInScope. The number behind a prefix has two meanings: in box names and roleList it is the
// position, in a stored code the folder. So for folder 7, CHKDOC12#1 gives position 12 the code
// CHKDOC7.
constexpr std::string_view kPrefixes[] = {"CHKDOC", "CHKDOP", "CHKDOS"};
// Row i goes with kPrefixes[i]; the first entry becomes the box value, the second its caption.
constexpr std::string_view kLabels[][2] = {{"DOC", "目录维护"}, {"DOP", "发布"}, {"DOS", "查阅"}};

// Browsers post nothing for an unticked box, so check writes each box out with #1 or #0. That lets
// the save tell a box that was cleared from one that was not on the form. For position 12 alone
// the list may read *CHKDOC12#1*CHKDOP12#0*CHKDOS12#0*. selectall takes the sixth letter of the
// prefix, so C reaches the names starting with CHKDOC.
constexpr std::string_view kHead = R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" type="text/css" href="style.css">
<link rel="stylesheet" type="text/css" href="table.css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
window.moveTo(screen.availWidth/2 -200 ,100)
sx=400 
sy=screen.availHeight-200 
window.resizeTo(sx,sy) 
</script>
<script language="javascript">
function selectall(type){
var i;
for(i=0;i<document.form1.elements.length;i++)
if(document.form1.elements[i].name.substring(0,6)=="CHKDO"+type) document.form1.elements[i].checked=true;
}
function Disselectall(type){
var i;
for(i=0;i<document.form1.elements.length;i++)
if(document.form1.elements[i].name.substring(0,6)=="CHKDO"+type) document.form1.elements[i].checked=false;
}
function check(){
var strFunList="",i,j,m;
var prefixes=["CHKDOC","CHKDOP","CHKDOS"];
for(j=0;j<prefixes.length;j++)
for(i=0;i<document.form1.elements.length;i++){
m=document.form1.elements[i];
if(m.name.substring(0,6)==prefixes[j]) strFunList=strFunList+"*"+m.name+(m.checked?"#1":"#0");
}
document.form1.roleList.value=strFunList+"*";
return true;
}
</script>
<title>权限控制</title>
</head>
<body leftmargin=2 topmargin=0>
)~";

constexpr std::string_view kHeader = R"~(<table border="0" width="100%" cellspacing="0" cellpadding="2">
<tr><td><b><font color="#ff6000">文档访问权限控制</font></b>&nbsp;<input type="submit" name="btnOK" value="提交" class="buttons02" id="Submit1">&nbsp;<input type="button" name="btnret" value="关闭" class="buttons02" id="Button1" onclick="window.close()"></td></tr>
</table>
<hr color="green" size="1">
<table border="0" width="100%" cellspacing="0" cellpadding="2">
<tr><td>目录维护：<input type="button" name="button2" value="全选" class="buttons02" onclick="selectall('C')">&nbsp;<input type="button" name="button2" value="取消" class="buttons02" onclick="Disselectall('C')"></td></tr>
<tr><td>文档发布：<input type="button" name="button2" value="全选" class="buttons02" onclick="selectall('P')">&nbsp;<input type="button" name="button2" value="取消" class="buttons02" onclick="Disselectall('P')"></td></tr>
<tr><td>文档查询：<input type="button" name="button2" value="全选" class="buttons02" onclick="selectall('S')">&nbsp;<input type="button" name="button2" value="取消" class="buttons02" onclick="Disselectall('S')"></td></tr>
</table>
<hr color="green" size="1">
)~";

struct Department {
  long long key;
  Value name;
};
struct Position {
  long long key;
  Value name;
  std::string funList;
};

// The whole tree in two queries: departments by parent, positions by
// department, each in the order it is shown.
class AccessTree {
 public:
  // folder is the folder key as text, ready to be appended to a prefix. Rows keep the order of
  // their query within each parent or department.
  AccessTree(runtime::PageContext& ctx, std::string folder) : ctx_(ctx), folder_(std::move(folder)) {
    for (const auto& row : ctx.db().query(
             "SELECT DepartMentID, DepartName, ParentID FROM ZQ_Department"
             " ORDER BY OrderNumber, DepartMentID"))
      children_[row["ParentID"].toInt64()].push_back({row["DepartMentID"].toInt64(), row["DepartName"]});
    for (const auto& row : ctx.db().query(
             "SELECT ZQID, Department, DutyName, FunList FROM ZQ_DutyPower ORDER BY ZQID"))
      positions_[row["Department"].toInt64()].push_back(
          {row["ZQID"].toInt64(), row["DutyName"], row["FunList"].toText()});
  }

  void write() {
    runtime::TreeWalk walk(0);
    writeLevel(walk, 0, 0, 1);
  }

 private:
  // Top departments are indented 30 pixels, each level below 30 more.
  void writeLevel(runtime::TreeWalk& walk, long long parent, int level, int depth) {
    if (!walk.within(depth)) return;
    // A department without children gets an empty list from operator[]; std::map keeps the
    // references held by the outer loops valid when that happens.
    for (const Department& d : children_[parent]) {
      if (!walk.reach(d.key)) continue;
      const std::string id = std::to_string(d.key);
      const int width = depth == 1 ? 30 : (level + 1) * 30;
      writeDepartment(width, "<img align=middle src='images/tree_OFolder.gif' id=Out" + id +
                                 "i style='CURSOR: hand' class=Outline>&nbsp;" + html::text(d.name),
                      d.key);
      // Out12i on the picture and Out12s on this block belong together by key. The positions of
      // department 12 stand before the block, its subdepartments inside it.
      ctx_.response.write("<div id=Out" + id + "s style='DISPLAY: '>\n");
      writeLevel(walk, d.key, level + 1, depth + 1);
      ctx_.response.write("</div>\n");
    }
  }

  // line goes out as markup, so the caller has to escape the department name before passing it.
  void writeDepartment(int width, const std::string& line, long long department) {
    auto& out = ctx_.response;
    const std::string id = std::to_string(department);
    out.write("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr><td width=\"" +
              std::to_string(width) + "\">&nbsp;</td><td class=\"DepartListCell\">\n");
    out.write("<table bgcolor=\"Gold\" width=\"100%\" cellspacing=\"0\"><tr><td><font color=\"red\">" + line +
              "</font></td></tr></table>\n");
    out.write("<table class=\"tableframe\" name=\"Position" + id + "\" id=\"Position" + id +
              "\" width=\"100%\">\n");
    for (const Position& p : positions_[department]) {
      out.write("<tr><td class=\"DepartListCell\">" + html::text(p.name) + "</td><td align=\"center\">");
      for (int i = 0; i < 3; ++i) {
        // The box is named after the position but ticked by the folder's code: with folder 7,
        // position 12 gets the box CHKDOC12, checked when its list contains CHKDOC7.
        const std::string token = std::string(kPrefixes[i]) + folder_;
        out.write("<input type=\"checkbox\" name=\"" + std::string(kPrefixes[i]) + std::to_string(p.key) +
                  "\"" + (runtime::funlist::contains(p.funList, token) ? " checked" : "") + " value=\"" +
                  std::string(kLabels[i][0]) + "\">" + std::string(kLabels[i][1]));
      }
      out.write("</td></tr>\n");
    }
    out.write("</table>\n</td></tr></table>\n");
  }

  runtime::PageContext& ctx_;
  std::string folder_;
  std::map<long long, std::vector<Department>> children_;
  std::map<long long, std::vector<Position>> positions_;
};

// The folder the request names, when the user may set its rights.
std::optional<long long> folderInScope(runtime::PageContext& ctx, std::string_view field) {
  // The session flag, a numeric key and the right to manage that folder must all hold; each
  // failure gives nullopt, on which both pages end.
  const Value author = ctx.session.get("CatalogAuthor");
  if (!author.isText() || author.text() != "yes") return std::nullopt;
  const std::optional<long long> folder = ctx.request.number(field);
  if (!folder || !positions::mayManageFolder(ctx, *folder)) return std::nullopt;
  return folder;
}

// Whether the packed form list marks the box: "*CHKDOC12#1".
bool marked(std::string_view roleList, std::string_view prefix, long long position, std::string_view mark) {
  // The star in front and the mark behind bound the key, so position 1 is not found in
  // *CHKDOC12#1.
  const std::string item = "*" + std::string(prefix) + std::to_string(position) + std::string(mark);
  return roleList.find(item) != std::string_view::npos;
}

}  // namespace

void PQrolelist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  // The folder list offers this window to folder administrators only.
  const std::optional<long long> folder = folderInScope(ctx, "ZQID");
  if (!folder) runtime::endPage();
  runtime::PQtreeviewjsI_init(ctx);
  auto& out = ctx.response;
  out.write(kHead);
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"RoleListDo.asp\" onsubmit=\"return check()\">\n");
  out.write("<input type=\"hidden\" name=\"roleList\" value=\"\">\n");
  // The request that opened this window named the folder as ZQID; the form passes it on as DOCID,
  // the field the save page reads.
  out.write("<input type=\"hidden\" name=\"DOCID\" value=\"" + std::to_string(*folder) + "\">\n");
  out.write(kHeader);
  AccessTree(ctx, std::to_string(*folder)).write();
  out.write("</form>\n</body>\n</html>\n");
}

void PQrolelistdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::optional<long long> folder = folderInScope(ctx, "DOCID");
  if (!folder) runtime::endPage();
  const std::string roleList = ctx.request["roleList"].toText();
  {
    auto tx = ctx.db().begin();
    for (const auto& row : ctx.db().query("SELECT ZQID, FunList FROM ZQ_DutyPower ORDER BY ZQID")) {
      if (row["FunList"].isNull()) continue;  // a Null list stays Null
      const long long position = row["ZQID"].toInt64();
      const std::string stored = row["FunList"].toText();
      // All three prefixes work on this one copy, so a row is written at most once.
      std::string list = stored;
      bool onForm = false;
      for (std::string_view prefix : kPrefixes) {
        const std::string token = std::string(prefix) + std::to_string(*folder);
        const bool granted = marked(roleList, prefix, position, "#1");
        // Either mark shows that the form held the position; one prefix is enough.
        onForm = onForm || granted || marked(roleList, prefix, position, "#0");
        // A ticked box adds the folder's code, anything else removes it when held. That includes a
        // position missing from roleList, whose shortened copy is then dropped by the onForm test
        // below.
        list = granted ? runtime::funlist::append(list, token)
                       : (runtime::funlist::contains(list, token) ? runtime::funlist::remove(list, token) : list);
      }
      // A position the form did not show keeps its rights on the folder.
      if (!onForm || list == stored) continue;
      // The old list in the WHERE clause makes this a compare and set: if another save changed the
      // list after it was read, no row matches and the newer list stays.
      ctx.db().execute("UPDATE ZQ_DutyPower SET FunList = ? WHERE ZQID = ? AND FunList = ?",
                       {list, position, stored});
    }
    runtime::forgetPositionRights(ctx);
    tx.commit();
  }
  // Shrinks the window and sends it on to the message page; the text travels in the address, so it
  // is encoded first.
  ctx.response.write(
      "<script language=javascript>\r\nwindow.moveTo(screen.availWidth/2 -200 ,100)\r\nsx=400 \r\nsy=250 \r\n"
      "window.resizeTo(sx,sy) \r\nwindow.location.href=\"MessageBoxCLose.asp?msg=" +
      url::param("目录访问权限设置成功") + "\";\r\n</script>\r\n");
}

}  // namespace lumora::core::positions
