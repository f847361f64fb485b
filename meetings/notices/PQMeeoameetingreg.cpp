// The organiser's own notices, newest first, page by page, with the title
// search; under each notice its hidden status row. The files, answers and
// names of a page are read as sets, so a page runs the same few statements
// whatever its notices and participants.
#include "meetings/notices/pages.h"

#include <vector>

#include "meetings/meeting_library.h"
#include "meetings/notices/notice_status.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/list_scripts.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::meetings::notices {
namespace {

namespace search = runtime::search;

constexpr std::string_view kFirstScripts = R"HTML(<script id="clientEventHandlersJS" language="javascript">
function ChangeDis(OAID)
{
  var row = document.getElementById("Status" + OAID), img = document.getElementById("img" + OAID);
  if (row.style.display == "none") {
    img.src = "../images/tree_OFolder.gif";
    row.style.display = "";
  } else {
    img.src = "../images/tree_CFolder.gif";
    row.style.display = "none";
  }
}
</script>
<script language="javascript">
function OpenSmallWindows(strURL)
{
  window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=404,height=205,left=200,top=150");
}
</script>
)HTML";

constexpr std::string_view kBodyTop = R"HTML(</script>
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" bgcolor="#ffffff" text="#000000" alink="#003399">
<form id="searchform" name="searchform" method="post" action="OA_MeetingRegList.asp?action=search">
<input type="hidden" name="dellist" value="">
)HTML";

constexpr std::string_view kTableTop = R"HTML(<div align="center">
<table class="ISSUETBL" border="1" width="100%" cellspacing="0" cellpadding="3" style="font-family: 宋体; font-size: 9pt; color: #000099" bordercolor="#a9a9a9">
<tr><td bgcolor="#336699"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;会议管理</font></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
<tr bgcolor="#E1E1E1"><td align="center" width="60" nowrap><b><font color="#ff6000">&nbsp;<input type="checkbox" name="clickall" onclick="selectall(this.checked)">全选</font></b></td><td align="center" width="50" nowrap><b><font color="#ff6000">优先级</font></b></td><td align="left" nowrap><b><font color="#ff6000">&nbsp;会议主题</font></b></td><td align="center" nowrap><b><font color="#ff6000">时间</font></b></td><td align="center" nowrap><b><font color="#ff6000">附件</font></b></td><td align="center" nowrap><b><font color="#ff6000">操作</font></b></td></tr>
)HTML";

void writeNotice(runtime::PageContext& ctx, const db::Row& row, bool files, const Answers& answers,
                 const Names& names) {
  const std::string key = row["OAID"].toText();
  auto& out = ctx.response;
  out.write("<tr height=\"23\" width=\"100%\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
            " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"center\" bgcolor=\"#E1E1E1\" nowrap><input"
            " type=\"checkbox\" value=\"on\" id=\"check" + key + "\" name=\"check" + key +
            "\" onclick=\"changechecked(this)\"><a href=\"javascript:ChangeDis('" + key + "');\"><img id=\"img" + key +
            "\" name=\"img" + key + "\" border=\"0\" src=\"../images/tree_CFolder.gif\" alt=\"展开/隐藏信息\"></a></td>"
            "<td align=\"center\" nowrap>" + priorityImage(row["ImpDegree"].toText(), PriorityTexts::List) +
            "</td><td align=\"left\" nowrap>&nbsp;<a style=\"cursor:pointer; COLOR: blue; TEXT-DECORATION: none\""
            " onclick=\"window.open('meetingInfoDis.asp?OAID=" + key +
            "&amp;HuiFu=No','','resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no')\">" +
            html::text(row["Title"]) + "</a></td><td align=\"center\" width=\"200\" nowrap>" +
            html::text(listTime(row)) + "</td><td align=\"center\" nowrap>&nbsp;" +
            (files ? "<img src=\"../images/attach.GIF\">" : "") +
            "</td><td align=\"center\" nowrap><a href=\"MeetingInfor.asp?AddOrEdit=edit&amp;EOAID=" + key +
            "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td></tr>\n");
  out.write("<tr id=\"Status" + key + "\" name=\"Status" + key + "\" style=\"display:none\"><td bgcolor=\"#E1E1E1\">"
            "&nbsp;</td><td colspan=\"5\" bgcolor=\"#f2f8ff\">");
  // A damaged list costs this notice's status block, not the notices after it.
  out.write(runtime::guard(ctx, "showcontent", [&] { return statusTable(row, answers, names); }));
  out.write("</td></tr>\n");
}

void writeList(runtime::PageContext& ctx, const search::Result& r) {
  const std::vector<long long> keys = keysOf(r.rows);
  const std::set<long long> withFiles = meetingsWithFiles(ctx.db(), keys);
  const Answers answers = Answers::of(ctx.db(), keys);
  std::vector<std::string> accounts;
  for (const auto& row : r.rows)
    for (const std::string& item : statusItems(row["CanYuRen"].toText()))
      if (!item.empty()) accounts.push_back(itemAccount(item));
  const Names names = Names::of(ctx.db(), accounts);
  ctx.response.write(kTableTop);
  long long written = 0;
  for (const auto& row : r.rows) {
    writeNotice(ctx, row, withFiles.count(row["OAID"].toInt64()) > 0, answers, names);
    ++written;
  }
  runtime::writeBlankRows(ctx, written, r.paging.rowsPerPage, 6);
  ctx.response.write("</table>\n</div>\n");
}

}  // namespace

void PQMeeoameetingreg::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  ctx.session.set("CurrentURL", "meetingroom/OA_MeetingRegList.asp");
  // After the session check: a request without a session gets its entry script alone.
  ctx.response.write(kFirstScripts);
  ctx.response.write(std::string(kListHead) + "<script language=\"javascript\">\n" + std::string(kTickedDeleteScript) +
                     std::string(runtime::kRowTickFunctions) + std::string(kBodyTop));
  ctx.response.setExpires(-1);
  if (!search::wantsResult(ctx.request)) {
    writeTitleBar(ctx, search::BarState::none(), "会议主题", "新会议");
  } else {
    const search::Criteria terms = search::requestCriteria(ctx.request, kTitleField, search::NewTerm::OfferedKind);
    search::ListQuery q;
    q.columns = "OAID, ImpDegree, Title, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay, EHour, EMinute,"
                " CanYuRen";
    q.from = "OA_MeetingReg";
    q.key = "OAID";
    q.where = "RegMan = ?";
    q.params = {ctx.session["UserName"]};
    q.orderBy = "OAID DESC";
    const search::Result r = search::run(ctx.db(), q, search::conditionOf(terms, kTitleField), ctx.request["start"],
                                         search::rowsPerPage(ctx));
    runtime::guard(ctx, "showcontent", [&] { writeList(ctx, r); });
    writeTitleBar(ctx, search::BarState::of(r.paging, terms), "会议主题", "新会议");
  }
  ctx.response.write("</form>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::notices
