// The media menu of the tools pane: one bar per media category (type "5"
// of the dictionary) in its order, each with its entries; a title opens a
// player window. The entries of every bar come in one query.
#include "media/library/pages.h"

#include <string>
#include <vector>

#include "runtime/frame/startup.h"
#include "runtime/output/bar_layers.h"
#include "runtime/output/bar_menu.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"

namespace lumora::media::library {
namespace {

// Builds the menu of media entries grouped into bars. I_init writes the head, loads the categories
// as bars, and then hands out the entries from a second query sorted in the same category order,
// so one forward walk places them. Each entry is stored as finished markup by entryRow, and
// displaymenu at the end turns every bar into a numbered layer. The page's pieces depend on each
// other: the entries call openWin and the bars play a sound through psound, both of which stand in
// kOwnStyle.
constexpr std::string_view kHead = R"~(<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="JavaScript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<link rel="stylesheet" href="main1.css" type="text/css">
<script language="JavaScript">
function OpenSmallWindows(strURL) {
	window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=404,height=205,left=200,top=150");
}
</script>
<script language="JavaScript" src="dynlayer.js"></script>
)~";

// The entries' link classes; the grey ones in place of the old filter.
constexpr std::string_view kOwnStyle = R"~(<style type=text/css>
<!--
.face { border: 1px solid #f2f8ff; position: relative }
.face-1 { border-top: 1px solid #ffffff; border-left: 1px solid #ffffff; border-right: 1px solid #666666; border-bottom: 1px solid #666666 }
.face-2 { border-top: 1px groove #666666; border-left: 1px groove #666666; border-right: 1px groove #ffffff; border-bottom: 1px groove #ffffff }
.face-a { filter: grayscale(1); border: 1px solid #f2f8ff }
.face-b { filter: grayscale(1); border-top: 1px solid #ffffff; border-left: 1px solid #ffffff; border-right: 1px solid #666666; border-bottom: 1px solid #666666 }
.face-c { filter: grayscale(1); border-top: 1px groove #666666; border-left: 1px groove #666666; border-right: 1px groove #ffffff; border-bottom: 1px groove #ffffff }
-->
</style>
<script language="JavaScript">
function openWin(url) {
	window.open(url, "", "directories=no,location=no,resizable=no,left=230,top=150,menubar=no,width=380,height=340");
}
</script>
</HEAD>
<BODY LEFTMARGIN=0 TOPMARGIN=0>
<audio id=psound name=psound></audio>
<font face="verdana, arial, helvetica" size=2>
)~";

// One category. The key is its OAID, which an entry names in MediaType. The caption is still plain
// text and is escaped in barMarkup, whereas the entries are already markup and must not be escaped
// again.
struct Bar {
  long long key = 0;
  std::string caption;
  std::vector<std::string> entries;  // the rows of its icon table
};

// Gives one table row, to be set inside the icon table that displaymenu opens and closes.
std::string entryRow(const db::Row& row) {
  // Only "m" chooses VideoDetect.asp and win.gif. Any other value, an empty one included, falls to
  // VideoPlayRM.asp and rm.gif. An entry with key 12 and type "m" links to
  // VideoDetect.asp?ZQID=12.
  const bool windowsMedia = row["BoFangType"].toText() == "m";
  const std::string target =
      std::string(windowsMedia ? "VideoDetect.asp?ZQID=" : "VideoPlayRM.asp?ZQID=") + row["ZQID"].toText();
  return "\t\t\t<TR>\n\t\t\t\t<TD align=middle>\n"
         "\t\t\t\t\t<TABLE bgColor=#edf2fc border=1 borderColorDark=#edf2fc borderColorLight=#edf2fc cellPadding=0 "
         "cellSpacing=0>\n\t\t\t\t\t\t<TR>\n"
         "\t\t\t\t\t\t\t<TD bgColor=#edf2fc borderColorDark=#edf2fc borderColorLight=#edf2fc align=center width=10>"
         "<img src=\"" + std::string(windowsMedia ? "images/win.gif" : "images/rm.gif") +
         "\" style=\"cursor: pointer\"></TD>\n"
         "\t\t\t\t\t\t\t<TD align=left width=\"100%\"><a href=\"javascript:openWin('" + target +
         "')\" class=face onMouseDown=\"this.className='face-2'\" onMouseUp=\"this.className='face-1'\" "
         "onMouseOver=\"this.className='face-1'\" onMouseOut=\"this.className='face'\"><font color=blue>" +
         html::text(row["VideoName"]) + "</font></a></TD>\n"
         "\t\t\t\t\t\t</TR>\n\t\t\t\t\t</TABLE>\n\t\t\t\t</TD>\n\t\t\t</TR>\n";
}

// `b` is the bar's position counted from 0, not its key. It goes into the menubarpush call and
// must be the same number that displaymenu gives to barMenuLayer for this bar.
std::string barMarkup(std::size_t b, const std::string& caption) {
  const std::string k = std::to_string(b);
  return "\t\t<TABLE bgColor=#cccccc border=0 borderColorDark=#505050 borderColorLight=white cellPadding=0 "
         "cellSpacing=0 height=22 width=\"100%\" style=\"CURSOR: pointer\" class=butup "
         "onclick=\"javascript:menubarpush(" + k + ")\" onMouseDown=\"this.className='tddown1'\" "
         "onMouseUp=\"this.className='butup'\" onMouseOver=\"this.className='but1'\" "
         "onMouseOut=\"this.className='butup'\">\n\t\t\t<TR>\n"
         "\t\t\t\t<TD align=middle width=123 class=but borderColorDark=#cccccc borderColorLight=#cccccc noWrap "
         "bgcolor=#336699 onMouseDown=\"this.className='but2'\" "
         "onMouseUp=\"this.className='';psound.src='sound/01.wav'\" onMouseOver=\"this.className='tddown2'\" "
         "onMouseOut=\"this.className='but'\"><font color=#ffffff>" + html::text(caption) + "</font></TD>\n"
         "\t\t\t</TR>\n\t\t</TABLE>\n";
}

// Writes the layers in bar order. A bar without entries still gets its layer, with an empty icon
// table.
void displaymenu(runtime::PageContext& ctx, const std::vector<Bar>& bars) {
  runtime::guard(ctx, "displaymenu", [&] {
    for (std::size_t b = 0; b < bars.size(); ++b) {
      std::string icons = "\t\t<TABLE align=center border=0 cellPadding=1 cellSpacing=0 width=\"100%\">\n";
      for (const std::string& e : bars[b].entries) icons += e;
      icons += "\t\t</TABLE>\n";
      // The markup is built with bare line feeds, so both parts pass through crlf to match the
      // CRLF line ends of the rest of the page.
      ctx.response.write(runtime::barMenuLayer(b, runtime::crlf(icons), runtime::crlf(barMarkup(b, bars[b].caption))));
    }
  });
}

}  // namespace

void PQvideogrouplist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  // The order of these three writes is fixed: kHead opens the head, barMenuHead adds to it, and
  // kOwnStyle closes it and opens the body.
  out.write(runtime::crlf(kHead));
  out.write(runtime::barMenuHead());
  out.write(runtime::crlf(kOwnStyle));

  // The categories are loaded by themselves first, so that one without any entry still has a bar.
  std::vector<Bar> bars;
  for (const auto& row : ctx.db().query(
           "SELECT OAID, TypeName FROM OA_Dictionary WHERE ZDType = '5' ORDER BY OrderNumber, OAID"))
    bars.push_back({row["OAID"].toInt64(), row["TypeName"].toText(), {}});
  // Every entry of a category in one statement, bar by bar in the
  // categories' order; an entry of no media category is in no bar.
  std::size_t at = 0;
  // The sort must begin with the same two columns as the query above, OrderNumber and OAID,
  // because the walk below never goes back to an earlier bar.
  for (const auto& row : ctx.db().query(
           "SELECT v.ZQID, v.VideoName, v.BoFangType, v.MediaType FROM ZQ_Video v"
           " JOIN OA_Dictionary d ON d.OAID = v.MediaType WHERE d.ZDType = '5'"
           " ORDER BY d.OrderNumber, d.OAID, v.OrderNumber, v.ZQID")) {
    // `at` stays on a bar while its entries last and skips bars that have none. With bar keys 4,
    // 9, 7 and entries of types 4, 4, 7, it stays at 0 for the first two and then passes 9 to
    // reach 2.
    const long long type = row["MediaType"].toInt64();
    while (at < bars.size() && bars[at].key != type) ++at;
    // Keeps bars[at] within the vector when an entry's category is not among the bars, for example
    // one added between the two queries.
    if (at == bars.size()) break;
    bars[at].entries.push_back(entryRow(row));
  }

  // The styles, the body and the layers must all be built for the same number of bars, so `bars`
  // may no longer change from here on.
  out.write(runtime::barLayerStyles(bars.size()));
  out.write(runtime::barMenuBody(bars.size()));
  out.write("<div name=MyMenu id=MyMenu >\r\n");
  // The layers belong inside the MyMenu element, which the lines around this call open and close.
  displaymenu(ctx, bars);
  out.write("</DIV>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::media::library
