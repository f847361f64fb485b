// The approval frame of one application: the decision form, the approval
// trace, the record and the applicant's card, each in the inline frame of
// its own tab. Only the applicant and the application's approvers open it.
#include "approval/approve/pages.h"

#include <string>

#include "approval/approve/application.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/tab_frame.h"
#include "platform/value/whole.h"

namespace lumora::approval::approve {
namespace {

// The applicant's account; empty when the row or its table is not there.
std::string applicant(runtime::PageContext& ctx, const Value& kind, const Value& key) {
  const std::optional<approve::ApplicationTable> app = approve::applicationTable(ctx.db(), kind);
  const std::optional<long long> row = whole::read(key, whole::kKindKey);
  if (!app || !row) return {};
  const Value name = ctx.db().scalar("SELECT UserName FROM " + ctx.db().driver().quoteIdent(app->table) + " WHERE " +
                                         app->keyColumn + " = ?",
                                     {*row});
  return name.toText();
}

}  // namespace

void PQoacheckmain::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value kind = ctx.request["CurrentUsrID"];
  const Value key = ctx.request["UsrID"];
  approve::requireOpenApplication(ctx, kind, key);
  const std::string k = url::param(kind);
  const std::string u = url::param(key);
  const std::string tabs[][2] = {
      {"申请单审批", "OA_Check.asp?CurrentUsrID=" + k + "&UsrID=" + u},
      {"审批过程", "OA_CheckDis.asp?CurrentUsrID=" + k + "&UsrID=" + u},
      {"申请单", "Usr_InfoDetail.asp?id=" + u + "&CurrentUsrID=" + k + "&TableType=" +
                     url::param(ctx.request["TableType"]) + "&elehide=true"},
      {"申请人信息", "PeopleInforDis.asp?UserName=" + url::param(applicant(ctx, kind, key))},
  };

  auto& out = ctx.response;
  out.write(runtime::kTabFrameHead);
  out.write(runtime::tabFrameLook());
  out.write("</head>\n");
  out.write("<body bgcolor=\"#336699\" topmargin=\"2\" leftmargin=\"2\" marginwidth=\"2\" marginheight=\"2\">\n");
  out.write("<table id=\"secTable\" width=\"100%\" height=\"23\" border=\"0\" cellspacing=\"0\""
            " cellpadding=\"0\" align=\"center\">\n<tr height=\"20\">\n");
  for (int i = 0; i < 4; ++i)
    out.write("<td class=\"" + std::string(i == 0 ? "sec2" : "sec1") + "\" width=\"10%\" align=\"center\"" +
              " onclick=\"secBoard(" + std::to_string(i) + ")\">" + tabs[i][0] + "</td>\n");
  out.write("</tr>\n</table>\n");
  out.write("<table id=\"mainTable\" class=\"main_tab\" width=\"100%\" height=\"94%\""
            " cellspacing=\"0\" cellpadding=\"2\" border=\"0\" align=\"center\">\n");
  for (int i = 0; i < 4; ++i) {
    out.write("<tbody style=\"display:" + std::string(i == 0 ? "block" : "none") + "\">\n");
    out.write("<tr>\n<td valign=\"" + std::string(i == 0 ? "bottom" : "top") + "\" align=\"center\"><iframe src=\"" +
              tabs[i][1] +
              "\" frameborder=\"0\" width=\"100%\" height=\"100%\" marginheight=\"2\""
              " marginwidth=\"0\" scrolling=\"auto\" framespacing=\"0\" border=\"0\"></iframe></td>\n"
              "</tr>\n</tbody>\n");
  }
  out.write("</table>\n</body>\n</html>\n");
}

}  // namespace lumora::approval::approve
