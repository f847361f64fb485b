// The revision history of one document: for each work point in flow order
// the records its handlers passed on, with subject, priority, body,
// opinion, files, handler and time. Only for those who may see the
// document; bodies and subjects go through the sanitizer.
#include "documents/handling/pages.h"

#include <map>
#include <string>
#include <vector>

#include "documents/drafting/document_access.h"
#include "runtime/output/record_attachments.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>公文批改过程查看</title>
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
<script language="javascript">
function tavikcopy(number)
{
  // copies nothing
}
</script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)HTML";

constexpr std::string_view kNone = R"HTML(<tr><td><table align="center" width="306" cellspacing="1" cellpadding="4" bgcolor="#336699" height="100"><tr><td bgcolor="#F5F5F5" class="main1" width="292" height="53"><p align="center">没有批改记录</p></td></tr></table></td></tr>
)HTML";

std::string priorityCell(const std::string& degree) {
  const auto picture = [](const char* src, const char* alt) {
    return std::string("优先级：<img src=\"") + src + "\" alt=\"" + alt + "\">";
  };
  if (degree == "C") return picture("images/normal.GIF", "普通");
  if (degree == "B") return picture("images/limportant.GIF", "重要");
  if (degree == "A") return picture("images/important.GIF", "首要");
  return {};
}

// The files of every record shown, by record key, in serial order.
std::map<long long, std::vector<db::Row>> filesOf(db::Connection& conn, const Value& number) {
  std::map<long long, std::vector<db::Row>> files;
  for (const auto& row : conn.query(
           "SELECT f.XingWenID, f.FileName, f.FileTitle FROM OA_XingWenAttach f"
           " JOIN OD_Accept a ON a.ODID = f.XingWenID"
           " WHERE a.ODNumber = ? AND a.ContinueNext = '1' AND f.Module = ? AND f.SendOrAccept = 'A'"
           " ORDER BY f.XingWenID, f.SerialNumber, f.OAID",
           {number, std::string(runtime::kDocumentFiles.module)}))
    files[row["XingWenID"].toInt64()].push_back(row);
  return files;
}

class History {
 public:
  History(runtime::PageContext& ctx, bool embedded) : ctx_(ctx), embedded_(embedded) {}

  void writeRecord(const db::Row& rec, const std::string& stage, const std::string& suffix,
                   const std::vector<db::Row>& files) {
    const std::string table = "trReqHistory" + suffix;
    auto& out = ctx_.response;
    out.write("<tr><td bgcolor=\"#BFBFBF\">&nbsp;工作点：" + html::text(stage) + "&nbsp;&nbsp;主题：" +
              html::richText(ctx_.request, rec["ODSubject"].toText()) + "</td></tr>\n");
    out.write("<tr><td bgcolor=\"#F5F5F5\" valign=\"top\"><table width=\"100%\" border=\"0\">\n");
    out.write("<tr><td width=\"40%\" colspan=\"2\">" + priorityCell(rec["ImpDegree"].toText()) + "</td></tr>\n");
    out.write("<tr><td colspan=\"2\"><hr size=\"1\" noshade></td></tr>\n");
    out.write("<tr><td colspan=\"2\" align=\"center\"><table width=\"95%\" bgcolor=\"Gainsboro\"><tr><td>"
              "<font color=\"red\">公文批改</font><!--" +
              (embedded_ ? "<img src=\"images/copy.gif\" alt=\"将正文复制到剪贴板\" style=\"cursor:pointer\" onclick=\"tavikcopy(" +
                               suffix + ")\">"
                         : std::string()) +
              "--></td><td align=\"right\"><a href=\"#\" onclick=\"document.getElementById('" + table +
              "').style.display='none';return false;\">最小化</a>&nbsp;<a href=\"#\" onclick=\"document.getElementById('" +
              table + "').style.display='';return false;\">显示</a></td></tr></table>\n");
    out.write("<table width=\"95%\" name=\"" + table + "\" id=\"" + table + "\">\n");
    out.write("<tr><td bgcolor=\"#FFFFFF\">" + html::richText(ctx_.request, rec["ODContent"].toText()) +
              "<textarea id=\"docContent" + suffix + "\" name=\"docContent" + suffix +
              "\" rows=\"2\" cols=\"20\" style=\"display:none\">" + html::text(rec["ODContent"]) + "</textarea></td></tr>\n");
    out.write("<tr><td bgcolor=\"#F5F5F5\"><font color=\"red\">意见：</font></td></tr>\n");
    out.write("<tr><td bgcolor=\"#FFFFFF\">" + runtime::displaytext(ctx_, rec["ODIdea"]).toText() + "</td></tr>\n");
    std::string list;
    int n = 0;
    for (const db::Row& f : files)
      list += "<br>附件" + std::to_string(++n) + "：<span style=\"cursor:pointer\" onclick=\"" +
              html::attr("openWin('" + js::str("file/" + f["FileName"].toText()) + "')") + "\">" +
              html::text(f["FileTitle"]) + "</span>";
    out.write("<tr><td bgcolor=\"#FFFFFF\">" + list + "</td></tr>\n</table></td></tr>\n");
    out.write("<tr><td width=\"30%\" colspan=\"2\">&nbsp;作者：<a href=\"" +
              html::attr("PeopleInforDis.asp?UserName=" + url::param(rec["Acceptor"])) + "\">" + html::text(rec["TureName"]) +
              "</a>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td><td width=\"70%\" align=\"right\"><font size=\"2\">&nbsp;&nbsp; 时间：" +
              html::text(rec["ODDate"]) + "</font></td></tr>\n");
    out.write("<tr><td height=\"7\" colspan=\"2\"></td></tr>\n</table></td></tr>\n");
  }

