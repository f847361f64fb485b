// The folding tree of the help-desk folder. The handlers are the site's one
// tree script; the page adds its own style and the closed folder picture of
// its folder, loaded ahead of the first fold.
#include "helpdesk/settings/tree_view.h"

namespace lumora::helpdesk::settings {
namespace {

constexpr std::string_view kBlock = R"HTML(<style type="text/css">
<!-- 
BODY {background-attachment: fixed; font-family: 宋体, Arial; color: black; font-size: x-small; margin-right: 0}
DIV {font-family: 宋体, Arial, Helvetica; color: black}
.Outline {font-size: 10pt; line-height: 12pt; color: blue; cursor: pointer; text-decoration: none}
.Outline2 {font-size: 10pt; line-height: 10pt; color: black; cursor: pointer; text-decoration: none}
.Topic {font-size: 10pt; line-height: 10pt; color: blue; cursor: pointer; text-decoration: none}
//-->
</style>
<script language="javascript">
var imgClosedFolder = new Image();
imgClosedFolder.src = "../images/tree_CFolder.gif";
</script>
<script language="javascript" src="../treeview.js"></script>
)HTML";

}  // namespace

std::string treeViewBlock() { return std::string(kBlock); }

void PQHeltreeviewjsI_init(runtime::PageContext& ctx) {
  runtime::guard(ctx, "PQHeltreeviewjsI_init", [&] { ctx.response.write(kBlock); });
}

}  // namespace lumora::helpdesk::settings
