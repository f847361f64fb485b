// The sheet of one entered record and the priority pictures.
#include "runtime/output/record_sheet.h"

#include "runtime/text/html.h"

namespace lumora::runtime::output {
namespace {

// Writes one record as a complete page, straight into the response from top to bottom, so each
// part relies on the tags opened before it. Number, subject, date and file titles are escaped
// here; the body, the page title and the number label go in as the caller gives them. The priority
// pictures come from two functions, one for the sheet's own line and one for other pages. The ids
// P1 and B1 tie the button bar to the print script and the print style.
constexpr std::string_view kPrintScript = R"HTML(<script id="clientEventHandlersVBS" language="javascript">
function P1_onclick() { window.print(); }
function window_onbeforeprint() { document.getElementById("P1").style.display = "none"; document.getElementById("B1").style.display = "none"; }
function window_onafterprint() { document.getElementById("P1").style.display = ""; document.getElementById("B1").style.display = ""; }
window.onbeforeprint = window_onbeforeprint;
window.onafterprint = window_onafterprint;
</script>
)HTML";

// The empty window name makes each click open a new window instead of reusing the last one.
constexpr std::string_view kOpenWin = R"HTML(<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
)HTML";

// The buttons are hidden on paper even where the print events are not sent.
constexpr std::string_view kPrintStyle = "<style type=\"text/css\">@media print { #P1, #B1 { display: none; } }</style>\n";

// Any degree but "A", "B" or "C" returns before the text is chosen, so the last branch of `alt`
// can only mean "C". "B" with assets "../" gives ../images/limportant.GIF and 重要; an empty degree
// leaves the sheet's cell with just its space.
std::string priorityLine(std::string_view degree, std::string_view assets) {
  const char* icon = degree == "A" ? "important.GIF" : degree == "B" ? "limportant.GIF" : degree == "C" ? "normal.GIF" : nullptr;
  if (icon == nullptr) return {};
  const char* alt = degree == "A" ? "首要" : degree == "B" ? "重要" : "普通";
  return "<p align=\"left\">优先级：<img src=\"" + std::string(assets) + "images/" + icon + "\" alt=\"" + alt + "\"></p>";
}

}  // namespace

// Uses the same three pictures as priorityLine but other texts: "A" is 非常紧急 here and 首要 there. A
// renamed picture has to be changed in both.
std::string priorityIcon(std::string_view degree, std::string_view assets) {
  const std::string a(assets);
  if (degree == "A") return "<img src=\"" + a + "images/important.GIF\" alt=\"非常紧急\">";
  if (degree == "B") return "<img src=\"" + a + "images/limportant.GIF\" alt=\"紧急\">";
  if (degree == "C") return "<img src=\"" + a + "images/normal.GIF\" alt=\"一般\">";
  return {};
}

