// The shared parts of the desk's inline list editors.
#include "desk/inline_list.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::desk {

// Supplies the parts that inline list editors share: the outer page with its iframe, the editor's
// head, the frame of its table, and the handling of add, change and delete. The outer page loads
// the editor given as source, and the editor's CloseDialog reaches back to that parent.
// runCompanyRowPosts asks listedRecordType whether the user may see a row before it touches it.
// Title and source go into the markup as given.
void writeListFramePage(runtime::PageContext& ctx, std::string_view title, std::string_view source) {
  ctx.response.write(
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>" +
      std::string(title) +
      "</title>\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
      "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n" +
      runtime::pickerScriptTag() +
      "</head>\n<body bgcolor=\"#336699\" style=\"margin: 0\">\n<iframe src=\"" + std::string(source) +
      "\" width=\"100%\" height=\"100%\" frameborder=\"0\" border=\"0\" framespacing=\"0\" marginheight=\"2\" "
      "marginwidth=\"0\" scrolling=\"auto\"></iframe>\n</body>\n</html>\n");
}

// Leaves the body open for the caller to fill. The text in checks is written after the script
// block has closed, so it must bring its own script tags.
void writeEditorHead(runtime::PageContext& ctx, std::string_view title, std::string_view checks) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>" + std::string(title) + "</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n");
  out.write("<script language=\"javascript\">\n");
  out.write(runtime::kAlertMsgFunction);
  // Uses the parent's picker when there is one and otherwise closes the parent window.
  out.write("function CloseDialog()\n{\n  if (parent.pickerClose) parent.pickerClose(); else parent.window.close();\n}\n"
            "</script>\n");
  out.write("<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n");
  out.write(checks);
  out.write("</head>\n<body leftmargin=\"0\" topmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" text=\"#000000\" "
            "alink=\"#003399\">\n");
  // A negative expiry marks the page as already out of date, so the browser fetches the list again
  // after a change.
  out.setExpires(-1);
}

// Leaves two tables open, the outer one and the grey one for the rows; companyListEnd closes both
// and should get the same span.
std::string companyListTop(std::string_view heading, int span) {
  const std::string s = std::to_string(span);
  return "<div align=\"center\"><center>\n<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
         "bgcolor=\"#ffffff\">\n<tr><td colspan=\"" + s + "\"><font color=\"#ff6000\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
         std::string(heading) + "</font></td></tr>\n<tr><td colspan=\"" + s +
         "\"><table bgcolor=\"#ebebeb\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#000000\" "
         "width=\"100%\" cellspacing=\"0\">\n";
}

// The button calls CloseDialog, so the page must have been started with writeEditorHead.
std::string companyListEnd(int span) {
  return "</table></td></tr>\n<tr><td width=\"100%\" height=\"30\" align=\"right\" colspan=\"" + std::to_string(span) +
         "\"><hr size=\"1\" noshade><input type=\"button\" name=\"B2\" id=\"B2\" value=\"关 闭\" class=\"buttons02\" "
         "onclick=\"CloseDialog()\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>\n</table>\n</center></div>\n";
}

// Gives the row's RecordType, or nothing when the key is missing or the row is not in this user's
// list. Rows of type "1" count for everyone when companyRowsListed is set. A table name cannot be
// a bound parameter and is joined into the SQL, so it must come from the code and not from a
// request.
std::optional<std::string> listedRecordType(runtime::PageContext& ctx, std::string_view table,
                                            std::optional<long long> key, bool companyRowsListed) {
  if (!key) return std::nullopt;
  const std::string t(table);
  const Value user = ctx.session.get("UserName");
  const db::Recordset rs =
      companyRowsListed
          ? ctx.db().query("SELECT RecordType FROM " + t + " WHERE OAID = ? AND (Username = ? OR RecordType = ?)",
                           {*key, user, "1"})
          : ctx.db().query("SELECT RecordType FROM " + t + " WHERE OAID = ? AND Username = ?", {*key, user});
  if (rs.eof()) return std::nullopt;
  return rs["RecordType"].toText();
}

// Runs whichever of add, change and delete the request asks for and returns the key of the row to
// show for editing, "0" for none. The steps after a refusal count on messageBoxReturn not
// returning.
std::string runCompanyRowPosts(runtime::PageContext& ctx, const CompanyRowPosts& posts) {
  const Request& rq = ctx.request;
  std::string editKey = rq["OAID"].toText().empty() ? "0" : rq["OAID"].toText();
  const std::string submit = rq.form()["submit"].toText();
  const auto refuseUnless = [&](bool allowed, std::string_view why) {
    if (!allowed) runtime::messageBoxReturn(ctx, 0, why, posts.refusalBox);
  };
  // An empty text from posts.refusal means that the row can be stored.
  const auto refuseBadRow = [&](bool add) {
    const std::string_view why = posts.refusal(add);
    refuseUnless(why.empty(), why);
  };
  if (submit == "加") {
    // The right is checked before the row's content. Without being keeper, a user cannot add a row
    // of scope "1".
    refuseUnless(posts.keeper || rq[posts.addScope].toText() != "1", posts.noChangeRight);
    refuseBadRow(true);
    posts.insert();
  }
  if (submit == "改") {
    const auto key = rq.number("OAID");
    if (const auto scope = listedRecordType(ctx, posts.table, key, posts.companyRowsListed)) {
      // Both the posted and the stored type count. A user who is not keeper and posts "1" for a
      // row stored as "0" is refused, so an own row cannot be turned into a company row.
      refuseUnless(posts.keeper || (rq["RecordType"].toText() != "1" && *scope == "0"), posts.noChangeRight);
      refuseBadRow(false);
      posts.update(*key);
    }
    // Ends the editing after a change, also when the row was not found.
    editKey = "0";
  }
  if (!rq["DeleteOAID"].toText().empty()) {
    const auto key = rq.number("DeleteOAID");
    if (const auto scope = listedRecordType(ctx, posts.table, key, posts.companyRowsListed)) {
      refuseUnless(posts.keeper || *scope == "0", posts.noDeleteRight);
      // The key alone is enough here, because the lookup above has already matched the row to this
      // user's list.
      ctx.db().execute("DELETE FROM " + std::string(posts.table) + " WHERE OAID = ?", {*key});
    }
  }
  return editKey;
}

// Name, value and label go in unescaped, so callers pass text that is ready for HTML.
std::string radio(std::string_view name, std::string_view value, bool checked, std::string_view label) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" value=\"" +
         std::string(value) + "\"" + (checked ? " checked" : "") + ">" + std::string(label);
}

}  // namespace lumora::desk
