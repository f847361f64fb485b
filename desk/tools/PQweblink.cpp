// The web-link panel of the tools pane: the company's links and the user's
// own in one bar of the sliding bar menu, each an icon and a caption that
// open in the work area or in the one shared new window. Addresses from
// the rows become links only when they are web or site addresses.
#include "desk/tools/pages.h"

#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/frame/startup.h"
#include "runtime/output/bar_layers.h"
#include "runtime/output/bar_menu.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/text/link_address.h"

namespace lumora::desk::tools {
namespace {

// Writes the panel from top to bottom: this head, the bar menu's own head and styles, the body,
// then one layer holding the links. Each row of the query becomes a Link, where its addresses are
// checked; the texts are escaped later, when the markup is built. The ShowConfig function defined
// here is called by the maintenance button in kBar.
constexpr std::string_view kHead = R"~(<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="JavaScript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<link rel="stylesheet" href="tbar.css" type="text/css">
<script language="JavaScript" src="picker.js"></script>
<script language="JavaScript">
<!--
// The maintenance page opens in a window of its own: the panel sits in
// two nested narrow frames. The panel stays as it is when it closes.
function ShowConfig(url) {
	pickerOpen(url, {width: 650, height: 400, window: true}, function (value) {});
}
//--></script>
<script language="JavaScript" src="dynlayer.js"></script>
)~";

// An empty address means the entry is shown without a link. The target is one of two fixed names
// set by linkOf.
struct Link {
  std::string caption, address, alt, icon, target;
};

Link linkOf(const db::Row& row) {
  Link l;
  l.caption = row["LinkTitle"].toText();
  l.alt = l.caption;
  l.address = row["LinkURL"].toText();
  // Clearing the address, rather than dropping the row, keeps the caption visible.
  if (!runtime::isLinkAddress(l.address)) l.address.clear();
  const std::string icon = row["imgURL"].toText();
  // An empty or refused icon address falls back to the standard picture, so src is not left blank.
  l.icon = !icon.empty() && runtime::isLinkAddress(icon) ? icon : "images/linkweb.gif";
  // Only "0" opens in the work area; any other value, blank included, goes to the named window,
  // which the browser reuses for the next such link.
  l.target = row["DestWindow"].toText() == "0" ? "detail" : "_QUELLINNew";
  return l;
}

// An address that may not become a link leaves caption and icon unlinked.
std::string anchored(const Link& l, const std::string& inner) {
  // The inner markup is inserted as it is, so the caller escapes it first. The target needs no
  // escaping because it comes from linkOf's fixed names.
  if (l.address.empty()) return inner;
  return "<A href=\"" + html::attr(l.address) + "\" target=\"" + l.target + "\">" + inner + "</A>";
}

// Each link takes three table rows: the framed icon, the caption and a gap of 4 pixels. The frame
// has the cell's own colour until the mouse events change it. With no links the table is empty but
// still well formed.
std::string iconRows(const std::vector<Link>& links) {
  std::string o = "\t\t<TABLE align=center border=0 cellPadding=1 cellSpacing=0 width=\"100%\">\n\t\t\t<TBODY>\n";
  for (const Link& l : links) {
    o += "\t\t\t<TR>\n\t\t\t\t<TD align=middle>\n"
         "\t\t\t\t\t<TABLE bgColor=#edf2fc border=1 borderColorDark=#edf2fc borderColorLight=#edf2fc cellPadding=0 "
         "cellSpacing=0 onmousedown=\"this.borderColorLight='#000000';this.borderColorDark='#cccccc'\" "
         "onmouseover=\"this.borderColorLight='#cccccc';this.borderColorDark='#000000'\" "
         "onmouseout=\"this.borderColorLight='#edf2fc';this.borderColorDark='#edf2fc'\" "
         "onmouseup=\"this.borderColorLight='#ffffff';this.borderColorDark='#ffffff'\">\n"
         "\t\t\t\t\t\t<TBODY>\n\t\t\t\t\t\t<TR>\n"
         "\t\t\t\t\t\t\t<TD bgColor=#edf2fc borderColorDark=#edf2fc borderColorLight=#edf2fc>" +
         anchored(l, "<IMG align=middle alt=\"" + html::attr(l.alt) + "\" border=0 height=32 src=\"" +
                         html::attr(l.icon) + "\" style=\"opacity: 1\" width=32>") +
         "</TD>\n\t\t\t\t\t\t</TR>\n\t\t\t\t\t\t</TBODY>\n\t\t\t\t\t</TABLE>\n\t\t\t\t</TD>\n\t\t\t</TR>\n"
         "\t\t\t<TR>\n\t\t\t\t<TD align=middle>" + anchored(l, html::text(l.caption)) + "</TD>\n\t\t\t</TR>\n"
         "\t\t\t<TR>\n\t\t\t\t<TD height=4></TD>\n\t\t\t</TR>\n";
  }
  return o + "\t\t\t</TBODY>\n\t\t</TABLE>\n";
}

// A click on the cell is passed on to the link btnPrint. The link stops its own click from
// bubbling, otherwise it would reach the cell again and trigger another click.
constexpr std::string_view kBar = R"~(		<TABLE class=tbar id=HelpTable height=23 width=125 cellSpacing=0 cellPadding=0>
			<TR>
				<TD class=clsButtonFace style="BORDER-RIGHT: white 0px solid; WIDTH: 100%" onmousedown="this.className='clsButtonFaceDown'" onmouseup="this.className='clsButtonFace'" onmouseout="if(this.className!='clsButtonFace'){this.className='clsButtonFace'}" onclick="btnPrint.click()"><A id=btnPrint title="链接维护" style="COLOR: #5c6ba2; TEXT-DECORATION: none" onclick="event.cancelBubble = true;" href="javascript:ShowConfig('OA_WebLinkTab.asp');"><nobr><IMG alt="" src="images/blank.gif" border=0 width=1 height=1>链接维护</nobr></A></TD>
			</TR>
		</TABLE>
)~";

void displaymenu(runtime::PageContext& ctx, const std::vector<Link>& links) {
  runtime::guard(ctx, "displaymenu", [&] {
    // Layer 0 is the only one, matching the count of 1 given to the styles and the body in I_init;
    // a second bar would need all three changed.
    ctx.response.write(runtime::barMenuLayer(0, runtime::crlf(iconRows(links)), runtime::crlf(kBar)));
  });
}

}  // namespace

void PQweblink::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write(runtime::crlf(kHead));
  out.write(runtime::barMenuHead());
  out.write("</HEAD>\r\n");
  out.write(runtime::barLayerStyles(1, runtime::barButtonClasses()));
  out.write(runtime::barMenuBody(1));

  std::vector<Link> links;
  // Rows of RecordType '1' appear for every user, the others only for the account that owns them.
  // The one parameter fills the placeholder of the account condition. A row that meets both
  // conditions still comes once.
  for (const auto& row : ctx.db().query("SELECT LinkTitle, LinkURL, imgURL, DestWindow FROM OA_WebLink"
                                        " WHERE RecordType = '1' OR " + runtime::accountIsSql("Username") +
                                        " ORDER BY OAID",
                                        {ctx.session.get("UserName")}))
    links.push_back(linkOf(row));

  out.write("<audio id=psound name=psound></audio>\r\n<DIV name=MyMenu id=MyMenu>\r\n");
  displaymenu(ctx, links);
  // The connection can go here because the rows were copied into links and nothing after this
  // reads the database.
  ctx.conn.reset();
  out.write("</DIV>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::desk::tools
