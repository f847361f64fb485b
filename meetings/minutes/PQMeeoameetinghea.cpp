// The meetings the signed-in user registered, newest first, with the title
// search, each leading to its display and its minutes editor. The rows
// carry no boxes: the bar's 删除选中项 would delete whole meetings.
#include "meetings/minutes/pages.h"

#include "meetings/meeting_library.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/list_scripts.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::meetings::minutes {
namespace {

namespace search = runtime::search;

// Writes a search page that at first shows just the bar and, once a search is asked for, the
// matching meetings above it. The request's terms and a fixed condition on the registrant go into
// one query; its rows go to writeList and its paging to the bar. All of this lies in the form
// searchform, opened by this constant and closed at the end of I_init.
constexpr std::string_view kBodyTop = R"HTML(</script>
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="OA_MeetingHeaderList.asp?action=search">
<input type="hidden" name="dellist" value="">
)HTML";

// The second table stays open for writeList to fill and close. Its five headings set the order and
// number of the cells in a row and the 5 given to writeBlankRows; change them together.
constexpr std::string_view kTableTop = R"HTML(<div align="center">
<table class="ISSUETBL" width="100%" border="1" cellspacing="0" bordercolor="#a9a9a9" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr height="23"><td colspan="9" bgcolor="#336699"><font color="#ffffff"><img src="../images/arrow1.gif">可输入纪要的会议列表</font></td></tr>
</table>
<table width="100%" bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" cellspacing="0">
<tr height="23" bgcolor="#E1E1E1"><td align="left" nowrap><b><font color="#ff6000">会议主题</font></b></td><td align="center" nowrap><b><font color="#ff6000">时间</font></b></td><td align="center" nowrap><b><font color="#ff6000">主持人</font></b></td><td align="center" nowrap><b><font color="#ff6000">附件</font></b></td><td align="center" nowrap><b><font color="#ff6000">操作</font></b></td></tr>
)HTML";

void writeList(runtime::PageContext& ctx, const search::Result& r) {
  auto& out = ctx.response;
  // Asked once for the whole page, so the loop just looks keys up in the set instead of querying
  // for each row.
  const std::set<long long> withFiles = meetingsWithFiles(ctx.db(), keysOf(r.rows));
  out.write(kTableTop);
  long long written = 0;
  for (const auto& row : r.rows) {
    // Goes into the script and the link without escaping, which relies on OAID being a number.
    const std::string key = row["OAID"].toText();
    out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
              " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"left\" nowrap><span style=\"cursor:pointer; color: blue;"
              " text-decoration: none\" onclick=\"window.open('meetingInfoDis.asp?OAID=" + key +
              "&amp;HuiFu=No','','resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no')\">" +
              html::text(row["Title"]) + "</span></td><td align=\"center\" width=\"200\" nowrap>" +
              html::text(listTime(row)) + "</td><td align=\"center\" nowrap>" + html::text(row["ZhuChiRen"]) +
              "</td><td align=\"center\" nowrap>" +
              (withFiles.count(row["OAID"].toInt64()) ? "<img src=\"../images/attach.GIF\">" : "") +
              "</td><td align=\"center\" nowrap><a href=\"MeetingHeaderInfor.asp?OAID=" + key +
              "\"><img src=\"../images/HYJYEdit.GIF\" border=\"0\" alt=\"编辑会议纪要\"></a></td></tr>\n");
    ++written;
  }
  runtime::writeBlankRows(ctx, written, r.paging.rowsPerPage, 5);
  out.write("</table>\n</div>\n");
}

}  // namespace

void PQMeeoameetinghea::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  ctx.session.set("CurrentURL", "meetingroom/OA_MeetingHeaderList.asp");
  // The order matters: the script element opened here is ended by the first line of kBodyTop,
  // which also ends the head.
  ctx.response.write(std::string(kListHead) + "<script language=\"javascript\">\n" + std::string(kTickedDeleteScript) +
                     std::string(runtime::kRowTickFunctions) + std::string(kBodyTop));
  ctx.response.setExpires(-1);
  if (!search::wantsResult(ctx.request)) {
    writeTitleBar(ctx, search::BarState::none(), "会议主题", "新会议");
  } else {
    // The same field table reads the terms and builds the condition below, so the two agree on
    // what can be searched.
    const search::Criteria terms = search::requestCriteria(ctx.request, kTitleField, search::NewTerm::OfferedKind);
    search::ListQuery q;
    q.columns = "OAID, Title, ZhuChiRen, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay, EHour, EMinute";
    q.from = "OA_MeetingReg";
    q.key = "OAID";
    // Keeps the list to the user's own meetings whatever is searched for; the one placeholder
    // pairs with the one entry of q.params.
    q.where = "RegMan = ?";
    q.params = {ctx.session["UserName"]};
    q.orderBy = "OAID DESC";
    const search::Result r = search::run(ctx.db(), q, search::conditionOf(terms, kTitleField), ctx.request["start"],
                                         search::rowsPerPage(ctx));
    runtime::guard(ctx, "showcontent", [&] { writeList(ctx, r); });
    // Must follow the run, since the bar's state comes from the paging it returned.
    writeTitleBar(ctx, search::BarState::of(r.paging, terms), "会议主题", "新会议");
  }
  ctx.response.write("</form>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::minutes