// Does not look the record up: the caller fills `sheet` beforehand, and with no record the empty
// fields are still written as far as the file cell.
void writeRecordSheet(PageContext& ctx, const RecordSheet& sheet) {
  auto& out = ctx.response;
  const std::string a(sheet.assets);
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>" +
            std::string(sheet.title) + "</title>\n");
  out.write(kPrintScript);
  if (sheet.copyArea) out.write("<script language=\"javascript\">\nfunction tavikcopy()\n{\n}\n</script>\n");
  out.write(kOpenWin);
  out.write(kPrintStyle);
  out.write("<link rel=\"stylesheet\" href=\"" + a + "style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"" + a + "type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"" + a + "table.css\" type=\"text/css\">\n</head>\n"
            "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n");
  out.write("<div align=\"center\">\n<table border=\"1\" width=\"100%\" height=\"80%\" cellspacing=\"0\" cellpadding=\"0\""
            " style=\"font-family:宋体; font-size:9pt; color:#000099\" bordercolorlight=\"#054B92\" class=\"ISSUETBL\">\n");
  out.write("<tr height=\"20\"><td bgcolor=\"#336699\" valign=\"bottom\"><font color=\"#FFFFFF\">&nbsp;" +
            std::string(sheet.numberLabel) + html::text(sheet.number) + "</font></td></tr>\n");
  out.write("<tr height=\"20\"><td bgcolor=\"#BFBFBF\" valign=\"bottom\">&nbsp;主题：" + html::text(sheet.subject) +
            "</td></tr>\n");
  out.write("<tr><td bgcolor=\"#F5F5F5\" colspan=\"3\" valign=\"top\">\n<table border=\"0\" width=\"100%\" cellspacing=\"1\""
            " cellpadding=\"0\">\n");
  out.write("<tr><td width=\"40%\" colspan=\"2\" valign=\"top\">&nbsp;" + priorityLine(sheet.degree.toText(), a) +
            "</td></tr>\n");
  out.write("<tr><td colspan=\"2\"><hr size=\"1\" noshade></td></tr>\n");
  out.write(std::string("<tr><td colspan=\"2\"><table align=\"center\" width=\"95%\"><tr><td bgcolor=\"#F5F5F5\">正文：") +
            (sheet.copyArea ? "<!-- <img src=\"images/copy.gif\" onclick=\"tavikcopy()\"> -->" : "") + "</td></tr>\n");
  // The body is written twice when copyArea is set: once as markup to be seen, once escaped inside
  // the hidden textarea. Without the escaping, a closing textarea tag in the body would end the
  // field early; with it, a script reading the field's value gets the markup back.
  out.write("<tr><td bgcolor=\"#FFFFFF\">" + sheet.body +
            (sheet.copyArea ? "<textarea id=\"docContent\" name=\"docContent\" rows=\"2\" cols=\"20\" style=\"display:none\">" +
                                  html::text(sheet.body) + "</textarea>"
                            : std::string()) +
            "</td></tr></table></td></tr>\n");
  out.write("<tr><td colspan=\"2\"><hr size=\"1\" noshade></td></tr>\n");
  out.write("<tr><td width=\"30%\" height=\"8\" align=\"left\" bgcolor=\"#F5F5F5\">");
  // At this point the file cell, its row, both tables and the div are open, and this shorter
  // ending closes just those. It also leaves out the button bar, even when `buttons` is set. With
  // wholeWhenMissing the code below runs instead, with whatever files and date the sheet holds.
  if (!sheet.found && !sheet.wholeWhenMissing) {
    out.write("</td></tr>\n</table>\n</td></tr>\n</table>\n</div>\n</body>\n</html>\n");
    return;
  }
  // Counts from 1 in the order of `files`, giving 附件1, 附件2 and so on, whatever serial numbers the
  // stored names carry. No files leave the cell empty.
  int n = 0;
  for (const SheetFile& file : sheet.files)
    out.write("附件" + std::to_string(++n) + "：<a style=\"cursor:pointer;\" onclick=\"" +
              html::attr("openWin('" + js::str(std::string(sheet.fileFolder) + file.fileName) + "')") + "\">" +
              html::text(file.title) + "</a> ");
  out.write("</td><td width=\"70%\" height=\"8\" align=\"right\" bgcolor=\"#F5F5F5\"><font size=\"2\">&nbsp;&nbsp; 时间：" +
            html::text(sheet.date) + "</font></td></tr>\n");
  out.write("<tr><td height=\"7\"></td></tr>\n</table>\n</td></tr>\n</table>\n</div>\n");
  // Both ids must match those in kPrintScript and kPrintStyle, or the buttons would appear on
  // paper.
  if (sheet.buttons)
    out.write("<table align=\"center\" width=\"90%\"><tr><td><p align=\"center\"><input type=\"button\" name=\"P1\" id=\"P1\""
              " value=\"打 印\" class=\"buttons02\" onclick=\"P1_onclick()\"> <input type=\"button\" name=\"B1\" id=\"B1\""
              " value=\"关 闭\" class=\"buttons02\" onclick=\"window.close()\"></p></td></tr></table>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::runtime::output
