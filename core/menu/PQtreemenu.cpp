// The tree menu. Records the tree as the user's menu, writes a head whose
// scripts the tree frame calls back into, builds the user's groups from the
// shared menu catalogue and writes them as a folder tree drawn by the tree
// script into the frame treeFrame. The head is never closed by a body, so
// the whole response is one frameset document with one script window.
#include "core/menu/pages.h"

#include "core/page_text.h"
#include "runtime/text/html.h"
#include "runtime/output/menu_catalogue.h"
#include "runtime/frame/personal_settings.h"
#include "runtime/frame/startup.h"

namespace lumora::core::menu {
namespace {

constexpr std::string_view kHead = R"~(<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="JavaScript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<link rel="stylesheet" href="main1.css" type="text/css">
<script language="JavaScript" src="dynlayer.js"></script>
)~";

// The fixed tree functions live in menutree.js; the page writes the tree
// of the user.
constexpr std::string_view kTreeHead = R"~(<HTML>
<HEAD>
<title>Lumora移动办公系统</title>
<script language="JavaScript" src="menutree.js"></script>
<script language="JavaScript">
<!-- Hiding Script
function generateTree() {
	var aux1, aux2, aux3, aux4
)~";

constexpr std::string_view kTreeTail = R"~(}
var foldersTree = 0
var timeOutId = 0
generateTree()
// end hiding script -->
</script>
</HEAD>
<FRAMESET cols="165" onload="initializeTree()" FRAMEBORDER=0 FRAMESPACING=0 BORDER=0>
<FRAME src="" name="treeFrame">
</FRAMESET> 
</HTML>
)~";

// The tree document of the user's groups.
std::string treeOf(runtime::PageContext& ctx, const runtime::menu::Model& menu) {
  std::string out = crlf(kTreeHead);
  out += "\tfoldersTree = folderNode('" + js::str(ctx.sys.SysName) + "')\r\n";
  std::size_t item = 0;
  for (const runtime::menu::GroupOut& group : menu.groups) {
    out += "\taux1 = appendChild(foldersTree, leafNode(\"" + js::str(std::string_view(group.label)) + "\"))\r\n";
    for (int j = 0; j < group.items; ++j) {
      const runtime::menu::Item& e = menu.items.at(item++);
      out += "\taux2 = appendChild(aux1, generateDocEntry(0, \"" + js::str(std::string_view(e.label)) + "\", \"" +
             js::str(std::string_view(e.url)) + "\", \"" + (e.target == "detail" ? "" : "FF") + "\"))\r\n";
    }
  }
  out += crlf(kTreeTail);
  return out;
}

}  // namespace

void PQtreemenu::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::storeMenuType(ctx.db(), ctx.session.get("UserName"), runtime::MenuKind::Tree);

  auto& out = ctx.response;
  out.write(crlf(kHead));
  out.write(crlf(kMenuWindowScript));
  out.write(crlf(kMenuHeadStyle));
  out.write("</HEAD>\r\n");

  // The menu host loads the tree at every sign-in view.
  static runtime::menu::DrawnCache kept(std::chrono::seconds(2), 4096);
  const auto tree = runtime::menu::drawnMenu(ctx, kept, [&](const runtime::menu::Model& menu) {
    return treeOf(ctx, menu);
  });
  ctx.conn.reset();
  out.write(tree->text);
}

}  // namespace lumora::core::menu