 private:
  runtime::PageContext& ctx_;
  bool embedded_;
};

}  // namespace

void PQodfeeddis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["ODNumber"];
  const bool embedded = !ctx.request["none"].isBlank();
  auto& out = ctx.response;
  out.write(kHead);
  out.write("<table align=\"center\" width=\"100%\" border=\"1\" class=\"ISSUETBL\" bordercolorlight=\"#054B92\""
            " style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n");
  out.write("<tr><td height=\"20\" bgcolor=\"#336699\"><font color=\"#FFFFFF\">&nbsp;公文编号：" + html::text(number) +
            "</font></td></tr>\n");
  long long shown = 0;
  // A document the user may not see shows no revision.
  if (maySeeDocument(ctx.db(), number, ctx.session.get("UserName").toText())) {
    const db::Recordset points = ctx.db().query(
        "SELECT s.ODID, w.StagName FROM OD_Sequence s LEFT JOIN OD_WorkStag w ON w.ODID = s.WorkStag"
        " WHERE s.ODNumber = ? ORDER BY s.OrderNumber, s.ODID",
        {number});
    std::map<long long, std::vector<db::Row>> records;
    for (const auto& row : ctx.db().query(
             "SELECT a.ODID, a.CurrentStag, a.ODSubject, a.ODContent, a.ODIdea, a.ImpDegree, a.Acceptor, a.ODDate,"
             " u.TureName FROM OD_Accept a LEFT JOIN ZQ_UserInfor u ON u.UserName = a.Acceptor"
             " WHERE a.ODNumber = ? AND a.ContinueNext = '1' ORDER BY a.ODID",
             {number}))
      records[row["CurrentStag"].toInt64()].push_back(row);
    const auto files = filesOf(ctx.db(), number);
    History history(ctx, embedded);
    long long p = 0;
    for (const auto& point : points) {
      ++p;
      const auto at = records.find(point["ODID"].toInt64());
      if (at == records.end()) continue;
      const std::string stage = point["StagName"].isNull() ? "不清楚" : point["StagName"].toText();
      long long r = 0;
      for (const db::Row& rec : at->second) {
        const auto own = files.find(rec["ODID"].toInt64());
        history.writeRecord(rec, stage, std::to_string(p) + std::to_string(++r),
                            own == files.end() ? std::vector<db::Row>{} : own->second);
        ++shown;
      }
    }
  }
  if (shown == 0) out.write(kNone);
  out.write("</table>\n");
  if (!embedded)
    out.write("<table align=\"center\" width=\"90%\"><tr><td align=\"center\"><input type=\"button\" name=\"B1\""
              " value=\"关 闭\" class=\"buttons02\" onclick=\"window.close()\"></td></tr></table>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::documents
