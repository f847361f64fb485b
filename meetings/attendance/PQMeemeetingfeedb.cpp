// The attendance answer form, filled with the user's earlier answer.
#include "meetings/attendance/pages.h"

#include "meetings/meeting_library.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::meetings::attendance {

// Looks up the user's earlier answer to one meeting and writes a form preset with it, which posts
// to MeetingFeedbackDo.asp. The meeting key travels on in the hidden OAID field. Two request
// values shape the buttons: HuiFu decides whether the form can be submitted, FanHui whether it
// offers a way back.
void PQMeemeetingfeedb::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // A key that is no whole number takes the error report and is never written.
  const std::optional<long long> key = requestKey(ctx.request["OAID"]);
  // With no key the lookup runs for meeting 0, while the hidden field below stays empty instead of
  // carrying that 0.
  const db::Recordset earlier = ctx.db().query(
      "SELECT IsAgree, FeedDis FROM OA_MeetingFeedback WHERE MeetingID = ? AND " + runtime::accountIsSql("Username"),
      {key.value_or(0), ctx.session["UserName"]});
  // True only for a stored "0". A user without an earlier row, or with any other stored value,
  // gets the agreeing choice preset.
  const bool declined = !earlier.eof() && earlier["IsAgree"].toText() == "0";
  // The eof test comes first because there is no row to read a remark from when the user has not
  // answered yet.
  const std::string remark = earlier.eof() ? std::string() : earlier["FeedDis"].toText();
  auto& out = ctx.response;
  // The list opens the form 500 pixels wide: the text area takes the
  // window's width rather than 90 columns, which would push the buttons out.
  out.write("<html>\n<head>\n<title>信息显示</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n</head>\n<body>\n"
            "<form method=\"post\" action=\"MeetingFeedbackDo.asp\" id=\"form1\" name=\"form1\" style=\"margin:0\">\n"
            "<input type=\"hidden\" name=\"OAID\" value=\"" + (key ? std::to_string(*key) : std::string()) + "\">\n"
            "<table class=\"ISSUETBL\" width=\"100%\" height=\"100%\" border=\"0\" cellspacing=\"0\""
            " style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n"
            "<tr><td bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\">&nbsp;<font color=\"#ffffff\">会议回复"
            "</font></td></tr>\n<tr><td class=\"tabletoolbar\"><table width=\"100%\"><tr><td><b><font color=\"#ff6000\">"
            "您是否参加会议？</font></b></td><td align=\"right\">");
  // Only the exact text "No" removes the submit button; a request without HuiFu gets it.
  // CurrentURL is cleared in the same branch, so a form opened just for reading leaves the session
  // value alone.
  if (ctx.request["HuiFu"].toText() != "No") {
    out.write("<input type=\"submit\" name=\"B2\" value=\"提 交\" class=\"buttons02\"> ");
    ctx.session.set("CurrentURL", "");
  }
  out.write("<input type=\"button\" name=\"B1\" value=\"关 闭\" class=\"buttons02\" onclick=\"window.close()\">");
  // Any non-empty value hides the back button. The invitation list passes FanHui=No because it
  // opens the form in a new window, which has no earlier page to go back to.
  if (ctx.request["FanHui"].toText().empty())
    out.write(" <input type=\"button\" name=\"B1\" value=\"返 回\" class=\"buttons02\" onclick=\"history.back()\">");
  // Exactly one of the two radio buttons is checked, whatever was stored. The remark is escaped so
  // that markup in it, such as a closing textarea tag, shows as text and does not end the field.
  // The 50-character note is a hint here; the cut is made when the answer is saved.
  out.write("</td></tr></table></td></tr>\n<tr><td class=\"TableFourLine\" valign=\"top\">"
            "<input type=\"radio\" name=\"IsAgree\" value=\"1\"" + std::string(declined ? "" : " checked") +
            ">同意参加 <input type=\"radio\" name=\"IsAgree\" value=\"0\"" + (declined ? " checked" : "") +
            ">不同意参加<br>\n说明：<font color=\"silver\">50字以内</font><br>\n<textarea name=\"FeedDis\" rows=\"8\""
            " cols=\"90\" style=\"width:100%;box-sizing:border-box\">" + html::text(remark) + "</textarea></td></tr>\n</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::attendance
