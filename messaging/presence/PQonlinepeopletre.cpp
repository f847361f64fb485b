// The online people as a folder tree: every department with its
// sub-departments first and its active people after them, each person blue
// with the address when online and gray otherwise; a click opens the
// one-to-one window. The page reloads itself every refresh time. The tree
// and the people with their presence come in three queries; the walk stops
// at a loop or past the depth limit of the stored tree.
#include "messaging/presence/pages.h"

#include <map>
#include <vector>

#include "messaging/presence/bars.h"
#include "runtime/access/accounts.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::messaging::presence {
namespace {

struct Department {
  long long key;
  std::string name;
};

struct Tree {
  std::map<long long, std::vector<Department>> children;  // by ParentID
  std::map<long long, std::vector<Person>> people;        // by DepartMentID
};

std::string folderStatement(int depth, const std::string& name) {
  const std::string text = js::str(html::text(name));
  if (depth == 1) return "aux1 = insFld(foldersTree, gFld(\"" + text + "\", \"javascript:parent.op()\"))\r\n";
  const std::string d = std::to_string(depth);
  return "aux" + d + "  = insFld(aux" + std::to_string(depth - 1) + ", gFld('" + text +
         "','javascript:parent.op()'))\r\n";
}

std::string personStatement(int depth, const Person& p) {
  std::string label = p.online ? "<font color=blue title=\"帐号：" + html::attr(p.account) + "\nＩＰ：" +
                                     html::attr(p.address) + "\">"
                               : "<font color=gray title=\"帐号：" + html::attr(p.account) + "\">";
  label += html::text(p.name) + "</font>";
  return "insDoc(aux" + std::to_string(depth) + ", gLnk('S',  '" + js::str(label) +
         "', \"Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=" + js::str(url::param(p.name)) +
         "&UserName=" + js::str(url::param(p.account)) + "')\"))\r\n";
}

// The sub-departments of `parent` at `depth`, each with its subtree, then
// the parent's own people under the folder one level up.
void funtabpeopletree(runtime::PageContext& ctx, const Tree& tree, runtime::TreeWalk& walk, long long parent,
                      int depth) {
  runtime::guard(ctx, "funtabpeopletree", [&] {
    walk.checkDepth(depth);
    if (const auto it = tree.children.find(parent); it != tree.children.end()) {
      for (const Department& d : it->second) {
        if (!walk.reach(d.key)) continue;
        ctx.response.write(folderStatement(depth, d.name));
        funtabpeopletree(ctx, tree, walk, d.key, depth + 1);
      }
    }
    if (const auto it = tree.people.find(parent); it != tree.people.end())
      for (const Person& p : it->second) ctx.response.write(personStatement(depth - 1, p));
  });
}

}  // namespace

void PQonlinepeopletre::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  runtime::PQhtfunctionI_init(ctx);
  const long long interval = static_cast<long long>(ctx.myconfig.RefreshTime.toInt32()) * 1000;
  auto& out = ctx.response;
  out.write("<html><head><title></title>\r\n");
  out.write(runtime::crlf(kOpenSmallWindows));
  out.write("<script language=\"javascript\">\r\nfunction killErrors() {\r\nreturn true;\r\n}\r\n"
            "window.onerror = killErrors;\r\nsetTimeout(\"window.location.reload()\"," +
            std::to_string(interval) + ");\r\n</script>\r\n");
  out.write(runtime::crlf(R"~(<script src="ua.js"></script>
<script src="ftiens4.js"></script>
<style>
 BODY {background-color: white}
 TD {font-size: 10pt; 
 font-family: verdana,helvetica; 
 text-decoration: none;
 white-space:nowrap;}
 A {text-decoration: none;
 color: black}
 .specialClass {font-family:garamond; font-size:12pt;color:green;font-weight:bold;text-decoration:underline}
</style>
<script LANGUAGE="JavaScript">
USETEXTLINKS = 1
USEFRAMES = 0
STARTALLOPEN = 1
ICONPATH = "treeimage/"
foldersTree = gFld("所有用户", "javascript:parent.op()")
)~"));

  Tree tree;
  for (const auto& row :
       ctx.db().query("SELECT DepartMentID, DepartName, ParentID FROM ZQ_Department ORDER BY OrderNumber, DepartMentID"))
    tree.children[row["ParentID"].toInt64()].push_back({row["DepartMentID"].toInt64(), row["DepartName"].toText()});
  for (const auto& row : ctx.db().query(
           "SELECT u.UserName, u.TureName, u.IPAddress, u.DepartMentID, p.UserName AS Online FROM ZQ_UserInfor u"
           " LEFT JOIN ZQ_PersonOnLine p ON p.UserName = u.UserName WHERE " +
           runtime::standingSql(runtime::Standing::Acts, "u.AccountState") + " ORDER BY u.UserName")) {
    Person p{row["UserName"].toText(), row["TureName"].toText(), row["IPAddress"].toText(), "1",
             !row["Online"].isNull() && !row["Online"].toText().empty()};
    tree.people[row["DepartMentID"].isNull() ? 0 : row["DepartMentID"].toInt64()].push_back(std::move(p));
  }
  // People of no department (0) never show: the walk starts below the root.
  runtime::TreeWalk walk(0);
  if (const auto it = tree.children.find(0); it != tree.children.end()) {
    for (const Department& d : it->second) {
      if (!walk.reach(d.key)) continue;
      out.write(folderStatement(1, d.name));
      funtabpeopletree(ctx, tree, walk, d.key, 2);
    }
  }
  ctx.conn.reset();
  out.write(runtime::crlf(R"~(</script>
</HEAD>
<BODY LEFTMARGIN=1 TOPMARGIN=1 bgColor=f2f8ff background='images/menubg.gif' bgProperties=fixed>
<link href="style.css" rel="stylesheet">
<link href="table.css" rel="stylesheet" type="text/css">
<script language=javascript>initializeDocument()</script>
</HTML>
)~"));
}

}  // namespace lumora::messaging::presence
