// The lists of a user's own records without paging.
#include "runtime/output/own_list.h"

#include <string>

#include "runtime/output/list_scripts.h"

namespace lumora::runtime::output {
namespace {

// Writes a page that lists a user's own records without paging, with a check box per row, a delete
// for the ticked ones and an add button. writeOwnListHead must come first, since it opens the form
// searchform and the table that the rows stand in. The page then writes its rows, each begun by
// ownListCheckCell and closed by the page itself, and writeOwnListTail pads the table and closes
// what is still open.
constexpr std::string_view kScript = R"HTML(<script language="javascript">
)HTML";

// clickdelete reads dellist right after isselected(), so that call has to fill the field, which
// starts empty. DeletePage is set in an earlier script block by writeOwnListHead; ?dellist= is
// appended to it, so the delete address must carry no query of its own.
constexpr std::string_view kScriptAfter = R"HTML(function clickdelete()
{
  isselected();
  if (document.searchform.dellist.value == "") {
    alert("没有选择删除项");
    return;
  }
  if (confirm("确实要删除选中记录吗？"))
    window.location.href = DeletePage + "?dellist=" + document.searchform.dellist.value;
}
</script>
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" bgcolor="#ffffff" text="#000000" alink="#003399">
<form name="searchform" id="searchform" method="post">
<input type="hidden" name="dellist" value="">
<div align="center">
<table class="ISSUETBL" border="1" width="100%" cellpadding="3" cellspacing="0" bordercolor="#a9a9a9" style="font-family: 宋体; font-size: 9pt; color: #000099">
)HTML";

}  // namespace

void writeOwnListHead(PageContext& ctx, const OwnList& list) {
  const std::string a(list.assets);
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title></title>\n<link rel=\"stylesheet\" href=\"" + a + "style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"" + a + "table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"" + a + "type.js\"></script>\n"
            "<script language=\"javascript\" src=\"" + a + "PQQUELLIN.js\"></script>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\">var DeletePage = \"" + std::string(list.deleteUrl) + "\";</script>\n");
  out.write(std::string(kScript) + std::string(kRowTickFunctions) + std::string(kScriptAfter));
  out.write("<tr><td bgcolor=\"#336699\"><font color=\"#FFFFFF\"><img src=\"" + a + "images/arrow1.gif\">" +
            std::string(list.title) + "</font></td></tr>\n");
  out.write("<tr><td><table border=\"0\" width=\"100%\" cellpadding=\"3\"><tr><td><b><font color=\"#ff6000\">" +
            std::string(list.caption) +
            "</font></b></td><td align=\"right\" width=\"300\"><input type=\"button\" class=\"buttons02\" id=\"Clear\" "
            "name=\"Clear\" value=\"删除选中项\" onclick=\"clickdelete()\"> <input type=\"button\" class=\"buttons02\" "
            "id=\"btnSearch\" name=\"btnSearch\" value=\" 添加 \" onclick=\"window.location.href='" +
            std::string(list.addUrl) + "'\"></td></tr></table></td></tr>\n</table>\n");
  // This second table stays open for the record rows. The headers are ready cells that follow the
  // check-box column, so there is one less of them than the `cells` given to writeOwnListTail.
  out.write("<table bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\" "
            "width=\"100%\" cellspacing=\"0\">\n<tr height=\"21\" bgcolor=\"#E1E1E1\"><td align=\"center\" width=\"20\">"
            "<input type=\"checkbox\" name=\"clickall\" onclick=\"selectall(this.checked)\"></td>" +
            std::string(list.headers) + "</tr>\n");
}

// Leaves the row open after its first cell; the caller adds the other cells and the closing tag.
// Key 12 gives a box named check12.
std::string ownListCheckCell(std::string_view key) {
  const std::string k(key);
  return "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
         "onmouseout=\"this.style.backgroundColor='#ffffff'\"><td align=\"center\" bgcolor=\"#E1E1E1\" nowrap>"
         "<input type=\"checkbox\" id=\"check" + k + "\" name=\"check" + k +
         "\" value=\"on\" onclick=\"changechecked(this)\"></td>";
}

void writeOwnListTail(PageContext& ctx, long long rows, int cells) {
  constexpr long long kBlock = 10;
  // A filler row looks like a record row: the check-box column stays grey.
  std::string filler = "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
                       "onmouseout=\"this.style.backgroundColor='#ffffff'\"><td align=\"center\" bgcolor=\"#E1E1E1\">"
                       "&nbsp;&nbsp;</td>";
  // Starts at 1 because the grey cell already counts as one of `cells`.
  for (int i = 1; i < cells; ++i) filler += "<td align=\"center\">&nbsp;&nbsp;</td>";
  filler += "</tr>\n";
  // Without this test a full list would get ten extra rows, since 20 % 10 is 0 and the loop would
  // start at 0. With 13 rows it starts at 3 and writes 7; with no rows it writes 10.
  if (rows == 0 || rows % kBlock != 0)
    for (long long i = rows % kBlock; i < kBlock; ++i) ctx.response.write(filler);
  ctx.response.write("</table>\n</div>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::runtime::output
