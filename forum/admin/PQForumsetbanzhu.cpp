// The moderator of every board. A moderator must be able to sign in and
// act, so only a system account (or "0", no moderator) is taken.
#include "forum/admin/pages.h"

#include "forum/admin/boards.h"
#include "forum/posts.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::forum::admin {
namespace {

constexpr std::string_view kOpenWin = R"HTML(<script language="javascript">
function openWin(url, typeno) {
  pickerOpen(url, {width: 250, height: 300}, function (value) {
    if (value == null || value == "") return;
    var f = document.setform;
    f.status.value = "modify";
    f.typeno.value = typeno;
    f.banzhu.value = String(value).split("#")[0];
    f.submit();
  });
}
</script>
)HTML";

std::string missingAccount(const std::string& posted) {
  return "<h4 align=\"center\"><font color=\"red\">您所填写的用户登录账号  " + html::text(posted) +
         "  不存在！请检查您的拼写是否有错误！</font></h4>\n";
}

// Applies the posted change; the message when the account cannot be one.
std::string modify(runtime::PageContext& ctx) {
  const std::string posted = ctx.request["banzhu"].toText();
  const std::string account = vb::trim(posted);
  const long long board = decimal(ctx.request["typeno"]);
  auto& db = ctx.db();
  if (account == "0") {
    db.execute("UPDATE OA_forumtype SET fdbanzhu = ? WHERE fdTypeNo = ?", {"", board});
    return {};
  }
  const auto stored = runtime::accountWith(db, runtime::Standing::Acts, account);
  if (!stored) return missingAccount(posted);
  db.execute("UPDATE OA_forumtype SET fdbanzhu = ? WHERE fdTypeNo = ?", {*stored, board});
  return {};
}

std::string cell(const std::string& content, std::string_view align = "center") {
  return "<td align=\"" + std::string(align) + "\">&nbsp;" + content + "</td>";
}

}  // namespace

void PQForumsetbanzhu::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  if (!mayAdminister(ctx)) runtime::endPage();
  std::string message;
  if (ctx.request["status"].toText() == "modify") message = modify(ctx);
  auto& out = ctx.response;
  out.write(message);
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<meta http-equiv=\"pragma\" content=\"no-cache\">\n<link rel=\"stylesheet\" href=\"../style.css\" "
            "type=\"text/css\" title=\"style\">\n<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n" + runtime::pickerScriptTag(1) +
            std::string(kOpenWin) + "</head>\n<body leftmargin=\"5\" rightmargin=\"5\" topmargin=\"5\" "
            "bottommargin=\"0\" bgcolor=\"#ffffff\">\n<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "bordercolorlight=\"#FFFFFF\" bordercolordark=\"#054B92\">\n<tr><td height=\"23\"><b><font "
            "color=\"#ff6000\">论坛版主管理</font></b></td></tr>\n<tr><td bgcolor=\"#f2f8ff\">\n"
            "<form name=\"setform\" method=\"post\" action=\"set_banzhu.asp\">\n<input type=\"hidden\" name=\"status\" "
            "value=\"\"><input type=\"hidden\" name=\"typeno\" value=\"\"><input type=\"hidden\" name=\"typename\" "
            "value=\"\"><input type=\"hidden\" name=\"banzhu\" value=\"\">\n<table width=\"100%\" border=\"1\" "
            "cellspacing=\"0\" bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\">\n<tr height=\"23\" "
            "bgcolor=\"#f2f8ff\"><td align=\"center\"><font color=\"#ff6000\">论坛名称</font></td><td align=\"center\">"
            "<font color=\"#ff6000\">版主登录账号</font></td><td align=\"center\"><font color=\"#ff6000\">版主姓名</font>"
            "</td><td align=\"center\"><font color=\"#ff6000\">修改斑竹信息</font></td></tr>\n");
  const std::string none = "<font color=\"red\">暂缺</font>";
  for (const db::Row& r : ctx.db().query(
           "SELECT b.fdTypeNo, b.fdforumname, b.fdbanzhu, u.TureName AS turename FROM OA_forumtype b"
           " LEFT JOIN ZQ_UserInfor u ON u.UserName = b.fdbanzhu ORDER BY b.fdTypeNo")) {
    const bool has = !r["fdbanzhu"].isNull() && !r["fdbanzhu"].toText().empty();
    out.write("<tr height=\"23\" bgcolor=\"#ffffff\">" + cell(html::text(r["fdforumname"]), "left") +
              cell(has ? html::text(r["fdbanzhu"]) : none) + cell(has ? html::text(r["turename"]) : none) +
              "<td align=\"center\"><input type=\"button\" value=\"修改\" class=\"buttons02\" onclick=\"" +
              html::attr("openWin('../PeopleSelect.asp', '" + js::str(r["fdTypeNo"].toText()) + "')") +
              "\"></td></tr>\n");
  }
  out.write("</table>\n</form>\n</td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::forum::admin
