// The register lists. The page on show is read in the database; a page
// that is not full is padded with filler rows, and the pager carries the
// page number in the form `info` from one request to the next.
#include "materials/list_page.h"

#include "runtime/output/list_footer.h"
#include "runtime/text/html.h"

namespace lumora::materials {
namespace {

// Writes a complete register page from a RegisterList, which supplies the texts, the query and the
// function that renders one row. writeRegisterList sets the order: head, title block, then the
// empty box or the table, then the pager. That order is fixed, because writeTitle opens the body,
// the form and an outer table that writeRegisterList closes at the end. listRow, editCell and
// deleteCell are pieces from which a caller's row function can build its markup.
constexpr std::string_view kEmptyBoxTop = R"~(<div align="center">
<TABLE cellSpacing=0 cellPadding=0 width=230>
<TR><TD align=middle>
<TABLE cellSpacing=0 cellPadding=0 width=308 bgColor=#336699>
<TR><TD height=2 width="89"><p align="center">　</p></TD>
<TD height=20 width="215"><DIV align=left><font color=#ffffff>Quellin 系统提示</font></DIV></TD></TR></TABLE>
<TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699 height="100">
<TR vAlign=top bgColor=#F5F5F5><TD class=main1 width="292" height="53"><p align="center"><br><font color="red">)~";

constexpr std::string_view kEmptyBoxEnd = R"~(</font></p></TD></TR></TABLE>
<TABLE cellSpacing=0 cellPadding=0 width=307 bgColor=#6d8e4d>
<TR><TD width=119 height=2></TD><TD width=206 height=2></TD></TR></TABLE>
</TD></TR></TABLE>
</div>
)~";

constexpr std::string_view kListTop = R"~(<div align="center">
<table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
)~";

// The warning goes through js::str because it lands inside a script string. JavaScript names are
// case-sensitive, so both spellings are defined; deleteCell calls isDelete.
void writeHead(runtime::PageContext& ctx, const RegisterList& list) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  out.write(list.headLinks);
  out.write("<script language=\"javascript\">\nfunction isdelete() {\n  return confirm(\"" +
            js::str(list.warning) + "\");\n}\nfunction isDelete() { return isdelete(); }\n</script>\n</head>\n");
}

void writeTitle(runtime::PageContext& ctx, const RegisterList& list) {
  auto& out = ctx.response;
  out.write("<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\" bgcolor=\"#ffffff\""
            " text=\"#000000\" alink=\"#003399\">\n<form id=\"info\" name=\"info\" method=\"POST\" action=\"\">\n");
  out.write("<table class=\"ISSUETBL\" border=\"1\" bordercolor=\"#f2f8ff\" width=\"100%\" cellspacing=\"0\""
            " cellpadding=\"3\" style=\"font-family:宋体;font-size:9pt;color:#000099\">\n");
  out.write("<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"2\"><font color=\"#ffffff\">&nbsp;<img src=\""
            "../images/arrow1.gif\" align=\"absmiddle\">&nbsp;" + std::string(list.title) + "</font></td></tr>\n");
  out.write("<tr><td><font color=\"#ff6000\">" + std::string(list.heading) +
            "</font></td><td align=\"center\" width=\"200\" nowrap>&nbsp;<input type=\"button\" class=\"buttons02\""
            " id=\"BtnClear\" name=\"BtnClear\" value=\"添加\" onclick=\"window.open('" + std::string(list.addPage) +
            "','','" + std::string(list.addFeatures) + "')\"></td></tr>\n</table>\n");
  // This cell stays open: the list or the empty box, and then the pager, are written into it.
  out.write("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>\n");
}

void showcontent(runtime::PageContext& ctx, const RegisterList& list, const runtime::search::Result& result) {
  runtime::guard(ctx, "showcontent", [&] {
    auto& out = ctx.response;
    out.write(kListTop);
    out.write(list.headerRow);
    long long written = 0;
    for (const db::Row& row : result.rows) {
      out.write(list.row(row));
      ++written;
    }
    // The count of rows written decides the padding: 13 rows on a page of 20 leave 7 to fill.
    // list.cells has to match the columns of headerRow, or the filler rows fall out of line.
    runtime::writeBlankRows(ctx, written, result.paging.rowsPerPage, list.cells);
    out.write("</table>\n</div>\n");
  });
}

}  // namespace

std::string listRow(std::string_view cells) {
  return "<tr height=\"23\" width=\"100%\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
         " onmouseout=\"this.bgColor='#ffffff'\">" + std::string(cells) + "</tr>\n";
}

// Two layers of quoting, inner one first: js::str fits the address to the script string, then
// html::attr fits the whole call to the onclick attribute.
std::string editCell(std::string_view address, std::string_view features) {
  return "<td align=\"center\" nowrap><a style=\"cursor:pointer;color:blue;text-decoration:none\" onclick=\"" +
         html::attr("window.open('" + js::str(address) + "','','" + std::string(features) + "')") +
         "\"><img src=\"../images/L_edit.gif\" border=\"0\"></a></td>";
}

// The return in onclick is needed: a declined question gives false, which cancels the link.
// isDelete is defined by writeHead, so the cell needs a page that has that script.
std::string deleteCell(std::string_view address) {
  return "<td align=\"center\" nowrap><a href=\"" + html::attr(address) +
         "\" onclick=\"return isDelete()\"><img src=\"../images/L_Delete.gif\" border=\"0\"></a></td>";
}

void writeRegisterList(runtime::PageContext& ctx, const RegisterList& list) {
  writeHead(ctx, list);
  writeTitle(ctx, list);
  auto& out = ctx.response;
  if (runtime::search::wantsResult(ctx.request)) {
    const runtime::search::Result result = runtime::search::run(
        ctx.db(), list.query, {}, ctx.request["start"], runtime::search::rowsPerPage(ctx));
    // The empty box depends on the paging total, not on the rows fetched for this page. The pager
    // follows in both cases.
    if (result.paging.total == 0) {
      out.write(std::string(kEmptyBoxTop) + std::string(list.emptyText) + std::string(kEmptyBoxEnd));
    } else {
      showcontent(ctx, list, result);
    }
    runtime::guard(ctx, "info", [&] { runtime::writeListFooter(ctx, result.paging, "", "../"); });
  } else {
    // No query has run on this path, so there is no paging to hand over and the pager is written
    // bare.
    runtime::guard(ctx, "info", [&] { runtime::writeBareListFooter(ctx, "", "../"); });
  }
  // Closes, from the inside out, what writeTitle left open.
  out.write("</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::materials
